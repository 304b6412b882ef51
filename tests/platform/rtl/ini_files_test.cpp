#include "platform/rtl/ini_files.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <grp.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

#include "platform/rtl/file_replace.h"
#include "platform/rtl/ini_encoding.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/text.h"
#include "tests/support/file_reader.h"
#include "tests/support/shell_runner.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmpfs_folder.h"

namespace {

class IniFile : public ::testing::Test {
protected:
  std::string Read() { return FileBytes(name); }
  void Write(const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

  TempFolder tmp;
  std::string name = tmp.name() + "/vorbex05.ini";
  TIniFile ini{name};
};

}  // namespace

TEST_F(IniFile, WritesGiveByteExactFilesInFirstWriteOrder) {
  ini.WriteString("LogOn", "IP", "1.2.3.4");
  ini.WriteString("Checked", "tabulka", "True");
  ini.WriteString("logon", "User", "root");        // section found without regard to case
  ini.WriteString("LOGON", "ip", "10.0.0.1");      // replaced in place, key spelling kept
  ini.WriteInteger("LogOn", "Sqlport", 3306);
  ini.WriteBool("Checked", "jiná", false);
  EXPECT_EQ(Read(),
            "[LogOn]\r\nIP=10.0.0.1\r\nUser=root\r\nSqlport=3306\r\n"
            "[Checked]\r\ntabulka=True\r\njiná=0\r\n");
}

TEST_F(IniFile, ReadingTrimsBlanksAndDropsOnePairOfQuotes) {
  Write("[S]\nplain=abc\nquoted=\"abc\"\nsingle='x'\ndoubled=\"\"abc\"\"\nmixed=\"abc'\n"
        "blanks =  spaced out  \none=\"\nempty=\n");
  struct {
    const char* key;
    const char* value;
  } cases[] = {{"plain", "abc"},      {"quoted", "abc"},           {"single", "x"},
               {"doubled", "\"abc\""}, {"mixed", "\"abc'"},         {"BLANKS", "spaced out"},
               {"one", "\""},          {"empty", ""}};
  for (const auto& c : cases) EXPECT_EQ(ini.ReadString("s", c.key, "default"), c.value) << c.key;
}

TEST_F(IniFile, MissingKeysSectionsAndFilesGiveTheDefault) {
  EXPECT_EQ(ini.ReadString("LogOn", "IP", "127.0.0.1"), "127.0.0.1");  // no file at all
  Write("[LogOn]\r\nSqlport=0x1F\r\nbad=12abc\r\nflag=1\r\n[Other]\r\nIP=x\r\n");
  EXPECT_EQ(ini.ReadString("LogOn", "IP", "dflt"), "dflt");  // key of another section
  EXPECT_EQ(ini.ReadString("Nowhere", "IP", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadInteger("LogOn", "Sqlport", 3306), 31);
  EXPECT_EQ(ini.ReadInteger("LogOn", "bad", 3306), 3306);
  EXPECT_EQ(ini.ReadInteger("LogOn", "missing", -5), -5);
  EXPECT_TRUE(ini.ReadBool("LogOn", "flag", false));
  EXPECT_TRUE(ini.ReadBool("LogOn", "missing", true));
}

TEST_F(IniFile, EditsKeepTheRestOfAHandWrittenFile) {
  Write("; settings\n[A]\nk1=v1\n\n[B]\nx=1\n");
  ini.WriteString("A", "k2", "v2");  // after the last key, before the blank line
  ini.WriteString("C", "y", "2");
  EXPECT_EQ(Read(), "; settings\n[A]\nk1=v1\nk2=v2\n\n[B]\nx=1\n[C]\ny=2\n");  // LF kept
  ini.DeleteKey("a", "K1");
  ini.EraseSection("b");
  EXPECT_EQ(Read(), "; settings\n[A]\nk2=v2\n\n[C]\ny=2\n");
}

TEST_F(IniFile, SectionListsAndExistence) {
  Write("[A]\nk1=v1\nk2=\"v2\"\n[Empty]\n[B]\nx=1\n");
  TStringList list;
  list.Add("stale");
  ini.ReadSection("a", list);
  EXPECT_EQ(list.Text(), "k1\r\nk2\r\n");
  ini.ReadSections(list);
  EXPECT_EQ(list.Text(), "A\r\nEmpty\r\nB\r\n");
  ini.ReadSectionValues("A", list);
  EXPECT_EQ(list.Text(), "k1=v1\r\nk2=v2\r\n");
  EXPECT_TRUE(ini.SectionExists("b"));
  EXPECT_FALSE(ini.SectionExists("Empty"));  // a section without keys does not count
  EXPECT_TRUE(ini.ValueExists("A", "K2"));
  EXPECT_FALSE(ini.ValueExists("B", "k1"));
}

TEST_F(IniFile, AFileThatCannotBeWrittenRaises) {
  TIniFile nowhere(tmp.name() + "/missing/folder/x.ini");
  EXPECT_THROW(nowhere.WriteString("S", "k", "v"), EIniFileException);
}

// "Zálohy" as UTF-8 bytes, and as Windows-1250 bytes (the literal below).
TEST_F(IniFile, TheEncodingIsGuessedAndAWriteKeepsIt) {
  const std::string utf8 = "Z\xC3\xA1lohy";
  const struct {
    std::string file;
    const char* expected;
  } cases[] = {
      {"[S]\r\nk=" + utf8 + "\r\n", "Zálohy"},                    // multi-byte sequences
      {"\xEF\xBB\xBF[S]\r\nk=plain\r\n", "plain"},                // a BOM alone, the first section still found
      {"[S]\r\nk=Z\xE1lohy\r\n", "Zálohy"},                      // Windows-1250 stays as it was
      {"[S]\r\nk=" + utf8 + " \xE1\r\n", "Z\xC3\xA1lohy \xE1"},  // not valid UTF-8: read byte for byte
      // Windows-1250 "Úžina" is also valid UTF-8 (an Arabic letter before "ina")
      {"[S]\nk=/data/\xDA\x9Eina\n", "/data/Úžina"},
      {"[S]\nk=\xC2\x80\n", "\xC2\x80"},                         // a C1 control: Windows-1250 "Â€"
      {"[S]\nk=\xCE\xA9 \xD0\x96\xD0\xB8\n", "? ??"},             // Greek and Cyrillic words: UTF-8
  };
  for (const auto& c : cases) {
    Write(c.file);
    EXPECT_EQ(ini.ReadString("S", "k", ""), c.expected) << c.file;
  }

  // A write keeps the encoding, the line ends and what Windows-1250 cannot hold.
  const struct {
    std::string file, written;
  } writes[] = {
      {"[S]\r\nk=" + utf8 + "\r\n", "[S]\r\nk=" + utf8 + "\r\nother=\xC5\xBE\r\n"},
      {"\xEF\xBB\xBF[S]\nk=\xE2\x86\x92\n[\xCE\xA9]\n\xCE\xA9=1\n",
       "\xEF\xBB\xBF[S]\nk=\xE2\x86\x92\nother=\xC5\xBE\n[\xCE\xA9]\n\xCE\xA9=1\n"},
      {"[S]\nk=/\xDA\x9Eina\n", "[S]\nk=/\xDA\x9Eina\nother=\x9E\n"},
  };
  for (const auto& w : writes) {
    Write(w.file);
    ini.WriteString("S", "other", "\x9E");  // "ž"
    EXPECT_EQ(Read(), w.written);
  }
  // A name with characters Windows-1250 lacks (a Greek word) matches nothing, not a "?".
  Write("[S]\n\xCE\xA9\xCE\x94=1\n");
  ini.WriteString("S", "?", "2");
  EXPECT_EQ(Read(), "[S]\n\xCE\xA9\xCE\x94=1\n?=2\n");
  EXPECT_EQ(ini.SectionKeys("S"), std::vector<AnsiString>{"?"});
}

// UTF-16 with its byte-order mark, as a Windows editor saves "Unicode":
// read, and written back in UTF-16 of the same byte order with every other
// character kept, as iconv reads the file. One that its text cannot give
// back (an odd byte at its end) is not written.
TEST_F(IniFile, UTF16FilesReadRightAndStayUTF16) {
  TempFolder peer;
  const std::string text = "[LogOn]\r\nUser=\xC5\xBDlu\xC5\xA5ou\xC4\x8Dk\xC3\xBD\r\n[TForm1]\r\n"
                           "suiedit2_Text=/srv/\xCE\xA9\xCE\x94 \xF0\x9F\x98\x80\r\n";  // "Žluťoučký", Greek, an emoji
  for (const char* order : {"UTF-16LE", "UTF-16BE"}) {
    SCOPED_TRACE(order);
    const std::string bom = std::string(order).ends_with("LE") ? "\xFF\xFE" : "\xFE\xFF";
    const std::string source = peer.Write("source.txt", text);
    const ShellResult encoded = RunShell(std::string("iconv -f UTF-8 -t ") + order + " " + source);
    ASSERT_EQ(encoded.status, 0);
    Write(bom + encoded.output);
    EXPECT_EQ(ini.ReadString("LogOn", "User", ""), "Žluťoučký");
    EXPECT_EQ(ini.ReadString("TForm1", "suiedit2_Text", ""), "/srv/?? ?");
    ini.WriteString("TForm1", "label3_Text", "/srv/nový");
    const std::string saved = Read();
    ASSERT_EQ(saved.substr(0, 2), bom);
    const ShellResult decoded =
        RunShell(std::string("iconv -f ") + order + " -t UTF-8 " + peer.Write("saved.txt", saved.substr(2)));
    EXPECT_EQ(decoded.output, text + "label3_Text=/srv/nov\xC3\xBD\r\n");

    Write(bom + encoded.output + "x");
    EXPECT_EQ(ini.ReadString("LogOn", "User", ""), "Žluťoučký");
    try {
      ini.WriteString("TForm1", "label3_Text", "/z");
      ADD_FAILURE() << "a damaged file was written";
    } catch (const EIniFileException& e) {
      EXPECT_EQ(std::string(e.what()), "Unable to write to " + name + ": its UTF-16 text is damaged");
    }
    EXPECT_EQ(Read(), bom + encoded.output + "x");
  }
}

namespace {

// The bytes of the letters of Czech and Slovak text in UTF-8, two each.
std::set<std::string> CzechAndSlovakUtf8Letters() {
  const std::string letters = reinterpret_cast<const char*>(
      u8"ÁÄÉÍÓÔÚÝáäéíóôúýČčĎďĚěĹĺĽľŇňŔŕŘřŠšŤťŮůŽž");
  std::set<std::string> set;
  for (size_t i = 0; i < letters.size(); i += 2) set.insert(letters.substr(i, 2));
  return set;
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& text : texts) all += text + "\n";
  return all;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t pos = 0, end; (end = text.find('\n', pos)) != std::string::npos; pos = end + 1)
    lines.push_back(text.substr(pos, end - pos));
  return lines;
}

// Texts converted by iconv, one per line.
std::vector<std::string> Iconv(const TempFolder& tmp, const char* from, const char* to,
                               const std::vector<std::string>& texts) {
  const ShellResult r = RunShell(std::string("iconv -f ") + from + " -t " + to + " " + tmp.Write("texts.txt", Joined(texts)));
  EXPECT_EQ(r.status, 0);
  return Lines(r.output);
}

// True when cmp finds the two byte strings equal, as files.
bool SameBytesByCmp(const TempFolder& tmp, const std::string& a, const std::string& b) {
  return RunShell("cmp -s " + tmp.Write("a.bin", a) + " " + tmp.Write("b.bin", b)).status == 0;
}

// A file of its own on a memory file system, so that thousands of rewrites
// do not wait for the disk.
struct FastIni {
  TmpfsFolder folder{8 << 20};
  std::string name = folder / "vorbex05.ini";
  TIniFile ini{name};
  void Write(const std::string& text) { std::ofstream(name, std::ios::binary) << text; }
  std::string Read() { return FileBytes(name); }
};

}  // namespace

