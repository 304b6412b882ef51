// The settings file's encoding over real text: every word form of the Czech,
// Slovak and German dictionaries (as aspell and the German word list give
// them) in small letters, with a capital and in capitals, and every pair and
// run of Windows-1250 letters. Three rules hold for each:
//  1. a file the program writes reads back every value as it was written;
//  2. the program's write of one key leaves the reading of every other key
//     as it was, in a file in either encoding;
//  3. a hand-written UTF-8 file reads as UTF-8 and a hand-written
//     Windows-1250 file as Windows-1250, except for a residue (counted here,
//     named in the README), which rule 2 keeps from flipping after a write.
// The same for the Polish, Hungarian, Romanian, Croatian and Slovene
// dictionaries. The residue may be at most ten in a million spellings, of
// Polish four in a thousand: UTF-8 whose only letters outside ASCII are
// letters such as "ż" or "Ś", whose two bytes are Windows-1250 letters as
// well, reads as Windows-1250 ("Mżyjmy" as "MĹĽyjmy").
// CI takes a fixed sample (every 256th Czech and Slovak stem, every 32nd
// German word, every 7th run, a few thousand forms of each other language);
// VX_FULL_SWEEP=1 takes them all (of Hungarian, whose affixes make some five
// billion forms, every 16th stem and every 256th of its forms) and prints
// the counts.
#include <gtest/gtest.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/ini_encoding.h"
#include "platform/rtl/ini_files.h"
#include "platform/rtl/text.h"
#include "tests/support/build_paths.h"

namespace {

bool FullSweep() {
  const char* full = std::getenv("VX_FULL_SWEEP");
  return full && std::string(full) == "1";
}

// Under AddressSanitizer the generated-file sweep reads a fifth of its files:
// they differ only in their random draws, instrumented reading is ten times
// slower, and the plain build still reads them all for wrong readings.
int InstrumentedShare() { return BuiltWithAddressSanitizer() ? 5 : 1; }

std::vector<std::string> CommandLines(const std::string& command) {
  std::vector<std::string> lines;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return lines;
  std::string line;
  for (int c; (c = std::fgetc(pipe)) != EOF;) {
    if (c != '\n') {
      line += char(c);
      continue;
    }
    lines.push_back(line);
    line.clear();
  }
  ::pclose(pipe);
  return lines;
}

// Word forms (UTF-8) holding a letter outside ASCII: of every stemStride-th
// stem, every formStride-th form.
std::vector<std::string> WordForms(const std::string& source, bool aspell, size_t stemStride, size_t formStride) {
  const auto every = [](size_t stride) { return stride > 1 ? " | awk 'NR % " + std::to_string(stride) + " == 1'" : ""; };
  std::string command = aspell ? "aspell -l " + source + " --encoding=utf-8 dump master" : "cat " + source;
  command += every(stemStride);
  if (aspell) command += " | aspell -l " + source + " --encoding=utf-8 expand | tr ' ' '\\n'";
  command += every(formStride);
  std::vector<std::string> forms;
  for (std::string& form : CommandLines(command + " 2>/dev/null"))
    if (std::any_of(form.begin(), form.end(), [](char c) { return c & 0x80; })) forms.push_back(std::move(form));
  return forms;
}

// The Windows-1250 text of a word form in small letters, with a capital and
// in capitals; none where Windows-1250 lacks one of its letters.
std::vector<AnsiString> Spellings(const std::string& utf8) {
  const AnsiString ansi = Utf8ToAnsi(utf8);
  if (AnsiToUtf8(ansi) != utf8) return {};
  const AnsiString small = AnsiLowerCase(ansi);
  return {small, AnsiUpperCase(small.substr(0, 1)) + small.substr(1), AnsiUpperCase(small)};
}

struct Tally {
  explicit Tally(const char* w) : what(w) {}
  const char* what;
  long tried = 0, failed = 0;
  std::vector<std::string> examples;
  void Check(bool ok, const AnsiString& value) {
    ++tried;
    if (ok || ++failed > 5) return;
    examples.push_back(AnsiToUtf8(value));
  }
};

std::ostream& operator<<(std::ostream& out, const Tally& t) {
  out << t.what << ": " << t.failed << " of " << t.tried;
  for (const std::string& e : t.examples) out << " [" << e << "]";
  return out;
}

// A text's decomposed form (NFD), as a folder made on another system has it.
std::string Decomposed(const std::string& utf8) {
  UErrorCode error = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(error);
  std::string out;
  nfd->normalize(icu::UnicodeString::fromUTF8(utf8), error).toUTF8String(out);
  return U_SUCCESS(error) ? out : utf8;
}

const std::string kS = "TForm1";

// The three rules for one value.
struct Sweep {
  Tally written{"rule 1, written by the program and read otherwise"};
  Tally others{"rule 2, another key's reading changed by a write"};
  Tally utf8{"rule 3 residue, hand-written UTF-8 read otherwise"};
  Tally ansi{"rule 3 residue, hand-written Windows-1250 read otherwise"};
  Tally nfd{"rule 3 residue, hand-written decomposed UTF-8 read otherwise"};

