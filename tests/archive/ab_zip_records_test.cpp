// ZIP records at the byte level: the exact layout of a saved one-file archive,
// the end-record search, type detection and the stored-name rules.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "archive/ab_utils.h"
#include "archive/ab_zip_archive.h"
#include "archive/ab_zip_records.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"
#include "tests/support/temp_folder.h"
#include "tests/archive/ab_zip_test_util.h"

using namespace ziptest;

namespace {

// A saved archive of one stored file: every field of the three records.
TEST(ZipRecords, OneFileArchiveHasExactLayout) {
  TempFolder dir;
  std::string src = dir.Write("a.txt", "hello hello hello");
  {
    // The inner block destroys the archive object before the file is read back, so the checks
    // below see what was left on disk.
    auto zip = OpenZip(dir / "one.zip");
    zip->SetCompressionMethodToUse(smStored);
    zip->AddFiles(src, AbAttrAnyFile);
    zip->Save();
  }
  // The expected time and attributes come from the source file itself, so the test does not depend
  // on when it runs.
  TAbFileInfo info;
  ASSERT_TRUE(GetFileInfo(src, info));
  uint32_t stamp = static_cast<uint32_t>(DateTimeToDosDateTime(info.DateTime));
  std::string b = FileBytes(dir / "one.zip");
  // Each offset builds on the one before: a 30-byte local header and 5 name bytes put the data at
  // 35, its 17 bytes put the central header at 52, and 46 + 5 more put the end record at 103. With
  // its 22 bytes and no comment the file is 125 bytes long, so padding or a stray descriptor would
  // fail the size check.
  const size_t dataAt = 30 + 5, centralAt = dataAt + 17, endAt = centralAt + 46 + 5;
  ASSERT_EQ(b.size(), endAt + 22);

  EXPECT_EQ(U32(b, 0), 0x04034B50u);
  EXPECT_EQ(U16(b, 4), 10);  // version needed: stored
  EXPECT_EQ(U16(b, 6), 0);   // flags
  EXPECT_EQ(U16(b, 8), 0);   // method
  // The DOS stamp is one 32-bit value with the time in the low half and the date in the high half;
  // the header stores the time first.
  EXPECT_EQ(U16(b, 10), stamp & 0xFFFF);
  EXPECT_EQ(U16(b, 12), stamp >> 16);
  uint32_t crc = Crc32OfString("hello hello hello");
  EXPECT_EQ(U32(b, 14), crc);
  // Packed and plain size are equal because the member is stored and not encrypted.
  EXPECT_EQ(U32(b, 18), 17u);
  EXPECT_EQ(U32(b, 22), 17u);
  EXPECT_EQ(U16(b, 26), 5);
  EXPECT_EQ(U16(b, 28), 0);  // an ASCII name has no extra field
  EXPECT_EQ(b.substr(30, 5), "a.txt");
  EXPECT_EQ(b.substr(dataAt, 17), "hello hello hello");

  EXPECT_EQ(U32(b, centralAt), 0x02014B50u);
  EXPECT_EQ(U16(b, centralAt + 4), 20);  // made by: version 2.0, host 0
  EXPECT_EQ(U16(b, centralAt + 6), 10);
  EXPECT_EQ(U32(b, centralAt + 16), crc);
  EXPECT_EQ(U16(b, centralAt + 32), 0);  // comment
  EXPECT_EQ(U16(b, centralAt + 34), 0);  // disk
  EXPECT_EQ(U16(b, centralAt + 36), 0);  // internal attributes
  EXPECT_EQ(U32(b, centralAt + 38), static_cast<uint32_t>(info.Attr));
  EXPECT_EQ(U32(b, centralAt + 42), 0u);

  EXPECT_EQ(U32(b, endAt), 0x06054B50u);
  EXPECT_EQ(U16(b, endAt + 4), 0);
  EXPECT_EQ(U16(b, endAt + 6), 0);
  EXPECT_EQ(U16(b, endAt + 8), 1);
  EXPECT_EQ(U16(b, endAt + 10), 1);
  // The directory size covers one central header, 46 + 5 bytes, and the next field is the offset
  // where that directory starts, 52.
  EXPECT_EQ(U32(b, endAt + 12), 51u);
  EXPECT_EQ(U32(b, endAt + 16), centralAt);
  EXPECT_EQ(U16(b, endAt + 20), 0);
}

// Flag bits and versions that each compression setting leaves in the header.
TEST(ZipRecords, FlagsAndVersionsFollowTheOptions) {
  // The flags column adds up bits: maximum, fast and super fast give 2, 4 and 6, and a password
  // gives 9, which is 1 for encryption plus 8 for a data descriptor. The needed version follows
  // the method alone, so an encrypted stored member still asks for 10.
  struct Case {
    TAbZipSupportedMethod method;
    TAbZipDeflationOption option;
    bool password;
    uint16_t flags;
    uint16_t needed;
    uint16_t methodCode;
  } cases[] = {
      {smDeflated, doNormal, false, 0, 20, 8},    {smDeflated, doMaximum, false, 2, 20, 8},
      {smDeflated, doFast, false, 4, 20, 8},      {smDeflated, doSuperFast, false, 6, 20, 8},
      {smStored, doNormal, false, 0, 10, 0},      {smDeflated, doNormal, true, 9, 20, 8},
      {smStored, doNormal, true, 9, 10, 0},
  };
  TempFolder dir;
  std::string src = dir.Write("t.txt", std::string(5000, 'x'));
  for (const Case& c : cases) {
    std::string path = dir / "f.zip";
    // OpenZip opens a file that exists, so without this the next case would meet the t.txt of the
    // case before.
    std::remove(path.c_str());
    {
      auto zip = OpenZip(path);
      zip->SetCompressionMethodToUse(c.method);
      zip->SetDeflationOption(c.option);
      if (c.password) zip->SetPassword("pw");
      zip->AddFiles(src, AbAttrAnyFile);
      zip->Save();
    }
    std::string b = FileBytes(path);
    SCOPED_TRACE(static_cast<int>(c.method) * 100 + c.option * 10 + c.password);
    EXPECT_EQ(U16(b, 6), c.flags);
    EXPECT_EQ(U16(b, 4), c.needed);
    EXPECT_EQ(U16(b, 8), c.methodCode);
    // The packed size must be filled in here even when the descriptor flag is set, since the place
    // of the descriptor is worked out from it.
    uint32_t packed = U32(b, 18);
    if (c.password) {
      // Exactly one descriptor after the data, then the central directory.
      size_t descriptorAt = 30 + 5 + packed;
      // The descriptor takes 16 bytes: signature, CRC and two sizes of four bytes each. A central
      // signature right behind it shows that no second descriptor was written.
      EXPECT_EQ(U32(b, descriptorAt), 0x08074B50u);
      EXPECT_EQ(U32(b, descriptorAt + 16), 0x02014B50u);
    }
  }
}

// Builds a bare end record through the footer's own writer, 22 bytes plus the comment. Just the
// disk number and the comment are set.
AnsiString EndRecordBytes(uint16_t disk, const AnsiString& comment) {
  TStringStream s;
  TAbZipDirectoryFileFooter f;
  f.DiskNumber = disk;
  f.ZipfileComment = comment;
  f.SaveToStream(s);
  return s.DataString();
}

TEST(ZipRecords, EndRecordIsFoundWithOrWithoutComment) {
  AnsiString body(300, 'x');
  TStringStream plain(body + EndRecordBytes(0, ""));
  // On success the search returns the record's offset and also leaves the stream standing there.
  EXPECT_EQ(LocateEndRecord(plain), 300);
  EXPECT_EQ(plain.Position(), 300);

  TStringStream commented(body + EndRecordBytes(0, AnsiString(100, 'c')));
  EXPECT_EQ(LocateEndRecord(commented), 300);

  // Past the first 512-byte window, and a comment that would run past the end.
  TStringStream far(EndRecordBytes(0, "") + AnsiString(2000, 'y') + EndRecordBytes(0, AnsiString(5, 'c')).substr(0, 24));
  // The last 24 bytes look like an end record but announce a 5-byte comment with 2 bytes left, so
  // that candidate is passed over. The record at 0 is accepted although more data follows it than
  // its comment length covers.
  EXPECT_EQ(LocateEndRecord(far), 0);

  // One byte less than the smallest end record. A failed search returns -1 and puts the stream
  // back where the caller had it.
  TStringStream tiny(AnsiString(21, 'x'));
  tiny.SetPosition(7);
  EXPECT_EQ(LocateEndRecord(tiny), -1);
  EXPECT_EQ(tiny.Position(), 7);
}

TEST(ZipRecords, DetectionTellsZipSpannedAndStubs) {
  // An end record alone is the smallest valid ZIP, an archive with no members.
  AnsiString zip = EndRecordBytes(0, "");
  struct Case {
    AnsiString bytes;
    TAbArchiveKind zipCheck;
    TAbArchiveKind sfxCheck;
  } cases[] = {
      {zip, akZip, akUnknown},
      {EndRecordBytes(3, ""), akSpannedZip, akUnknown},
      {AnsiString("PK\x07\x08", 4) + AnsiString(40, '\0'), akSpannedZip, akUnknown},
      {"MZ" + AnsiString(28, 'z') + zip, akZip, akSelfExtractingZip},
      {"MZ" + AnsiString(28, 'z') + EndRecordBytes(1, ""), akSpannedZip, akUnknown},
      {AnsiString("\x7F" "ELF", 4) + AnsiString(60, 'e') + zip, akZip, akSelfExtractingZip},
      {AnsiString("PK", 2), akUnknown, akUnknown},
      {AnsiString(100, 'q'), akUnknown, akUnknown},
  };
  for (const Case& c : cases) {
    TStringStream s(c.bytes);
    // Starting at 1 and not at 0 shows that both checks look from the start of the stream by
    // themselves and then restore the position, where a plain rewind would leave 0.
    s.SetPosition(1);
    EXPECT_EQ(DetectZip(s), c.zipCheck);
    EXPECT_EQ(DetectSelfExtractingZip(s), c.sfxCheck);
    EXPECT_EQ(s.Position(), 1);
  }
}

// --- Names ------------------------------------------------------------------------

class ZipNames : public ::testing::Test {
protected:
  // The code pages are not part of the fixture and outlast a test, so a test that sets 437 would
  // otherwise change the names stored by the next one.
  void TearDown() override { SetAbZipCodePages({}); }
};

TEST_F(ZipNames, CzechNameIsStoredInOemWithUnicodeBlock) {
  AnsiString name = "Žluťoučký.txt";  // Windows-1250 bytes
  TAbZipDirectoryFileHeader h;
  AbZipApplyName(h, name);
  EXPECT_FALSE(h.IsUTF8());
  EXPECT_EQ(h.VersionMadeBy >> 8, 0);
  EXPECT_EQ(h.FileName, AnsiString("\xA6lu\x9Cou\x9F" "k\xEC.txt"));  // code page 852
  const uint8_t* data;
  uint16_t size;
  ASSERT_TRUE(h.ExtraField.Get(kAbUnicodePathBlockId, data, size));
  std::string utf8 = AnsiToUtf8(name);
  ASSERT_EQ(size, utf8.size() + 5);
  // The block holds a version byte, the CRC of the stored name in four little-endian bytes, then
  // the UTF-8 name, hence the 5 extra bytes in its size.
  EXPECT_EQ(data[0], 1);
  uint32_t crc = data[1] | data[2] << 8 | data[3] << 16 | static_cast<uint32_t>(data[4]) << 24;
  EXPECT_EQ(crc, Crc32OfString(h.FileName));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data + 5), size - 5), utf8);
  EXPECT_EQ(AbZipDisplayName(h), name);

  // Without the block the OEM bytes still read back.
  h.ExtraField.Clear();
  // With the block gone the name can come only from the 852 bytes, converted back to Windows-1250.
  EXPECT_EQ(AbZipDisplayName(h), name);
}

