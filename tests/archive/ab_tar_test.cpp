// The tar archive: the bytes it writes, the dialects it reads, names that a
// dialect cannot hold, and round trips with GNU tar, bsdtar and python; and
// for all three kinds, that a failed save leaves the old file as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <utility>

#include "archive/ab_bzip2.h"
#include "archive/ab_gzip.h"
#include "archive/ab_tar.h"
#include "archive/ab_utils.h"
#include "platform/rtl/streams.h"
#include "tests/archive/ab_tar_test_util.h"
#include "tests/support/build_paths.h"
#include "tests/support/temp_folder.h"

using namespace tartest;

namespace {

std::string Field(const std::string& block, size_t at, size_t width) { return block.substr(at, width); }

// Adds Content under the stored Name through the archive's input stream and saves.
void AddStream(TAbArchive& a, const std::string& name, const std::string& content) {
  TStringStream in(content);
  TAbArchiveItem* item = a.CreateItem(name);
  a.Add(item);
  item->SetAction(iaStreamAdd);
  a.SetInStream(&in);
  a.Save();
  a.SetInStream(nullptr);
}

std::unique_ptr<TAbTarArchive> OpenTar(const std::string& path) {
  auto a = Open<TAbTarArchive>(path);
  a->SetStoreOptions({});
  return a;
}

}  // namespace

TEST(TarArchive, NewArchiveWithOneSmallFileIsFourBlocks) {
  TempFolder dir;
  std::string file = dir.Write("abc.txt", "xyz");
  chmod(file.c_str(), 0644);
  auto a = Open<TAbTarArchive>(dir / "new.tar");
  AddAndSave(*a, {file});

  std::string bytes = FileBytes(dir / "new.tar");
  ASSERT_EQ(bytes.size(), 2048u);
  EXPECT_EQ(Field(bytes, 0, 100), std::string("abc.txt") + std::string(93, '\0'));
  EXPECT_EQ(Field(bytes, 100, 8), "    644 ");
  EXPECT_EQ(Field(bytes, 124, 12), std::string(10, ' ') + "3 ");
  EXPECT_EQ(bytes[156], '\0');
  EXPECT_EQ(Field(bytes, 257, 8), std::string(8, '\0'));
  TAbTarBlock header;
  std::memcpy(header.data(), bytes.data(), 512);
  EXPECT_EQ(ParseOctalField(header.data() + 148, 8), TarBlockChecksum(header));
  EXPECT_EQ(Field(bytes, 512, 3), "xyz");
  EXPECT_EQ(bytes.substr(515), std::string(2048 - 515, '\0'));
}

