// A second session on a disc burnt before: the layout imports the earlier
// session's tree, the new volume lists old and new files, the old files keep
// their sectors and are not written again, and a file the caller adds wins
// over an imported one of its name. Import of malformed directory sectors.

#include "cdwriter/byte_order.h"
#include "tests/cdwriter/burn_fixture.h"

namespace fs = std::filesystem;

namespace {

const std::string kLongName = std::string(104, 'L') + ".txt";  // 108 characters
// 102 characters and the same with ";": written without a version, read
// back apart.
const std::string kNoVersion = std::string(98, 'V') + ".txt", kNoVersionToo = kNoVersion + ";";

class MultisessionTest : public BurnTest {
protected:
  // Burns what src holds now as one session, importing the last one.
  uint32_t BurnSession(bool replace = false) {
    burner_->ClearTree();
    burner_->ImportSession = 255;
    burner_->SetReplaceFile(replace);
    InsertSources();
    EXPECT_EQ(Burn().error, "");
    return burner_->Layout().NextWritableAddress;
  }

  std::string ExtractSession(uint32_t sbsector) {
    const std::string out = dir_ / ("out" + std::to_string(sbsector));
    const ShellResult x = Extract(out, sbsector);
    EXPECT_EQ(x.status, 0) << x.output;
    return out;
  }

  // Burns what src holds now as a session importing the last one, which
  // must be refused by an import error holding `words` before the drive
  // writes or formats anything.
  void ExpectImportRefused(TSoftDrive& drive, const std::string& words) {
    drive.ClearLog();
    burner_->ClearTree();
    burner_->ImportSession = 255;
    InsertSources();
    try {
      Burn();
      ADD_FAILURE() << "the burn went on without the session to import";
    } catch (const EZIDImportError& e) {
      EXPECT_NE(e.Message().find(words), AnsiString::npos) << e.Message();
    }
    EXPECT_FALSE(burner_->Burning());
    for (const TSoftCommand& command : drive.Log()) {
      EXPECT_NE(command.cdb[0], 0x2A) << "a sector was written";
      EXPECT_NE(command.cdb[0], 0x04) << "the disc was formatted";
    }
  }

