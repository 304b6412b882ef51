// The operator's choices as an invariant over generated names: tables whose
// names are case twins, hold Czech and Slovak letters, blanks, "=", "[",
// ";", begin with "-" or run to 64 characters, and ZIP folders with blanks at
// either end, letters of every language the encoding guess knows, and names
// whose other reading is a folder that is there; chosen through the main
// window's storage or written by hand in UTF-8 or Windows-1250. The real
// program's next one-shot run archives exactly the ticked tables into
// exactly the chosen folder (and makes no other); only from a hand-written
// file may it name what it could not take (a folder in doubt, ticks that
// case twins share) and exit 1, making no folder it was not sure of. CI runs
// a fixed seeded sample of 20 cases; VX_FULL_SWEEP=1 runs 600 (or
// VX_NAMES_CASES as many as it says) and prints the counts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <set>

#include "skin/skin_button.h"
#include "tests/app/window_settings_fixture.h"
#include "platform/rtl/utf8.h"
#include "util/components/folder_edit.h"

namespace {

// Windows-1250 names (as the program lists them).
const char* const kTables[] = {
    "Orders", "orders", "\xC8\xEDsla", "\xE8\xEDsla",                 // "Čísla", "čísla"
    "\xDA\xE8ty a platby", "\xBEudia", "\xD4smy",                       // "Účty a platby", "ľudia", "Ôsmy"
    "a=b", "=eq", "[x", "[sekce]", "x;y", ";semi", "-v", "--all-databases", " lead",
    "dlouh\xE9_jm\xE9no_tabulky_" "0123456789012345678901234567890123456789ab",  // 64 characters
};

// Folder names (UTF-8), of every language the guess knows; some hold a
// letter Windows-1250 lacks ("ș" with a comma), one is valid UTF-8 in its
// Windows-1250 bytes ("DEVÄŤ").
const char* const kFolderWords[] = {
    "z\xC3\xA1lohy", "\xC5\xBDlu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88", "\xC4\xBE" "adov\xC3\xBD", "\xC3\x94smy",  // zálohy, Žluťoučký kůň, ľadový, Ôsmy
    "Gr\xC3\xB6\xC3\x9F" "e", "\xC3\x9C" "bung", "\xC5\xBC" "aba", "\xC5\x9Al\xC4\x85sk",  // Größe, Übung, żaba, Śląsk
    "\xC5\xBAr\xC3\xB3" "d\xC5\x82o", "\xC5\x91z", "\xC3\x96" "b\xC3\xB6l", "t\xC5\xB1z",  // źródło, őz, Öböl, tűz
    "Timi\xC5\x9Foara", "Bra\xC8\x99ov", "\xC4\x90" "akovo", "\xC4\x8C" "akovec",  // Timişoara, Brașov, Đakovo, Čakovec
    "\xC5\xA0marje", "DEV\xC3\x84\xC5\xA4", "plain",  // Šmarje, DEVÄŤ, plain
};

enum class Way { Window, HandUtf8, Hand1250 };

bool FullSweep() {
  const char* full = std::getenv("VX_FULL_SWEEP");
  return full && std::string(full) == "1";
}

// Whether bytes are UTF-8 text (the name a reading as UTF-8 gives them).
bool IsUtf8(const std::string& bytes) {
  char32_t cp;
  for (std::size_t i = 0; i < bytes.size();)
    if (!DecodeUtf8(bytes, i, cp)) return false;
  return true;
}

// A table's archive: its name, with "_" before a leading "-" (as the run
// keeps a file name from reading as an option).
std::string ArchiveOf(const std::string& table) {
  return (table.front() == '-' ? "_" : "") + AnsiToUtf8(table) + ".zip";
}

// A key or value as a careful hand writes it: quoted where the store would
// otherwise cut or split it.
std::string HandQuoted(const std::string& text) {
  const bool plain = !text.empty() && text.find_first_of("=[;\"") == std::string::npos && text.front() != ' ' &&
                     text.back() != ' ';
  return plain ? text : '"' + text + '"';
}

class GeneratedNames : public WindowSettings {
protected:
  static void SetUpTestSuite() {
    unsetenv("DISPLAY");
    std::string sql = "drop database if exists vx_names; create database vx_names;";
    for (const char* table : kTables) sql += " create table vx_names.`" + AnsiToUtf8(table) + "` (i int);";
    MariaDbServer::Get().Client(sql);
  }
  static void TearDownTestSuite() { MariaDbServer::Get().Client("drop database vx_names"); }

  struct Case {
    Way way;
    std::set<std::string> ticked;  // Windows-1250
    std::string zip;               // UTF-8, below the case's folder
    bool otherThere;               // the other encoding's reading of zip made beforehand
  };

  Case Generate(std::mt19937& random) const {
    const auto pick = [&](size_t n) { return size_t(random() % n); };
    Case c{Way(pick(3)), {}, {}, pick(3) == 0};
    while (c.ticked.empty())
      for (const char* table : kTables)
        if (pick(3) == 0) c.ticked.insert(table);
    std::string word = kFolderWords[pick(std::size(kFolderWords))];
    if (c.way != Way::HandUtf8) word = AnsiToUtf8(Utf8ToAnsi(word));  // what Windows-1250 can say
    c.zip = std::string(pick(3) == 0 ? " " : "") + word + (pick(3) == 0 ? " " : "");
    return c;
  }