TEST(TarArchive, LongNamesGetGnuLongNameRecords) {
  struct {
    size_t length;
    int dataBlocks;
  } cases[] = {{150, 1}, {511, 1}, {512, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    TempFolder dir;
    std::string name(c.length, 'n');
    {
      auto a = OpenTar(dir / "long.tar");
      AddStream(*a, name, "data");
      EXPECT_EQ(a->Format(), tfOldGnu);  // a new archive starts as V7 and switches
    }
    std::string bytes = FileBytes(dir / "long.tar");
    EXPECT_EQ(Field(bytes, 0, 14), std::string("././@LongLink") + '\0');
    EXPECT_EQ(bytes[156], 'L');
    EXPECT_EQ(Field(bytes, 124, 12), PadOctalField(FormatOctal(c.length + 1), 12));
    EXPECT_EQ(Field(bytes, 257, 8), std::string("ustar  ") + '\0');
    EXPECT_EQ(bytes.substr(512, c.length), name);
    const size_t header = 512 * (1 + c.dataBlocks);
    EXPECT_EQ(Field(bytes, header, 100), name.substr(0, 100));
    EXPECT_EQ(bytes.size(), header + 512 + 512 + 1024);  // entry header, data, end

    auto back = OpenTar(dir / "long.tar");
    ASSERT_EQ(back->Count(), 1);
    EXPECT_EQ(back->Items(0)->GetFileName(), name);
    EXPECT_EQ(ExtractToString(*back, 0), "data");
    EXPECT_EQ(Shell("tar -tf " + dir / "long.tar").output, name + "\n");
  }
}

TEST(TarArchive, UstarNamesSplitIntoPrefixAndName) {
  TempFolder dir;
  dir.Write("src/a.txt", "a");
  ASSERT_EQ(Shell("cd " + dir.name() + "/src && tar --format=ustar -cf ../u.tar a.txt").status, 0);
  std::string name = std::string(79, 'p') + "/" + std::string(100, 'n');
  {
    auto a = OpenTar(dir / "u.tar");
    ASSERT_EQ(a->Format(), tfUstar);
    AddStream(*a, name, "long");
  }
  std::string bytes = FileBytes(dir / "u.tar");
  const size_t entry = 1024;  // after a.txt's header and data block
  EXPECT_EQ(Field(bytes, entry, 100), std::string(100, 'n'));
  EXPECT_EQ(Field(bytes, entry + 345, 80), std::string(79, 'p') + '\0');
  EXPECT_EQ(Field(bytes, entry + 257, 8), std::string("ustar") + '\0' + "00");

  auto back = OpenTar(dir / "u.tar");
  EXPECT_EQ(Names(*back), (std::vector<std::string>{"a.txt", name}));
  EXPECT_EQ(Shell("tar -tf " + dir / "u.tar").output, "a.txt\n" + name + "\n");
  EXPECT_EQ(Shell("tar -xOf " + dir / "u.tar " + name).output, "long");
}

TEST(TarArchive, NamesAUstarHeaderCannotHoldAreRefused) {
  TempFolder dir;
  dir.Write("src/a.txt", "a");
  ASSERT_EQ(Shell("cd " + dir.name() + "/src && tar --format=ustar -cf ../u.tar a.txt").status, 0);
  const std::string before = FileBytes(dir / "u.tar");
  auto a = OpenTar(dir / "u.tar");
  for (const std::string& name : {std::string(101, 'x'),                           // no "/" at all
                                  std::string(150, 'p') + "/" + std::string(101, 'n'),  // name part too long
                                  std::string(160, 'p') + "/" + std::string(10, 'n'),   // prefix too long
                                  std::string(200, 'p') + "/" + std::string(60, 'n')}) {  // over 256
    SCOPED_TRACE(name.size());
    EXPECT_THROW(a->CreateItem(name), EAbTarBadFileName);
  }
  TAbTarItem v7;
  v7.SetFormat(tfV7);
  EXPECT_THROW(v7.SetFileName(std::string(101, 'x')), EAbTarBadFileName);
  EXPECT_THROW(v7.SetFileName(""), EAbTarBadFileName);
  EXPECT_EQ(FileBytes(dir / "u.tar"), before);
}

TEST(TarArchive, NumbersBeyondTheirFieldAreRefused) {
  TAbTarItem item;
  const int64_t twelveDigits = (int64_t(1) << 36) - 1;  // 777777777777 octal
  item.SetSize(twelveDigits);
  EXPECT_EQ(item.GetUncompressedSize(), twelveDigits);
  EXPECT_THROW(item.SetSize(twelveDigits + 1), EAbFileTooLarge);
  EXPECT_THROW(item.SetUserId(int64_t(1) << 24), EAbFileTooLarge);  // eight octal digits in an 8-byte field
  EXPECT_EQ(item.GetUncompressedSize(), twelveDigits);
}

TEST(TarArchive, ReadsWhatGnuTarAndBsdtarWrite) {
  TempFolder dir;
  const std::string longName = std::string(120, 'l') + ".txt";
  dir.Write("src/a.txt", "alpha");
  dir.Write("src/sub/b.txt", std::string(3000, 'b'));
  dir.Write("src/" + longName, "long");
  struct {
    const char* command;
    TAbTarFormat format;
    bool longName;
  } cases[] = {
      {"tar --format=gnu -cf", tfOldGnu, true},
      {"tar --format=ustar -cf", tfUstar, false},
      {"tar --format=v7 -cf", tfV7, false},
      {"bsdtar --format=ustar -cf", tfUstar, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    std::string files = "a.txt sub/b.txt";
    if (c.longName) files += " " + longName;
    ASSERT_EQ(Shell("cd " + dir.name() + "/src && " + c.command + " ../peer.tar " + files).status, 0);
    auto a = OpenTar(dir / "peer.tar");
    EXPECT_EQ(a->Format(), c.format);
    std::vector<std::string> expected{"a.txt", "sub/b.txt"};
    if (c.longName) expected.push_back(longName);
    ASSERT_EQ(Names(*a), expected);
    EXPECT_EQ(ExtractToString(*a, 1), std::string(3000, 'b'));
    a->ExtractItemAt(0, dir / "out.txt");
    EXPECT_EQ(FileBytes(dir / "out.txt"), "alpha");
    if (c.longName) {
      EXPECT_EQ(ExtractToString(*a, 2), "long");
    }
    a->TestItemAt(1);
  }
}

TEST(TarArchive, PeersReadWhatWeWrite) {
  TempFolder dir;
  const std::string longName = std::string(130, 'q') + ".txt";
  std::string one = dir.Write("in/one.txt", "first file\n");
  std::string two = dir.Write("in/two.bin", std::string(5000, '\x7f'));
  {
    auto a = Open<TAbTarArchive>(dir / "ours.tar");
    AddAndSave(*a, {one, two});
    a->SetStoreOptions({});
    AddStream(*a, longName, "long one");
  }
  const std::string tar = dir / "ours.tar";
  for (const char* lister : {"tar -tf ", "bsdtar -tf "})
    EXPECT_EQ(Shell(lister + tar).output, "one.txt\ntwo.bin\n" + longName + "\n") << lister;
  EXPECT_EQ(Shell("tar -tvf " + tar).status, 0);
  EXPECT_EQ(Shell("bsdtar -tvf " + tar).status, 0);
  ASSERT_EQ(Shell("mkdir " + dir / "x" + " && tar -xf " + tar + " -C " + dir / "x").status, 0);
  EXPECT_EQ(FileBytes(dir / "x/one.txt"), "first file\n");
  EXPECT_EQ(FileBytes(dir / "x/two.bin"), std::string(5000, '\x7f'));
  EXPECT_EQ(FileBytes(dir / ("x/" + longName)), "long one");
  auto py = Shell("python3 -c \"import tarfile,sys; t=tarfile.open(sys.argv[1]); "
                  "print([(m.name, len(t.extractfile(m).read())) for m in t])\" " + tar);
  EXPECT_EQ(py.output, "[('one.txt', 11), ('two.bin', 5000), ('" + longName + "', 8)]\n");
}

TEST(TarArchive, DetectionNeedsEveryChecksumRight) {
  TempFolder dir;
  dir.Write("src/a.txt", "a");
  ASSERT_EQ(Shell("cd " + dir.name() + "/src && tar -cf ../a.tar a.txt").status, 0);
  TMemoryStream good;
  good.LoadFromFile(dir / "a.tar");
  EXPECT_EQ(DetectTar(good), akTar);
  EXPECT_EQ(good.Position(), 0);

  static_cast<char*>(good.Memory())[150] ^= 1;  // a checksum digit
  EXPECT_EQ(DetectTar(good), akUnknown);
  // Two end blocks alone are an empty archive, as GNU tar and bsdtar list
  // them; zeros followed by anything else are not.
  TStringStream zeros(std::string(1024, '\0')), zerosThenData(std::string(1024, '\0') + "data"), shortStream("abc");
  EXPECT_EQ(DetectTar(zeros), akTar);
  EXPECT_EQ(DetectTar(zerosThenData), akUnknown);
  EXPECT_EQ(DetectTar(shortStream), akUnknown);

  // The archive with the damaged header is refused as a whole when loaded.
  std::string bytes = FileBytes(dir / "a.tar");
  bytes[150] ^= 1;
  std::ofstream(dir / "a.tar", std::ios::binary | std::ios::trunc) << bytes;
  EXPECT_THROW(OpenTar(dir / "a.tar"), EAbTarBadOp);
}

TEST(TarArchive, PaxArchivesAreReadOnly) {
  TempFolder dir;
  ASSERT_EQ(Shell("cd " + dir.name() + " && python3 -c \"import tarfile,io; t=tarfile.open('pax.tar','w',"
                  "format=tarfile.PAX_FORMAT); i=tarfile.TarInfo('p.txt'); i.size=2; "
                  "i.pax_headers={'comment':'x'}; t.addfile(i, io.BytesIO(b'hi')); t.close()\"")
                .status,
            0);
  auto a = OpenTar(dir / "pax.tar");
  ASSERT_EQ(a->Count(), 1);
  EXPECT_TRUE(a->IsReadOnly());
  EXPECT_EQ(a->Format(), tfPosix);
  EXPECT_EQ(a->TarItems(0)->Kind(), tkReadOnly);
  EXPECT_EQ(ExtractToString(*a, 0), "hi");
  EXPECT_THROW(a->CreateItem(dir.Write("b.txt", "b")), EAbTarBadOp);
  a->SetIsDirty(true);
  EXPECT_THROW(a->Save(), EAbTarBadOp);
}

// An archive loaded only for reading keeps no header blocks, yet finds every
// entry's data behind headers of one, two or more blocks, and a change is
// refused by name rather than lost at the save.
TEST(TarArchive, AnArchiveLoadedForReadingReadsAllAndRefusesChanges) {
  TempFolder dir;
  // The longer name's long-name record takes two blocks of data.
  const std::string longName = std::string(150, 'l') + ".txt",
                    longer = std::string(200, 'm') + "/" + std::string(200, 'n') + "/" + std::string(200, 'o');
  dir.Write("src/a.txt", "first");
  dir.Write("src/" + longName, "second");
  dir.Write("src/" + longer, "third");
  ASSERT_EQ(Shell("cd " + dir.name() + "/src && tar --format=gnu -cf ../m.tar a.txt " + longName + " " + longer +
                  " && tar --format=pax -cf ../p.tar a.txt " + longName)
                .status,
            0);
  for (const char* file : {"m.tar", "p.tar"}) {
    SCOPED_TRACE(file);
    const std::string path = dir / file, before = FileBytes(path);
    TAbTarArchive a(path, fmOpenRead | fmShareDenyNone);
    a.SetLoadForReading(true);
    a.Load();
    ASSERT_EQ(a.Count(), file[0] == 'm' ? 3 : 2);
    const char* contents[] = {"first", "second", "third"};
    for (int i = 0; i < a.Count(); ++i) {
      EXPECT_EQ(ExtractToString(a, i), contents[i]);
      a.TestItemAt(i);
    }
    EXPECT_EQ(a.Items(1)->GetUtf8FileName(), longName);
    EXPECT_THROW(a.Items(0)->SetFileName("b.txt"), EAbTarBadOp);
    EXPECT_THROW(a.TarItems(0)->SetSize(1), EAbTarBadOp);
    EXPECT_THROW(a.CreateItem(dir.Write("c.txt", "c")), EAbTarBadOp);
    a.SetIsDirty(true);
    EXPECT_THROW(a.Save(), EAbTarBadOp);
    EXPECT_EQ(FileBytes(path), before);
  }
}

// A walk holds one entry at a time, whose data and headers read as a listed
// entry's do, in a plain and a compressed tar alike; the list is empty after
// and the archive refuses to be saved as empty. A damaged entry ends the walk.
TEST(TarArchive, AWalkHoldsOneEntryAtATime) {
  TempFolder dir;
  const std::string longName = std::string(150, 'l') + ".txt";
  dir.Write("src/a.txt", "first");
  dir.Write("src/" + longName, "second");
  dir.Write("src/c.txt", std::string(3000, 'c'));
  ASSERT_EQ(Shell("cd " + dir.name() + "/src && tar --format=gnu -cf ../m.tar a.txt " + longName +
                  " c.txt && gzip -c ../m.tar >../m.tgz && head -c 4000 ../m.tar >../cut.tar")
                .status,
            0);
  const std::vector<std::string> names = {"a.txt", longName, "c.txt"};
  const std::vector<std::string> contents = {"first", "second", std::string(3000, 'c')};
  for (const char* file : {"m.tar", "m.tgz", "cut.tar"}) {
    SCOPED_TRACE(file);
    const std::string path = dir / file, before = FileBytes(path);
    std::unique_ptr<TAbTarArchive> a;
    if (std::string(file).ends_with(".tgz")) {
      auto gzip = std::make_unique<TAbGzipArchive>(path, fmOpenRead | fmShareDenyNone);
      gzip->SetOpenInnerTar(true);
      gzip->SetIsCompressedTar(true);
      a = std::move(gzip);
    } else {
      a = std::make_unique<TAbTarArchive>(path, fmOpenRead | fmShareDenyNone);
    }
    a->SetLoadForReading(true);
    std::vector<std::string> seen;
    auto walk = [&] {
      a->LoadEach([&](TAbTarItem& item) {
        ASSERT_EQ(a->Count(), 1);
        ASSERT_EQ(a->Items(0), &item);
        seen.push_back(item.GetUtf8FileName());
        a->TestItemAt(0);
        EXPECT_EQ(ExtractToString(*a, 0), contents[seen.size() - 1]);
      });
    };
    if (file[0] == 'c') {
      EXPECT_THROW(walk(), EAbTarBadOp);
      EXPECT_EQ(seen, std::vector<std::string>(names.begin(), names.end() - 1));
    } else {
      walk();
      EXPECT_EQ(seen, names);
    }
    EXPECT_EQ(a->Count(), 0);
    a->SetIsDirty(true);
    EXPECT_THROW(a->Save(), EAbTarBadOp);
    EXPECT_EQ(FileBytes(path), before);
  }
}

// A walk of a compressed tar reads back no further than its read-ahead
// piece, so its decoded stream holds little behind its position however
// large a member is: what a large member has passed goes as it is read.
TEST(TarArchive, AWalkOfACompressedTarHoldsLittleOfWhatItDecoded) {
  if (BuiltWithAddressSanitizer()) GTEST_SKIP() << "the sanitizer's heap is not the program's";
  TempFolder dir;
  ASSERT_EQ(Shell("cd " + dir.name() + " && head -c 6000000 /dev/urandom > big.bin && echo bee > b.txt"
                  " && tar -czf m.tgz big.bin b.txt")
                .status,
            0);
  TAbGzipArchive a(dir / "m.tgz", fmOpenRead | fmShareDenyNone);
  a.SetOpenInnerTar(true);
  a.SetIsCompressedTar(true);
  a.SetLoadForReading(true);
  const auto heap = [] {
    const struct mallinfo2 m = ::mallinfo2();
    return m.uordblks + m.hblkhd;
  };
  const size_t before = heap();
  size_t most = before;
  int members = 0;
  a.LoadEach([&](TAbTarItem&) {
    a.TestItemAt(0);
    most = std::max(most, heap());
    ++members;
  });
  EXPECT_EQ(members, 2);
  EXPECT_LT(most - before, size_t{3} << 19);
}

// Entries that would leave the folder, and entries with no data of their own
// (links, FIFOs), are not extracted: the refusal names the entry and why, and
// no file is left in their place.
TEST(TarArchive, ExtractionRefusesUnsafeNamesAndEntriesThatAreNoFiles) {
  TempFolder dir;
  ASSERT_EQ(Shell("cd " + dir.name() + " && python3 -c \"import tarfile,io\n"
                  "t=tarfile.open('evil.tar','w',format=tarfile.GNU_FORMAT)\n"
                  "for n in ['ok.txt','../up.txt','/abs.txt','a/../../b.txt']:\n"
                  "  i=tarfile.TarInfo(n); i.size=1; t.addfile(i, io.BytesIO(b'x'))\n"
                  "for n, k, l in [('hard', tarfile.LNKTYPE, 'ok.txt'), ('soft', tarfile.SYMTYPE, 'ok.txt'),\n"
                  "                ('pipe', tarfile.FIFOTYPE, '')]:\n"
                  "  i=tarfile.TarInfo(n); i.type=k; i.linkname=l; t.addfile(i)\n"
                  "t.close()\"")
                .status,
            0);
  auto a = OpenTar(dir / "evil.tar");
  ASSERT_EQ(a->Count(), 7);
  ForceDirectories(dir / "out");
  a->ExtractItemAt(0, dir / "out/ok.txt");
  EXPECT_EQ(FileBytes(dir / "out/ok.txt"), "x");
  const char* reasons[] = {"../up.txt: unsafe member name", "/abs.txt: unsafe member name",
                           "a/../../b.txt: unsafe member name", "hard: hard link to ok.txt, not extracted",
                           "soft: symbolic link to ok.txt, not extracted", "pipe: device or FIFO entry, not extracted"};
  for (int i = 1; i < 7; ++i) {
    SCOPED_TRACE(a->Items(i)->GetFileName());
    try {
      a->ExtractItemAt(i, dir / "out/bad.txt");
      ADD_FAILURE() << "extracted";
    } catch (const EAbTarBadOp& e) {
      EXPECT_NE(e.Message().find(reasons[i - 1]), std::string::npos) << e.Message();
    }
    EXPECT_FALSE(FileExists(dir / "out/bad.txt"));
  }
}

TEST(TarArchive, AFailedAddIsReportedAndTheRestStaysWhole) {
  TempFolder dir;
  std::string keep = dir.Write("keep.txt", "kept");
  std::string gone = dir.Write("gone.txt", std::string(700, 'g'));
  auto a = Open<TAbTarArchive>(dir / "f.tar");
  int failures = 0;
  a->OnProcessItemFailure = [&](TObject*, TAbArchiveItem* item, TAbProcessType type, TAbErrorClass, int32_t) {
    ++failures;
    EXPECT_EQ(item->GetFileName(), "gone.txt");
    EXPECT_EQ(type, ptAdd);
  };
  a->AddFiles(gone, 0);
  a->AddFiles(keep, 0);
  std::remove(gone.c_str());
  a->Save();
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(Names(*a), std::vector<std::string>{"keep.txt"});
  EXPECT_EQ(Shell("tar -xOf " + dir / "f.tar").output, "kept");
}

// Entries added as they come give the bytes a listed add gives, after the
// archive's own entries: a file that cannot be read is reported and leaves
// nothing, a long name turns a V7 tar's later headers into GNU ones.
TEST(TarArchive, EntriesAddedAsTheyComeAreWrittenAsAListedAddWritesThem) {
  TempFolder dir;
  const std::vector<std::string> files = {dir.Write("new1.txt", std::string(700, 'n')), dir.Write("gone.txt", "g"),
                                          dir.Write(std::string(120, 'l') + ".txt", "long"),
                                          dir.Write("new2.txt", "second")};
  auto base = Open<TAbTarArchive>(dir / "listed.tar");
  AddAndSave(*base, {dir.Write("old.txt", "old")});
  base.reset();
  dir.Write("streamed.tar", FileBytes(dir / "listed.tar"));
  std::vector<std::string> failed;
  auto onFailure = [&](TObject*, TAbArchiveItem* item, TAbProcessType, TAbErrorClass, int32_t) {
    failed.push_back(item->GetFileName());
  };
  auto listed = Open<TAbTarArchive>(dir / "listed.tar");
  listed->OnProcessItemFailure = onFailure;
  for (const std::string& f : files) listed->AddFiles(f, 0);
  std::remove(files[1].c_str());
  listed->Save();
  auto streamed = Open<TAbTarArchive>(dir / "streamed.tar");
  streamed->OnProcessItemFailure = onFailure;
  size_t next = 0;
  const int added = streamed->SaveAdding([&]() -> std::unique_ptr<TAbTarItem> {
    if (next == files.size()) return nullptr;
    return std::unique_ptr<TAbTarItem>(static_cast<TAbTarItem*>(streamed->CreateItem(files[next++])));
  });
  EXPECT_EQ(added, 3);
  EXPECT_EQ(failed, (std::vector<std::string>{"gone.txt", "gone.txt"}));
  EXPECT_EQ(FileBytes(dir / "streamed.tar"), FileBytes(dir / "listed.tar"));
  EXPECT_EQ(Shell("tar -tf " + dir / "streamed.tar").output,
            "old.txt\nnew1.txt\n" + std::string(120, 'l') + ".txt\nnew2.txt\n");
}

// After entries were added as they came, the list lacks them: a change or
// a save from it would lose them, so both are refused by name and the file
// is left as it is until the archive is loaded again.
TEST(TarArchive, AfterAnAddAsTheyComeChangesWaitForALoad) {
  TempFolder dir;
  const std::string path = dir / "a.tar", file = dir.Write("a.txt", "a");
  auto a = Open<TAbTarArchive>(path);
  bool given = false;
  a->SaveAdding([&]() -> std::unique_ptr<TAbTarItem> {
    if (std::exchange(given, true)) return nullptr;
    return std::unique_ptr<TAbTarItem>(static_cast<TAbTarItem*>(a->CreateItem(file)));
  });
  const std::string saved = FileBytes(path);
  for (const auto& change : std::vector<std::function<void()>>{
           [&] { a->CreateItem(dir.Write("b.txt", "b")); },
           [&] {
             a->SetIsDirty(true);
             a->Save();
           },
           [&] { a->SaveAdding([] { return nullptr; }); }}) {
    try {
      change();
      ADD_FAILURE() << "changed";
    } catch (const EAbTarBadOp& e) {
      EXPECT_TRUE(e.Message().ends_with(AbStreamedSaveS)) << e.Message();
    }
  }
  EXPECT_EQ(FileBytes(path), saved);
  a->Load();
  AddAndSave(*a, {dir / "b.txt"});
  EXPECT_EQ(Names(*a), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST(TarArchive, SaveReplacesTheFileByRenameKeepingItsMode) {
  TempFolder dir;
  std::string one = dir.Write("one.txt", "1");
  {
    auto a = Open<TAbTarArchive>(dir / "r.tar");
    AddAndSave(*a, {one});
  }
  chmod((dir / "r.tar").c_str(), 0600);
  struct stat before {};
  stat((dir / "r.tar").c_str(), &before);
  auto a = Open<TAbTarArchive>(dir / "r.tar");
  AddAndSave(*a, {dir.Write("two.txt", "2")});
  struct stat after {};
  stat((dir / "r.tar").c_str(), &after);
  EXPECT_NE(before.st_ino, after.st_ino);
  EXPECT_EQ(after.st_mode & 0777, 0600u);
  EXPECT_EQ(Shell("ls " + dir.name()).output, "one.txt\nr.tar\ntwo.txt\n");
  EXPECT_EQ(Shell("tar -tf " + dir / "r.tar").output, "one.txt\ntwo.txt\n");
  // The reopened file serves the next save and extraction.
  EXPECT_EQ(ExtractToString(*a, 0), "1");
}

// A save that cannot write its file fails and leaves the previous archive byte
// for byte, with no temporary file beside it. Run in a child so the file-size
// limit and the ignored SIGXFSZ stay there.
TEST(TarArchive, FailedSavesOfEveryKindKeepTheOldFile) {
  using Opener = std::function<std::unique_ptr<TAbArchive>(const std::string&)>;
  struct {
    const char* name;
    Opener open;
  } kinds[] = {
      {"old.tar", [](const std::string& p) { return std::unique_ptr<TAbArchive>(Open<TAbTarArchive>(p)); }},
      {"old.tgz", [](const std::string& p) { return std::unique_ptr<TAbArchive>(Open<TAbGzipArchive>(p, true)); }},
      {"old.gz", [](const std::string& p) { return std::unique_ptr<TAbArchive>(Open<TAbGzipArchive>(p)); }},
      {"old.tbz", [](const std::string& p) { return std::unique_ptr<TAbArchive>(Open<TAbBzip2Archive>(p, true)); }},
      {"old.bz2", [](const std::string& p) { return std::unique_ptr<TAbArchive>(Open<TAbBzip2Archive>(p)); }},
  };
  std::mt19937 rng(5);
  std::string noise(300000, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    TempFolder dir;
    const std::string archive = dir / kind.name;
    AddAndSave(*kind.open(archive), {dir.Write("small.txt", "small")});
    const std::string before = FileBytes(archive);
    ASSERT_FALSE(before.empty());
    const std::string big = dir.Write("big.bin", noise);
    std::remove((dir / "small.txt").c_str());
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);
      auto a = kind.open(archive);
      rlimit limit{100000, 100000};
      setrlimit(RLIMIT_FSIZE, &limit);
      if (a->Count() > 0) a->Items(0)->SetAction(iaDelete);
      a->AddFiles(big, 0);
      try {
        a->Save();
      } catch (...) {
        _exit(7);
      }
      _exit(9);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_EQ(FileBytes(archive), before);
    EXPECT_EQ(Shell("ls " + dir.name()).output, "big.bin\n" + std::string(kind.name) + "\n");
  }
}

// Tar and gzip headers keep Unix times; the DOS halves follow them, and
// setting one half keeps the other.
TEST(TarArchive, DosStampHalvesFollowTheUnixTime) {
  TAbTarItem tar;
  TAbGzipItem gzip;
  for (TAbArchiveItem* item : std::initializer_list<TAbArchiveItem*>{&tar, &gzip}) {
    item->SetLastModTimeAsDateTime(UnixSecondsToDateTime(1700000000));
    const uint16_t date = item->GetLastModFileDate();
    const uint16_t time = item->GetLastModFileTime();
    EXPECT_EQ(DosDateTimeToDateTime(date, time), item->GetLastModTimeAsDateTime());
    item->SetLastModFileTime(0);
    EXPECT_EQ(item->GetLastModFileDate(), date);
    EXPECT_EQ(item->GetLastModFileTime(), 0);
    item->SetLastModFileDate(static_cast<uint16_t>(date + 1));
    EXPECT_EQ(item->GetLastModFileDate(), date + 1);
    EXPECT_EQ(item->GetLastModFileTime(), 0);
  }
  EXPECT_EQ(tar.ModTime(), gzip.ModTime());
}

// TZ set for one test, the old zone back afterwards.
class ZoneScope {
public:
  explicit ZoneScope(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    if (old_) setenv("TZ", old_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

private:
  std::optional<std::string> old_;
};

int64_t MTimeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mtime : -1;
}

// Tar and gzip headers hold a file's instant in whole seconds: each added
// file keeps its own, and extraction gives it back. Odd seconds, a time
// before 1980, neighbours sharing a second, and both passes of the hour that
// repeats when summer time ends (02:30:01 of 25 October 2026 in Prague, in
// summer time and then in winter time), which local time cannot tell apart.
TEST(TarArchive, AddedFilesKeepTheirOwnInstant) {
  ZoneScope prague("Europe/Prague");
  TempFolder dir;
  const int64_t times[] = {1700000001, 1700000001, 1792888201, 1792891801, 315532799, 1600000002};
  std::vector<std::string> files;
  for (size_t i = 0; i < std::size(times); ++i) {
    files.push_back(dir.Write("f" + std::to_string(i) + ".txt", "x"));
    const timespec stamp[2] = {{times[i], 0}, {times[i], 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, files.back().c_str(), stamp, 0), 0);
  }
  AddAndSave(*OpenTar(dir / "t.tar"), files);
  auto a = OpenTar(dir / "t.tar");
  ASSERT_EQ(a->Count(), static_cast<int>(std::size(times)));
  for (int i = 0; i < a->Count(); ++i) {
    EXPECT_EQ(a->TarItems(i)->ModTime(), times[i]) << i;
    const std::string out = dir / ("out" + std::to_string(i));
    a->ExtractItemAt(i, out);
    EXPECT_EQ(MTimeOf(out), times[i]) << i;
  }
  for (const int i : {3, 4}) {
    const std::string gz = files[i] + ".gz";
    AddAndSave(*Open<TAbGzipArchive>(gz), {files[i]});
    auto g = Open<TAbGzipArchive>(gz);
    ASSERT_EQ(g->Count(), 1);
    EXPECT_EQ(g->GzipItems(0)->ModTime(), times[i]) << i;
    g->ExtractItemAt(0, gz + ".out");
    EXPECT_EQ(MTimeOf(gz + ".out"), times[i]) << i;
  }
}

// The current folder changed for one test, the old one back afterwards.
class CurrentFolderScope {
public:
  explicit CurrentFolderScope(const std::string& folder) : old_(GetCurrentDir()) { EXPECT_TRUE(SetCurrentDir(folder)); }
  ~CurrentFolderScope() { SetCurrentDir(old_); }

private:
  AnsiString old_;
};

// A save opens a file below the current folder by its name from there. It
// must still be the file named: not one below the current folder when the
// file lies in a neighbour whose name begins with the current one's ("ab"
// beside "a"), and not one below the folder the program moved to since the
// archive's last save.
TEST(TarArchive, FilesOpenedFromTheCurrentFolderAreTheOnesNamed) {
  TempFolder dir;
  const std::string mine = dir.Write("a/mine.txt", "mine");
  const std::string other = dir.Write("ab/other.txt", "other");
  dir.Write("a/b/other.txt", "decoy");
  const std::string later = dir.Write("a/later.txt", "later");
  dir.Write("c/later.txt", "decoy");
  {
    CurrentFolderScope here(dir / "a");
    auto a = OpenTar(dir / "t.tar");
    AddAndSave(*a, {mine, other});
    ASSERT_TRUE(SetCurrentDir(dir / "c"));
    AddAndSave(*a, {later});
  }
  auto a = OpenTar(dir / "t.tar");
  ASSERT_EQ(a->Count(), 3);
  const std::string contents[] = {"mine", "other", "later"};
  for (int i = 0; i < a->Count(); ++i) {
    const std::string out = dir / ("out" + std::to_string(i));
    a->ExtractItemAt(i, out);
    EXPECT_EQ(FileBytes(out), contents[i]) << a->Items(i)->GetFileName();
  }
}

// An extended header's time to the nanosecond, after 1970 and before it,
// comes back whole when the library extracts the member.
TEST(TarArchive, ExtractionKeepsAnExtendedHeadersFraction) {
  TempFolder dir;
  const timespec times[] = {{1577836800, 123456789}, {-152391233, 250000000}};
  for (size_t i = 0; i < std::size(times); ++i) {
    const std::string file = dir.Write("src/f" + std::to_string(i), "x");
    const timespec stamp[2] = {times[i], times[i]};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), stamp, 0), 0);
  }
  ASSERT_EQ(Shell("cd " + dir.name() + "/src && tar --format=pax -cf ../p.tar f0 f1").status, 0);
  auto a = OpenTar(dir / "p.tar");
  ASSERT_EQ(a->Count(), static_cast<int>(std::size(times)));
  for (int i = 0; i < a->Count(); ++i) {
    const std::string out = dir / ("out" + std::to_string(i));
    a->ExtractItemAt(i, out);
    struct stat st {};
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, times[i].tv_sec) << i;
    EXPECT_EQ(st.st_mtim.tv_nsec, times[i].tv_nsec) << i;
  }
}