// Every Windows-1250 letter from 0xC2 on that leads a valid two-byte UTF-8
// sequence (and the sign "×" among them), followed by every byte that
// completes it, in a folder name: it reads as one of its two meanings, the
// Windows-1250 text or the UTF-8 character (as iconv reads either), never a
// third, and a save of what was read keeps the file's bytes (cmp). Which
// meaning wins is the guess's; a Czech or Slovak letter in UTF-8 ("ĂŤ" is
// "Í") reads as that letter.
TEST(IniFileEncoding, WindowsTwelveFiftyPairsThatAreValidUtf8ReadAsOneOfTheirMeaningsAndSurviveASave) {
  const std::set<std::string> czech = CzechAndSlovakUtf8Letters();
  FastIni f;
  TempFolder tmp;
  const std::pair<std::string, std::string> places[] = {{"/mnt/S", "/zalohy"}, {"", ""}};
  std::vector<std::string> texts, read;
  std::string files, saved;
  for (int lead = 0xC2; lead <= 0xDF; ++lead) {
    for (int next = 0x80; next <= 0xBF; ++next) {
      const std::string pair{char(lead), char(next)};
      for (const auto& [before, after] : places) {
        const std::string file = "[LogOn]\r\nIP=127.0.0.1\r\n[TForm1]\r\nlabel3_Text=" + before + pair + after +
                                 "\r\nVsechny=True\r\n";
        f.Write(file);
        const AnsiString value = f.ini.ReadString("TForm1", "label3_Text", "");
        if (czech.count(pair)) {
          ASSERT_EQ(value, before + Utf8ToAnsi(pair) + after);
        }
        const bool noAnsiCharacter = next == 0x81 || next == 0x83 || next == 0x88 || next == 0x90 || next == 0x98;
        if (!noAnsiCharacter) {  // iconv reads no Windows-1250 text from these
          texts.push_back(before + pair + after);
          read.push_back(AnsiToUtf8(value));
        }
        if (!f.ini.ReadsExactly("TForm1", "label3_Text")) continue;
        f.ini.WriteString("TForm1", "label3_Text", value);
        files += file;
        saved += f.Read();
      }
    }
  }
  const std::vector<std::string> asAnsi = Iconv(tmp, "CP1250", "UTF-8", texts);
  // Read as UTF-8, the text loses only what Windows-1250 lacks, which stands as "?".
  const ShellResult kept = RunShell("iconv -c -f UTF-8 -t CP1250 " + tmp.Write("u.txt", Joined(texts)) +
                                    " | iconv -f CP1250 -t UTF-8");
  const std::vector<std::string> asUtf8 = Lines(kept.output);
  ASSERT_EQ(asAnsi.size(), read.size());
  ASSERT_EQ(asUtf8.size(), read.size());
  int utf8 = 0;
  for (size_t i = 0; i < read.size(); ++i) {
    if (read[i] == asAnsi[i]) continue;
    ++utf8;
    std::string known = read[i];
    std::erase(known, '?');
    ASSERT_EQ(known, asUtf8[i]) << texts[i];
    ASSERT_EQ(read[i] == texts[i], asUtf8[i] == texts[i]) << texts[i];
  }
  EXPECT_GT(utf8, 0);
  EXPECT_LT(utf8, int(read.size()));
  EXPECT_TRUE(SameBytesByCmp(tmp, files, saved));
}

