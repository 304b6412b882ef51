// The archive model, driven through a small format that records its saves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "archive/ab_archive.h"
#include "archive/ab_archive_file.h"
#include "archive/ab_utils.h"
#include "archive/deflate/df_exceptions.h"
#include "platform/rtl/files.h"
#include "platform/rtl/scratch_files.h"
#include "platform/rtl/streams.h"
#include "tests/support/temp_folder.h"

namespace {

// Counts the CountedItem objects now alive. TearDown expects zero once the archive is gone, so an
// item that a refusal, a delete or the archive's end fails to free makes the test fail.
int gItemsAlive = 0;

struct CountedItem : TAbArchiveItem {
  CountedItem() { ++gItemsAlive; }
  ~CountedItem() override { --gItemsAlive; }
};

using Snapshot = std::vector<std::pair<AnsiString, TAbItemAction>>;

// Saving records the pending actions, then settles them the way a real format
// does: deleted items go, the others take their disk file's stamp and size.
class RecordingArchive : public TAbArchive {
public:
  RecordingArchive(TStream* stream, const AnsiString& name) : TAbArchive(stream, name) {}

  // The stored name goes through FixName, which may drop folders or a leading slash, while the
  // disk name is worked out from the name as it was given. The caller takes over the new item.
  TAbArchiveItem* CreateItem(const AnsiString& fileName) override {
    auto* item = new CountedItem;
    item->SetFileName(FixName(fileName));
    item->SetDiskFileName(DiskNameOf(fileName));
    return item;
  }
  void SaveArchive() override {
    Snapshot snapshot;
    // The actions are copied before the loop below settles them, so a test can see what was
    // pending at each save.
    for (int i = 0; i < Count(); ++i) snapshot.emplace_back(Items(i)->GetFileName(), Items(i)->Action());
    saves.push_back(snapshot);
    // Runs from the end because Delete shifts the later items down; going forward would skip the
    // one after each deleted item.
    for (int i = Count() - 1; i >= 0; --i) {
      TAbArchiveItem* item = Items(i);
      if (item->Action() == iaDelete) {
        ItemList().Delete(i);
        continue;
      }
      TAbFileInfo info;
      // The stamp and size taken here are what a later freshen has to compare with the disk. If
      // the disk file can't be read the old values stay, but the action is still settled.
      if (item->Action() != iaNone && GetFileInfo(item->DiskFileName(), info)) {
        item->SetLastModTimeAsDateTime(info.DateTime);
        item->SetUncompressedSize(info.Size);
      }
      item->SetAction(iaNone);
    }
  }
  void LoadArchive() override {
    if (!failLoad) return;
    // The status is set before the throw, because it has to outlast the exception: afterwards the
    // archive must refuse adds and skip saves.
    status_ = arInvalid;
    throw EAbZipInvalid();
  }
  void ExtractItemAt(int, const AnsiString&) override {}
  void ExtractItemToStreamAt(int, TStream*) override {}
  void TestItemAt(int) override {}

  std::vector<Snapshot> saves;
  bool failLoad = false;
};

// Holds plain values and no item pointer, so a record can still be read after the refused item has
// been freed.
struct Failure {
  AnsiString name;
  TAbProcessType type;
  TAbErrorClass errorClass;
  int32_t code;
};

class ArchiveModel : public ::testing::Test {
protected:
  void SetUp() override {
    // The mask *.zal matches four of these files, but backup.zal is the archive's own name and
    // notes.txt doesn't match, so the tests expect a, b and c.
    for (const char* name : {"a.zal", "b.zal", "c.zal", "backup.zal", "notes.txt"}) dir_.Write(name, "data");
    archive_ = std::make_unique<RecordingArchive>(&stream_, dir_ / "backup.zal");
    archive_->SetBaseDirectory(dir_.name());
    archive_->OnProcessItemFailure = [this](TObject*, TAbArchiveItem* item, TAbProcessType type,
                                            TAbErrorClass errorClass, int32_t code) {
      failures_.push_back({item->GetFileName(), type, errorClass, code});
    };
  }
  void TearDown() override {
    // The archive frees its items as it goes, so it must be destroyed before the counter is read.
    archive_.reset();
    EXPECT_EQ(gItemsAlive, 0);
  }

  std::vector<AnsiString> Names() const {
    std::vector<AnsiString> names;
    for (int i = 0; i < archive_->Count(); ++i) names.push_back(archive_->Items(i)->GetFileName());
    return names;
  }

