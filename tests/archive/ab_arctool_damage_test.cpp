// Damaged tar, gzip and bzip2 files: each one is refused by GNU tar, gzip,
// bzip2 or python, and arctool list, test and extract refuse it too, with
// exit 1 and no file left behind. A list that said OK or an extraction of
// a 0-byte file in place of the stored one would lose data unnoticed.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "tests/archive/ab_zip_test_util.h"
#include "tests/support/temp_folder.h"

using namespace ziptest;

namespace {

using ziptest::kArctool;

// Writes every damaged file beside one intact archive of two members, each
// header's checksum made right again where the damage is elsewhere.
const char kMakeDamage[] = R"(import tarfile, io, gzip, bz2
def tar(members):
    b = io.BytesIO(); t = tarfile.open(fileobj=b, mode='w', format=tarfile.GNU_FORMAT)
    for n, data in members:
        i = tarfile.TarInfo(n); i.size = len(data); i.mtime = 1700000000; t.addfile(i, io.BytesIO(data))
    t.close(); return bytearray(b.getvalue())
def fix(b, at):
    h = bytearray(b[at:at + 512]); h[148:156] = b' ' * 8
    b[at + 148:at + 156] = b'%06o\0 ' % sum(h)
    return b
def put(b, at, text, header):
    b = bytearray(b); b[at:at + len(text)] = text; return fix(b, header)
def flip(b, at, bits=1):
    b = bytearray(b); b[at] ^= bits; return b
def save(name, data): open(name, 'wb').write(bytes(data))
good = tar([('first.txt', b'A' * 1000), ('second.txt', b'B' * 600)])
second = 512 + 1024
end = second + 512 + 1024  # the second member's data and padding end here
long = tar([('d/' + 'x' * 150 + '.txt', b'L' * 10)])
save('checksum-first.tar', flip(good, 150))
save('checksum-second.tar', flip(good, second + 150))
save('name-byte-second.tar', flip(good, second + 3, 0x20))
save('size-letters.tar', put(good, 124, b'0000001x750\0', 0))
save('size-garbage-second.tar', put(good, second + 124, b'garbagegarb\0', second))
save('size-past-end.tar', put(good, 124, b'77777777777\0', 0))
save('cut-in-data.tar', good[:1000])
save('cut-in-header.tar', good[:second + 300])
save('cut-after-header.tar', good[:second + 512])
save('cut-in-padding.tar', good[:end - 300])
save('cut-at-data-end.tar', good[:end - 424])  # the data whole, none of its padding
save('padding-short-first.tar', good[:second - 14] + good[second:])  # the next header is read 14 bytes off
save('garbage-block.tar', good[:second] + b'G' * 512 + good[second:])
save('long-name-size.tar', put(long, 124, b'0000000z231\0', 0))
save('long-name-cut.tar', long[:700])
save('size-after-nul.tar', put(good, 124, b'\x0000000001750', 0))
record = b'19 path=long/p.txt'  # the newline that ends a record is missing
x = tarfile.TarInfo('PaxHeader/p'); x.size = len(record); x.type = tarfile.XHDTYPE
save('pax-record-unended.tar', x.tobuf(tarfile.USTAR_FORMAT) + record.ljust(512, b'\0') + tar([('p.txt', b'P')]))
g = gzip.compress(b'hello gzip ' * 1000, mtime=0)
save('crc.gz', flip(g, len(g) - 8))
save('size.gz', flip(g, len(g) - 4))
save('cut-data.gz', g[:len(g) // 2])
save('cut-trailer.gz', g[:-4])
save('method.gz', flip(g, 2, 0x0f))
save('flipped.gz', flip(g, 12, 0xff))
save('reserved-flag.gz', flip(g, 3, 0x20))
save('inner-checksum.tgz', gzip.compress(bytes(flip(good, second + 150)), mtime=0))
tgz = gzip.compress(bytes(good), mtime=0)
save('cut.tgz', tgz[:len(tgz) // 2])
save('cut-in-padding.tgz', gzip.compress(bytes(good[:end - 1]), mtime=0))
bz = bz2.compress(b'hello bzip2 ' * 1000)
save('cut.bz2', bz[:len(bz) // 2])
save('flipped.bz2', flip(bz, len(bz) // 2, 0x10))
save('inner-cut.tbz', bz2.compress(bytes(good[:1000])))
cut_header = g[:5]  # a member's magic and no more
save('second-header-cut.gz', gzip.compress(b'short', mtime=0) + cut_header)
save('second-header-cut.tgz', gzip.compress(bytes(good[:100]), mtime=0) + cut_header)
save('zeros-then-header-cut.tgz', gzip.compress(bytes(10240), mtime=0) + cut_header)
save('size-digit-0.bz2', bz[:3] + b'0' + bz[4:])
save('method-later.gz', g + flip(g, 2, 0x0f))
save('method-later.tgz', gzip.compress(bytes(good[:100]), mtime=0) + flip(tgz, 2, 0x0f))
)";

// For each file, whether python's reader of its kind refuses it.
const char kPythonVerdicts[] = R"(import tarfile, gzip, bz2, sys, tempfile
for f in sys.argv[1:]:
    try:
        if f.endswith('.gz'): gzip.open(f).read()
        elif f.endswith('.bz2'): bz2.open(f).read()
        else: tarfile.open(f).extractall(tempfile.mkdtemp())
        print(f, 'accepts')
    except Exception:
        print(f, 'refuses')
)";

// The GNU tool that reads each kind, FILE in its place.
const std::map<std::string, std::string> kGnuCheck = {
    {".tar", "tar -tf FILE && tar -xf FILE -C \"$(mktemp -d)\""},
    {".gz", "gzip -t FILE"},
    {".tgz", "tar -tzf FILE"},
    {".bz2", "bzip2 -t FILE"},
    {".tbz", "tar -tjf FILE"},
};

// The tars cut short inside, refused by the same words in every command,
// with the member whose header, data or padding was cut named.
const std::map<std::string, std::string> kCutShortMember = {
    {"cut-in-data.tar", "first.txt: "},          {"cut-in-header.tar", ""},
    {"cut-after-header.tar", "second.txt: "},    {"cut-in-padding.tar", "second.txt: "},
    {"cut-at-data-end.tar", "second.txt: "},     {"cut-in-padding.tgz", "second.txt: "},
    {"inner-cut.tbz", "first.txt: "},
};

// Words the refusal holds: a later gzip member's cut header is named as the
// cut, not as another kind; damaged data under a sound header as damage; a
// bzip2 head with block size 0 is no bzip2.
const std::map<std::string, std::string> kRefusalNames = {
    {"flipped.gz", "inflate error"},
    {"flipped.bz2", "damaged data"},
    {"size-digit-0.bz2", "not of the kind that the extension .bz2 names"},
    {"second-header-cut.gz", "Stream read error"},
    {"second-header-cut.tgz", "Stream read error"},
    {"zeros-then-header-cut.tgz", "Stream read error"},
    {"method-later.gz", "Invalid Gzip"},
    {"method-later.tgz", "Invalid Gzip"},
};

std::string Extension(const std::string& name) { return name.substr(name.rfind('.')); }

TEST(ArctoolDamage, DamagedFilesThatPeersRefuseAreRefusedByListTestAndExtract) {
  TempFolder dir;
  dir.Write("make.py", kMakeDamage);
  dir.Write("verdicts.py", kPythonVerdicts);
  ASSERT_EQ(Shell("cd " + Quote(dir.name()) + " && python3 make.py").status, 0);
  std::istringstream listing(Shell("cd " + Quote(dir.name()) + " && ls | grep -v '\\.py$'").output);
  std::vector<std::string> files;
  for (std::string f; std::getline(listing, f);) files.push_back(f);
  ASSERT_EQ(files.size(), 36u);

  std::string all;
  for (const std::string& f : files) all += " " + f;
  std::map<std::string, std::string> python;
  std::istringstream verdicts(Shell("cd " + Quote(dir.name()) + " && python3 verdicts.py" + all).output);
  for (std::string f, verdict; verdicts >> f >> verdict;) python[f] = verdict;

  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    std::string gnu = kGnuCheck.at(Extension(f));
    for (size_t at; (at = gnu.find("FILE")) != std::string::npos;) gnu.replace(at, 4, Quote(f));
    const bool gnuRefuses = Shell("cd " + Quote(dir.name()) + " && (" + gnu + ")").status != 0;
    // A header cut off at the end passes GNU tar and python as the end of the
    // archive, and the entry it began is gone; it is refused here as well.
    // Digits after a NUL in a size field: GNU tar reads them, python ends the
    // archive there, bsdtar calls it damaged; refused here.
    if (f != "cut-in-header.tar" && f != "size-after-nul.tar") {
      ASSERT_TRUE(gnuRefuses || python[f] == "refuses") << "no peer refuses it";
    }

    const std::string path = dir / f, out = dir / ("out-" + f);
    for (const std::string& command : {"list " + Quote(path), "test " + Quote(path),
                                      "extract " + Quote(path) + " " + Quote(out)}) {
      ShellResult r = Shell(kArctool + " " + command);
      EXPECT_EQ(r.status, 1) << command << "\n" << r.output;
      EXPECT_EQ(r.output.rfind("arctool: ", 0), 0u) << r.output;
      if (auto cut = kCutShortMember.find(f); cut != kCutShortMember.end()) {
        EXPECT_EQ(r.output, "arctool: " + path + ": Unsupported Operation - Invalid Tar - " + cut->second +
                                "the archive is cut short\n");
      }
      if (auto named = kRefusalNames.find(f); named != kRefusalNames.end()) {
        EXPECT_NE(r.output.find(named->second), std::string::npos) << r.output;
      }
    }
    EXPECT_EQ(Shell("find " + Quote(dir.name()) + " -path '*/out-*' -type f").output, "");
  }
}

// A tar that ends right after its last member's padding, with no end blocks
// or only one, is read whole by GNU tar and python; such files from other
// writers are listed, tested and extracted as stored. The last member's data
// ends on a block (no padding at all) or inside one.
TEST(ArctoolDamage, ATarEndingAfterItsLastPaddingIsReadWithoutEndBlocks) {
  TempFolder dir;
  ASSERT_EQ(Shell("cd " + Quote(dir.name()) + " && python3 -c \"import tarfile,io,gzip\n"
                  "def tar(names):\n"
                  "  b=io.BytesIO(); t=tarfile.open(fileobj=b,mode='w',format=tarfile.GNU_FORMAT)\n"
                  "  for n in names:\n"
                  "    i=tarfile.TarInfo(n); i.size=1000 if n=='text.txt' else 512\n"
                  "    t.addfile(i,io.BytesIO(n[0].encode()*i.size))\n"
                  "  t.close(); return b.getvalue()[:512*5]\n"
                  "open('padded.tar','wb').write(tar(['block.bin','text.txt']))\n"
                  "open('unpadded.tar','wb').write(tar(['text.txt','block.bin']))\n"
                  "open('one-end-block.tar','wb').write(tar(['block.bin','text.txt'])+bytes(512))\n"
                  "open('padded.tgz','wb').write(gzip.compress(tar(['block.bin','text.txt']),mtime=0))\"")
                .status,
            0);
  for (const std::string f : {"padded.tar", "unpadded.tar", "one-end-block.tar", "padded.tgz"}) {
    SCOPED_TRACE(f);
    const std::string path = dir / f, out = dir / ("out-" + f);
    ASSERT_EQ(Shell("tar -xf " + Quote(path) + " -C \"$(mktemp -d)\"").status, 0);
    ASSERT_EQ(Shell("python3 -c \"import tarfile,sys,tempfile\n"
                    "tarfile.open(sys.argv[1]).extractall(tempfile.mkdtemp())\" " + Quote(path))
                  .status,
              0);
    ShellResult list = Shell(kArctool + " list " + Quote(path));
    EXPECT_EQ(list.status, 0) << list.output;
    EXPECT_NE(list.output.find("block.bin\t512\t"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("text.txt\t1000\t"), std::string::npos) << list.output;
    ShellResult test = Shell(kArctool + " test " + Quote(path));
    EXPECT_EQ(test.status, 0) << test.output;
    for (const char* line : {"block.bin: OK\n", "text.txt: OK\n"})
      EXPECT_NE(test.output.find(line), std::string::npos) << test.output;
    EXPECT_EQ(test.output.size(), std::string("block.bin: OK\ntext.txt: OK\n").size()) << test.output;
    ShellResult extract = Shell(kArctool + " extract " + Quote(path) + " " + Quote(out));
    EXPECT_EQ(extract.status, 0) << extract.output;
    EXPECT_EQ(FileBytes(out + "/block.bin"), std::string(512, 'b'));
    EXPECT_EQ(FileBytes(out + "/text.txt"), std::string(1000, 't'));
  }
}

// An empty file is refused by every command, as by GNU tar, gzip and bzip2,
// and named as the kind its extension says it holds.
TEST(ArctoolDamage, AnEmptyFileIsRefusedAsTheKindItsExtensionNames) {
  TempFolder dir;
  const std::string kZip = "Invalid file - not a PKZip file (empty file)";
  const std::string kNamed = "Unhandled Archive Type - an empty file is not of the kind that the extension ";
  const std::pair<std::string, std::string> cases[] = {
      {"e.zip", kZip},                  {"e.tar", kNamed + ".tar names"}, {"e.gz", kNamed + ".gz names"},
      {"e.tar.gz", kNamed + ".gz names"}, {"e.tgz", kNamed + ".tgz names"}, {"e.bz2", kNamed + ".bz2 names"},
      {"e.tbz", kNamed + ".tbz names"},   {"E.TGZ", kNamed + ".tgz names"},
  };
  for (const auto& [f, refusal] : cases) {
    SCOPED_TRACE(f);
    dir.Write(f, "");
    const std::string path = dir / f;
    if (auto gnu = kGnuCheck.find(Extension(f)); gnu != kGnuCheck.end()) {
      std::string check = gnu->second;
      check.replace(check.find("FILE"), 4, Quote(path));
      EXPECT_NE(Shell(check).status, 0) << "GNU accepts it";
    }
    for (const std::string& command : {"list " + Quote(path), "test " + Quote(path),
                                      "extract " + Quote(path) + " " + Quote(dir / "out")}) {
      const ShellResult r = Shell(kArctool + " " + command);
      EXPECT_EQ(r.status, 1) << command;
      EXPECT_EQ(r.output, "arctool: " + path + ": " + refusal + "\n") << command;
    }
    EXPECT_EQ(FileBytes(path), "");
  }
  EXPECT_EQ(Shell("[ -e " + Quote(dir / "out") + " ] && echo made").output, "");
}

// A plain tar is tested as it is read. A damaged header far into it still
// refuses the archive whole, with no member said OK before; a member that
// cannot be read is named in its turn while the others around it pass; a
// name stored twice is tested twice.
TEST(ArctoolDamage, TestOfALongTarRefusesALateDamagedHeaderWholeAndNamesALateBadMember) {
  TempFolder dir;
  ASSERT_EQ(Shell("cd " + Quote(dir.name()) + " && python3 -c \"import tarfile,io\n"
                  "def tar(name, damage):\n"
                  "  b=io.BytesIO(); t=tarfile.open(fileobj=b,mode='w',format=tarfile.GNU_FORMAT)\n"
                  "  for n in range(300):\n"
                  "    i=tarfile.TarInfo('dup.txt' if n in (10,290) else 'm%03d' % n); i.size=3\n"
                  "    if n==150 and damage=='member': i.type=b'M'\n"
                  "    t.addfile(i,io.BytesIO(b'abc'))\n"
                  "  t.close(); d=bytearray(b.getvalue())\n"
                  "  if damage=='header': d[250*1024+150]^=1\n"
                  "  open(name,'wb').write(d)\n"
                  "tar('header.tar','header'); tar('member.tar','member')\"")
                .status,
            0);
  const auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  ShellResult header = Shell(kArctool + " test " + Quote(dir / "header.tar"));
  EXPECT_EQ(header.status, 1);
  EXPECT_EQ(header.output, "arctool: " + (dir / "header.tar") +
                               ": Unsupported Operation - Invalid Tar - entry at offset 256000: "
                               "header checksum does not match\n");
  ShellResult member = Shell(kArctool + " test " + Quote(dir / "member.tar"));
  EXPECT_EQ(member.status, 1);
  EXPECT_EQ(count(member.output, ": OK\n"), 299u) << member.output;
  EXPECT_EQ(count(member.output, "\ndup.txt: OK\n"), 2u);
  EXPECT_EQ(count(member.output, "\nm151: OK\n"), 1u);
  EXPECT_NE(member.output.find("member.tar: m150: "), std::string::npos) << member.output;
  EXPECT_NE(member.output.find("m150: continued from an earlier volume"), std::string::npos);
  EXPECT_EQ(count(member.output, "m150: OK"), 0u);
}

// A compressed tar is extracted as it is decoded, after a first walk over
// it: a damaged header, a member cut short or a stream cut short far into it
// refuses it whole with nothing made, and
// of a path stored twice far apart the later copy is the file while a hard
// link made between them keeps the earlier one's bytes.
TEST(ArctoolDamage, ACompressedTarKeepsItsLastCopyAndIsRefusedWholeForLateDamage) {
  TempFolder dir;
  ASSERT_EQ(Shell("cd " + Quote(dir.name()) + " && python3 -c \"import tarfile,io,gzip,bz2\n"
                  "def tar(damage):\n"
                  "  b=io.BytesIO(); t=tarfile.open(fileobj=b,mode='w',format=tarfile.GNU_FORMAT)\n"
                  "  for n in range(300):\n"
                  "    data=b'old' if n==10 else b'new!' if n==290 else b'abc'\n"
                  "    i=tarfile.TarInfo('dup.txt' if n in (10,290) else 'm%03d' % n); i.size=len(data)\n"
                  "    if n==20: i.type=tarfile.LNKTYPE; i.linkname='dup.txt'; i.size=0; data=b''\n"
                  "    t.addfile(i,io.BytesIO(data))\n"
                  "  t.close(); d=bytearray(b.getvalue())\n"
                  "  if damage=='header': d[250*1024-512+150]^=1\n"  // member 250's header: the link has no data block
                  "  if damage=='cut': d=d[:250*1024]\n"  // member 250's data gone
                  "  return bytes(d)\n"
                  "for damage in ('good', 'header', 'cut'):\n"
                  "  open(damage+'.tgz','wb').write(gzip.compress(tar(damage)))\n"
                  "  open(damage+'.tbz','wb').write(bz2.compress(tar(damage)))\n"
                  "for kind, data in (('.tgz', gzip.compress(tar(''))), ('.tbz', bz2.compress(tar('')))):\n"
                  "  open('stream'+kind,'wb').write(data[:len(data)*2//3])\"")
                .status,
            0);
  for (const std::string kind : {".tgz", ".tbz"}) {
    SCOPED_TRACE(kind);
    const std::string good = dir / ("good" + kind), out = dir / ("out-good" + kind);
    ShellResult r = Shell(kArctool + " extract " + Quote(good) + " " + Quote(out));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("dup.txt: replaced by a later member\nm011: OK\n"), r.output.find("dup.txt")) << r.output;
    EXPECT_NE(r.output.find("m289: OK\ndup.txt: OK\nm291: OK\n"), std::string::npos) << r.output;
    EXPECT_EQ(FileBytes(out + "/dup.txt"), "new!");
    EXPECT_EQ(FileBytes(out + "/m020"), "old");
    EXPECT_EQ(FileBytes(out + "/m299"), "abc");
    EXPECT_EQ(Shell("ls " + Quote(out) + " | wc -l").output, "299\n");

    for (const auto& [damage, refusal] : {std::pair<std::string, std::string>{"header", "entry at offset 255488: header checksum does not match"},
                                          {"cut", "m250: the archive is cut short"}}) {
      const std::string damaged = dir / (damage + kind);
      r = Shell(kArctool + " extract " + Quote(damaged) + " " + Quote(dir / ("out-" + damage + kind)));
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.output, "arctool: " + damaged + ": Unsupported Operation - Invalid Tar - " + refusal + "\n");
      EXPECT_EQ(Shell("find " + Quote(dir.name()) + " -path '*/out-" + damage + "*'").output, "");
    }
    // A stream cut short fails in its decoder, said as a test (which lists the tar) says it.
    const std::string stream = dir / ("stream" + kind);
    r = Shell(kArctool + " extract " + Quote(stream) + " " + Quote(dir / ("out-stream" + kind)));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, Shell(kArctool + " test " + Quote(stream)).output);
    EXPECT_EQ(r.output.find("Invalid Tar"), std::string::npos) << r.output;
    EXPECT_EQ(Shell("find " + Quote(dir.name()) + " -path '*/out-stream*' -type f").output, "");
  }
}

// The data is read where the central record says and checked against its
// CRC-32, so a local header that says otherwise costs nothing but is said.
TEST(ArctoolDamage, ALocalHeaderThatDisagreesWithTheCentralRecordIsWarned) {
  TempFolder dir;
  ASSERT_EQ(Shell("cd " + Quote(dir.name()) + " && python3 -c \"import zipfile\n"
                  "z=zipfile.ZipFile('l.zip','w'); z.writestr('a.txt','data'); z.close()\n"
                  "b=bytearray(open('l.zip','rb').read()); b[30]=ord('b'); b[14]^=1\n"
                  "open('l.zip','wb').write(b)\"")
                .status,
            0);
  const std::string archive = dir / "l.zip";
  EXPECT_NE(Shell("unzip -t " + Quote(archive)).output.find("mismatching"), std::string::npos);
  for (const std::string& command : {"test " + Quote(archive), "extract " + Quote(archive) + " " + Quote(dir / "out")}) {
    ShellResult r = Shell(kArctool + " " + command);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("a.txt: warning: local header differs from the central record (name, CRC-32)"),
              std::string::npos)
        << r.output;
  }
  EXPECT_EQ(FileBytes(dir / "out/a.txt"), "data");
}

// Two long names for one entry: GNU tar and bsdtar take the last, python the
// first, so the name it is extracted under depends on the reader; refused.
TEST(ArctoolDamage, TwoLongNamesForOneEntryAreRefused) {
  TempFolder dir;
  ASSERT_EQ(Shell("cd " + Quote(dir.name()) + " && python3 -c \"import tarfile,io\n"
                  "def long(name):\n"
                  "  i=tarfile.TarInfo('././@LongLink'); i.type=tarfile.GNUTYPE_LONGNAME; i.size=len(name)+1\n"
                  "  return i.tobuf(tarfile.GNU_FORMAT)+(name+b'\\\\0').ljust(512,b'\\\\0')\n"
                  "i=tarfile.TarInfo('short.txt'); i.size=4\n"
                  "open('two.tar','wb').write(long(b'first/name.txt')+long(b'second/name.txt')+i.tobuf(tarfile.GNU_FORMAT)"
                  "+b'data'.ljust(512,b'\\\\0')+bytes(1024))\"")
                .status,
            0);
  EXPECT_EQ(Shell("tar -tf " + Quote(dir / "two.tar")).output, "second/name.txt\n");
  EXPECT_EQ(Shell("python3 -c \"import tarfile,sys; print(tarfile.open(sys.argv[1]).getnames())\" " + Quote(dir / "two.tar")).output,
            "['first/name.txt']\n");
  ShellResult r = Shell(kArctool + " extract " + Quote(dir / "two.tar") + " " + Quote(dir / "out"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("more than one long-name record for one entry"), std::string::npos) << r.output;
}

// A name taken from the header alone in an entry with an extended header may
// have been cut at the field's 100 bytes: with two-byte letters it fills them
// at 50 letters, so it is refused, not tested or extracted under a name that
// may be short. A volume label is named as one, not tested as a member.
TEST(ArctoolDamage, AHeaderNameThatFillsItsFieldIsRefusedAndAVolumeLabelNamed) {
  TempFolder dir;
  ASSERT_EQ(Shell("cd " + Quote(dir.name()) + " && python3 -c \"import tarfile,io\n"
                  "def tar(entries, pax={}):\n"
                  "  b=io.BytesIO(); t=tarfile.open(fileobj=b,mode='w',format=tarfile.PAX_FORMAT if pax else tarfile.GNU_FORMAT)\n"
                  "  for n, kind in entries:\n"
                  "    i=tarfile.TarInfo(n); i.type=kind; i.pax_headers=pax; i.size=3 if kind==tarfile.REGTYPE else 0\n"
                  "    t.addfile(i,io.BytesIO(b'abc'))\n"
                  "  t.close(); return bytearray(b.getvalue())\n"
                  "open('label.tar','wb').write(tar([('vol',b'V'),('m.txt',tarfile.REGTYPE)]))\n"
                  "d=tar([('a'*100,tarfile.REGTYPE)],{'comment':'x'}); h=d[1024:1536]\n"
                  "h[0:100]=('\\u0159'*50).encode(); h[148:156]=b' '*8; h[148:156]=b'%06o\\0 ' % sum(h)\n"
                  "d[1024:1536]=h; open('cut.tar','wb').write(d)\"")
                .status,
            0);
  ShellResult label = Shell(kArctool + " test " + Quote(dir / "label.tar"));
  EXPECT_EQ(label.status, 0) << label.output;
  EXPECT_EQ(label.output, "vol: volume label\nm.txt: OK\n");
  for (const std::string& command : {"test " + Quote(dir / "cut.tar"),
                                     "extract " + Quote(dir / "cut.tar") + " " + Quote(dir / "out")}) {
    ShellResult cut = Shell(kArctool + " " + command);
    EXPECT_EQ(cut.status, 1) << command << "\n" << cut.output;
    EXPECT_NE(cut.output.find(": Unsupported Operation"), std::string::npos) << cut.output;
  }
  EXPECT_EQ(Shell("find " + Quote(dir.name()) + " -path '*/out*' -type f").output, "");
}

}  // namespace