// The same pairs as a Czech user types them into a UTF-8 file: a Czech or
// Slovak letter followed by any character Windows-1250 has. Each reads as
// its Windows-1250 text, and the file stays UTF-8, also with a new key
// added: iconv reads the saved files as UTF-8 and finds the text typed.
TEST(IniFileEncoding, CzechPairsInUtf8StayUtf8) {
  const std::set<std::string> czech = CzechAndSlovakUtf8Letters();
  FastIni f;
  TempFolder tmp;
  std::vector<std::string> pairs;
  const auto character = [](int byte) {  // five bytes stand for no character
    return byte != 0x81 && byte != 0x83 && byte != 0x88 && byte != 0x90 && byte != 0x98;
  };
  for (int lead = 0x80; lead <= 0xFF; ++lead)
    for (int next = 0x80; next <= 0xFF; ++next)
      if (character(lead) && character(next)) pairs.push_back({char(lead), char(next)});
  const std::vector<std::string> utf8 = Iconv(tmp, "CP1250", "UTF-8", pairs);
  ASSERT_EQ(utf8.size(), pairs.size());
  std::string saved, typed;
  int checked = 0;
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (!czech.count(utf8[i].substr(0, 2))) continue;
    ++checked;
    const std::string file = "[TForm1]\nsuiedit2_Text=/mnt/" + utf8[i] + "/zalohy\n";
    f.Write(file);
    const AnsiString value = f.ini.ReadString("TForm1", "suiedit2_Text", "");
    ASSERT_EQ(value, "/mnt/" + pairs[i] + "/zalohy") << utf8[i];
    f.ini.WriteString("TForm1", "suiedit2_Text", value);
    ASSERT_EQ(f.Read(), file) << utf8[i];
    f.ini.WriteString("TForm1", "label3_Text", value);
    saved += f.Read();
    typed += "[TForm1]\nsuiedit2_Text=" + value + "\nlabel3_Text=" + value + "\n";
  }
  EXPECT_EQ(checked, 40 * 123);
  const ShellResult asCp1250 = RunShell("iconv -f UTF-8 -t CP1250 " + tmp.Write("saved.ini", saved));
  ASSERT_EQ(asCp1250.status, 0);
  EXPECT_TRUE(SameBytesByCmp(tmp, asCp1250.output, typed));
}

// Longer runs of Windows-1250 letters that happen to be valid UTF-8 ("âŠž"
// is "⊞", "ÄŠÄŤ" is "Ċč", "ĎŠĎŠ" a Greek word): where the guess takes such
// a value for UTF-8, its reading still holds nothing Windows-1250 lacks, so
// no letter turns into "?". Every run of three letters, and of four Czech or
// Slovak letters, in capitals and in small letters as words are written,
// alone in a value (no ASCII letter beside it to tell). Runs that mix the
// two ("ÄžÔŠ") are no text and may read as UTF-8.
TEST(IniFileEncoding, RunsOfWindowsTwelveFiftyLettersNeverReadAsQuestionMarks) {
  std::vector<char> letters[2], czech[2];  // capitals, small letters
  const std::u16string czechLetters = u"ÁÄÉÍÓÔÚÝáäéíóôúýČčĎďĚěĹĺĽľŇňŔŕŘřŠšŤťŮůŽž";
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const std::u16string wide = AnsiToWide(std::string(1, char(byte)));
    if (wide.size() != 1 || !u_isalpha(wide[0])) continue;
    const int small = u_isupper(wide[0]) ? 0 : 1;
    letters[small].push_back(char(byte));
    if (czechLetters.find(wide[0]) != std::u16string::npos) czech[small].push_back(char(byte));
  }
  ASSERT_EQ(letters[0].size() + letters[1].size(), 83u);
  ASSERT_EQ(czech[0].size() + czech[1].size(), czechLetters.size());
  int lost = 0;
  const auto check = [&](const std::string& run) {
    const std::string file = "[S]\r\nk=" + run + "\r\n";
    const TIniEncoding encoding = GuessIniEncoding(file);
    if (encoding != TIniEncoding::Ansi && !IniBytesToAnsi(encoding, run) && ++lost < 10)
      ADD_FAILURE() << "read as \"?\": " << AnsiToUtf8(run);
  };
  for (int small : {0, 1}) {
    for (char a : letters[small])
      for (char b : letters[small])
        for (char c : letters[small]) check({a, b, c});
    for (char a : czech[small])
      for (char b : czech[small])
        for (char c : czech[small])
          for (char d : czech[small]) check({a, b, c, d});
  }
  EXPECT_EQ(lost, 0);
}

TEST_F(IniFile, NamesAndValuesThePlainSyntaxCannotHoldReadBackAsWritten) {
  Write("[Checked]\r\nplain=True\r\n");
  const char* names[] = {"[x]", "a=b", ";c", "\"q\"", " blank ", "line\nbreak", "back\\slash\"", "plain"};
  for (const char* name : names) ini.WriteString("Checked", name, name + AnsiString("!"));
  ini.WriteString("Checked", "folder", "C:\\a\r\nb \"q\"");
  ini.WriteString("Checked", "quoted", "\"x\"");  // one pair of quotes dropped, as always
  for (const char* name : names) EXPECT_EQ(ini.ReadString("checked", name, "<missing>"), name + AnsiString("!"));
  EXPECT_EQ(ini.ReadString("Checked", "folder", ""), "C:\\a\r\nb \"q\"");
  EXPECT_EQ(ini.ReadString("Checked", "quoted", ""), "x");
  EXPECT_EQ(ini.SectionNames(), std::vector<AnsiString>{"Checked"});
  EXPECT_EQ(ini.SectionKeys("Checked").size(), std::size(names) + 2);
  EXPECT_NE(Read().find("\r\nplain=plain!\r\n\"[x]\"=\"[x]!\"\r\n"), std::string::npos) << Read();
}

// Blanks at either end of a value or a name are part of it (a folder may
// end in one): each pair reads back as written, and a second write of the
// key replaces its line instead of adding another.
TEST_F(IniFile, BlanksAtTheEndsOfValuesAndNamesReadBackAsWritten) {
  struct {
    const char* key;
    const char* value;
  } cases[] = {{"work", "/srv/sp ace "}, {"lead", " /srv/x"},  {"both", " x "},     {"tab", "\tx"},
               {"quotes", " \"x\""},     {"single", "'x' "}, {"only", "   "},     {" key ", "plain"},
               {" key2", " both "},      {"[k", "x "},       {"k\\", "\\n "}};
  for (const auto& c : cases) ini.WriteString("TForm1", c.key, c.value);
  for (const auto& c : cases) ini.WriteString("TForm1", c.key, c.value);
  for (const auto& c : cases) EXPECT_EQ(ini.ReadString("tform1", c.key, "<missing>"), c.value) << c.key;
  EXPECT_EQ(ini.SectionKeys("TForm1").size(), std::size(cases));
  EXPECT_NE(Read().find("\r\nwork=\"/srv/sp ace \"\r\n"), std::string::npos) << Read();
}

// A name in quotes with a value typed in plain (a hand edit of what the
// program wrote): the name reads as the one it quotes, and a write of it
// replaces that line.
TEST_F(IniFile, AQuotedNameWithAPlainValueIsTheNameItQuotes) {
  Write("[Checked]\r\n\" Orders\" = True \r\n\"[x]\"=\"C:\\new\"x\r\n");
  EXPECT_EQ(ini.ReadString("Checked", " Orders", ""), "True");
  EXPECT_EQ(ini.ReadString("Checked", "[x]", ""), "\"C:\\new\"x");
  EXPECT_EQ(ini.SectionKeys("Checked"), (std::vector<AnsiString>{" Orders", "[x]"}));
  ini.WriteString("Checked", " Orders", "False");
  EXPECT_EQ(Read(), "[Checked]\r\n\" Orders\"=\"False\"\r\n\"[x]\"=\"C:\\new\"x\r\n");
  EXPECT_EQ(ini.ReadString("Checked", " orders", ""), "False");
}

