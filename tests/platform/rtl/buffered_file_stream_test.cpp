// The buffered file stream against a memory stream doing the same things:
// writes inside, across and past the buffer, seeks back to rewrite earlier
// bytes, cuts into buffered and written bytes, reads between writes. Also:
// a write that fails later, at the flush, is reported and never forgotten.
#include "platform/rtl/buffered_file_stream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/rtl/exceptions.h"
#include "tests/support/file_reader.h"
#include "tests/support/temp_folder.h"

namespace {

std::string Bytes(size_t size, std::mt19937& random) {
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

TEST(BufferedFileStream, EndsAsAMemoryStreamDoingTheSame) {
  TempFolder folder;
  const AnsiString name = folder / "out.bin";
  std::mt19937 random(84);
  TMemoryStream expected;
  {
    TBufferedFileStream file(name, fmCreate);
    // Sizes from a byte to past the buffer; positions anywhere up to the end.
    const size_t kSizes[] = {1, 30, 4000, 70000, 300000};
    for (int step = 0; step < 400; ++step) {
      SCOPED_TRACE(step);
      const int64_t size = expected.Size();
      switch (random() % 5) {
        case 0:
        case 1: {
          std::string bytes = Bytes(kSizes[random() % 5], random);
          int64_t at = random() % 3 == 0 ? static_cast<int64_t>(random() % (size + 1)) : size;
          expected.Seek(at, soBeginning);
          file.Seek(at, soBeginning);
          expected.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
          file.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
          break;
        }
        case 2: {
          int64_t to = static_cast<int64_t>(random() % (size + 1));
          if (random() % 4 == 0) to = size + static_cast<int64_t>(random() % 1000);  // grows with zeros
          expected.SetSize(to);
          file.SetSize(to);
          break;
        }
        case 3: {
          int64_t at = static_cast<int64_t>(random() % (size + 1));
          std::string want(5000, '\0'), got(5000, '\0');
          expected.Seek(at, soBeginning);
          file.Seek(at, soBeginning);
          int64_t n = expected.Read(want.data(), 5000);
          ASSERT_EQ(file.Read(got.data(), 5000), n);
          ASSERT_EQ(got.substr(0, static_cast<size_t>(n)), want.substr(0, static_cast<size_t>(n)));
          break;
        }
        default:
          expected.Seek(0, soEnd);
          file.Seek(0, soEnd);
      }
      ASSERT_EQ(file.Size(), expected.Size());
      ASSERT_EQ(file.Position(), expected.Position());
    }
    file.Flush();
  }
  const std::string data(static_cast<const char*>(expected.Memory()), static_cast<size_t>(expected.Size()));
  EXPECT_EQ(FileBytes(folder.path() / "out.bin"), data);
  // Reading a file written by others: the size is known from the start.
  TBufferedFileStream in(name, fmOpenRead);
  EXPECT_EQ(in.Size(), expected.Size());
  in.Seek(-10, soEnd);
  char tail[20];
  EXPECT_EQ(in.Read(tail, 20), 10);
  EXPECT_EQ(std::string(tail, 10), data.substr(data.size() - 10));
}

// A device that takes nothing: the buffered bytes fail at the flush, and
// the stream refuses all later writes instead of taking them in.
TEST(BufferedFileStream, AFailedFlushIsRaisedAndRemembered) {
  TBufferedFileStream full("/dev/full", fmOpenWrite);
  full.WriteBuffer("header", 6);  // only buffered so far
  EXPECT_THROW(full.Flush(), EWriteError);
  EXPECT_EQ(full.Write("more", 4), 0);
  EXPECT_THROW(full.Flush(), EWriteError);
  EXPECT_THROW(full.SetSize(0), EStreamError);
}

}  // namespace