  // The file's text for a hand-written case, UTF-8 or Windows-1250.
  std::string HandWritten(const Case& c, const fs::path& zip) const {
    const bool utf8 = c.way == Way::HandUtf8;
    const auto text = [&](const std::string& ansi) { return utf8 ? AnsiToUtf8(ansi) : ansi; };
    std::string file = LogOn("\n", "vx_names") + "[Checked]\n";
    for (const char* table : kTables) file += HandQuoted(text(table)) + (c.ticked.count(table) ? "=True\n" : "=False\n");
    const std::string zipText = utf8 ? zip.string() : Utf8ToAnsi(zip.string());
    file += "[TForm1]\nVsechny=False\nsuiedit2_Text=" + (root_ / "work").string() + "\nlabel3_Text=" +
            HandQuoted(zipText) + "\n";
    return file;
  }

  void SaveThroughTheWindow(const Case& c, const fs::path& zip) {
    TForm1& form = Open(LogOn("\r\n", "vx_names"));
    ASSERT_EQ(form.TableCount(), int(std::size(kTables)));
    for (int i = 0; i < form.TableCount(); ++i) form.SetTableChecked(i, c.ticked.count(form.TableName(i)) > 0);
    form.Engine().suiCheckListBox1ClickCheck();
    form.suiedit2->SetText(Utf8ToAnsi((root_ / "work").string()));
    form.label3->SetText(Utf8ToAnsi(zip.string()));
    form.suiButton1->Click();
    form.Free();
    Application->SetMainForm(nullptr);
  }

  // Runs one case in a folder of its own; "" when the invariant holds, else what broke it.
  std::string Check(const Case& c, int number) {
    const fs::path base = root_ / ("c" + std::to_string(number)), zip = base / c.zip;
    fs::create_directories(base);
    // The reading of the name's bytes in the other encoding, where they make another name.
    const std::string other = c.way == Way::Hand1250 ? Utf8ToAnsi(c.zip) : AnsiToUtf8(c.zip);
    const bool hasOther = other != c.zip && IsUtf8(other);
    if (c.otherThere && hasOther) fs::create_directories(base / other);
    const std::vector<std::string> before = Names(base);
    if (c.way == Way::Window) {
      SaveThroughTheWindow(c, zip);
    } else {
      std::ofstream(Ini(), std::ios::binary) << HandWritten(c, zip);
    }
    const int exit = RunProgram();
    std::vector<std::string> expected = {"_protokol.zip"};
    for (const std::string& table : c.ticked) expected.push_back(ArchiveOf(table));
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> after = Names(base);
    const bool madeOnlyZip = [&] {
      for (const std::string& name : after)
        if (name != c.zip && std::find(before.begin(), before.end(), name) == before.end()) return false;
      return true;
    }();
    std::string seen = "; archives";
    for (const std::string& archive : Archives(zip)) seen += " [" + archive + "]";
    seen += "; folders";
    for (const std::string& name : after) seen += " [" + name + "]";
    if (!fs::is_empty(root_ / "work")) return "the work folder keeps files";
    if (c.otherThere && hasOther && !fs::is_empty(base / other)) return "the other reading's folder was filled";
    // Each table's archive holds its dump alone.
    for (const std::string& table : c.ticked) {
      const fs::path archive = zip / AnsiToUtf8(FormatDateTime("yyyymmdd", Now())) / ArchiveOf(table);
      if (!fs::exists(archive)) continue;
      const std::string dump = RunShell("unzip -p '" + archive.string() + "'").output;
      std::size_t creates = 0;
      for (std::size_t at = dump.find("CREATE TABLE `"); at != std::string::npos; at = dump.find("CREATE TABLE `", at + 1))
        ++creates;
      if (creates != 1 || (dump.find("CREATE TABLE `" + AnsiToUtf8(table) + "`") == std::string::npos &&
                           dump.find("CREATE TABLE `" + table + "`") == std::string::npos))
        return "the archive of [" + AnsiToUtf8(table) + "] holds " + std::to_string(creates) + " tables";
    }
    if (exit == 0)
      return Archives(zip) == expected && madeOnlyZip ? "" : "exit 0, but not exactly the ticked tables there" + seen;
    // What the window saved the run must take whole: only a hand may write what it cannot.
    if (exit != 1 || c.way == Way::Window) return "exit " + std::to_string(exit) + seen;
    if (output_.find("label3_Text") == std::string::npos && output_.find("CHYBA") == std::string::npos)
      return "exit 1 naming nothing";
    if (!madeOnlyZip) return "exit 1, with a folder of another name made";
    for (const std::string& archive : Archives(zip))
      if (!std::binary_search(expected.begin(), expected.end(), archive)) return "exit 1, an unticked table archived" + seen;
    return "";
  }
};

TEST_F(GeneratedNames, TheNextRunTakesExactlyTheChoicesOrNamesWhatItCannot) {
  fs::create_directories(root_ / "work");
  std::mt19937 random(110);
  const int cases = std::getenv("VX_NAMES_CASES") ? std::atoi(std::getenv("VX_NAMES_CASES")) : FullSweep() ? 600 : 20;
  int held = 0, refused = 0;
  for (int number = 0; number < cases; ++number) {
    const Case c = Generate(random);
    const std::string broken = Check(c, number);
    std::string ticked;
    for (const std::string& table : c.ticked) ticked += " [" + AnsiToUtf8(table) + "]";
    EXPECT_EQ(broken, "") << "case " << number << ", way " << int(c.way) << ", folder [" << c.zip << "]"
                          << (c.otherThere ? " (its other reading there)" : "") << ", ticked" << ticked << "\n"
                          << output_;
    held += broken.empty();
    refused += broken.empty() && output_.find("label3_Text") != std::string::npos;
  }
  std::cout << cases << " cases: " << held << " held (" << refused << " of them refusing the folder by name)\n";
}

}  // namespace