// How far a value's reading can be trusted: only where the file did not
// say its encoding and the value's bytes read as text both ways is there a
// doubt, and only a value whose bytes say nothing either way, or UTF-8 text
// in a file read as Windows-1250, is read without certainty.
TEST_F(IniFile, AValueReadInAGuessedEncodingSaysHowSureItsReadingIs) {
  const std::string zaba = "\xC5\xBC" "aba", zabaAnsi = "\xC4\xB9\xC4\xBD" "aba";  // "żaba", its Windows-1250 "ĹĽaba"
  const struct {
    const char* what;
    std::string file;
    bool certain;
    std::optional<std::string> other;  // UTF-8
  } cases[] = {
      {"ASCII", "[S]\nk=/srv/x\n", true, std::nullopt},
      {"UTF-8, Polish only", "[S]\nk=/" + zaba + "\n", false, "/" + zaba},
      {"UTF-8 said by a mark line", ";encoding=utf-8\n[S]\nk=/" + zaba + "\n", true, std::nullopt},
      {"UTF-8 said by a byte-order mark", "\xEF\xBB\xBF[S]\nk=/" + zaba + "\n", true, std::nullopt},
      {"UTF-8 shown by a Czech letter elsewhere", "[S]\nw=/z\xC3\xA1lohy\nk=/" + zaba + "\n", true, "/" + zabaAnsi},
      {"Windows-1250 that is no UTF-8", "[S]\nk=/z\xE1lohy\n", true, std::nullopt},
      {"Windows-1250 capitals that are UTF-8 too", "[S]\nk=/DEV\xC4\x8D\n", true, "/DEV\xC4\x8D"},
      {"Windows-1250 partly edited in UTF-8", "[S]\nw=/z\xE1lohy\nk=/" + zaba + "\n", false, "/" + zaba},
      {"UTF-8 Czech in a Windows-1250 file", "[S]\nw=/DEV\xC4\x8D\nk=/z\xC3\xA1lohy\n", false, "/z\xC3\xA1lohy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write(c.file);
    const TIniValueDoubt doubt = ini.DoubtOf("S", "k");
    EXPECT_EQ(doubt.certain, c.certain);
    EXPECT_EQ(doubt.other, c.other);
  }
  EXPECT_TRUE(ini.DoubtOf("S", "missing").certain);
}

TEST_F(IniFile, AWriteKeepsThePermissionBitsAndFollowsASymbolicLink) {
  namespace fs = std::filesystem;
  const fs::path real = tmp.path() / "real" / "settings.ini";
  fs::create_directories(real.parent_path());
  std::ofstream(real) << "[LogOn]\nPassword=tajne\n";
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("real/settings.ini", name);
  ini.WriteString("LogOn", "User", "root");
  EXPECT_TRUE(fs::is_symlink(name));
  EXPECT_EQ(FileBytes(real), "[LogOn]\nPassword=tajne\nUser=root\n");
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(std::distance(fs::directory_iterator(real.parent_path()), fs::directory_iterator()), 1);

  // A link to a file that is not there yet makes the file.
  fs::remove(real);
  ini.WriteString("LogOn", "IP", "1.2.3.4");
  EXPECT_TRUE(fs::is_symlink(name));
  EXPECT_EQ(FileBytes(real), "[LogOn]\r\nIP=1.2.3.4\r\n");
}

namespace {

// Starts f in a child process; waited for with Wait.
pid_t Start(const std::function<int()>& f) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int code = 3;
    try {
      code = f();
    } catch (...) {
    }
    ::_exit(code);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr int kWrites = 200;

}  // namespace

TEST_F(IniFile, TwoProcessesWritingOneFileLoseNothing) {
  Write("[LogOn]\r\nIP=10.0.0.1\r\nPassword=tajne\r\n[Checked]\r\nzakaznici=True\r\n");
  auto writer = [&](const char* prefix) {
    return [=, this] {
      TIniFile own(name);
      for (int i = 0; i < kWrites; ++i) own.WriteString("TForm1", prefix + std::to_string(i), std::to_string(i));
      return 0;
    };
  };
  const pid_t a = Start(writer("a")), b = Start(writer("b"));
  ASSERT_EQ(Wait(a), 0);
  ASSERT_EQ(Wait(b), 0);
  EXPECT_EQ(ini.SectionNames(), (std::vector<AnsiString>{"LogOn", "Checked", "TForm1"}));
  EXPECT_EQ(ini.ReadString("LogOn", "Password", ""), "tajne");
  EXPECT_EQ(ini.ReadString("Checked", "zakaznici", ""), "True");
  EXPECT_EQ(ini.SectionKeys("TForm1").size(), 2u * kWrites);
  for (int i = 0; i < kWrites; ++i) {
    EXPECT_EQ(ini.ReadString("TForm1", "a" + std::to_string(i), ""), std::to_string(i));
    EXPECT_EQ(ini.ReadString("TForm1", "b" + std::to_string(i), ""), std::to_string(i));
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), std::filesystem::directory_iterator()), 1);
}

// A writer that holds the lock too long (a process hanging) stops this one
// with an error that says so, and the file stays as it was.
TEST_F(IniFile, AWriterGivesUpOnAnotherProcesssLockByName) {
  Write("[LogOn]\r\nIP=10.0.0.1\r\n");
  int ready[2], stop[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(stop), 0);
  const pid_t holder = Start([&] {
    const TFileWriteLock lock(name, 0);
    char byte = lock.Error() ? 'e' : 'x';  // said either way, so that the test never waits in vain
    if (::write(ready[1], &byte, 1) != 1 || lock.Error()) return 1;
    return ::read(stop[0], &byte, 1) == 1 ? 0 : 1;
  });
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'x') << "the holder could not lock the file";
  const int saved = TIniFile::LockTimeoutMs;
  TIniFile::LockTimeoutMs = 200;
  try {
    ini.WriteString("LogOn", "User", "root");
    ADD_FAILURE() << "the write did not wait for the lock";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(AnsiString(e.what()), "Unable to write to " + name + ": another process holds the file's lock");
  }
  TIniFile::LockTimeoutMs = saved;
  EXPECT_EQ(Read(), "[LogOn]\r\nIP=10.0.0.1\r\n");
  ASSERT_EQ(::write(stop[1], "x", 1), 1);
  EXPECT_EQ(Wait(holder), 0);
  ini.WriteString("LogOn", "User", "root");
  EXPECT_EQ(Read(), "[LogOn]\r\nIP=10.0.0.1\r\nUser=root\r\n");
  for (int fd : {ready[0], ready[1], stop[0], stop[1]}) ::close(fd);
}