// An extended header's time with more digits than nanoseconds is rounded
// down to the nanosecond, before 1970 too, as GNU tar extracts it.
TEST(TarArchive, AnExtendedTimeFinerThanANanosecondIsRoundedDown) {
  TempFolder dir;
  const char* texts[] = {"-1.0000000001", "-5.1234567891", "-1.9999999999", "-0.5", "-3", "1.0000000009"};
  std::string make = "import io,sys,tarfile\nt=tarfile.open(sys.argv[1],'w',format=tarfile.PAX_FORMAT)\n";
  for (size_t i = 0; i < std::size(texts); ++i)
    make += "i=tarfile.TarInfo('f" + std::to_string(i) + "'); i.size=1; i.pax_headers={'mtime':'" + texts[i] +
            "'}\nt.addfile(i, io.BytesIO(b'x'))\n";
  ASSERT_EQ(Shell("python3 -c \"" + make + "t.close()\" " + dir / "p.tar").status, 0);
  ASSERT_EQ(Shell("mkdir " + dir / "g" + " && tar -xf " + dir / "p.tar" + " -C " + dir / "g" + " 2>/dev/null").status, 0);
  auto a = OpenTar(dir / "p.tar");
  ASSERT_EQ(a->Count(), static_cast<int>(std::size(texts)));
  for (int i = 0; i < a->Count(); ++i) {
    SCOPED_TRACE(texts[i]);
    const std::string out = dir / ("out" + std::to_string(i));
    a->ExtractItemAt(i, out);
    struct stat ours {}, gnu {};
    ASSERT_EQ(stat(out.c_str(), &ours), 0);
    ASSERT_EQ(stat((dir / ("g/f" + std::to_string(i))).c_str(), &gnu), 0);
    EXPECT_EQ(ours.st_mtim.tv_sec, gnu.st_mtim.tv_sec);
    EXPECT_EQ(ours.st_mtim.tv_nsec, gnu.st_mtim.tv_nsec);
  }
}