  void Value(const AnsiString& v) {
    // 1: the window saves the ZIP folder into a new file, and into a file
    // whose only other text is ASCII.
    const std::string made = IniBytesAfterWrite("", kS, "label3_Text", "/zalohy/" + v);
    written.Check(IniBytesRead(made, kS, "label3_Text", "") == "/zalohy/" + v, v);
    const std::string beside = IniBytesAfterWrite("[LogOn]\r\nIP=10.0.0.1\r\n[TForm1]\r\nsuiedit2_Text=/data\r\n",
                                                  kS, "label3_Text", v);
    written.Check(IniBytesRead(beside, kS, "label3_Text", "") == v, v);
    // 2: another key written beside it, in the file the program made and in
    // hand-written files of either encoding.
    const std::string handUtf8 = "[TForm1]\r\nsuiedit2_Text=/home/" + AnsiToUtf8(v) + "\r\nlabel3_Text=/srv\r\n";
    const std::string handAnsi = "[TForm1]\nsuiedit2_Text=/home/" + v + "\nlabel3_Text=/srv\n";
    for (const std::string& file : {made, handUtf8, handAnsi}) {
      const AnsiString before = IniBytesRead(file, kS, "suiedit2_Text", "-") + "|" +
                                IniBytesRead(file, kS, "label3_Text", "-");
      for (const AnsiString& other : {AnsiString("/data"), AnsiString("Gr\xFC\xDF" "e"), v}) {
        const std::string after = IniBytesAfterWrite(file, kS, "Password", other);
        others.Check(IniBytesRead(after, kS, "suiedit2_Text", "-") + "|" + IniBytesRead(after, kS, "label3_Text", "-") ==
                         before && IniBytesRead(after, kS, "Password", "") == other,
                     v);
      }
    }
    // 3
    utf8.Check(IniBytesRead(handUtf8, kS, "suiedit2_Text", "") == "/home/" + v, v);
    ansi.Check(IniBytesRead(handAnsi, kS, "suiedit2_Text", "") == "/home/" + v, v);
  }

  // 3 for UTF-8 text Windows-1250 may not hold (decomposed letters, other
  // languages and scripts): the file reads as UTF-8, so a value beside it
  // reads right.
  void Utf8Only(Tally& tally, const std::string& text) {
    const std::string file = "[TForm1]\nsuiedit2_Text=/home/" + text + "\n";
    const std::string beside = file + "Password=Gr\xC3\xBC\xC3\x9F" "e\n";
    tally.Check(GuessIniEncoding(file) == TIniEncoding::Utf8 &&
                    IniBytesRead(beside, kS, "Password", "") == "Gr\xFC\xDF" "e",
                Utf8ToAnsi(text));
  }