// A file whose owner may not write it (chmod 444) is read-only to every
// writer, root too, although root could replace it; a file of another user
// is not replaced through the rights on its folder. Tried as the test's user
// and, where that is root, as a plain user.
TEST(IniFileReadOnly, AFileTheWriterMayNotWriteIsNotWrittenAndSaysSo) {
  namespace fs = std::filesystem;
  TempFolder tmp;
  const fs::path open = tmp.path() / "open";  // a folder every user may write in
  fs::create_directories(open);
  fs::permissions(tmp.path(), fs::perms::all & ~(fs::perms::group_write | fs::perms::others_write));
  fs::permissions(open, fs::perms::all);
  const std::string name = (open / "vorbex05.ini").string(), before = "[LogOn]\r\nIP=10.0.0.1\r\n";
  const bool root = ::geteuid() == 0;
  const struct {
    const char* what;
    mode_t mode;
    uid_t owner;   // of the file
    bool asUser;   // the write runs as the plain user 65534
    const char* reason;
  } cases[] = {
      {"read-only, the writer's own", 0444, ::geteuid(), false, ": the file is read-only"},
      {"read-only, a plain user's own", 0444, 65534, true, ": the file is read-only"},
      {"another user's, in an open folder", 0644, 0, true, ": Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.asUser && !root) continue;  // needs root to act as another user
    std::ofstream(name, std::ios::binary) << before;
    ASSERT_EQ(::chown(name.c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(::chmod(name.c_str(), c.mode), 0);
    const int code = Wait(Start([&] {
      if (c.asUser && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 2;
      try {
        TIniFile(name).WriteString("LogOn", "User", "root");
        return 0;
      } catch (const EIniFileException& e) {
        return std::string(e.what()) == "Unable to write to " + name + c.reason ? 1 : 4;
      }
    }));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(FileBytes(name), before);
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(st.st_uid, c.owner);
    EXPECT_EQ(std::distance(fs::directory_iterator(open), fs::directory_iterator()), 1);
    fs::remove(name);
  }
}

namespace {

const std::string kSettings = "[LogOn]\r\nIP=10.0.0.1\r\nPassword=tajne\r\n[TForm1]\r\nsuiedit2_Text=/srv/prace\r\n"
                              "label3_Text=/srv/zalohy\r\nsuiInputDialog1_ValueText=tmp_*\r\n";

}  // namespace

// A full disk, and a folder only root may create files in, which a user's
// write goes through in place.
TEST(IniFileFullDisk, AWriteThatFindsNoRoomFailsByNameAndLeavesTheFileAsItWas) {
  TmpfsFolder disk(64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs could be mounted (needs root); the full disk is not tried";
  const std::string name = disk / "vorbex05.ini";
  std::ofstream(name, std::ios::binary) << kSettings;
  ::chmod(name.c_str(), 0666);
  ASSERT_TRUE(disk.Fill());
  const std::string longer(5000, 'x');  // beyond the file's page

  try {
    TIniFile(name).WriteString("TForm1", "label3_Text", longer);
    ADD_FAILURE() << "the write did not fail";
  } catch (const EIniFileException& e) {
    EXPECT_NE(AnsiString(e.what()).find(name + ": No space left on device"), AnsiString::npos) << e.what();
  }
  EXPECT_EQ(FileBytes(name), kSettings);
  if (::geteuid() != 0) return;  // needs root to act as another user

  // As a user who may not create files in the folder: written in place, and
  // still only when the room for the whole file is there.
  const auto asUser = [&](const std::string& value) {
    return Wait(Start([&] {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 2;
      try {
        TIniFile(name).WriteString("TForm1", "label3_Text", value);
        return 0;
      } catch (const EIniFileException&) {
        return 1;
      }
    }));
  };
  EXPECT_EQ(asUser(longer), 1);
  EXPECT_EQ(FileBytes(name), kSettings);
  EXPECT_EQ(asUser("/z"), 0);
  TIniFile ini(name);
  EXPECT_EQ(ini.ReadString("TForm1", "label3_Text", ""), "/z");
  EXPECT_EQ(ini.ReadString("TForm1", "suiInputDialog1_ValueText", ""), "tmp_*");
  EXPECT_EQ(ini.ReadString("LogOn", "Password", ""), "tajne");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk.path()), std::filesystem::directory_iterator()), 2);
}

// A user who may write the file but not read it: a write would replace the
// file by its one key, so it stops.
TEST(IniFileUnreadable, AFileThatCannotBeReadIsNotWritten) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TmpfsFolder folder(1 << 20);
  const std::string name = folder / "vorbex05.ini";
  std::ofstream(name, std::ios::binary) << kSettings;
  ASSERT_EQ(::chown(name.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(name.c_str(), 0200), 0);
  const int code = Wait(Start([&] {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 2;
    try {
      TIniFile(name).WriteString("TForm1", "label3_Text", "/z");
      return 0;
    } catch (const EIniFileException& e) {
      return AnsiString(e.what()).find("Unable to read " + name) == 0 ? 1 : 4;
    }
  }));
  EXPECT_EQ(code, 1);
  EXPECT_EQ(FileBytes(name), kSettings);
}

// Line ends of a lone CR (an old Mac editor's) are line ends, kept by a
// write; a key that stands only in a second copy of its section is found,
// and erasing the section erases both copies.
TEST_F(IniFile, CarriageReturnLinesAndASectionNamedTwice) {
  Write("[LogOn]\rIP=10.0.0.1\r[TForm1]\rlabel3_Text=/srv/zalohy\r");
  EXPECT_EQ(ini.ReadString("TForm1", "label3_Text", ""), "/srv/zalohy");
  ini.WriteString("LogOn", "User", "zaloha");
  EXPECT_EQ(Read(), "[LogOn]\rIP=10.0.0.1\rUser=zaloha\r[TForm1]\rlabel3_Text=/srv/zalohy\r");

  Write("[TForm1]\r\nsuiedit2_Text=/srv/prace\r\n[LogOn]\r\nIP=10.0.0.1\r\n[tform1]\r\nlabel3_Text=/srv/zalohy\r\n");
  EXPECT_EQ(ini.ReadString("TForm1", "label3_Text", ""), "/srv/zalohy");
  EXPECT_EQ(ini.SectionKeys("TForm1"), (std::vector<AnsiString>{"suiedit2_Text", "label3_Text"}));
  ini.WriteString("TForm1", "label3_Text", "/z");
  ini.WriteString("TForm1", "Vsechny", "True");
  EXPECT_EQ(Read(), "[TForm1]\r\nsuiedit2_Text=/srv/prace\r\nVsechny=True\r\n[LogOn]\r\nIP=10.0.0.1\r\n[tform1]\r\n"
                    "label3_Text=/z\r\n");
  ini.EraseSection("TForm1");
  EXPECT_EQ(Read(), "[LogOn]\r\nIP=10.0.0.1\r\n");
}

// The program's own writes in the examples of the two faults: a Slovak word
// in capitals whose Windows-1250 bytes are UTF-8 too, as the only text of
// the file outside ASCII, and a write of one key beside a value of each
// encoding. The file says its encoding on a first comment line only where
// its bytes alone would be read the other way.
TEST_F(IniFile, TheProgramsWritesNeverChangeHowAKeyReads) {
  ini.WriteString("TForm1", "label3_Text", "/zalohy/DEV\xC4\x8D");  // "DEVÄŤ"
  EXPECT_EQ(ini.ReadString("TForm1", "label3_Text", ""), "/zalohy/DEV\xC4\x8D");
  EXPECT_EQ(Read(), "[TForm1]\r\nlabel3_Text=/zalohy/DEV\xC4\x8D\r\n");
  ini.WriteString("TForm1", "label3_Text", "/zalohy/P\xC4\x8D");  // "PÄŤ", alone as the UTF-8 of "Pč"
  EXPECT_EQ(ini.ReadString("TForm1", "label3_Text", ""), "/zalohy/P\xC4\x8D");
  EXPECT_EQ(Read(), ";encoding=windows-1250\r\n[TForm1]\r\nlabel3_Text=/zalohy/P\xC4\x8D\r\n");
  ini.WriteString("TForm1", "label3_Text", "/zalohy");  // the file keeps saying it
  EXPECT_EQ(Read(), ";encoding=windows-1250\r\n[TForm1]\r\nlabel3_Text=/zalohy\r\n");

  Write("[TForm1]\r\nsuiedit2_Text=/home/\xBEubo\r\nlabel3_Text=/zalohy/DEV\xC4\x8D\r\n");  // "ľubo"
  ini.WriteString("TForm1", "suiedit2_Text", "/data");
  EXPECT_EQ(ini.ReadString("TForm1", "label3_Text", ""), "/zalohy/DEV\xC4\x8D");

  Write("[LogOn]\nPassword=Gr\xC3\xBC\xC3\x9F" "e\n[TForm1]\nlabel3_Text=/srv/z\xC3\xA1lohy\n");
  ini.WriteString("TForm1", "label3_Text", "/srv/backup");
  EXPECT_EQ(ini.ReadString("LogOn", "Password", ""), "Gr\xFC\xDF" "e");  // "Grüße"
  EXPECT_EQ(Read(), "[LogOn]\nPassword=Gr\xC3\xBC\xC3\x9F" "e\n[TForm1]\nlabel3_Text=/srv/backup\n");

  // "25°" alone would read as Windows-1250 "25Â°".
  const std::string handWritten = "[LogOn]\nPassword=25\xC2\xB0\n[TForm1]\nlabel3_Text=/srv/z\xC3\xA1lohy\n";
  Write(handWritten);
  ini.WriteString("TForm1", "label3_Text", "/srv/backup");
  EXPECT_EQ(ini.ReadString("LogOn", "Password", ""), "25\xB0");
  EXPECT_EQ(Read(), ";encoding=utf-8\n[LogOn]\nPassword=25\xC2\xB0\n[TForm1]\nlabel3_Text=/srv/backup\n");
  ini.WriteString("TForm1", "label3_Text", "/srv/z\xE1lohy");
  EXPECT_EQ(Read(), ";encoding=utf-8\n" + handWritten);
}

namespace {

constexpr uid_t kMemberA = 60001, kMemberB = 60002, kUsers = 100;

// Runs f as a plain user of the group users (a second uid in the group, as
// setpriv --reuid --regid --groups gives it).
int AsMember(uid_t uid, const std::function<int()>& f) {
  return Wait(Start([&] {
    const gid_t groups[] = {kUsers};
    if (::setgroups(1, groups) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) return 2;
    return f();
  }));
}

}  // namespace

// A settings file shared by a group (root:users, 660 or 664, in a folder the
// group may write): a member's save keeps its owner, group and mode, and
// another member still reads every key and can save.
TEST(IniFileShared, AGroupSharedFileStaysSharedAfterAMembersSave) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as members of a group";
  TempFolder tmp;
  const std::string folder = tmp.name() + "/shared", name = folder + "/vorbex05.ini";
  ASSERT_EQ(::mkdir(folder.c_str(), 0775), 0);
  ASSERT_EQ(::chown(folder.c_str(), 0, kUsers), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 02775), 0);
  ASSERT_EQ(::chmod(tmp.name().c_str(), 0755), 0);
  for (mode_t mode : {0660, 0664}) {
    SCOPED_TRACE(mode);
    std::ofstream(name, std::ios::binary) << kSettings;
    ASSERT_EQ(::chown(name.c_str(), 0, kUsers), 0);
    ASSERT_EQ(::chmod(name.c_str(), mode), 0);
    const auto write = [&](const char* value) {
      return [=] {
        try {
          TIniFile(name).WriteString("TForm1", "label3_Text", value);
          return 0;
        } catch (const EIniFileException&) {
          return 1;
        }
      };
    };
    ASSERT_EQ(AsMember(kMemberA, write("/srv/a")), 0);
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_gid, kUsers);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(AsMember(kMemberB, [&] {
                TIniFile ini(name);
                return ini.ReadString("LogOn", "Password", "") == "tajne" &&
                               ini.ReadString("TForm1", "label3_Text", "") == "/srv/a" &&
                               ini.ReadString("TForm1", "suiInputDialog1_ValueText", "") == "tmp_*"
                           ? 0
                           : 3;
              }),
              0);
    EXPECT_EQ(AsMember(kMemberB, write("/srv/b")), 0);
    std::string expected = kSettings;
    expected.replace(expected.find("/srv/zalohy"), 11, "/srv/b");
    EXPECT_EQ(FileBytes(name), expected);
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_gid, kUsers);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
  }
}

