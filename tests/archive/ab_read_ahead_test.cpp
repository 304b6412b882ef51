// The read-ahead reader: every read gives the bytes the stream underneath
// holds at the reader's position, across its pieces, after seeks back and
// forth, in reads larger than a piece, at the end, and after someone else
// moved the stream underneath.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/ab_read_ahead.h"
#include "platform/rtl/exceptions.h"

namespace {

constexpr int64_t kPiece = 64 * 1024;

TEST(ReadAhead, EveryReadGivesTheBytesAtItsPosition) {
  TMemoryStream base;
  std::string bytes(size_t(3 * kPiece + 777), '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 131 + i / 251);
  base.WriteBuffer(bytes.data(), int64_t(bytes.size()));
  const int64_t size = int64_t(bytes.size());
  struct Step {
    const char* what;
    int64_t at;     // sought from the start; -1: read on from where the last read ended
    int64_t count;  // asked for
  };
  const Step steps[] = {
      {"a tar header at the start", 0, 512},
      {"on within the piece", -1, 100},
      {"across the end of the first piece", kPiece - 300, 512},
      {"back into a piece read before", 10, 1000},
      {"larger than a piece, from inside one", 200, 2 * kPiece + 5},
      {"on after a large read", -1, 512},
      {"past the end", size - 100, 512},
      {"at the end", size, 512},
      {"beyond the end", size + 4096, 512},
      {"back to the start", 0, 1},
  };
  TAbReadAheadStream reader(base);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.at >= 0) {
      EXPECT_EQ(reader.Seek(s.at, soBeginning), s.at);
    }
    const int64_t at = reader.Position();
    // Someone else moves the stream underneath between the reads.
    base.Seek(size / 2, soBeginning);
    std::string got(size_t(s.count), '\0');
    const int64_t n = reader.Read(got.data(), s.count);
    const int64_t expected = std::max<int64_t>(0, std::min(s.count, size - at));
    ASSERT_EQ(n, expected);
    EXPECT_EQ(got.substr(0, size_t(n)), bytes.substr(size_t(std::min(at, size)), size_t(n)));
    EXPECT_EQ(reader.Position(), at + n);
  }
  EXPECT_EQ(reader.Seek(-10, soEnd), size - 10);
  EXPECT_EQ(reader.Size(), size);
  char c = 0;
  EXPECT_THROW(reader.Write(&c, 1), EWriteError);
}

// A copy gives the bytes a read gives, written straight from the piece held
// or, when larger than a piece, through reads; one that runs past the end
// fails rather than leave the caller with less than it asked for unsaid.
TEST(ReadAhead, CopiesGiveTheBytesAtTheirPosition) {
  TMemoryStream base;
  std::string bytes(size_t(2 * kPiece + 333), '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 509);
  base.WriteBuffer(bytes.data(), int64_t(bytes.size()));
  const int64_t size = int64_t(bytes.size());
  const struct {
    int64_t at, count;
  } copies[] = {{0, 0}, {0, 30}, {30, 482}, {kPiece - 10, 20}, {5, kPiece + 100}, {size - 30, 30}};
  TAbReadAheadStream reader(base);
  for (const auto& c : copies) {
    SCOPED_TRACE(c.at);
    reader.Seek(c.at, soBeginning);
    base.Seek(size / 2, soBeginning);
    TMemoryStream out;
    reader.CopyTo(out, c.count);
    EXPECT_EQ(std::string(static_cast<const char*>(out.Memory()), size_t(out.Size())),
              bytes.substr(size_t(c.at), size_t(c.count)));
    EXPECT_EQ(reader.Position(), c.at + c.count);
  }
  for (const int64_t count : {int64_t{31}, 2 * kPiece}) {
    reader.Seek(size - 30, soBeginning);
    TMemoryStream out;
    EXPECT_THROW(reader.CopyTo(out, count), EReadError) << count;
  }
}

}  // namespace