TEST_F(ZipNames, NameOutsideTheCodePagesIsStoredAsUtf8) {
  SetAbZipCodePages({437, 437});
  AnsiString name = "řeka.txt";
  TAbZipDirectoryFileHeader h;
  AbZipApplyName(h, name);
  EXPECT_TRUE(h.IsUTF8());
  EXPECT_EQ(h.VersionMadeBy, kAbZipHostAnsi);  // unzip reads a FAT entry's name through the OEM page
  EXPECT_EQ(h.FileName, AnsiToUtf8(name));
  EXPECT_TRUE(h.ExtraField.Buffer().empty());
  EXPECT_EQ(AbZipDisplayName(h), name);
}

TEST_F(ZipNames, AnsiFormWhenOnlyTheAnsiPageHoldsTheName) {
  AnsiString name = "cena €.txt";  // the euro sign is not in 852
  TAbZipDirectoryFileHeader h;
  AbZipApplyName(h, name);
  EXPECT_EQ(h.VersionMadeBy, kAbZipHostAnsi);
  // The name's bytes go in unchanged, and the host value tells the reader to take them as ANSI and
  // not as OEM.
  EXPECT_EQ(h.FileName, name);
  EXPECT_EQ(AbZipDisplayName(h), name);
}

TEST_F(ZipNames, Utf8WithoutTheFlagIsStillReadAsUtf8) {
  TAbZipDirectoryFileHeader h;
  h.FileName = AnsiToUtf8("kůň.txt");
  EXPECT_EQ(AbZipDisplayName(h), AnsiString("kůň.txt"));
}

