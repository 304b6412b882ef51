// Code-length generation (package-merge) and the canonical Huffman tables.
#include "archive/deflate/df_huffman.h"

#include <algorithm>
#include <cstdio>

#include "archive/deflate/df_base.h"

namespace {

constexpr int kMaxBits = 15;
constexpr int kMaxSymbols = 286;

}  // namespace

uint32_t ReverseBits(uint32_t code, int count) {
  uint32_t r = 0;
  for (int i = 0; i < count; ++i, code >>= 1) r = (r << 1) | (code & 1);
  return r;
}

void GenerateCodeLengths(int maxCodeLen, const uint32_t* weights, int count, uint8_t* codeLengths) {
  detail::DfAssert(maxCodeLen >= 1 && maxCodeLen <= kMaxBits,
                   "GenerateCodeLengths: the maximum code length should be in the range 1..15");
  detail::DfAssert(count >= 1 && count <= 286, "GenerateCodeLengths: the weight array must have 1..286 elements");
  detail::DfAssert(count < (1 << maxCodeLen),
                   "GenerateCodeLengths: the package-merge algorithm should always be feasible");
  std::fill(codeLengths, codeLengths + count, 0);

  // The leaves: the used symbols, lightest first, equal weights in symbol order.
  uint64_t keys[kMaxSymbols];
  int n = 0;
  for (int i = 0; i < count; ++i)
    if (weights[i] != 0) keys[n++] = uint64_t{weights[i]} << 16 | static_cast<uint64_t>(i);
  if (n < 2) {
    codeLengths[n == 0 ? 0 : keys[0] & 0xFFFF] = 1;
    return;
  }
  std::sort(keys, keys + n);
  uint32_t leafWeight[kMaxSymbols];
  for (int i = 0; i < n; ++i) leafWeight[i] = static_cast<uint32_t>(keys[i] >> 16);

  // Each pass merges the leaves with the packages of pairs of the list before,
  // a leaf ahead of a package of equal weight. The k-th package of a list is
  // always made of items 2k and 2k + 1 of the list before, so no package
  // needs to know its parts: each list keeps only how many leaves each of its
  // starts holds (leavesIn[pass][k]: leaves among the first k items).
  uint32_t weightStore[2][2 * kMaxSymbols];
  uint16_t leavesIn[kMaxBits][2 * kMaxSymbols + 1];
  int listSize[kMaxBits];
  std::copy(leafWeight, leafWeight + n, weightStore[0]);
  listSize[0] = n;
  // A list equal to the one before makes every later list equal to it too
  // (each is made from the one before alone); the passes stop there.
  int last = maxCodeLen - 1;
  for (int pass = 1; pass <= last; ++pass) {
    const uint32_t* before = weightStore[(pass - 1) & 1];
    uint32_t* merged = weightStore[pass & 1];
    uint16_t* leaves = leavesIn[pass];
    int size = 0, li = 0;
    leaves[0] = 0;
    for (int i = 0; i + 1 < listSize[pass - 1]; i += 2) {
      uint32_t package = before[i] + before[i + 1];
      while (li < n && leafWeight[li] <= package) {
        merged[size++] = leafWeight[li++];
        leaves[size] = static_cast<uint16_t>(li);
      }
      merged[size++] = package;
      leaves[size] = static_cast<uint16_t>(li);
    }
    while (li < n) {
      merged[size++] = leafWeight[li++];
      leaves[size] = static_cast<uint16_t>(li);
    }
    listSize[pass] = size;
    if (pass > 1 && size == listSize[pass - 1] && std::equal(merged, merged + size, before)) last = pass;
  }

  // A symbol's code length is the count of lists whose chosen items hold its
  // leaf: the first 2n - 2 items of the last list, and from each list before,
  // the items that the chosen packages were made of. The chosen leaves of a
  // list are always its lightest.
  int take = 2 * n - 2;
  for (int pass = maxCodeLen - 1; pass >= 0; --pass) {
    const int list = std::min(pass, last);
    detail::DfAssert(take <= listSize[list], "GenerateCodeLengths: too few items to choose from");
    int leaves = list == 0 ? take : leavesIn[list][take];
    for (int i = 0; i < leaves; ++i) ++codeLengths[keys[i] & 0xFFFF];
    take = 2 * (take - leaves);
  }
}