  void Expect(const char* source, long residueUtf8, long residueAnsi) {
    std::cout << source << "\n  " << written << "\n  " << others << "\n  " << utf8 << "\n  " << ansi << "\n  "
              << nfd << "\n";
    EXPECT_EQ(nfd.failed, 0) << nfd;
    EXPECT_EQ(written.failed, 0) << written;
    EXPECT_EQ(others.failed, 0) << others;
    EXPECT_LE(utf8.failed, residueUtf8) << utf8;
    EXPECT_LE(ansi.failed, residueAnsi) << ansi;
  }
};

// A dictionary's sample: every stemStride-th stem (all of them in a full
// sweep), every formStride-th of their forms (in a full sweep
// fullFormStride-th, where the forms are too many to try them all).
struct Sample {
  const char* source;
  bool aspell;
  size_t stemStride, formStride, fullStemStride, fullFormStride;
  size_t minimum;
};

// The residue may be at most perMillion in a million spellings (rounded down).
void SweepDictionary(const Sample& sample, long perMillion) {
  const bool full = FullSweep();
  const std::vector<std::string> forms =
      WordForms(sample.source, sample.aspell, full ? sample.fullStemStride : sample.stemStride,
                full ? sample.fullFormStride : sample.formStride);
  ASSERT_GE(forms.size(), sample.minimum) << "the word list " << sample.source << " is missing: bash scripts/setup";
  Sweep sweep;
  for (const std::string& form : forms) {
    for (const AnsiString& v : Spellings(form)) {
      sweep.Value(v);
      sweep.Utf8Only(sweep.nfd, Decomposed(AnsiToUtf8(v)));
    }
  }
  sweep.Expect(sample.source, sweep.utf8.tried * perMillion / 1000000, sweep.ansi.tried * perMillion / 1000000);
}

}  // namespace

TEST(IniEncodingSweep, CzechWordForms) { SweepDictionary({"cs", true, 256, 1, 1, 1, 5000}, 10); }
TEST(IniEncodingSweep, SlovakWordForms) { SweepDictionary({"sk", true, 256, 1, 1, 1, 5000}, 10); }
TEST(IniEncodingSweep, GermanWordForms) { SweepDictionary({"/usr/share/dict/ngerman", false, 32, 1, 1, 1, 2000}, 10); }
TEST(IniEncodingSweep, PolishWordForms) { SweepDictionary({"pl", true, 256, 1, 1, 1, 5000}, 4000); }
TEST(IniEncodingSweep, HungarianWordForms) { SweepDictionary({"hu", true, 4096, 256, 16, 256, 3000}, 10); }
TEST(IniEncodingSweep, RomanianWordForms) { SweepDictionary({"ro", true, 256, 1, 1, 1, 3000}, 10); }
TEST(IniEncodingSweep, CroatianWordForms) { SweepDictionary({"hr", true, 32, 1, 1, 1, 2000}, 10); }
TEST(IniEncodingSweep, SloveneWordForms) { SweepDictionary({"sl", true, 128, 1, 1, 1, 3000}, 10); }
// Words of other languages, some with letters Windows-1250 lacks, and of
// other scripts, in small letters and in capitals, composed and decomposed.
TEST(IniEncodingSweep, OtherLanguagesAndScripts) {
  const char8_t* words[] = {
      u8"Timișoara", u8"București", u8"Brașov", u8"Constanța", u8"Iași", u8"țară", u8"școală", u8"Timişoara",
      u8"Târgu", u8"învăţământ", u8"Kraków", u8"Łódź", u8"Gdańsk", u8"źródło", u8"może", u8"żółw", u8"Wrocław",
      u8"Poznań", u8"Győr", u8"Pécs", u8"Székesfehérvár", u8"fenêtre", u8"garçon", u8"déjà", u8"naïve", u8"Zürich",
      u8"Göteborg", u8"Malmö", u8"Århus", u8"Øresund", u8"señor", u8"São", u8"Šibenik", u8"Đakovo", u8"Čačak",
      u8"Šiauliai", u8"Rīga", u8"Αθήνα", u8"Москва", u8"Київ", u8"Беларусь", u8"Ελλάδα", u8"東京", u8"שלום", u8"مرحبا"};
  Sweep sweep;
  Tally composed{"hand-written UTF-8 of other languages read otherwise"};
  for (const char8_t* word : words) {
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(reinterpret_cast<const char*>(word));
    for (icu::UnicodeString spelling : {text, icu::UnicodeString(text).toUpper()}) {
      std::string utf8;
      spelling.toUTF8String(utf8);
      sweep.Utf8Only(composed, utf8);
      sweep.Utf8Only(sweep.nfd, Decomposed(utf8));
    }
  }
  std::cout << composed << "\n" << sweep.nfd << "\n";
  EXPECT_EQ(composed.failed, 0) << composed;
  EXPECT_EQ(sweep.nfd.failed, 0) << sweep.nfd;
}