  // No sector before the new session's start was written.
  void ExpectOnlyNewSectorsWritten(const TSoftDrive& drive, uint32_t start, bool volume_start_copy) {
    for (const TSoftCommand& c : drive.Log()) {
      if (c.cdb[0] != 0x2A) continue;
      const uint32_t lba = GetBE32(c.cdb.data() + 2);
      if (lba == 0 && volume_start_copy) continue;
      EXPECT_GE(lba, start);
    }
  }
};

TEST_F(MultisessionTest, SecondSessionListsOldAndNewFiles) {
  // CD-R, DVD-RW in restricted overwrite (formatted before each burn), DVD+RW.
  for (const uint16_t disc : {uint16_t{2}, uint16_t{8}, uint16_t{10}}) {
    SCOPED_TRACE(disc);
    TearDown();
    fs::remove_all(src_);
    fs::remove(disc_file_);
    SetUp();
    TSoftDrive& drive = Insert(Disc(disc));
    Source("a.txt", "old a\n");
    Source("keep/b.bin", std::string(9000, 'b'));
    Source(kLongName, "long\n");
    Source(kNoVersion, "v\n");
    Source(kNoVersionToo, "v;\n");
    ASSERT_EQ(BurnSession(), 0u);
    const std::string first = ExtractSession(0);

    fs::remove_all(src_);
    Source("a.txt", "new a, replacing the old one\n");
    Source("new.txt", "new\n");
    drive.ClearLog();
    const uint32_t start = BurnSession(true);
    EXPECT_GT(start, 0u);
    ExpectOnlyNewSectorsWritten(drive, start, disc != 2);
    // The new volume lists the files of both sessions.
    const std::string second = ExtractSession(start);
    EXPECT_EQ(ReadAll(second + "/a.txt"), "new a, replacing the old one\n");
    EXPECT_EQ(ReadAll(second + "/new.txt"), "new\n");
    EXPECT_EQ(ReadAll(second + "/keep/b.bin"), ReadAll(first + "/keep/b.bin"));
    EXPECT_EQ(ReadAll(second + "/" + kLongName), "long\n");
    EXPECT_EQ(ReadAll(second + "/" + kNoVersion), "v\n");
    EXPECT_EQ(ReadAll(second + "/" + kNoVersionToo), "v;\n");
    EXPECT_EQ(ReadAll(first + "/a.txt"), "old a\n");
  }
}

// A sequential DVD-RW is erased before every burn, so a session to import
// cannot be kept: the burn is refused by name before anything is written and
// the disc still reads as it did. A first burn there (nothing to import) goes on.
TEST_F(MultisessionTest, SecondSessionOnASequentialDvdRwIsRefused) {
  TSoftDrive& drive = Insert(Disc(9));
  Source("a.txt", "old a\n");
  ASSERT_EQ(BurnSession(), 0u);
  const std::string before = ReadAll(disc_file_);
  const std::string first = ExtractSession(0);
  fs::remove_all(src_);
  Source("new.txt", "new\n");
  ExpectImportRefused(drive, "SEQUENTIAL RECORDING");
  EXPECT_TRUE(ReadAll(disc_file_) == before);
  EXPECT_EQ(ReadAll(ExtractSession(0) + "/a.txt"), ReadAll(first + "/a.txt"));
}

// Imported names keep their whole length in ISO 9660 too: two long names
// that share their first 13 characters stay two files to a reader of the
// ISO 9660 tree.
TEST_F(MultisessionTest, ImportedLongNamesStayApartInIso9660) {
  Insert(Disc(2));
  Source("VeryLongFileName1.txt", "one\n");
  Source("VeryLongFileName2.txt", "two\n");
  BurnSession();
  fs::remove_all(src_);
  Source("second.txt", "2\n");
  const uint32_t start = BurnSession();
  std::vector<std::string> names;
  for (const TFEntry* e = burner_->Root()->Files; e; e = e->Next) names.push_back(e->ShortName);
  EXPECT_EQ(names, (std::vector<std::string>{"SECOND.TXT", "VERYLONGFILENAME1.TXT", "VERYLONGFILENAME2.TXT"}));
  const std::string out = dir_ / "iso_names";
  const ShellResult x = Peer("xorriso", "-osirrox on -read_fs ecma119 -return_with SORRY 32 -load sbsector " +
                                            std::to_string(start) + " -indev " + Quote(disc_file_) +
                                            " -extract / " + Quote(out));
  ASSERT_EQ(x.status, 0) << x.output;
  EXPECT_EQ(ReadAll(out + "/VERYLONGFILENAME1.TXT"), "one\n");
  EXPECT_EQ(ReadAll(out + "/VERYLONGFILENAME2.TXT"), "two\n");
}

// Names outside Windows-1250 come back from the earlier session's Joliet
// tree as they were given, and the new volume lists them so.
TEST_F(MultisessionTest, ImportedNamesKeepCharactersOutsideTheCodePage) {
  Insert(Disc(2));
  const std::string greek = WideToUtf8(u"Ελληνικά/αβγ.txt"), cjk = WideToUtf8(u"中文.txt");
  const std::string cyrillic = WideToUtf8(u"файл.txt"), cyrillic_too = WideToUtf8(u"фаил.txt");
  Source(greek, "alpha\n");
  Source(cjk, "cjk\n");
  Source(cyrillic, "1\n");
  Source(cyrillic_too, "2\n");
  BurnSession();
  fs::remove_all(src_);
  Source("second.txt", "2\n");
  const uint32_t start = BurnSession();
  const std::string out = ExtractSession(start);
  EXPECT_EQ(ReadAll(out + "/" + greek), "alpha\n");
  EXPECT_EQ(ReadAll(out + "/" + cjk), "cjk\n");
  EXPECT_EQ(ReadAll(out + "/" + cyrillic), "1\n");
  EXPECT_EQ(ReadAll(out + "/" + cyrillic_too), "2\n");
  EXPECT_EQ(ReadAll(out + "/second.txt"), "2\n");
  std::vector<std::string> names;
  for (const TFEntry* e = burner_->Root()->Files; e; e = e->Next) names.push_back(WideToUtf8(JolietName(*e)));
  const std::vector<std::string> listed = {"second.txt", WideToUtf8(u"Ελληνικά"), cyrillic_too, cyrillic, cjk};
  EXPECT_EQ(names, listed);
}

TEST_F(MultisessionTest, IsoOnlySessionIsImportedByItsIsoNames) {
  Insert(Disc(2));
  Source("readme.txt", "iso\n");
  burner_->SetJolietFileSystem(false);
  BurnSession();
  fs::remove_all(src_);
  Source("second.txt", "2\n");
  burner_->SetJolietFileSystem(true);
  const uint32_t start = BurnSession();
  const std::string out = ExtractSession(start);
  EXPECT_EQ(ReadAll(out + "/README.TXT"), "iso\n");
  EXPECT_EQ(ReadAll(out + "/second.txt"), "2\n");
}

TEST_F(MultisessionTest, ThreeSectorFolderIsReadWhole) {
  Insert(Disc(2));
  constexpr int kFiles = 50;  // 114-byte Joliet records: 17 a sector
  for (int i = 0; i < kFiles; ++i) Source("many/" + std::string(36, 'f') + std::to_string(100 + i) + ".txt", "x");
  BurnSession();
  fs::remove_all(src_);
  Source("second.txt", "2\n");
  const uint32_t start = BurnSession();
  const std::string out = ExtractSession(start);
  int count = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(out + "/many")) ++count;
  EXPECT_EQ(count, kFiles);
}