// Two writers in a folder they may write in but not list (mode 0300): the
// lock holds there too, and neither loses a key of the other.
TEST(IniFileClosedFolder, TwoWritersInAFolderTheyCannotListLoseNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a plain user";
  TempFolder tmp;
  const std::string folder = tmp.name() + "/closed", name = folder + "/vorbex05.ini";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  std::ofstream(name, std::ios::binary) << kSettings;
  ASSERT_EQ(::chown(name.c_str(), kMemberA, kMemberA), 0);
  ASSERT_EQ(::chown(folder.c_str(), kMemberA, kMemberA), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0300), 0);
  ASSERT_EQ(::chmod(tmp.name().c_str(), 0755), 0);
  const auto writer = [&](const char* prefix) {
    return [=] {
      return AsMember(kMemberA, [=] {
        TIniFile own(name);
        for (int i = 0; i < kWrites; ++i) own.WriteString("TForm1", prefix + std::to_string(i), std::to_string(i));
        return 0;
      });
    };
  };
  const pid_t a = Start(writer("a")), b = Start(writer("b"));
  ASSERT_EQ(Wait(a), 0);
  ASSERT_EQ(Wait(b), 0);
  TIniFile ini(name);
  int lost = 0;
  for (int i = 0; i < kWrites; ++i)
    for (const char* prefix : {"a", "b"}) lost += ini.ReadString("TForm1", prefix + std::to_string(i), "") != std::to_string(i);
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(ini.ReadString("LogOn", "Password", ""), "tajne");
}

namespace {

void StopSelf(int) { ::raise(SIGSTOP); }

// From now on every rename this process makes stops it (SIGSTOP) instead: a
// writer so stopped has named its copy beside the file and not yet put it in
// the file's place, the one moment at which a kill leaves a copy behind.
bool StopAtRenames() {
  struct sigaction action {};
  action.sa_handler = StopSelf;
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_rename, 3, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
  };
  const sock_fprog program{std::size(filter), filter};
  return ::sigaction(SIGSYS, &action, nullptr) == 0 && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace

// A writer killed at 30 moments of its writes: the file is whole each time
// (every key it had, each value the old or the new one), and the next write
// leaves no temporary copy beside it (which would hold the password). Every
// other round the writer is stopped at its rename, with its copy named, and
// killed there; the rounds between kill it at a moment that differs each time.
TEST(IniFileKilled, AWriterKilledMidWriteLeavesTheFileWholeAndNoCopyAfterTheNextWrite) {
  TempFolder tmp;
  const std::string name = tmp.name() + "/vorbex05.ini";
  std::ofstream(name, std::ios::binary) << kSettings;
  const std::string longValue(100000, 'x');  // a write long enough to be caught in
  for (int round = 0; round < 30; ++round) {
    const bool atRename = round % 2 == 0;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = Start([&] {
      TIniFile own(name);
      const auto write = [&](int i) { own.WriteString("TForm1", "label3_Text", i % 2 ? longValue : "/srv/zalohy"); };
      int i = 0;
      if (atRename) {
        // A few whole writes first, so that the stopped one is the long value's or the short one's by turns.
        for (; i < round / 2 % 3; ++i) write(i);
        if (!StopAtRenames()) return 2;
      }
      if (::write(ready[1], "x", 1) != 1) return 1;
      for (; !atRename || i < 1000; ++i) write(i);
      return 2;  // never stopped at a rename
    });
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << round;
    const auto writing = [&] { return ::waitpid(writer, nullptr, WNOHANG) == 0; };
    if (atRename) {
      int status = 0;
      ASSERT_EQ(::waitpid(writer, &status, WUNTRACED), writer);
      ASSERT_TRUE(WIFSTOPPED(status)) << "round " << round << ": the writer ended with " << status;
      ASSERT_TRUE(std::filesystem::exists(name + ".~new")) << round;
    } else {
      // Once the long value has been written, a moment that differs each round.
      while (writing() && std::filesystem::file_size(name) < longValue.size()) ::usleep(100);
      ::usleep(useconds_t(round * 397 % 5000));
      ASSERT_TRUE(writing()) << "the writer ended by itself";
    }
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    TIniFile ini(name);
    ASSERT_EQ(ini.ReadString("LogOn", "Password", ""), "tajne") << round;
    ASSERT_EQ(ini.ReadString("TForm1", "suiInputDialog1_ValueText", ""), "tmp_*") << round;
    const AnsiString zip = ini.ReadString("TForm1", "label3_Text", "");
    ASSERT_TRUE(zip == "/srv/zalohy" || zip == longValue) << round;
    ini.WriteString("TForm1", "suiedit2_Text", "/srv/prace");
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), std::filesystem::directory_iterator()), 1)
        << round;
  }
}