// Eleven octal digits hold 1970 to 2242-03-16; a time outside goes into the
// field in base-256, byte for byte as GNU tar writes it, and the V7 header of a
// new archive becomes a GNU one for it. GNU tar, bsdtar and python read each
// time back, as the library does; a fraction is dropped, as GNU tar drops it.
TEST(TarArchive, TimesBeyondTheOctalDigitsAreStoredAsGnuTarStoresThem) {
  TempFolder dir;
  const int64_t kLastOctal = (int64_t{1} << 33) - 1;
  const timespec times[] = {{-310157633, 250000000}, {-1, 0}, {0, 0}, {kLastOctal, 0}, {kLastOctal + 1, 0},
                            {10413792000, 500000000}};
  std::vector<std::string> files;
  std::string names, expected;
  for (size_t i = 0; i < std::size(times); ++i) {
    const std::string name = "f" + std::to_string(i);
    files.push_back(dir.Write("src/" + name, "x"));
    const timespec stamp[2] = {times[i], times[i]};
    ASSERT_EQ(utimensat(AT_FDCWD, files.back().c_str(), stamp, 0), 0);
    names += " " + name;
    expected += name + " " + std::to_string(times[i].tv_sec) + "\n";
  }
  AddAndSave(*Open<TAbTarArchive>(dir / "ours.tar"), files);
  ASSERT_EQ(Shell("cd " + dir.name() + "/src && tar --format=gnu -cf ../gnu.tar" + names).status, 0);
  // One header and one data block a member in both.
  const std::string ours = FileBytes(dir / "ours.tar"), gnu = FileBytes(dir / "gnu.tar");
  for (size_t i = 0; i < std::size(times); ++i) {
    SCOPED_TRACE(i);
    const std::string header = ours.substr(i * 1024, 512), peer = gnu.substr(i * 1024, 512);
    if (static_cast<uint8_t>(peer[136]) & 0x80) {
      EXPECT_EQ(Field(header, 136, 12), Field(peer, 136, 12));
      EXPECT_EQ(Field(header, 257, 8), std::string("ustar  \0", 8));
      EXPECT_EQ(header[156], '0');
    } else {
      EXPECT_EQ(ParseOctalField(reinterpret_cast<const uint8_t*>(header.data()) + 136, 12), times[i].tv_sec);
    }
  }
  const auto listed = [&](const char* archive) {
    return Shell("TZ=UTC tar --full-time -tvf " + dir / archive + " | awk '{print $4, $5, $6}'").output;
  };
  EXPECT_EQ(listed("ours.tar"), listed("gnu.tar"));
  EXPECT_EQ(Shell("python3 -c \"import tarfile,sys\nfor m in tarfile.open(sys.argv[1]): print(m.name, m.mtime)\" " +
                  dir / "ours.tar")
                .output,
            expected);
  ASSERT_EQ(Shell("mkdir " + dir / "bsd" + " && bsdtar -xf " + dir / "ours.tar" + " -C " + dir / "bsd").status, 0);
  auto a = OpenTar(dir / "ours.tar");
  ASSERT_EQ(a->Count(), static_cast<int>(std::size(times)));
  for (int i = 0; i < a->Count(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(MTimeOf(dir / ("bsd/f" + std::to_string(i))), times[i].tv_sec);
    EXPECT_EQ(a->TarItems(i)->ModTime(), times[i].tv_sec);
    const std::string out = dir / ("out" + std::to_string(i));
    a->ExtractItemAt(i, out);
    EXPECT_EQ(MTimeOf(out), times[i].tv_sec);
  }
}

// Such times as GNU tar and bsdtar write them (base-256 fields, extended
// records with a fraction) read back as GNU tar reads them, which for GNU
// tar's own archives is the file's time itself. bsdtar 3.6 writes a time
// before 1970 with a fraction as the second before it and the fraction after
// ("-310157633.25" for 0.75 s before -310157632), and reads it back so; GNU
// tar and python read the text as it stands, and so does the library.
TEST(TarArchive, PeersTimesBeyondTheOctalDigitsReadAsGnuTarReadsThem) {
  TempFolder dir;
  const timespec times[] = {{-315496799, 0}, {-310157633, 250000000}, {10413792000, 500000000}, {1577836801, 750000000}};
  std::string names;
  for (size_t i = 0; i < std::size(times); ++i) {
    const std::string file = dir.Write("src/f" + std::to_string(i), "x");
    const timespec stamp[2] = {times[i], times[i]};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), stamp, 0), 0);
    names += " f" + std::to_string(i);
  }
  const struct {
    const char* command;
    bool exact;  // GNU tar's reading gives each file's own time (to the second where no fraction is kept)
  } peers[] = {{"tar --format=gnu -cf", true}, {"tar --format=posix -cf", true}, {"bsdtar --format=pax -cf", false}};
  for (const auto& peer : peers) {
    SCOPED_TRACE(peer.command);
    ASSERT_EQ(Shell("cd " + dir.name() + "/src && " + peer.command + " ../p.tar" + names).status, 0);
    ASSERT_EQ(Shell("rm -rf " + dir / "g" + " && mkdir " + dir / "g" + " && tar -xf " + dir / "p.tar" + " -C " +
                    dir / "g" + " 2>/dev/null")
                  .status,
              0);
    auto a = OpenTar(dir / "p.tar");
    ASSERT_EQ(a->Count(), static_cast<int>(std::size(times)));
    for (int i = 0; i < a->Count(); ++i) {
      SCOPED_TRACE(i);
      struct stat ours {}, gnu {};
      const std::string out = dir / ("out" + std::to_string(i));
      a->ExtractItemAt(i, out);
      ASSERT_EQ(stat(out.c_str(), &ours), 0);
      ASSERT_EQ(stat((dir / ("g/f" + std::to_string(i))).c_str(), &gnu), 0);
      EXPECT_EQ(ours.st_mtim.tv_sec, gnu.st_mtim.tv_sec);
      EXPECT_EQ(ours.st_mtim.tv_nsec, gnu.st_mtim.tv_nsec);
      if (peer.exact) {
        EXPECT_EQ(ours.st_mtim.tv_sec, times[i].tv_sec);
      }
      std::remove(out.c_str());
    }
  }
}

