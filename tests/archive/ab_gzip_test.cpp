// The gzip archive: the member bytes it writes, the header variants it reads,
// detection, the checks of its test, and round trips with gzip, GNU tar,
// bsdtar and python.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <fstream>

#include "archive/ab_gzip.h"
#include "archive/ab_utils.h"
#include "archive/deflate/deflate.h"
#include "platform/rtl/streams.h"
#include "tests/archive/ab_tar_test_util.h"
#include "tests/support/temp_folder.h"

using namespace tartest;

namespace {

uint32_t LE32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b.at(at + i));
  return v;
}

uint32_t Crc32Of(const std::string& data) {
  uint32_t crc = 0xFFFFFFFF;
  UpdateCrc32(crc, data.data(), data.size());
  return ~crc;
}

void Overwrite(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

TEST(GzipArchive, NewMemberHasNameDeflateDataAndTrailer) {
  TempFolder dir;
  const std::string content = "Záloha tabulky\n" + std::string(2000, 'z');
  std::string file = dir.Write("report.zal", content);
  const uint32_t stamp = 1700000000;  // even, so the two-second file stamp keeps it
  utimbuf times{stamp, stamp};
  utime(file.c_str(), &times);
  {
    auto a = Open<TAbGzipArchive>(dir / "report.zal.gz");
    AddAndSave(*a, {file});
  }
  std::string bytes = FileBytes(dir / "report.zal.gz");
  EXPECT_EQ(bytes.substr(0, 4), "\x1F\x8B\x08\x08");
  EXPECT_EQ(LE32(bytes, 4), stamp);
  EXPECT_EQ(bytes.substr(8, 2), std::string("\x02\x00", 2));
  EXPECT_EQ(bytes.substr(10, 11), std::string("report.zal") + '\0');
  EXPECT_EQ(LE32(bytes, bytes.size() - 8), Crc32Of(content));
  EXPECT_EQ(LE32(bytes, bytes.size() - 4), content.size());
  TStringStream raw(bytes.substr(21, bytes.size() - 29)), decoded;
  Inflate(&raw, &decoded, nullptr);
  EXPECT_EQ(decoded.DataString(), content);

  const std::string gz = dir / "report.zal.gz";
  EXPECT_EQ(Shell("gzip -t " + gz).status, 0);
  EXPECT_EQ(Shell("gzip -dc " + gz).output, content);
  EXPECT_EQ(Shell("gzip -lN " + gz + " | tail -1 | awk '{print $4}'").output, dir / "report.zal\n");
  EXPECT_EQ(Shell("python3 -c \"import gzip,sys; sys.stdout.buffer.write(gzip.open(sys.argv[1]).read())\" " + gz)
                .output,
            content);
}

TEST(GzipArchive, ReadsHeadersWithAndWithoutOptionalFields) {
  TempFolder dir;
  dir.Write("plain.txt", "some text");
  ASSERT_EQ(Shell("cd " + dir.name() + " && gzip -n -c plain.txt > noname.gz && gzip -9 -k plain.txt").status, 0);
  auto noName = Open<TAbGzipArchive>(dir / "noname.gz");
  ASSERT_EQ(noName->Count(), 1);
  EXPECT_EQ(noName->Items(0)->GetFileName(), "unknown");
  EXPECT_EQ(ExtractToString(*noName, 0), "some text");

  auto named = Open<TAbGzipArchive>(dir / "plain.txt.gz");
  EXPECT_EQ(named->Items(0)->GetFileName(), "plain.txt");
  EXPECT_EQ(named->Items(0)->GetUncompressedSize(), 9);
  named->ExtractItemAt(0, dir / "back.txt");
  EXPECT_EQ(FileBytes(dir / "back.txt"), "some text");
  named->TestItemAt(0);
}

TEST(GzipArchive, HeaderCrcIsSkippedOnReadAndNotWrittenBack) {
  TempFolder dir;
  // FLG = header CRC | name | comment, with an extra field too.
  ASSERT_EQ(Shell("cd " + dir.name() + " && python3 -c \"import zlib,struct\n"
                  "d=b'payload '*50\n"
                  "h=b'\\x1f\\x8b\\x08' + bytes([2|4|8|16]) + struct.pack('<I',0) + b'\\x00\\x03'\n"
                  "h+=struct.pack('<H',4)+b'AB\\x00\\x00' + b'inner.txt\\x00' + b'a comment\\x00'\n"
                  "h+=struct.pack('<H', zlib.crc32(h) & 0xffff)\n"
                  "c=zlib.compressobj(9, zlib.DEFLATED, -15); body=c.compress(d)+c.flush()\n"
                  "open('hcrc.gz','wb').write(h+body+struct.pack('<II', zlib.crc32(d), len(d)))\"")
                .status,
            0);
  {
    auto a = Open<TAbGzipArchive>(dir / "hcrc.gz");
    auto* item = a->GzipItems(0);
    EXPECT_EQ(item->GetFileName(), "inner.txt");
    EXPECT_EQ(item->FileComment(), "a comment");
    EXPECT_EQ(item->ExtraField().Buffer().size(), 4u);
    std::string payload;
    for (int i = 0; i < 50; ++i) payload += "payload ";
    EXPECT_EQ(ExtractToString(*a, 0), payload);
    a->SetIsDirty(true);
    a->Save();
  }
  std::string bytes = FileBytes(dir / "hcrc.gz");
  EXPECT_EQ(static_cast<uint8_t>(bytes[3]), 4 | 8 | 16);
  EXPECT_EQ(Shell("gzip -t " + dir / "hcrc.gz").status, 0);
  auto back = Open<TAbGzipArchive>(dir / "hcrc.gz");
  EXPECT_EQ(back->GzipItems(0)->FileComment(), "a comment");
}

TEST(GzipArchive, ExtractionRefusesAStoredNameLeavingTheFolder) {
  TempFolder dir;
  ASSERT_EQ(Shell("cd " + dir.name() + " && python3 -c \"import zlib,struct\n"
                  "c=zlib.compressobj(9, zlib.DEFLATED, -15); body=c.compress(b'x')+c.flush()\n"
                  "h=b'\\x1f\\x8b\\x08\\x08' + bytes(6) + b'../evil.txt\\x00'\n"
                  "open('evil.gz','wb').write(h+body+struct.pack('<II', zlib.crc32(b'x'), 1))\"")
                .status,
            0);
  auto a = Open<TAbGzipArchive>(dir / "evil.gz");
  EXPECT_EQ(a->Items(0)->GetFileName(), "../evil.txt");
  try {
    a->ExtractItemAt(0, dir / "out.txt");
    ADD_FAILURE() << "extracted";
  } catch (const EAbGzipInvalid& e) {
    EXPECT_NE(e.Message().find("../evil.txt: unsafe member name"), std::string::npos) << e.Message();
  }
  EXPECT_FALSE(FileExists(dir / "out.txt"));
  EXPECT_EQ(ExtractToString(*a, 0), "x");
}

TEST(GzipArchive, DetectionTellsGzippedTarFromOtherGzipData) {
  TempFolder dir;
  dir.Write("src/a.txt", "a");
  ASSERT_EQ(Shell("cd " + dir.name() + "/src && tar -czf ../t.tgz a.txt && tar -cf ../t.tar a.txt && "
                  "gzip -c a.txt > ../a.gz")
                .status,
            0);
  struct {
    const char* file;
    TAbArchiveKind kind;
  } cases[] = {{"t.tgz", akGzippedTar}, {"a.gz", akGzip}, {"t.tar", akUnknown}, {"src/a.txt", akUnknown}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TMemoryStream s;
    s.LoadFromFile(dir / c.file);
    s.Seek(1, soBeginning);
    EXPECT_EQ(DetectGzip(s), c.kind);
    EXPECT_EQ(s.Position(), 1);
  }
}

TEST(GzipArchive, TarModeFlagsTakeEffectAtTheNextLoad) {
  TempFolder dir;
  dir.Write("src/a.txt", "a");
  ASSERT_EQ(Shell("cd " + dir.name() + "/src && tar -czf ../t.tgz a.txt").status, 0);
  auto a = Open<TAbGzipArchive>(dir / "t.tgz");
  ASSERT_EQ(Names(*a), std::vector<std::string>{"unknown"});
  a->SetOpenInnerTar(true);
  a->SetIsCompressedTar(true);
  // The listed member is still a gzip member: saving it must not treat it as a tar entry.
  a->SetIsDirty(true);
  a->Save();
  EXPECT_EQ(Shell("tar -tzf " + dir / "t.tgz").output, "a.txt\n");
  a->Load();
  EXPECT_EQ(Names(*a), std::vector<std::string>{"a.txt"});
}

// A load learns the decoded tar's size, which a load of the same file again
// takes rather than decoding the whole stream to count it; once the file
// has changed in place, the size is learnt anew.
TEST(GzipArchive, ATarRewrittenInPlaceIsListedWhole) {
  TempFolder dir;
  dir.Write("src/a.txt", "a");
  dir.Write("src/b.txt", std::string(30000, 'b'));  // past the first tar's size
  ASSERT_EQ(Shell("cd " + dir.name() + "/src && tar -czf ../t.tgz a.txt && tar -czf ../t2.tgz a.txt b.txt").status, 0);
  auto a = Open<TAbGzipArchive>(dir / "t.tgz");
  a->SetOpenInnerTar(true);
  a->SetIsCompressedTar(true);
  a->Load();
  a->Load();
  EXPECT_EQ(Names(*a), std::vector<std::string>{"a.txt"});
  Overwrite(dir / "t.tgz", FileBytes(dir / "t2.tgz"));
  a->Load();
  EXPECT_EQ(Names(*a), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(ExtractToString(*a, 1), std::string(30000, 'b'));
}

TEST(GzipArchive, TestChecksTheTrailerAgainstTheDecodedData) {
  TempFolder dir;
  const std::string content(100000, 'c');  // far more than a bit bucket holds
  dir.Write("c.txt", content);
  ASSERT_EQ(Shell("cd " + dir.name() + " && gzip -k c.txt").status, 0);
  const std::string good = FileBytes(dir / "c.txt.gz");
  Open<TAbGzipArchive>(dir / "c.txt.gz")->TestItemAt(0);

  std::string badCrc = good;
  badCrc[badCrc.size() - 8] ^= 1;
  Overwrite(dir / "c.txt.gz", badCrc);
  EXPECT_THROW(Open<TAbGzipArchive>(dir / "c.txt.gz")->TestItemAt(0), EAbGzipBadCRC);
  EXPECT_THROW(ExtractToString(*Open<TAbGzipArchive>(dir / "c.txt.gz"), 0), EAbGzipBadCRC);

  std::string badSize = good;
  badSize[badSize.size() - 4] ^= 1;
  Overwrite(dir / "c.txt.gz", badSize);
  EXPECT_THROW(Open<TAbGzipArchive>(dir / "c.txt.gz")->TestItemAt(0), EAbGzipBadFileSize);

  Overwrite(dir / "c.txt.gz", "not gzip at all");
  EXPECT_THROW(Open<TAbGzipArchive>(dir / "c.txt.gz")->TestItemAt(0), EAbGzipInvalid);
}

TEST(GzipArchive, ExtractionDecodesEveryMember) {
  TempFolder dir;
  dir.Write("a", "first ");
  dir.Write("b", "second");
  ASSERT_EQ(Shell("cd " + dir.name() + " && gzip -c a > m.gz && gzip -c b >> m.gz").status, 0);
  auto a = Open<TAbGzipArchive>(dir / "m.gz");
  EXPECT_EQ(a->Count(), 1);
  EXPECT_EQ(ExtractToString(*a, 0), "first second");
  a->TestItemAt(0);
  // Bytes after the last member that begin as a member's magic does, and go
  // on otherwise, are no member: gzip gives the data whole, so does this.
  const std::string make = "{ cat m.gz; printf '\\037 after'; } > g.gz && { gzip -dc g.gz 2>/dev/null; }";
  ASSERT_EQ(Shell("cd " + dir.name() + " && " + make).output, "first second");
  EXPECT_EQ(ExtractToString(*Open<TAbGzipArchive>(dir / "g.gz"), 0), "first second");
}

// A last block of fixed codes holding Text (bytes below 144), then its end code.
std::string FixedCodeBlock(const std::string& text) {
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  auto put = [&](uint32_t value, int count) {
    acc |= value << bits;
    for (bits += count; bits >= 8; bits -= 8, acc >>= 8) out += static_cast<char>(acc);
  };
  put(1, 1);  // the last block
  put(1, 2);  // of fixed codes
  for (unsigned char c : text) {
    uint32_t reversed = 0;  // a code goes out from its highest bit
    for (int i = 0; i < 8; ++i) reversed |= ((0x30u + c) >> i & 1) << (7 - i);
    put(reversed, 8);
  }
  put(0, 7);
  if (bits > 0) out += static_cast<char>(acc);
  return out;
}

// A member of a stored block (not the last) and a block of fixed codes, so
// that the decoder ends holding unused bytes of what follows in its bits.
std::string TwoBlockMember(const std::string& stored, const std::string& coded, const std::string& name = "") {
  std::string m = {'\x1F', '\x8B', 8, static_cast<char>(name.empty() ? 0 : kAbGzipFlagName), 0, 0, 0, 0, 0, 3};
  if (!name.empty()) m += name + '\0';
  const auto n = static_cast<uint16_t>(stored.size());
  m += {0, static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(~n), static_cast<char>(~n >> 8)};
  m += stored + FixedCodeBlock(coded);
  const std::string data = stored + coded;
  for (uint32_t v : {Crc32Of(data), static_cast<uint32_t>(data.size())})
    for (int i = 0; i < 32; i += 8) m += static_cast<char>(v >> i);
  return m;
}

// Members are read through a buffer carried from one to the next; a member's
// last codes and end, the next one's header and name, and its trailer fall on
// every side of the buffer's edge in turn.
TEST(GzipArchive, MembersAreReadWholeWhereverTheyMeetTheInputBuffersEdge) {
  TempFolder dir;
  const std::string path = dir / "m.gz", coded = "0123456789";
  constexpr size_t kEdge = 65536;
  for (size_t end = kEdge - 40; end <= kEdge + 8; ++end) {
    SCOPED_TRACE(end);
    std::string first(end - TwoBlockMember("", coded).size(), 'a');
    for (size_t i = 0; i < first.size(); i += 7) first[i] = static_cast<char>('b' + i % 13);
    const std::string file =
        TwoBlockMember(first, coded) + TwoBlockMember("", "", "empty") + TwoBlockMember("sec", "ond", "name.txt");
    ASSERT_EQ(TwoBlockMember(first, coded).size(), end);
    Overwrite(path, file);
    EXPECT_EQ(ExtractToString(*Open<TAbGzipArchive>(path), 0), first + coded + "second");
    Open<TAbGzipArchive>(path)->TestItemAt(0);
    std::string badCrc = file;
    badCrc[badCrc.size() - 8] ^= 1;
    Overwrite(path, badCrc);
    EXPECT_THROW(Open<TAbGzipArchive>(path)->TestItemAt(0), EAbGzipBadCRC);
  }
}

// A member of a block of fixed codes holding Text, under a header with the
// fields given (each left out when empty).
std::string MemberWithFields(const std::string& text, const std::string& name, const std::string& comment,
                             const std::string& extra = "") {
  const char flags = static_cast<char>((extra.empty() ? 0 : kAbGzipFlagExtra) | (name.empty() ? 0 : kAbGzipFlagName) |
                                       (comment.empty() ? 0 : kAbGzipFlagComment));
  std::string m = {'\x1F', '\x8B', 8, flags, 0, 0, 0, 0, 0, 3};
  if (!extra.empty()) m += {static_cast<char>(extra.size()), static_cast<char>(extra.size() >> 8)};
  m += extra;
  if (!name.empty()) m += name + '\0';
  if (!comment.empty()) m += comment + '\0';
  m += FixedCodeBlock(text);
  for (uint32_t v : {Crc32Of(text), static_cast<uint32_t>(text.size())})
    for (int i = 0; i < 32; i += 8) m += static_cast<char>(v >> i);
  return m;
}

// A name or comment is read in pieces and the input sought back to just
// after its end; where a piece crosses the buffer's edge, that end may lie
// before the bytes the buffer still holds, and the file is read there again.
TEST(GzipArchive, HeaderFieldsLongerThanTheInputBufferAreReadAcrossItsEdge) {
  TempFolder dir;
  const std::string path = dir / "h.gz";
  constexpr size_t kEdge = 65536;
  struct Case {
    const char* what;
    size_t nulAt;  // the offset of the field's NUL in the file
    bool comment;
  };
  for (const Case& c : {Case{"name ending 40 bytes before the edge", kEdge - 40, false},
                        Case{"name ending 9 bytes before the edge", kEdge - 9, false},
                        Case{"name ending at the edge", kEdge - 1, false}, Case{"name ending past it", kEdge, false},
                        Case{"name over two edges", 2 * kEdge + 3, false},
                        Case{"comment ending 40 bytes before the edge", kEdge - 40, true},
                        Case{"comment ending 40 bytes before the second edge", 2 * kEdge - 40, true}}) {
    SCOPED_TRACE(c.what);
    const std::string name = c.comment ? "n" : std::string(c.nulAt - 10, 'N');
    const std::string comment = c.comment ? std::string(c.nulAt - 12, 'C') : "";
    const std::string file = MemberWithFields("first ", name, comment) + MemberWithFields("second", "b", "c") +
                             MemberWithFields(" third", "", std::string(70000, 'c'));
    ASSERT_EQ(file[c.nulAt], '\0');
    Overwrite(path, file);
    EXPECT_EQ(ExtractToString(*Open<TAbGzipArchive>(path), 0), "first second third");
    Open<TAbGzipArchive>(path)->TestItemAt(0);
  }
  // An extra field of the greatest length, crossing the edge, read whole.
  Overwrite(path, MemberWithFields("x", "", "", std::string(65535, 'E')) + MemberWithFields("y", "", "", "ab"));
  EXPECT_EQ(ExtractToString(*Open<TAbGzipArchive>(path), 0), "xy");
}

// A stream over bytes in memory that counts the reads that give bytes and
// the seeks that move its position.
class TTallyStream : public TMemoryStream {
public:
  int64_t Read(void* buffer, int64_t count) override {
    const int64_t got = TMemoryStream::Read(buffer, count);
    if (got > 0) ++reads;
    return got;
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    const int64_t from = TMemoryStream::Seek(0, soCurrent), to = TMemoryStream::Seek(offset, origin);
    if (to != from) ++seeks;
    return to;
  }
  int reads = 0, seeks = 0;
};

// Members, their headers and trailers are read through one buffer carried
// from member to member: a test costs a read per 64 KB piece of the file
// (for the look at its head and for the decoding) and the same few seeks
// whatever the members and wherever they meet the buffer's edge or the
// file's end.
TEST(GzipArchive, ATestReadsAFileOfManyMembersPieceByPieceWithoutSeeking) {
  constexpr size_t kEdge = 65536;
  std::string many;
  for (int i = 0; i < 3000; ++i) many += MemberWithFields(i % 2 ? "ab" : "", i % 3 ? "m" : "", "");
  const std::string coded = "0123456789";
  for (size_t end = kEdge - 40; end <= kEdge + 8; ++end) {
    SCOPED_TRACE(end);
    std::string first(end - TwoBlockMember("", coded).size(), 'a');
    TTallyStream stream;
    const std::string file = TwoBlockMember(first, coded) + many + TwoBlockMember("sec", "ond", "name.txt");
    stream.WriteBuffer(file.data(), static_cast<int64_t>(file.size()));
    TAbGzipArchive a(&stream, "counted.gz");
    a.Load();
    stream.reads = stream.seeks = 0;
    a.TestItemAt(0);
    const int pieces = static_cast<int>(file.size() / kEdge) + 1;
    EXPECT_LE(stream.reads, 2 * pieces + 2);
    // The look at the head goes to the start, leaves the file where it read
    // to and goes back; the decoding goes to the start and back.
    EXPECT_EQ(stream.seeks, 5);
  }
}

TEST(GzipArchive, ReplacingWithShorterContentLeavesNoOldBytes) {
  TempFolder dir;
  std::string file = dir.Write("data.txt", std::string(50000, 'L') + "random tail 123456789");
  ASSERT_EQ(Shell("cd " + dir.name() + " && gzip -k data.txt").status, 0);
  auto a = Open<TAbGzipArchive>(dir / "data.txt.gz");
  a->SetBaseDirectory(dir.name());
  dir.Write("data.txt", "short");
  a->Replace(0);
  a->Save();
  EXPECT_EQ(Shell("gzip -dc " + dir / "data.txt.gz").output, "short");
  EXPECT_EQ(ExtractToString(*Open<TAbGzipArchive>(dir / "data.txt.gz"), 0), "short");
}

// The header's 32 unsigned bits hold 1970 to 2106, 0 saying it holds none:
// a file outside (or at 0 itself) is stored with none, as gzip stores it,
// byte for byte, never with another time; an extracted copy then keeps the
// time it was written. So does a time set through the model's date-time.
TEST(GzipArchive, ATimeTheHeaderCannotHoldIsStoredAsNone) {
  TempFolder dir;
  const int64_t kLast = 0xFFFFFFFFll;
  const struct {
    int64_t file;
    uint32_t stored;
  } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {kLast, 0xFFFFFFFFu}, {kLast + 1, 0}, {-2000000000, 0}};
  const time_t start = time(nullptr);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].file);
    const std::string name = "f" + std::to_string(i), file = dir.Write(name, "x");
    const timespec stamp[2] = {{cases[i].file, 0}, {cases[i].file, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), stamp, 0), 0);
    AddAndSave(*Open<TAbGzipArchive>(file + ".gz"), {file});
    Shell("cd " + dir.name() + " && gzip -c " + name + " >" + name + ".peer.gz 2>/dev/null; true");  // it may warn
    EXPECT_EQ(LE32(FileBytes(file + ".gz"), 4), cases[i].stored);
    EXPECT_EQ(LE32(FileBytes(file + ".peer.gz"), 4), cases[i].stored);
    auto a = Open<TAbGzipArchive>(file + ".gz");
    ASSERT_EQ(a->Count(), 1);
    EXPECT_EQ(a->GzipItems(0)->ModTime(), cases[i].stored);
    a->ExtractItemAt(0, file + ".out");
    struct stat st {};
    ASSERT_EQ(stat((file + ".out").c_str(), &st), 0);
    if (cases[i].stored) EXPECT_EQ(st.st_mtime, cases[i].file);
    else EXPECT_GE(st.st_mtime, start);
  }
  TAbGzipItem item;
  item.SetLastModTimeAsDateTime(UnixSecondsToDateTime(kLast + 1));
  EXPECT_EQ(item.ModTime(), 0u);
  item.SetLastModTimeAsDateTime(UnixSecondsToDateTime(-86400));
  EXPECT_EQ(item.ModTime(), 0u);
}

TEST(GzipArchive, GzippedTarRoundTripsWithPeers) { CompressedTarRoundTrip<TAbGzipArchive>("z", "gzip -t"); }