  TempFolder dir_;
  // Declared before archive_, which is given a pointer to it, so that the stream outlives the
  // archive.
  TMemoryStream stream_;
  std::unique_ptr<RecordingArchive> archive_;
  std::vector<Failure> failures_;
};

}  // namespace

TEST_F(ArchiveModel, AutoSaveSavesAfterEachAddAndNeverTakesTheArchive) {
  archive_->SetAutoSave(true);
  archive_->AddFiles("*.zal", 0);
  EXPECT_EQ(Names(), (std::vector<AnsiString>{"a.zal", "b.zal", "c.zal"}));
  ASSERT_EQ(archive_->saves.size(), 3u);
  EXPECT_EQ(archive_->saves[0], (Snapshot{{"a.zal", iaAdd}}));
  // By the third save the first two items were settled by their own saves, so only c.zal is still
  // pending.
  EXPECT_EQ(archive_->saves[2], (Snapshot{{"a.zal", iaNone}, {"b.zal", iaNone}, {"c.zal", iaAdd}}));
  EXPECT_FALSE(archive_->IsDirty());
  EXPECT_EQ(archive_->Items(0)->DiskFileName(), dir_ / "a.zal");
}

TEST_F(ArchiveModel, TheArchiveIsRecognisedUnderAnyPathSpelling) {
  ASSERT_EQ(symlink(dir_.name().c_str(), (dir_ / "alias").c_str()), 0);
  // Both spellings differ as text from the path that the masks produce, one through a symbolic
  // link and one through a dot folder, so comparing strings would not be enough.
  for (const std::string& spelling : {dir_ / "alias/backup.zal", dir_ / "./backup.zal"}) {
    RecordingArchive archive(&stream_, spelling);
    archive.SetBaseDirectory(dir_.name());
    archive.AddFiles("backup.zal", 0);
    archive.AddFiles(dir_ / "*.zal", 0);
    // The first call adds nothing, and the absolute mask adds a, b and c but leaves out the
    // archive itself.
    EXPECT_EQ(archive.Count(), 3) << spelling;
    EXPECT_EQ(archive.ItemList().Find("backup.zal"), -1) << spelling;
  }
}

TEST_F(ArchiveModel, ExclusionMaskAndFolderPart) {
  dir_.Write("sub/d.zal", "x");
  archive_->AddFilesEx("*.zal; sub/*.zal", "b*;c.ZAL", 0);
  EXPECT_EQ(Names(), (std::vector<AnsiString>{"a.zal", "sub/d.zal"}));
  EXPECT_EQ(archive_->Items(1)->DiskFileName(), dir_ / "sub/d.zal");
  archive_->AddFiles(dir_ / "c.zal", 0);  // an absolute mask keeps its whole path
  // Only the leading slash is dropped: /work/c.zal would be stored as work/c.zal.
  EXPECT_EQ(archive_->Items(2)->GetFileName(), (dir_ / "c.zal").substr(1));
}

TEST_F(ArchiveModel, RecursiveStoreFindsTheDiskFileOfABareName) {
  dir_.Write("sub/deep/d.zal", "x");
  auto* item = new CountedItem;
  item->SetFileName("d.zal");
  item->SetDiskFileName("d.zal");
  archive_->Add(item);
  // Settles the pending add, so that the iaFreshen seen below can only come from Freshen.
  archive_->Save();
  archive_->SetStoreOptions({soRecurse});
  archive_->Freshen(0);
  // The bare disk name is replaced by the full path that the search through the subfolders found,
  // two levels down.
  EXPECT_EQ(archive_->Items(0)->DiskFileName(), dir_ / "sub/deep/d.zal");
  EXPECT_EQ(archive_->Items(0)->Action(), iaFreshen);
}

TEST_F(ArchiveModel, SecondAddOfTheSameNameIsRefused) {
  archive_->AddFiles("a.zal", 0);
  archive_->Save();
  // Differs from the listed name in case only, which is enough to count as a duplicate. The
  // refusal reaches the failure handler instead of being thrown, and leaves no pending change
  // behind.
  archive_->AddFiles("A.ZAL", 0);
  EXPECT_EQ(archive_->Count(), 1);
  EXPECT_FALSE(archive_->IsDirty());
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_EQ(failures_[0].type, ptAdd);
  EXPECT_EQ(failures_[0].errorClass, ecLibrary);
  EXPECT_EQ(failures_[0].code, 7);
}