namespace {

// What getfacl and getfattr say of a file (without its name), and its owner and mode.
std::string RightsOf(const std::string& name) {
  struct stat st {};
  ::stat(name.c_str(), &st);
  const ShellResult acl = RunShell("getfacl -cp '" + name + "' 2>&1");
  std::vector<char> list(4096);
  const ssize_t n = ::llistxattr(name.c_str(), list.data(), list.size());
  std::string attributes;
  for (ssize_t pos = 0; pos < n; pos += ssize_t(std::strlen(list.data() + pos)) + 1) {
    char value[256] = {};
    const ssize_t size = ::lgetxattr(name.c_str(), list.data() + pos, value, sizeof value);
    attributes += std::string(list.data() + pos) + "=" + std::string(value, size_t(std::max<ssize_t>(size, 0))) + ";";
  }
  return std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " " + std::to_string(st.st_mode & 07777) +
         "\n" + acl.output + attributes;
}

}  // namespace

// A settings file its owner shares with one other user through an ACL (the
// group may not read it): the owner's save keeps the ACL, every other
// extended attribute, the owner and the mode, so the other user still reads
// and saves it and the group gains nothing; the same on the in-place path
// (a writer who is not the owner).
TEST(IniFileShared, AFileSharedThroughAnAclStaysSharedAfterTheOwnersSave) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  TempFolder tmp;
  const std::string folder = tmp.name() + "/own", name = folder + "/vorbex05.ini";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(::chown(folder.c_str(), kMemberA, kMemberA), 0);
  ASSERT_EQ(::chmod(tmp.name().c_str(), 0755), 0);
  // Others may pass the folder; the default ACL would give a new file rights of its own.
  ASSERT_EQ(::chmod(folder.c_str(), 0711), 0);
  std::ofstream(name, std::ios::binary) << kSettings;
  ASSERT_EQ(::chown(name.c_str(), kMemberA, kUsers), 0);
  ASSERT_EQ(::chmod(name.c_str(), 0600), 0);
  const ShellResult set = RunShell("setfacl -m u:" + std::to_string(kMemberB) + ":rw '" + name + "' 2>&1 && setfacl -d -m o::r '" +
                                   folder + "' 2>&1");
  if (set.status != 0 && set.output.find("not supported") != std::string::npos)
    GTEST_SKIP() << "the file system holds no ACL: " << set.output;
  ASSERT_EQ(set.status, 0) << set.output;
  ASSERT_EQ(::setxattr(name.c_str(), "user.origin", "hand", 4, 0), 0);
  const std::string before = RightsOf(name);
  ASSERT_NE(before.find("user:" + std::to_string(kMemberB) + ":rw-"), std::string::npos) << before;
  ASSERT_NE(before.find("user.origin=hand"), std::string::npos) << before;

  const auto write = [&](uid_t user, const char* value) {
    return AsMember(user, [&] {
      try {
        TIniFile(name).WriteString("TForm1", "label3_Text", value);
        return 0;
      } catch (const EIniFileException&) {
        return 1;
      }
    });
  };
  const auto othersRead = [&](const char* value) {
    return AsMember(kMemberB, [&] {
      TIniFile ini(name);
      return ini.ReadString("LogOn", "Password", "") == "tajne" && ini.ReadString("TForm1", "label3_Text", "") == value
                 ? 0
                 : 3;
    });
  };
  for (const auto& [user, value] : {std::pair{kMemberA, "/srv/a"}, {kMemberB, "/srv/b"}, {kMemberA, "/srv/c"}}) {
    SCOPED_TRACE(value);
    ASSERT_EQ(write(user, value), 0);
    EXPECT_EQ(RightsOf(name), before);
    EXPECT_EQ(othersRead(value), 0);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

// A file without an ACL of its own in a folder whose default ACL gives new
// files rights: a save gives nobody the rights the new copy took from the
// folder; the file stays as it was, without an ACL.
TEST_F(IniFile, ASaveGivesNobodyTheRightsOfTheFoldersDefaultAcl) {
  const std::string folder = tmp.name() + "/shared", file = folder + "/vorbex05.ini";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  std::ofstream(file, std::ios::binary) << kSettings;
  ASSERT_EQ(::chmod(file.c_str(), 0660), 0);
  const ShellResult set = RunShell("setfacl -d -m u:nobody:rw '" + folder + "' 2>&1");
  if (set.status != 0 && set.output.find("not supported") != std::string::npos)
    GTEST_SKIP() << "the file system holds no ACL: " << set.output;
  ASSERT_EQ(set.status, 0) << set.output;
  const std::string before = RightsOf(file);
  ASSERT_EQ(before.find("nobody"), std::string::npos) << before;
  TIniFile saved(file);
  for (const char* value : {"/srv/a", "/srv/b"}) {
    saved.WriteString("TForm1", "label3_Text", value);
    EXPECT_EQ(RightsOf(file), before);
    EXPECT_EQ(saved.ReadString("TForm1", "label3_Text", ""), value);
  }
}

// A settings file under two names (another program's copy, a hard link):
// saves through either name keep it one file, so the other name reads what
// was saved, never the old settings.
TEST_F(IniFile, AFileOfSeveralNamesStaysOneFileAfterASave) {
  Write(kSettings);
  const std::string other = tmp.name() + "/shared.ini";
  ASSERT_EQ(::link(name.c_str(), other.c_str()), 0);
  struct stat before {};
  ASSERT_EQ(::stat(name.c_str(), &before), 0);
  ini.WriteString("TForm1", "label3_Text", "/srv/b");
  TIniFile(other).WriteString("TForm1", "suiedit2_Text", "/srv/c");
  for (const std::string& path : {name, other}) {
    SCOPED_TRACE(path);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    TIniFile reader(path);
    EXPECT_EQ(reader.ReadString("TForm1", "label3_Text", ""), "/srv/b");
    EXPECT_EQ(reader.ReadString("TForm1", "suiedit2_Text", ""), "/srv/c");
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), std::filesystem::directory_iterator()), 2);
}

// A settings file bound in place from elsewhere (a container's mounted
// file), which no rename can replace: a save goes into it in place.
TEST(IniFileBound, AFileBoundInPlaceIsSavedInPlace) {
  TmpfsFolder disk(1 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << "no mount namespace of its own here";
  TempFolder tmp;
  const std::string real = disk / "real.ini", name = tmp.name() + "/vorbex05.ini";
  std::ofstream(real, std::ios::binary) << kSettings;
  std::ofstream(name, std::ios::binary) << "";
  if (::mount(real.c_str(), name.c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "a file cannot be bound here: " << std::strerror(errno);
  EXPECT_NO_THROW(TIniFile(name).WriteString("TForm1", "label3_Text", "/srv/b"));
  EXPECT_EQ(TIniFile(name).ReadString("TForm1", "label3_Text", ""), "/srv/b");
  EXPECT_EQ(TIniFile(name).ReadString("LogOn", "Password", ""), "tajne");
  ::umount2(name.c_str(), MNT_DETACH);
  EXPECT_EQ(TIniFile(real).ReadString("TForm1", "label3_Text", ""), "/srv/b");
  EXPECT_EQ(FileBytes(name), "");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), std::filesystem::directory_iterator()), 1);
}

