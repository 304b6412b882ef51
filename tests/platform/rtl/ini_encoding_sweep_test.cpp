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
// CI takes a fixed sample (every 256th Czech and Slovak stem, every 32nd
// German word, every 7th run);
// VX_FULL_SWEEP=1 takes them all and prints the counts.
#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/rtl/ini_files.h"
#include "platform/rtl/text.h"

namespace {

bool FullSweep() {
  const char* full = std::getenv("VX_FULL_SWEEP");
  return full && std::string(full) == "1";
}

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

// Word forms (UTF-8) holding a letter outside ASCII: of every stride-th stem.
std::vector<std::string> WordForms(const std::string& source, bool aspell, size_t stride) {
  std::string command = aspell ? "aspell -l " + source + " --encoding=utf-8 dump master" : "cat " + source;
  if (stride > 1) command += " | awk 'NR % " + std::to_string(stride) + " == 1'";
  if (aspell) command += " | aspell -l " + source + " --encoding=utf-8 expand | tr ' ' '\\n'";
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

const std::string kS = "TForm1";

// The three rules for one value.
struct Sweep {
  Tally written{"rule 1, written by the program and read otherwise"};
  Tally others{"rule 2, another key's reading changed by a write"};
  Tally utf8{"rule 3 residue, hand-written UTF-8 read otherwise"};
  Tally ansi{"rule 3 residue, hand-written Windows-1250 read otherwise"};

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

  void Expect(const char* source, long residueUtf8, long residueAnsi) {
    std::cout << source << "\n  " << written << "\n  " << others << "\n  " << utf8 << "\n  " << ansi << "\n";
    EXPECT_EQ(written.failed, 0) << written;
    EXPECT_EQ(others.failed, 0) << others;
    EXPECT_LE(utf8.failed, residueUtf8) << utf8;
    EXPECT_LE(ansi.failed, residueAnsi) << ansi;
  }
};

void SweepDictionary(const char* source, bool aspell, size_t stride, size_t minimum, long residueUtf8Per1000,
                     long residueAnsiPer1000) {
  const std::vector<std::string> forms = WordForms(source, aspell, FullSweep() ? 1 : stride);
  ASSERT_GE(forms.size(), minimum) << "the word list " << source << " is missing: bash scripts/setup";
  Sweep sweep;
  for (const std::string& form : forms)
    for (const AnsiString& v : Spellings(form)) sweep.Value(v);
  sweep.Expect(source, sweep.utf8.tried * residueUtf8Per1000 / 1000, sweep.ansi.tried * residueAnsiPer1000 / 1000);
}

}  // namespace

TEST(IniEncodingSweep, CzechWordForms) { SweepDictionary("cs", true, 256, 5000, 0, 0); }
TEST(IniEncodingSweep, SlovakWordForms) { SweepDictionary("sk", true, 256, 5000, 0, 0); }
TEST(IniEncodingSweep, GermanWordForms) { SweepDictionary("/usr/share/dict/ngerman", false, 32, 2000, 0, 0); }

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