TEST_F(ArchiveModel, FreshenMarksOnlyChangedFiles) {
  archive_->AddFiles("a.zal", 0);
  archive_->Save();
  archive_->SetStoreOptions({soFreshen});
  int confirmations = 0;
  archive_->OnConfirmProcessItem = [&](TObject*, TAbArchiveItem*, TAbProcessType type, bool&) {
    EXPECT_EQ(type, ptFreshen);
    ++confirmations;
  };
  archive_->AddFiles("a.zal", 0);
  // The file still has the stamp and size recorded by the save, so nothing is marked and the user
  // isn't asked.
  EXPECT_EQ(archive_->Items(0)->Action(), iaNone);
  EXPECT_EQ(confirmations, 0);
  // Grows the file from 4 to 11 bytes, so the change shows in the size even if both writes get the
  // same time stamp.
  dir_.Write("a.zal", "longer data");
  archive_->AddFiles("a.zal", 0);
  EXPECT_EQ(archive_->Items(0)->Action(), iaFreshen);
  EXPECT_EQ(confirmations, 1);
  EXPECT_TRUE(archive_->IsDirty());
  EXPECT_EQ(archive_->Count(), 1);
}

TEST_F(ArchiveModel, FreshenOfAVanishedFileIsReported) {
  archive_->AddFiles("a.zal", 0);
  archive_->Save();
  ASSERT_TRUE(DeleteFile(dir_ / "a.zal"));
  archive_->Freshen(0);
  // The failed item stays listed with no action; a vanished file does not lead to its deletion
  // from the archive.
  EXPECT_EQ(archive_->Items(0)->Action(), iaNone);
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_EQ(failures_[0].type, ptFreshen);
  EXPECT_EQ(failures_[0].errorClass, ecFileOpen);
  // A FIFO now under its name is no file to renew it from, and opening it
  // would wait for a writer forever.
  ASSERT_EQ(::mkfifo((dir_ / "a.zal").c_str(), 0644), 0);
  ::alarm(20);  // a hang ends the test program
  archive_->Freshen(0);
  ::alarm(0);
  EXPECT_EQ(archive_->Items(0)->Action(), iaNone);
  ASSERT_EQ(failures_.size(), 2u);
  EXPECT_EQ(failures_[1].type, ptFreshen);
}

TEST_F(ArchiveModel, ReplaceMarksTheListedItem) {
  archive_->AddFiles("a.zal", 0);
  archive_->SetStoreOptions({soReplace});
  archive_->AddFiles("a.zal", 0);  // the pending add is saved first
  // Auto save is off and the test never calls Save, so this one save was made by the second
  // AddFiles. It settled the iaAdd before the item was marked iaReplace.
  ASSERT_EQ(archive_->saves.size(), 1u);
  EXPECT_EQ(archive_->Items(0)->Action(), iaReplace);
  EXPECT_EQ(archive_->Items(0)->DiskFileName(), dir_ / "a.zal");
  EXPECT_TRUE(failures_.empty());
}