// A ustar header has no room for such a time: the file is refused by name,
// as GNU tar refuses it, and the archive keeps all else.
TEST(TarArchive, AUstarArchiveRefusesATimeItCannotHold) {
  TempFolder dir;
  dir.Write("src/first.txt", "first");
  ASSERT_EQ(Shell("cd " + dir.name() + "/src && tar --format=ustar -cf ../u.tar first.txt").status, 0);
  const std::string old = dir.Write("old.txt", "old"), late = dir.Write("late.txt", "late"),
                    next = dir.Write("next.txt", "next");
  const timespec before[2] = {{-86400, 0}, {-86400, 0}}, after[2] = {{int64_t{1} << 33, 0}, {int64_t{1} << 33, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, old.c_str(), before, 0), 0);
  ASSERT_EQ(utimensat(AT_FDCWD, late.c_str(), after, 0), 0);
  auto a = Open<TAbTarArchive>(dir / "u.tar");
  std::vector<std::string> failures;
  a->OnProcessItemFailure = [&](TObject*, TAbArchiveItem* item, TAbProcessType, TAbErrorClass, int32_t) {
    try {
      throw;
    } catch (const Exception& e) {
      failures.push_back(item->GetFileName() + ": " + e.Message());
    } catch (...) {
      failures.push_back("not an Exception");
    }
  };
  AddAndSave(*a, {old, late, next});
  ASSERT_EQ(failures.size(), 2u);
  for (size_t i = 0; i < failures.size(); ++i) {
    EXPECT_EQ(failures[i].find(i == 0 ? "old.txt: " : "late.txt: "), 0u) << failures[i];
    EXPECT_NE(failures[i].find("before 1970 or after 2242"), std::string::npos) << failures[i];
  }
  EXPECT_EQ(Shell("tar -tf " + dir / "u.tar").output, "first.txt\nnext.txt\n");
}

TEST(TarArchive, FoldersAreStoredAsFolderEntries) {
  TempFolder dir;
  dir.Write("src/sub/f.txt", "f");
  {
    auto a = OpenTar(dir / "d.tar");
    a->SetBaseDirectory(dir / "src");
    a->AddFiles("sub", faDirectory);
    a->AddFiles("sub/f.txt", 0);
    a->Save();
  }
  auto listing = Shell("tar -tvf " + dir / "d.tar").output;
  EXPECT_EQ(listing.substr(0, 1), "d") << listing;
  auto a = OpenTar(dir / "d.tar");
  ASSERT_EQ(Names(*a), (std::vector<std::string>{"sub/", "sub/f.txt"}));
  EXPECT_TRUE(a->Items(0)->GetIsDirectory());
  a->ExtractItemAt(0, dir / "out/sub");
  EXPECT_TRUE(DirectoryExists(dir / "out/sub"));
}
