// A member deflated while its file is still being written: the same bytes as
// deflating the finished file, used only for that very file, and a deflate
// that stops at once when the file is given up.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <vector>
#include <thread>

#include "archive/ab_exceptions.h"
#include "archive/ab_growing_file.h"
#include "archive/ab_zip_archive.h"
#include "archive/ab_zip_compress.h"
#include "archive/ab_zipper.h"
#include "platform/rtl/buffered_file_stream.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

namespace {

namespace fs = std::filesystem;

class DeflateAheadTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vx_ahead_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Writes content in uneven pieces with pauses, as a dump program does,
  // while the data are deflated ahead behind headerRoom bytes; the writer
  // ends only after its last piece.
  TAbDeflatedAhead DeflateWhileWritten(const AnsiString& content, int64_t headerRoom = 0) {
    fs::remove(Path("dump.zal"));
    TAbGrowingFileStream source(Path("dump.zal"));
    std::thread writer([&] {
      std::ofstream out(Path("dump.zal"), std::ios::binary);
      std::mt19937 rng(3);
      for (size_t at = 0; at < content.size();) {
        const size_t n = std::min<size_t>(content.size() - at, 1 + rng() % 70000);
        out.write(content.data() + at, static_cast<std::streamsize>(n));
        out.flush();
        at += n;
        if (rng() % 4 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      out.close();
      source.WriterEnded();
    });
    TBufferedFileStream data(Path("dump.deflate"), fmCreate);
    data.SetSize(headerRoom);
    data.Seek(headerRoom, soBeginning);
    TAbDeflatedAhead ahead = DeflateAhead(source, data, doNormal);
    writer.join();
    data.Flush();
    ahead.DataFile = Path("dump.deflate");
    return ahead;
  }

  // The member of the dump file as a fresh archive writes it (with the data
  // made ahead when given): its data and header fields.
  AnsiString Member(const TAbDeflatedAhead* ahead, TAbZipItem& item) {
    TMemoryStream file, target;
    TAbZipArchive archive(&file, Path("x.zip"));
    item.SetDiskFileName(Path("dump.zal"));
    if (ahead) CompressItemAhead(&archive, &item, &target, *ahead);
    else CompressItemFromFile(&archive, &item, &target);
    return AnsiString(static_cast<const char*>(target.Memory()), static_cast<size_t>(target.Size()));
  }

  // Saves the dump file into the archive file as the backup does, with the
  // data made ahead offered as the archive's start when given; the archive's bytes.
  // With stopAt, the save is stopped once it has written that many members.
  std::string SaveDump(const char* archiveName, const TAbDeflatedAhead* ahead, int stopAt = -1) {
    TAbZipper zipper{nullptr};
    zipper.SetFileName(Path(archiveName));
    zipper.SetStoreOptions({soStripPath, soReplace});
    auto* archive = static_cast<TAbZipArchive*>(zipper.Archive());
    int written = 0;
    if (stopAt >= 0)
      archive->OnArchiveProgress = [&](TObject*, uint8_t progress, bool& abort) {
        abort = progress < 100 && ++written >= stopAt;
      };
    if (ahead) {
      archive->InsertHelper = [ahead = *ahead](TAbZipArchive* a, TAbZipItem* item, TStream* target) {
        CompressItemAhead(a, item, target, ahead);
      };
      archive->StartSaveFrom(ahead->DataFile, ahead->DataStart);
    }
    archive->Add(archive->CreateItem(Path("dump.zal")));
    if (stopAt >= 0) EXPECT_THROW(zipper.CloseArchive(), EAbUserAbort);
    else zipper.CloseArchive();
    return Bytes(archiveName);
  }

  std::string Bytes(const char* name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Archives of the given files (an earlier dump.zal with "old" content, or
  // kept.txt), in that order, under each of the names.
  void MakeArchives(const std::vector<const char*>& members, std::initializer_list<const char*> names) {
    std::ofstream(Path("kept.txt")) << "kept member";
    std::ofstream(Path("dump.zal"), std::ios::binary) << "old dump\n";
    for (const char* zip : names) {
      fs::remove(Path(zip));
      TAbZipper zipper{nullptr};
      zipper.SetFileName(Path(zip));
      zipper.SetStoreOptions({soStripPath});
      for (const char* member : members) zipper.AddFiles(Path(member), 0);
      zipper.CloseArchive();
    }
  }

  AnsiString Path(const char* name) const { return (dir / name).string(); }
  fs::path dir;
};

AnsiString DumpLines(size_t lines) {
  AnsiString text;
  for (size_t i = 0; i < lines; ++i)
    text += "INSERT INTO `zakaznici` VALUES (" + std::to_string(i) + ",'Zlutoucky kun " +
            std::to_string(i * 7919 % 100003) + "','Caslav',12.50);\n";
  return text;
}

AnsiString Noise(size_t n) {
  std::mt19937 rng(11);
  AnsiString s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// Small and large (past the in-memory trial), text that deflates and noise
// that is stored: each comes out as the finished file's member would.
TEST_F(DeflateAheadTest, MemberIsTheFinishedFilesMember) {
  const struct {
    const char* name;
    AnsiString content;
  } cases[] = {
      {"short text", DumpLines(40)},
      {"text past the in-memory trial", DumpLines(60000)},
      {"noise, stored", Noise(300000)},
      {"noise past the in-memory trial, stored", Noise(1500000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TAbDeflatedAhead ahead = DeflateWhileWritten(c.content);
    TAbZipItem fresh, taken;
    const AnsiString expected = Member(nullptr, fresh);
    EXPECT_EQ(Member(&ahead, taken), expected);
    EXPECT_EQ(taken.CompressionMethod(), fresh.CompressionMethod());
    EXPECT_EQ(taken.GetCRC32(), fresh.GetCRC32());
    EXPECT_EQ(taken.GeneralPurposeBitFlag(), fresh.GeneralPurposeBitFlag());
    EXPECT_EQ(taken.GetUncompressedSize(), static_cast<int64_t>(c.content.size()));
    EXPECT_EQ(taken.GetCompressedSize(), fresh.GetCompressedSize());
    EXPECT_EQ(taken.VersionNeededToExtract(), fresh.VersionNeededToExtract());
  }
}

// The data are taken only for the file they were made from: a byte marked
// in them shows they were taken, and a file written again after them (its
// size or time changed) is deflated afresh.
TEST_F(DeflateAheadTest, DataServeOnlyTheFileTheyWereMadeFrom) {
  const AnsiString text = DumpLines(5000);
  TAbDeflatedAhead ahead = DeflateWhileWritten(text);
  {
    std::fstream data(Path("dump.deflate"), std::ios::in | std::ios::out | std::ios::binary);
    data.seekp(ahead.DataSize / 2);
    data.put('\x5A');
  }
  TAbZipItem fresh, marked;
  const AnsiString expected = Member(nullptr, fresh);
  const AnsiString taken = Member(&ahead, marked);
  ASSERT_EQ(taken.size(), expected.size());
  EXPECT_EQ(taken[ahead.DataSize / 2], '\x5A');

  std::ofstream(Path("dump.zal"), std::ios::binary | std::ios::app) << ";\n";
  TAbZipItem again, changed;
  EXPECT_EQ(Member(&ahead, changed), Member(nullptr, again));
  EXPECT_EQ(changed.GetUncompressedSize(), static_cast<int64_t>(text.size()) + 2);
}

// Data made ahead behind room for the member's header become the start of
// the archive file: a new archive, or one whose first member they replace
// (a second run of the day), is byte for byte the archive deflating the
// finished file gives, and the data file is moved into it, not copied.
// Where the data cannot stay (a member before theirs, room of another size,
// data that lose to storing, a file written again since) the archive is
// still the same bytes.
TEST_F(DeflateAheadTest, ArchiveStartsFromTheDataFile) {
  const AnsiString text = DumpLines(30000);
  const int64_t room = ZipLocalHeaderSize(Path("dump.zal"), {soStripPath, soReplace});
  const struct {
    const char* name;
    AnsiString content;
    int64_t room;
    std::vector<const char*> before;  // the archive's members before the save
    bool rewritten;  // the dump is written again, shorter, after the data were made
    bool taken;      // the data file becomes the archive
  } cases[] = {
      {"new archive", text, room, {}, false, true},
      {"archive with another member first", text, room, {"kept.txt"}, false, false},
      {"archive of the dump replaced", text, room, {"dump.zal"}, false, true},
      {"archive of the dump and another member", text, room, {"dump.zal", "kept.txt"}, false, true},
      {"dump replaced behind another member", text, room, {"kept.txt", "dump.zal"}, false, false},
      {"room of another size", text, room + 1, {}, false, false},
      {"data that lose to storing", Noise(1500000), room, {}, false, true},
      {"dump written again", text, room, {}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Path("plain.zip"));
    fs::remove(Path("ahead.zip"));
    if (!c.before.empty()) MakeArchives(c.before, {"plain.zip", "ahead.zip"});
    const TAbDeflatedAhead ahead = DeflateWhileWritten(c.content, c.room);
    EXPECT_EQ(ahead.DataStart, c.room);
    if (c.rewritten) std::ofstream(Path("dump.zal"), std::ios::binary) << c.content.substr(0, c.content.size() / 2);
    const std::string expected = SaveDump("plain.zip", nullptr);
    EXPECT_TRUE(SaveDump("ahead.zip", &ahead) == expected) << "archive bytes differ";
    EXPECT_EQ(fs::exists(Path("dump.deflate")), !c.taken);
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "dump.zal" || name == "dump.deflate" || name == "kept.txt" || name == "plain.zip" ||
                  name == "ahead.zip")
          << "left behind: " << name;
    }
  }
}

// A save that replaces the first member from the data file and is stopped
// after writing it, or before, leaves the old archive as it was and nothing
// of the new one.
TEST_F(DeflateAheadTest, StoppedReplacementLeavesTheOldArchive) {
  const int64_t room = ZipLocalHeaderSize(Path("dump.zal"), {soStripPath, soReplace});
  for (const int stopAt : {1, 2}) {
    SCOPED_TRACE(stopAt);
    MakeArchives({"dump.zal", "kept.txt"}, {"ahead.zip"});
    const std::string old = Bytes("ahead.zip");
    const TAbDeflatedAhead ahead = DeflateWhileWritten(DumpLines(30000), room);
    SaveDump("ahead.zip", &ahead, stopAt);
    EXPECT_TRUE(Bytes("ahead.zip") == old) << "old archive changed";
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "dump.zal" || name == "dump.deflate" || name == "kept.txt" || name == "ahead.zip")
          << "left behind: " << name;
    }
  }
}

// A file given up (its writer failed or was stopped) ends the deflate at
// once, also while it waits for bytes that never come or for a file that
// never appears; a file cut back below what was read (written anew) fails it
// rather than mixing two contents.
TEST_F(DeflateAheadTest, FileGivenUpOrWrittenAnewEndsTheDeflate) {
  const struct {
    const char* name;
    bool begun;  // the writer has written a first piece
    std::function<void(TAbGrowingFileStream&)> then;
    bool cancelled;
  } cases[] = {
      {"given up", true, [](TAbGrowingFileStream& source) { source.Cancel(); }, true},
      {"given up before the file appears", false, [](TAbGrowingFileStream& source) { source.Cancel(); }, true},
      {"written anew", true, [&](TAbGrowingFileStream&) { fs::resize_file(Path("dump.zal"), 10); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Path("dump.zal"));
    if (c.begun) std::ofstream(Path("dump.zal"), std::ios::binary) << DumpLines(100);
    TAbGrowingFileStream source(Path("dump.zal"));
    // A file already begun is changed only once the deflate has read from
    // it: cut back before that, there is nothing read for it to miss.
    const int reads = c.begun ? ::inotify_init1(IN_CLOEXEC) : -1;
    if (c.begun) {
      ASSERT_GE(::inotify_add_watch(reads, Path("dump.zal").c_str(), IN_ACCESS), 0);
    }
    std::atomic<bool> ended{false};
    std::thread other([&] {
      if (reads >= 0) {
        pollfd read{reads, POLLIN, 0};
        ::poll(&read, 1, 30000);
        ::close(reads);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      c.then(source);
      // A deflate that missed the change must not hang the test.
      for (int i = 0; i < 3000 && !ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      source.Cancel();
    });
    TMemoryStream data;
    if (c.cancelled) EXPECT_THROW(DeflateAhead(source, data, doNormal), EAbUserAbort);
    else EXPECT_THROW(DeflateAhead(source, data, doNormal), EReadError);
    ended = true;
    other.join();
  }
}

}  // namespace