// Files beside the settings file whose names look like a writer's copy are
// a user's: ten saves leave every one of them, and leave no copy of their own
// nor any mark of one on the file.
TEST_F(IniFile, FilesNamedLikeAWritersCopyAreAUsersAndSurviveSaves) {
  const std::vector<std::string> users = {".~backup", ".~abc123", ".~new", ".~new2", ".~NEW"};
  for (const std::string& suffix : users) std::ofstream(name + suffix) << "mine" << suffix;
  Write(kSettings);
  const std::string rights = RightsOf(name);
  for (int i = 0; i < 10; ++i) ini.WriteString("TForm1", "label3_Text", "/srv/" + std::to_string(i));
  for (const std::string& suffix : users) EXPECT_EQ(FileBytes(name + suffix), "mine" + suffix);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), std::filesystem::directory_iterator()),
            long(users.size()) + 1);
  EXPECT_EQ(ini.ReadString("TForm1", "label3_Text", ""), "/srv/9");
  EXPECT_EQ(RightsOf(name), rights);
}

// A hand-edited file with lines of each end: a write keeps every line's own
// end, and a line it adds ends as the first line does.
TEST_F(IniFile, AWriteKeepsEachLinesOwnEnd) {
  Write("[LogOn]\r\nIP=10.0.0.1\nPassword=tajne\r[TForm1]\r\nlabel3_Text=/srv/zalohy\n");
  ini.WriteString("TForm1", "label3_Text", "/z");
  ini.WriteString("LogOn", "User", "zaloha");
  EXPECT_EQ(Read(), "[LogOn]\r\nIP=10.0.0.1\nPassword=tajne\rUser=zaloha\r\n[TForm1]\r\nlabel3_Text=/z\n");
  ini.DeleteKey("LogOn", "IP");
  EXPECT_EQ(Read(), "[LogOn]\r\nPassword=tajne\rUser=zaloha\r\n[TForm1]\r\nlabel3_Text=/z\n");
}

// The encoding mark counts among the comment and blank lines that open the
// file, wherever another program put it there, however it is spaced or
// cased and whichever comment sign it has; the first one counts, a mark
// inside a section is a comment like any other. A write that needs a mark
// sets the file's own one right and never adds a second.
TEST_F(IniFile, TheEncodingMarkCountsAmongTheOpeningCommentsAndIsNeverWrittenTwice) {
  const std::string value = "/zalohy/P\xC4\x8D";  // Windows-1250 "PÄŤ", UTF-8 "Pč"
  const struct {
    std::string head;
    AnsiString reads;
  } cases[] = {
      {";encoding=windows-1250\n", value},
      {"; vorbex05\n\n# settings\n;encoding=windows-1250\n", value},
      {"; vorbex05\n;encoding=windows-1250\n;encoding=utf-8\n", value},
      {"; vorbex05\n;encoding=utf-8\n;encoding=windows-1250\n", "/zalohy/P\xE8"},
      {"[LogOn]\n;encoding=windows-1250\n", "/zalohy/P\xE8"},
      {"; encoding=windows-1250\n", value},
      {"# Encoding = Windows-1250\n", value},
      {"#encoding=utf-8\n", "/zalohy/P\xE8"},
      {";encoding: windows-1250\n", "/zalohy/P\xE8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head);
    const std::string file = c.head + "[TForm1]\nlabel3_Text=" + value + "\n";
    Write(file);
    EXPECT_EQ(ini.ReadString("TForm1", "label3_Text", ""), c.reads);
    ini.WriteString("TForm1", "suiedit2_Text", "/data");
    EXPECT_EQ(Read(), file + "suiedit2_Text=/data\n");
    EXPECT_EQ(ini.ReadString("TForm1", "label3_Text", ""), c.reads);
  }
  // A file whose bytes are no UTF-8 whatever its mark says, until a write
  // replaces the only such value: the mark is set right where it stands.
  for (const std::string mark : {";encoding=utf-8", "; encoding = UTF-8", "#encoding=utf-8"}) {
    SCOPED_TRACE(mark);
    Write("; vorbex05\n" + mark + "\n[TForm1]\nlabel3_Text=/srv/z\xE1lohy\n");
    ini.WriteString("TForm1", "label3_Text", "/zalohy/P\xC4\x8D");
    EXPECT_EQ(Read(), "; vorbex05\n;encoding=windows-1250\n[TForm1]\nlabel3_Text=/zalohy/P\xC4\x8D\n");
  }
}

// A folder or a FIFO where the settings file should be: reads and writes
// raise the settings file's error naming it (never wait for a FIFO's
// writer), and leave it as it was.
TEST_F(IniFile, AFolderOrAFifoInPlaceOfTheFileIsRefusedByName) {
  for (const bool folder : {true, false}) {
    SCOPED_TRACE(folder ? "folder" : "FIFO");
    std::filesystem::remove_all(name);
    ASSERT_EQ(folder ? ::mkdir(name.c_str(), 0755) : ::mkfifo(name.c_str(), 0644), 0);
    const pid_t child = Start([&] {
      ::alarm(20);  // a wait for a FIFO's writer ends here
      int refused = 0;
      const auto refusedByName = [&](const std::function<void()>& use) {
        try {
          use();
        } catch (const EIniFileException& e) {
          refused += e.Message().find(name) != AnsiString::npos;
        }
      };
      refusedByName([&] { ini.ReadString("TForm1", "label3_Text", ""); });
      refusedByName([&] { ini.WriteString("TForm1", "label3_Text", "/z"); });
      refusedByName([&] { ini.EraseSection("TForm1"); });
      return refused == 3 ? 0 : 1;
    });
    EXPECT_EQ(Wait(child), 0);
    struct stat st {};
    ASSERT_EQ(::lstat(name.c_str(), &st), 0);
    EXPECT_TRUE(folder ? S_ISDIR(st.st_mode) : S_ISFIFO(st.st_mode));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), std::filesystem::directory_iterator()), 1);
  }
}

// A write that would give the same bytes leaves the file itself in place (its
// inode); one that changes any byte replaces it, and a read-only file still
// says so either way.
TEST_F(IniFile, AWriteThatChangesNoByteLeavesTheFileInPlace) {
  const auto inode = [&] {
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
  };
  const struct {
    const char* what;
    std::string file, section, key, value;
    bool replaced;
  } cases[] = {
      {"the same value", "[TForm1]\r\nlabel3_Text=/srv/zalohy\r\n", "TForm1", "label3_Text", "/srv/zalohy", false},
      {"the same, other letter case of the names", "[TForm1]\nk=v\n", "tform1", "K", "v", false},
      {"the same UTF-8 value", "[TForm1]\r\nk=Zálohy\r\n", "TForm1", "k", "Z\xE1lohy", false},
      {"another value", "[TForm1]\r\nk=v\r\n", "TForm1", "k", "w", true},
      {"the same value spelt with blanks", "[TForm1]\r\nk = v\r\n", "TForm1", "k", "v", true},
      {"a new key", "[TForm1]\r\nk=v\r\n", "TForm1", "j", "v", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write(c.file);
    const ino_t before = inode();
    ini.WriteString(c.section, c.key, c.value);
    EXPECT_EQ(ini.ReadString(c.section, c.key, "?"), c.value);
    EXPECT_EQ(inode() != before, c.replaced);
    EXPECT_EQ(Read() == c.file, !c.replaced);
    ASSERT_EQ(::chmod(name.c_str(), 0444), 0);
    EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), EIniFileException);
    ::unlink(name.c_str());
  }
}