TEST_F(MultisessionTest, BlankDiscImportsNothing) {
  Insert(Disc(2));
  EXPECT_FALSE(burner_->ImportSessionTree(255, nullptr));
  EXPECT_EQ(burner_->FileCount(), 0);
}

// Directory sectors with every byte of a record spoiled in turn: the import
// reads each record only within its sector and length, never loops, and the
// layout goes on with what it took.
TEST_F(MultisessionTest, MalformedDirectorySectorsAreSurvived) {
  Insert(Disc(2));
  Source("a.txt", "a\n");
  Source("sub/b.txt", "b\n");
  BurnSession();
  const std::string pristine = ReadAll(disc_file_);
  const uint32_t root = burner_->Layout().JolietDirStart;
  const size_t base = size_t{root} * kSectorBytes;
  burner_->ClearTree();
  ASSERT_TRUE(burner_->ImportSessionTree(255, nullptr));
  const int intact = burner_->FileCount();
  int changed = 0;
  uint32_t seed = 12345;
  for (int round = 0; round < 300; ++round) {
    std::string spoiled = pristine;
    for (int k = 0; k < 8; ++k) {
      seed = seed * 1103515245 + 12345;
      const size_t at = base + (seed >> 8) % (2 * kSectorBytes);
      spoiled[at] = static_cast<char>(seed >> 24);
    }
    std::ofstream(disc_file_, std::ios::binary | std::ios::in | std::ios::out).write(spoiled.data(), spoiled.size());
    burner_->ClearTree();
    try {
      burner_->ImportSessionTree(255, nullptr);
    } catch (const EConvertError&) {
      // a spoiled time: raised out of the layout, as for any invalid date
    } catch (const EZIDImportError&) {
      // a spoiled extent leading to a sector the disc cannot give
    }
    EXPECT_LE(burner_->FileCount(), 8);
    if (burner_->FileCount() != intact) ++changed;
  }
  EXPECT_GT(changed, 0) << "the spoiled sectors reached the import";
}

}  // namespace