TEST_F(ArchiveModel, RefusedItemsAreFreedAndNotLogged) {
  archive_->SetLogFile(dir_ / "log.txt");
  archive_->SetLogging(true);
  archive_->OnConfirmProcessItem = [](TObject*, TAbArchiveItem* item, TAbProcessType, bool& confirm) {
    confirm = item->GetFileName() != "b.zal";
  };
  archive_->AddFiles("*.zal", 0);
  EXPECT_EQ(Names(), (std::vector<AnsiString>{"a.zal", "c.zal"}));
  // The item for b.zal already exists when the handler is asked about it, so a refusal has to free
  // it as well as leave it off the list.
  EXPECT_EQ(gItemsAlive, 2);
  // Logging ends before the file is read back, so the test doesn't depend on lines that are still
  // buffered.
  archive_->SetLogging(false);

  std::ifstream in(dir_ / "log.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u);
  const char* starts[] = {"backup.zal logging ", "a.zal added ", "c.zal added "};
  for (int i = 0; i < 3; ++i) {
    // The heading starts with the archive's full path, the other lines with the stored name alone.
    // getline cuts at the line feed, so the carriage return of each line end is still there.
    EXPECT_EQ(lines[i].rfind(i == 0 ? dir_ / starts[0] : starts[i], 0), 0u) << lines[i];
    EXPECT_EQ(lines[i].back(), '\r') << lines[i];
  }
}

TEST_F(ArchiveModel, LoggingStartsAFreshFileOrFailsClearly) {
  std::string log = dir_.Write("log.txt", "old content\r\n");
  archive_->SetLogFile(log);
  archive_->SetLogging(true);
  archive_->SetLogging(false);
  // The expected size is the heading, a date text and two bytes of line end. Any of the old
  // content left in the file would make it larger. Only the length of the date counts, not its
  // value.
  EXPECT_EQ(FileSize(log), static_cast<int64_t>((dir_ / "backup.zal logging ").size()) +
                               static_cast<int64_t>(std::string(DateTimeToStr(Now())).size()) + 2);
  archive_->SetLogFile(dir_ / "missing/log.txt");
  try {
    archive_->SetLogging(true);
    FAIL() << "no exception";
  } catch (const EAbException& e) {
    EXPECT_EQ(e.Message(), "Error creating Log File");
  }
  archive_->AddFiles("a.zal", 0);  // logging on without a log writes nothing
  EXPECT_EQ(archive_->Count(), 1);
}

// A trailing slash is dropped except for the root itself. A missing folder throws and leaves the
// former base in place, while an empty name is accepted and clears it.
TEST_F(ArchiveModel, BaseFolderRules) {
  archive_->SetBaseDirectory("/");
  EXPECT_EQ(archive_->BaseDirectory(), "/");
  archive_->SetBaseDirectory(dir_.name() + "/");
  EXPECT_EQ(archive_->BaseDirectory(), dir_.name());
  EXPECT_THROW(archive_->SetBaseDirectory(dir_ / "missing"), EAbNoSuchDirectory);
  EXPECT_EQ(archive_->BaseDirectory(), dir_.name());
  archive_->SetBaseDirectory("");
  EXPECT_EQ(archive_->BaseDirectory(), "");
}

TEST_F(ArchiveModel, SaveRunsForEmptyArchivesAndPendingChangesOnly) {
  int confirmations = 0, saved = 0;
  archive_->OnConfirmSave = [&](TObject*, bool&) { ++confirmations; };
  archive_->OnSave = [&](TObject*) { ++saved; };
  archive_->Save();
  archive_->Save();
  // An empty archive is saved each time, even with nothing pending. Once it holds an item, only
  // the first of the next two calls saves, which makes three; the skipped call runs neither
  // handler.
  EXPECT_EQ(archive_->saves.size(), 2u);
  archive_->AddFiles("a.zal", 0);
  archive_->Save();
  archive_->Save();
  EXPECT_EQ(archive_->saves.size(), 3u);
  EXPECT_EQ(confirmations, 3);
  EXPECT_EQ(saved, 3);
  archive_->OnConfirmSave = [](TObject*, bool& confirm) { confirm = false; };
  // The rename leaves a change pending. Refusing the save must keep it pending, so the archive
  // stays dirty and can be saved later.
  archive_->Move(archive_->Items(0), "x.zal");
  archive_->Save();
  EXPECT_EQ(archive_->saves.size(), 3u);
  EXPECT_TRUE(archive_->IsDirty());
}

TEST_F(ArchiveModel, MoveRenamesUnlessTheNameIsTaken) {
  archive_->AddFiles("*.zal", 0);
  archive_->Save();
  // Clashes with b.zal, as case is ignored, and gives the same code as a refused duplicate add.
  // The item keeps its old name.
  archive_->Move(archive_->Items(0), "B.ZAL");
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_EQ(failures_[0].type, ptMove);
  EXPECT_EQ(failures_[0].code, 7);
  EXPECT_EQ(archive_->Items(0)->GetFileName(), "a.zal");
  // The leading slash is removed and the capitals are kept, yet Find still matches the lower-case
  // spelling.
  archive_->Move(archive_->Items(0), "/renamed/A.ZAL");
  EXPECT_EQ(archive_->Items(0)->GetFileName(), "renamed/A.ZAL");
  EXPECT_EQ(archive_->Items(0)->Action(), iaMove);
  EXPECT_EQ(archive_->ItemList().Find("renamed/a.zal"), 0);
}

TEST_F(ArchiveModel, FailedLoadStillNotifiesAndInvalidatesTheArchive) {
  int loads = 0;
  archive_->OnLoad = [&](TObject*) { ++loads; };
  archive_->Load();
  EXPECT_EQ(loads, 1);
  archive_->failLoad = true;
  EXPECT_THROW(archive_->Load(), EAbZipInvalid);
  // OnLoad ran for the failed load too, before the exception reached the caller.
  EXPECT_EQ(loads, 2);
  EXPECT_THROW(archive_->AddFiles("a.zal", 0), EAbNoArchive);
  // An empty archive would normally be saved here, so the empty list of saves shows that the
  // invalid status stops it.
  archive_->Save();
  EXPECT_TRUE(archive_->saves.empty());
}

// The leading slash goes even with no options set, and backslashes become slashes. soStripPath
// keeps only the last part, and soRemoveDots drops the leading parent folders.
TEST_F(ArchiveModel, FixName) {
  const struct {
    const char* name;
    TAbStoreOptions options;
    const char* stored;
  } cases[] = {
      {"/work/a.zal", {soStripPath}, "a.zal"},
      {"/work/a.zal", {soStripDrive, soRemoveDots}, "work/a.zal"},
      {"/work/a.zal", {}, "work/a.zal"},
      {"../../x/a.zal", {soRemoveDots}, "x/a.zal"},
      {"sub\\a.zal", {}, "sub/a.zal"},
  };
  for (const auto& c : cases) {
    archive_->SetStoreOptions(c.options);
    EXPECT_EQ(archive_->FixName(c.name), c.stored) << c.name;
  }
}

TEST_F(ArchiveModel, DosModeNeedsExistingPaths) {
  archive_->SetDOSMode(true);
  archive_->SetStoreOptions({soStripDrive});
  // In this mode a bare name is first expanded to its full path in the base folder, then loses the
  // leading slash. A file that doesn't exist has no such path, so the call throws.
  EXPECT_EQ(archive_->FixName("a.zal"), (dir_ / "a.zal").substr(1));
  EXPECT_THROW(archive_->FixName("missing.zal"), EAbFileNotFound);
}

TEST_F(ArchiveModel, EngineProgressAndSpanningRequests) {
  int reports = 0;
  archive_->OnArchiveItemProgress = [&](TObject*, TAbArchiveItem*, uint8_t progress, bool& abort) {
    ++reports;
    abort = progress >= 50;
  };
  archive_->DoDeflateProgress(10);
  // At 10 the handler leaves abort false and the call returns; at 50 it sets abort, which becomes
  // the exception. Both calls count as reports because the handler runs first.
  EXPECT_THROW(archive_->DoInflateProgress(50), EAbAbortProgress);
  EXPECT_EQ(reports, 2);
  AnsiString image;
  bool abort = false;
  // No handler for spanning is set, so the request itself throws.
  EXPECT_THROW(archive_->DoSpanningMediaRequest(nullptr, 1, image, abort), EAbSpanningNotSupported);
}

TEST(AbArchiveStreamHelper, NeedsAStream) {
  // The empty overrides only make the class concrete. The constructor is what is tested, and it
  // throws before any of them could be called.
  struct Helper : TAbArchiveStreamHelper {
    using TAbArchiveStreamHelper::TAbArchiveStreamHelper;
    void CopyItemData(TStream*) override {}
    bool SeekFirstItem() override { return false; }
    bool SeekNextItem() override { return false; }
    void ReadHeader() override {}
    void ReadTail() override {}
    bool SeekItem(int) override { return false; }
    void WriteHeader() override {}
    void WriteItem(TStream*) override {}
    void WriteTail() override {}
    int32_t CountItems() override { return 0; }
  };
  try {
    Helper helper(nullptr);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "nil stream");
  }
}

// A replacement being written is a scratch file until it is in place: a
// program that must end at once removes it, and leaves a committed one.
TEST(AbReplacementFile, IsAScratchFileUntilItIsCommitted) {
  TempFolder dir;
  const AnsiString archive = dir.path().string() + "/a.zip";
  {
    TAbReplacementFile dropped(archive);
    dropped.Stream().WriteBuffer("data", 4);
    // Runs while the replacement is still open and uncommitted, as when a program ends at once.
    // The destructor then runs with its scratch file already gone.
    RemoveScratchFiles();
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
  TAbReplacementFile kept(archive);
  kept.Stream().WriteBuffer("data", 4);
  kept.Commit();
  // After Commit the file is no longer listed as scratch, so it survives this call with its 4
  // bytes.
  RemoveScratchFiles();
  EXPECT_EQ(FileSize(archive), 4);
  // Exactly one entry means that no scratch file was left beside the archive.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}