// Every pair of Windows-1250 characters above ASCII, and runs of three
// letters of one case.
TEST(IniEncodingSweep, PairsAndRunsOfWindowsTwelveFiftyLetters) {
  std::vector<char> characters, letters[2];
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const std::u16string wide = AnsiToWide(std::string(1, char(byte)));
    if (wide.size() != 1 || byte == 0x81 || byte == 0x83 || byte == 0x88 || byte == 0x90 || byte == 0x98) continue;
    characters.push_back(char(byte));
    if (u_isalpha(wide[0])) letters[u_isupper(wide[0]) ? 0 : 1].push_back(char(byte));
  }
  Sweep sweep;
  for (char a : characters)
    for (char b : characters) sweep.Value({a, b});
  const size_t stride = FullSweep() ? 1 : 7;
  size_t n = 0;
  for (const std::vector<char>& set : letters)
    for (char a : set)
      for (char b : set)
        for (char c : set)
          if (n++ % stride == 0) sweep.Value({a, b, c});
  sweep.Expect("pairs and runs", sweep.utf8.tried, sweep.ansi.tried);
}

// Rule 2 over files of any content: generated files of sections, keys,
// comments and stray lines, whose texts are random bytes, words of either
// encoding, signs and encoding lines, with any line ends and byte-order
// marks. After a write of one key, every other key of every section reads as
// before, and the written one as written.
TEST(IniEncodingSweep, AWriteKeepsTheReadingOfEveryOtherKeyOfAnyFile) {
  std::mt19937 random(91);
  const auto pick = [&](size_t n) { return size_t(random() % n); };
  const std::string pieces[] = {"z\xC3\xA1lohy", "z\xE1lohy", "DEV\xC4\x8D", "P\xC4\x8D", "Gr\xC3\xBC\xC3\x9F" "e",
                                "25\xC2\xB0", "\xCE\xA9", "u\xCC\x8A", ";encoding=utf-8", ";encoding=windows-1250",
                                "=", "[", "]", "\"", " ", "x", "\xEF\xBB\xBF"};
  const char* ends[] = {"\r\n", "\n", "\r"};
  const auto text = [&] {
    std::string t;
    for (size_t n = pick(4); n > 0; --n)
      t += pick(3) ? pieces[pick(std::size(pieces))] : std::string(1, char(0x80 + pick(0x80)));
    return t;
  };
  const int files = FullSweep() ? 200000 : 20000 / InstrumentedShare();
  long keysCompared = 0, changed = 0;
  for (int f = 0; f < files; ++f) {
    std::string file = pick(8) == 0 ? "\xEF\xBB\xBF" : "";
    const char* end = ends[pick(3)];
    std::vector<std::string> sections = {"S", "TForm1", "s"};
    for (size_t n = 1 + pick(8); n > 0; --n) {
      switch (pick(4)) {
        case 0: file += "[" + (pick(2) ? sections[pick(3)] : text()) + "]"; break;
        case 1: file += ";" + text(); break;
        default: file += (pick(2) ? "k" + std::to_string(pick(4)) : text()) + "=" + text();
      }
      file += end;
    }
    const TIniFileText before = SplitIniFile(file);
    if (!before.whole) continue;
    const AnsiString section = sections[pick(3)], key = "k" + std::to_string(pick(4));
    const AnsiString value = pick(2) ? AnsiString(text()) : Utf8ToAnsi(text());
    const std::string after = IniBytesAfterWrite(file, section, key, value);
    if (Trim(value) == value && !value.empty() && value.front() != '"' && value.front() != '\'')
      changed += IniBytesRead(after, section, key, "") != value;
    for (const std::string& s : sections)
      for (int k = 0; k < 4; ++k) {
        const AnsiString other = "k" + std::to_string(k);
        if (AnsiSameText(s, section) && AnsiSameText(other, key)) continue;
        ++keysCompared;
        changed += IniBytesRead(file, s, other, "-") != IniBytesRead(after, s, other, "-");
      }
  }
  std::cout << files << " files, " << keysCompared << " other keys compared, " << changed << " read otherwise\n";
  EXPECT_EQ(changed, 0);
}