// A folder's records that fill its first sector to the last byte: the record
// that ends there is read like any other (thirty 66-byte Joliet records after
// "." and ".." make 2048 bytes).
TEST_F(MultisessionTest, RecordEndingAtTheSectorsEndIsImported) {
  Insert(Disc(2));
  constexpr int kFiles = 31;
  for (int i = 0; i < kFiles; ++i) Source("edge/file_" + std::to_string(10000 + i) + ".txt", std::to_string(i));
  BurnSession();
  fs::remove_all(src_);
  Source("second.txt", "2\n");
  const std::string out = ExtractSession(BurnSession());
  int count = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(out + "/edge")) ++count;
  EXPECT_EQ(count, kFiles);
}

// Where a sector of the session to import cannot be read, the new session
// would list only part of the disc's files: the burn fails by name before a
// sector is written, and the disc reads as it did. Tried on the volume
// descriptor, the root folder and the second sector of a larger folder.
TEST_F(MultisessionTest, UnreadableSectorOfTheSessionToImportFailsTheBurn) {
  struct Case {
    const char* name;
    std::function<uint32_t(TZIDIzizid&)> sector;
  };
  auto folder = [](TZIDIzizid& b, const char* name) -> const TDEntry* {
    for (const TFEntry* e = b.Root()->Files; e; e = e->Next)
      if (e->Dir && e->LongName == name) return e->Dir;
    return nullptr;
  };
  const Case cases[] = {
      {"Joliet descriptor", [](TZIDIzizid& b) { return b.Layout().JolietDescriptor; }},
      {"root folder", [](TZIDIzizid& b) { return b.Layout().JolietDirStart; }},
      {"second sector of a folder",
       [&](TZIDIzizid& b) { return b.Layout().JolietDirStart + folder(b, "many")->JolietDirIndex + 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    fs::remove_all(src_);
    fs::remove(disc_file_);
    SetUp();
    TSoftDrive& drive = Insert(Disc(2));
    for (int i = 0; i < 61; ++i) Source("many/" + std::string(36, 'f') + std::to_string(100 + i) + ".txt", "x");
    BurnSession();
    const uint32_t unreadable = c.sector(*burner_);
    const std::string before = ReadAll(disc_file_);
    const std::string first = ExtractSession(0);
    fs::remove_all(src_);
    Source("second.txt", "2\n");
    drive.unreadable_sectors.insert(unreadable);
    ExpectImportRefused(drive, "SECTOR " + std::to_string(unreadable) + " CANNOT BE READ");
    drive.unreadable_sectors.clear();
    EXPECT_TRUE(ReadAll(disc_file_) == before);
    const std::string again = ExtractSession(0);
    EXPECT_EQ(Peer("diff", "-r " + Quote(first) + " " + Quote(again)).status, 0);
  }
}

// On a rewritable disc readers find the volume through the descriptors at
// address 0: a drive that is busy when they are copied there is asked again,
// and the new session is seen; one that stays busy fails the burn by name,
// and readers still see the old session whole.
TEST_F(MultisessionTest, DescriptorCopyWaitsForABusyDrive) {
  for (const bool forever : {false, true}) {
    SCOPED_TRACE(forever ? "busy forever" : "busy three times");
    TearDown();
    fs::remove_all(src_);
    fs::remove(disc_file_);
    SetUp();
    TSoftDrive& drive = Insert(Disc(10));
    Source("old.txt", "old\n");
    BurnSession();
    fs::remove_all(src_);
    Source("new.txt", "new\n");
    for (int nth = 1; nth <= (forever ? 20000 : 3); ++nth) drive.AddFault({0x2A, nth, 0x02, {2, 4, 8}});
    burner_->ClearTree();
    burner_->ImportSession = 255;
    InsertSources();
    const BurnResult r = Burn();
    EXPECT_EQ(r.error, forever ? "WRITER BUSY/BUFFER FULL" : "");
    const std::string out = dir_ / (forever ? "forever" : "thrice");
    const ShellResult x = Extract(out);
    ASSERT_EQ(x.status, 0) << x.output;
    EXPECT_EQ(ReadAll(out + "/old.txt"), "old\n");
    EXPECT_EQ(fs::exists(out + "/new.txt"), !forever);
  }
}
