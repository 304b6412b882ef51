// The Deflate format's fixed tables and the length/distance symbol lookups.
#include "archive/deflate/df_tables.h"

namespace detail {

// Holds the constant base and extra-bit arrays and derives from them the encoder's symbol lookups
// and the two static trees. The arrays are constant-initialised, so they are ready when the lookup
// tables are filled at program start. The trees are built on the first call of their accessor and
// shared from then on.
const uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t kLengthExtra[31] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 0, 0};
const uint32_t kDistBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
const uint8_t kDistExtra[32] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,  6,
                                7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
const uint8_t kCodeLenOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

namespace {


TAbDfDecodeHuffmanTree MakeStaticTree(bool literals) {
  uint8_t lengths[kStaticLitLenSymbols];
  int count = literals ? kStaticLitLenSymbols : kDist64Symbols;
  // The lengths use up the code space exactly, which is why all 288 literal/length symbols and all
  // 32 distance symbols get a code, even those a block may not use.
  for (int i = 0; i < count; ++i)
    lengths[i] = !literals ? 5 : i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
  TAbDfDecodeHuffmanTree tree(count, TAbHuffmanUsage::huBoth, 15);
  // kLengthExtra starts at symbol 257 and kDistExtra at symbol 0, so the last argument differs;
  // 288 symbols less 257 gives the 31 entries of kLengthExtra.
  tree.Build(lengths, 0, count, literals ? kLengthExtra : kDistExtra, literals ? 257 : 0);
  return tree;
}

}  // namespace

const TSymbolTables kSymbolTables = [] {
  TSymbolTables t{};
  for (int sym = 0; sym < 28; ++sym)
    for (int len = kLengthBase[sym]; len < kLengthBase[sym] + (1 << kLengthExtra[sym]); ++len)
      t.lengthSymbol[len - 3] = static_cast<uint8_t>(sym);
  // The loop above has given length 258 to symbol 284, whose range is 227 to 258. It has its own
  // symbol, 285, so this must come after the loop.
  t.lengthSymbol[255] = 28;
  for (int sym = 0; sym < 30; ++sym)
    for (uint32_t d = kDistBase[sym]; d < kDistBase[sym] + (1u << kDistExtra[sym]); ++d) {
      // Beyond 256 every symbol covers whole groups of 128 distances, so one entry per group is
      // enough. Distance 400 falls in group 399 >> 7 = 3, which belongs to symbol 17 (385 to 512).
      if (d <= 256) t.nearDist[d - 1] = static_cast<uint8_t>(sym);
      else t.farDist[(d - 1) >> 7] = static_cast<uint8_t>(sym);
    }
  return t;
}();

// A function-local static is initialised once even when several threads make the first call
// together.
const TAbDfDecodeHuffmanTree& StaticLitLenTree() {
  static const TAbDfDecodeHuffmanTree tree = MakeStaticTree(true);
  return tree;
}

const TAbDfDecodeHuffmanTree& StaticDistTree() {
  static const TAbDfDecodeHuffmanTree tree = MakeStaticTree(false);
  return tree;
}

}  // namespace detail