TEST_F(ZipNames, BlockWithStaleCrcIsIgnored) {
  TAbZipDirectoryFileHeader h;
  AbZipApplyName(h, "Žluťoučký.txt");
  // The block still carries the CRC of the first name, so it no longer belongs to this one and the
  // plain name wins.
  h.FileName = "other.txt";
  EXPECT_EQ(AbZipDisplayName(h), AnsiString("other.txt"));
}

// A converter serves many names in turn: a strict conversion after one with
// substitutes still fails on a character the code page lacks, and the other
// way round.
TEST_F(ZipNames, StrictAndBestFitConversionsTakeTurnsOnOneCodePage) {
  // Written as UTF-16 escapes because the narrow literals here are Windows-1250, which has no
  // Japanese characters.
  const WideString japanese = u"\u65e5\u672c.txt";
  const WideString czech = u"\u017dlu\u0165ou\u010dk\u00fd.txt";
  struct {
    const WideString& name;
    bool bestFit;
    // The expected return value. It is false whenever a character was missing, even if best fit
    // still delivered a name with question marks.
    bool converted;
    AnsiString bytes;
  } cases[] = {
      {czech, false, true, "\xA6lu\x9Cou\x9F" "k\xEC.txt"},
      {japanese, true, false, "??.txt"},
      {japanese, false, false, ""},
      {japanese, true, false, "??.txt"},
      {czech, true, true, "\xA6lu\x9Cou\x9F" "k\xEC.txt"},
      {japanese, false, false, ""},
  };
  for (const auto& c : cases) {
    // Filled beforehand to show that a failed strict conversion empties the output and does not
    // leave the old text.
    AnsiString bytes = "left over";
    EXPECT_EQ(TryConvertName(c.name, 852, c.bestFit, bytes), c.converted) << c.bytes;
    EXPECT_EQ(bytes, c.bytes);
  }
}

TEST(ZipRecordsFailures, WrongSignatureAndShortExtraField) {
  TAbZipDirectoryFileHeader h;
  h.FileName = "n";
  TStringStream s;
  h.SaveToStream(s);
  AnsiString bytes = s.DataString();
  bytes[2] = 0x03;  // a local signature where a central one belongs
  TStringStream wrong(bytes);
  TAbZipDirectoryFileHeader back;
  // A wrong signature is reported as an invalid archive, while data that ends too early, as below,
  // surfaces as the stream's read error.
  EXPECT_THROW(back.LoadFromStream(wrong), EAbZipInvalid);

  AnsiString shortExtra = s.DataString();
  // Offset 30 is the low byte of the extra field length. The record is 46 + 1 bytes long, so the
  // ten claimed bytes would start right at its end.
  shortExtra[30] = 10;  // claims 10 extra bytes that are not there
  TStringStream cut(shortExtra);
  EXPECT_THROW(back.LoadFromStream(cut), EReadError);
}

}  // namespace