TDfCodeSpace CheckCodeSpace(const uint8_t* codeLengths, int count) {
  int lengthCount[kMaxBits + 1] = {};
  for (int i = 0; i < count; ++i) ++lengthCount[codeLengths[i]];
  int left = 1;
  for (int len = 1; len <= kMaxBits; ++len) {
    left = (left << 1) - lengthCount[len];
    if (left < 0) return TDfCodeSpace::csOverSubscribed;
  }
  return left > 0 ? TDfCodeSpace::csIncomplete : TDfCodeSpace::csComplete;
}

TAbDfDecodeHuffmanTree::TAbDfDecodeHuffmanTree(int alphabetSize, TAbHuffmanUsage usage, int maxCodeLen)
    : alphabetSize_(alphabetSize), usage_(usage), maxCodeLen_(maxCodeLen) {
  detail::DfAssert(alphabetSize >= 2,
                   "TAbDfDecodeHuffmanTree.Create: a huffman tree must be for at least two symbols");
  if (usage != TAbHuffmanUsage::huDecoding) encodes_.assign(alphabetSize, kUnused);
}

void TAbDfDecodeHuffmanTree::Build(const uint8_t* codeLengths, int startIndex, int count,
                                   const uint8_t* extraBits, int firstExtraSymbol) {
  const uint8_t* lengths = codeLengths + startIndex;
  int lengthCount[kMaxBits + 1] = {};
  lookupBitLength_ = 0;
  for (int i = 0; i < count; ++i) {
    if (lengths[i] > maxCodeLen_) {
      char text[80];
      std::snprintf(text, sizeof text, "TAbDfDecodeHuffmanTree.Build: a code length is greater than %d",
                    maxCodeLen_);
      throw EDfAssertionFailed(text);
    }
    ++lengthCount[lengths[i]];
    lookupBitLength_ = std::max<int>(lookupBitLength_, lengths[i]);
  }
  uint32_t nextCode[kMaxBits + 2] = {};
  uint32_t code = 0;
  lengthCount[0] = 0;
  for (int len = 1; len <= kMaxBits; ++len) {
    code = (code + lengthCount[len - 1]) << 1;
    nextCode[len] = code;
  }

  bool decoding = usage_ != TAbHuffmanUsage::huEncoding;
  if (decoding) decodes_.assign(size_t{1} << lookupBitLength_, kUnused);
  std::fill(encodes_.begin(), encodes_.end(), kUnused);

  for (int sym = 0; sym < count && sym < alphabetSize_; ++sym) {
    int len = lengths[sym];
    if (len == 0) continue;
    uint32_t reversed = ReverseBits(nextCode[len]++, len);
    uint32_t extra = (extraBits != nullptr && firstExtraSymbol >= 0 && sym >= firstExtraSymbol)
                         ? extraBits[sym - firstExtraSymbol] : 0;
    uint32_t info = (extra << 24) | (static_cast<uint32_t>(len) << 16);
    if (usage_ != TAbHuffmanUsage::huDecoding) encodes_[sym] = info | reversed;
    if (!decoding) continue;
    for (size_t i = reversed; i < decodes_.size(); i += size_t{1} << len) decodes_[i] = info | sym;
  }
}

uint32_t TAbDfDecodeHuffmanTree::Decode(uint32_t bits) const {
  detail::DfAssert(bits < decodes_.size(),
                   "TAbDfDecodeHuffmanTree.Decode: trying to decode too many bits, use LookupBitLength property");
  return decodes_[bits];
}

uint32_t TAbDfDecodeHuffmanTree::Encode(int symbol) const {
  detail::DfAssert(symbol >= 0 && symbol < alphabetSize_,
                   "TAbDfDecodeHuffmanTree.Encode: trying to encode a symbol that is not in the alphabet");
  uint32_t entry = encodes_[symbol];
  detail::DfAssert(entry != kUnused, "TAbDfDecodeHuffmanTree.Encode: trying to encode a symbol that was not used");
  return entry;
}
