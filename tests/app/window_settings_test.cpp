// The main window's own round trip of its stored folders and mask through
// the program's ini file, made in this process as the program makes it (no
// display needed) against the throwaway MariaDB server: what the window shows
// is what the file says, and closing it gives the file back byte for byte,
// also where a value holds characters the window cannot show. Then the real
// program's one-shot run over what the window saved, or over a hand-written
// UTF-8 file: its archives land in the folders the file names.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/window/main_form.h"
#include "platform/gui/application.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text.h"
#include "skin/skin_button.h"
#include "tests/app/window_settings_fixture.h"
#include "tests/support/file_reader.h"
#include "util/components/folder_edit.h"

namespace {


// A Windows-1250 file whose folders are valid UTF-8 as well ("SÍŤ" is "S"
// and a combining mark): the window shows the Windows-1250 folders, and
// closing it leaves the file as it was, as cmp finds.
TEST_F(WindowSettings, WindowsTwelveFiftyFoldersThatAreValidUtf8ShowRightAndSurviveClosing) {
  const std::string file = LogOn("\r\n") +
                           "[TForm1]\r\nFormVersion=0\r\nsuiedit2_Text=/mnt/S\xCD\x8D/zalohy\r\n"
                           "label3_Text=/mnt/BL\xCD\x8E" "E/P\xCD\x8A" "E\r\nsuiInputDialog1_ValueText=\xC8\x9E*;tmp_*\r\n";
  TForm1& form = Open(file);
  EXPECT_EQ(form.suiedit2->Text(), "/mnt/SÍŤ/zalohy");
  EXPECT_EQ(form.label3->Text(), "/mnt/BLÍŽE/PÍŠE");
  form.Close();
  const std::string saved = temp_.Write("saved.ini", FileBytes(Ini()));
  EXPECT_EQ(RunShell("cmp " + temp_.Write("before.ini", file) + " " + saved + " 2>&1").output, "");
  EXPECT_EQ(RunShell("iconv -f CP1250 -t UTF-8 " + saved + " | grep ^label3_Text").output,
            AnsiToUtf8("label3_Text=/mnt/BLÍŽE/PÍŠE\r\n"));
}

// A UTF-8 file whose folder holds a word Windows-1250 lacks: the window
// shows it with "?", and closing it unchanged writes no "?" into the file;
// a folder the user changes is written in UTF-8.
TEST_F(WindowSettings, AFolderTheWindowCannotShowIsNotWrittenBackUnlessChanged) {
  const std::string work = "suiedit2_Text=/srv/z\xC3\xA1lohy/\xCE\xA9\xCE\x94\n";  // "zálohy" and a Greek word
  const std::string file = LogOn("\n") + "[TForm1]\nFormVersion=0\n" + work +
                           "label3_Text=/srv/zip\nsuiInputDialog1_ValueText=tmp_*\n";
  TForm1& form = Open(file);
  EXPECT_EQ(form.suiedit2->Text(), "/srv/zálohy/??");
  form.label3->SetText("/srv/nový");
  form.Close();
  const std::string saved = FileBytes(Ini());
  EXPECT_NE(saved.find(work), std::string::npos) << saved;
  EXPECT_EQ(RunShell("iconv -f UTF-8 -t UTF-8 " + temp_.Write("saved.ini", saved) + " | grep ^label3_Text").output,
            AnsiToUtf8("label3_Text=/srv/nový\n"));
}

// A ZIP folder in Slovak capitals chosen in the window ("DEVÄŤ", whose
// Windows-1250 bytes are also the UTF-8 of "DEVč"), saved as the only text
// of the file outside ASCII: the next start reads it as chosen, and the
// one-shot run puts its archives there and nowhere else.
TEST_F(WindowSettings, AFolderChosenInTheWindowIsWhereTheNextRunBacksUp) {
  const fs::path zip = root_ / "zalohy";
  fs::create_directories(root_ / "work");
  TForm1& form = Open(LogOn("\r\n"));
  form.suiedit2->SetText(Utf8ToAnsi((root_ / "work").string()));
  form.label3->SetText(Utf8ToAnsi(zip.string()) + "/DEV\xC4\x8D");  // "DEVÄŤ"
  form.Close();
  form.Free();
  Application->SetMainForm(nullptr);
  ASSERT_NE(FileBytes(Ini()).find("/zalohy/DEV\xC4\x8D\r\n"), std::string::npos) << FileBytes(Ini());

  ASSERT_EQ(RunProgram(), 0) << output_;
  EXPECT_EQ(Archives(zip / "DEV\xC3\x84\xC5\xA4"), (std::vector<std::string>{"_protokol.zip", "t.zip"})) << output_;
  std::vector<std::string> folders;
  for (const auto& entry : fs::directory_iterator(zip)) folders.push_back(entry.path().filename().string());
  EXPECT_EQ(folders, std::vector<std::string>{"DEV\xC3\x84\xC5\xA4"});
}

// A hand-written UTF-8 file whose only letters outside ASCII are German or
// Romanian: the run backs up into the folders it names. A Romanian "ș"
// (with a comma) is a letter the program's text cannot hold: the run names
// the folder and backs up nowhere rather than into a folder of another name.
TEST_F(WindowSettings, AHandWrittenUtf8FileNamesTheFoldersOfTheRun) {
  const std::string work = (root_ / "home/m\xC3\xBCller").string();  // "müller"
  const std::string zip = (root_ / "Timi\xC5\x9Foara").string();     // "Timişoara", with a cedilla
  fs::create_directories(work);
  std::ofstream(Ini(), std::ios::binary) << LogOn("\n") + "[TForm1]\nsuiedit2_Text=" + work + "\nlabel3_Text=" + zip + "\n";
  ASSERT_EQ(RunProgram(), 0) << output_;
  EXPECT_EQ(Archives(zip), (std::vector<std::string>{"_protokol.zip", "t.zip"})) << output_;
  for (const auto& entry : fs::directory_iterator(root_))  // no folder of a misread name beside them
    EXPECT_TRUE(entry.path() == zip || entry.path() == root_ / "home" || entry.path() == root_ / "bin" ||
                entry.path() == root_ / "data")
        << entry.path();

  const std::string comma = (root_ / "Timi\xC8\x99oara").string();  // "Timișoara"
  std::ofstream(Ini(), std::ios::binary) << LogOn("\n") + "[TForm1]\nsuiedit2_Text=" + work + "\nlabel3_Text=" + comma + "\n";
  EXPECT_EQ(RunProgram(), 1) << output_;
  EXPECT_NE(output_.find("label3_Text"), std::string::npos) << output_;
  EXPECT_FALSE(fs::exists(root_ / "Timi?oara"));
  EXPECT_EQ(Archives(zip), (std::vector<std::string>{"_protokol.zip", "t.zip"}));
}

// Tables whose names differ only in letter case, both ticked in the window
// and saved by its end button: the next one-shot run archives both. A file
// an older program saved, one key for both, makes the run name them and
// end with 1, after backing up the other tables.
TEST_F(WindowSettings, CaseTwinsTickedInTheWindowAreBothBackedUp) {
  MariaDbServer::Get().Client("drop database if exists vx_twins; create database vx_twins; "
                              "create table vx_twins.Orders (i int); create table vx_twins.orders (i int); "
                              "create table vx_twins.items (i int)");
  const fs::path zip = root_ / "zalohy";
  fs::create_directories(root_ / "work");
  const std::string folders = "suiedit2_Text=" + (root_ / "work").string() + "\r\nlabel3_Text=" + zip.string() + "\r\n";
  TForm1& form = Open(LogOn("\r\n", "vx_twins") + "[TForm1]\r\n" + folders);
  ASSERT_EQ(form.TableCount(), 3);
  for (int i = 0; i < form.TableCount(); ++i) form.SetTableChecked(i, form.TableName(i) != "items");
  form.Engine().suiCheckListBox1ClickCheck();  // as the operator's clicks do
  form.suiButton1->Click();
  form.Free();
  Application->SetMainForm(nullptr);

  EXPECT_EQ(RunProgram(), 0) << output_;
  EXPECT_EQ(Archives(zip), (std::vector<std::string>{"Orders.zip", "_protokol.zip", "orders.zip"})) << output_;

  fs::remove_all(zip);
  std::ofstream(Ini(), std::ios::binary) << LogOn("\r\n", "vx_twins") + "[Checked]\r\nOrders=True\r\nitems=True\r\n"
                                            "[TForm1]\r\nVsechny=False\r\n" + folders;
  EXPECT_EQ(RunProgram(), 1) << output_;
  EXPECT_EQ(Archives(zip), (std::vector<std::string>{"_protokol.zip", "items.zip"})) << output_;
  const std::string protocol =
      RunShell("unzip -p '" + (zip / AnsiToUtf8(FormatDateTime("yyyymmdd", Now())) / "_protokol.zip").string() + "'").output;
  for (const char* twin : {" Orders ", " orders "}) EXPECT_NE(protocol.find(twin), std::string::npos) << protocol;
  MariaDbServer::Get().Client("drop database vx_twins");
}

// A ZIP folder whose name ends in a blank, chosen in the window: the next
// run archives into it, and no folder of the trimmed name is made.
TEST_F(WindowSettings, AFolderEndingInABlankIsWhereTheNextRunBacksUp) {
  const fs::path zip = root_ / "z\xC3\xA1lohy";  // "zálohy"
  fs::create_directories(root_ / "work");
  TForm1& form = Open(LogOn("\r\n"));
  form.suiedit2->SetText(Utf8ToAnsi((root_ / "work").string()));
  form.label3->SetText(Utf8ToAnsi((zip / "sp ace ").string()));
  form.Close();
  form.Free();
  Application->SetMainForm(nullptr);

  ASSERT_EQ(RunProgram(), 0) << output_;
  EXPECT_EQ(Archives(zip / "sp ace "), (std::vector<std::string>{"_protokol.zip", "t.zip"})) << output_;
  EXPECT_EQ(Names(zip), std::vector<std::string>{"sp ace "});
}

// A hand-written file whose encoding is guessed: a folder that is not there
// is made only where its name reads one way for sure. A UTF-8 file whose
// only other letter is Polish ("żaba" reads as Windows-1250 "ĹĽaba"), and a
// Windows-1250 file partly edited in UTF-8, end with 1 naming the key and
// make no folder, and so does a name read for sure whose other reading is
// a folder that is there (the work folder as the ZIP folder); the UTF-8 file
// saying its encoding backs up there.
TEST_F(WindowSettings, AFolderReadInAGuessedEncodingIsNotMadeWhereTheReadingIsInDoubt) {
  const std::string root = root_.string(), work = root + "/work";
  const std::string zaba = root + "/\xC5\xBC" "aba", zabaMisread = root + "/\xC4\xB9\xC4\xBD" "aba";  // "ĹĽaba"
  const std::string zalohy = root + "/z\xC3\xA1lohy", zalohyMisread = root + "/z\xC4\x82\xCB\x87lohy";  // "zĂˇlohy"
  const std::string prace1250 = root + "/pr\xE1" "ce";  // "práce" in Windows-1250
  const std::string zabaWork = zaba + "-prace", zabaWorkMisread = zabaMisread + "-prace";
  const struct {
    const char* what;
    const char* mark;
    std::string work, zip, misread;
    bool zipThere;
    int exit;
    const char* key = "label3_Text";  // the key a refusal names
  } cases[] = {
      {"UTF-8, Polish only", "", work, zaba, zabaMisread, false, 1},
      {"UTF-8, Polish only, the folder there", "", work, zaba, zabaMisread, true, 1},
      {"UTF-8 said so", ";encoding=utf-8\n", work, zaba, zabaMisread, false, 0},
      {"Windows-1250 with a UTF-8 edit", "", prace1250, zalohy, zalohyMisread, false, 1},
      // "DEVÄŤ" for sure, but its bytes name the folder "DEVč" that is there.
      {"Windows-1250 whose UTF-8 reading is a folder there", "", work, root + "/DEV\xC4\x8D",
       root + "/DEV\xC3\x84\xC5\xA4", true, 1},
      {"UTF-8, the work folder Polish only", "", zabaWork, root + "/zip", zabaWorkMisread, false, 1, "suiedit2_Text"},
  };
  fs::create_directories(work);
  fs::create_directories(zabaWork);
  fs::create_directories(root + "/pr\xC3\xA1" "ce");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(c.zip);
    if (c.zipThere) fs::create_directories(c.zip);
    std::ofstream(Ini(), std::ios::binary) << c.mark + LogOn("\n") + "[TForm1]\nsuiedit2_Text=" + c.work +
                                                  "\nlabel3_Text=" + c.zip + "\n";
    EXPECT_EQ(RunProgram(), c.exit) << output_;
    EXPECT_FALSE(fs::exists(c.misread));
    if (c.exit == 0) {
      EXPECT_EQ(Archives(c.zip), (std::vector<std::string>{"_protokol.zip", "t.zip"})) << output_;
    } else {
      EXPECT_NE(output_.find(c.key), std::string::npos) << output_;
      EXPECT_EQ(fs::exists(c.zip), c.zipThere);
      if (c.zipThere) {
        EXPECT_TRUE(fs::is_empty(c.zip));
      }
    }
  }
}

// The program's ini shared with another user through an ACL: the window's
// save (its end button) and the real program's run keep the ACL, owner, group
// and mode (the group gains no access to the password), and the other user
// still reads the file, each save's bytes.
TEST_F(WindowSettings, AnIniSharedThroughAnAclStaysReadableByTheOtherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  const fs::path zip = root_ / "zalohy";
  fs::create_directories(root_ / "work");
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(root_ / "bin", fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  std::ofstream(Ini(), std::ios::binary) << LogOn("\r\n") + "[TForm1]\r\nsuiedit2_Text=" + (root_ / "work").string() + "\r\n";
  fs::permissions(Ini(), fs::perms::owner_read | fs::perms::owner_write);
  const ShellResult set = RunShell("setfacl -m u:nobody:rw '" + Ini() + "' 2>&1");
  if (set.status != 0 && set.output.find("not supported") != std::string::npos)
    GTEST_SKIP() << "the file system holds no ACL: " << set.output;
  ASSERT_EQ(set.status, 0) << set.output;
  const auto rights = [&] { return RunShell("getfacl -c '" + Ini() + "' 2>&1; stat -c '%U:%G %a' '" + Ini() + "'").output; };
  const auto othersRead = [&] { return RunShell("runuser -u nobody -- cat '" + Ini() + "' 2>&1"); };
  const std::string before = rights();
  ASSERT_NE(before.find("user:nobody:rw-"), std::string::npos) << before;
  ASSERT_NE(before.find("group::---"), std::string::npos) << before;

  TForm1& form = Open(FileBytes(Ini()));
  form.label3->SetText(Utf8ToAnsi(zip.string()));
  form.suiButton1->Click();
  form.Free();
  Application->SetMainForm(nullptr);
  ASSERT_NE(FileBytes(Ini()).find("label3_Text=" + zip.string()), std::string::npos) << FileBytes(Ini());
  EXPECT_EQ(rights(), before);
  ShellResult read = othersRead();
  EXPECT_EQ(read.status, 0);
  EXPECT_EQ(read.output, FileBytes(Ini()));

  ASSERT_EQ(RunProgram(), 0) << output_;
  EXPECT_EQ(Archives(zip), (std::vector<std::string>{"_protokol.zip", "t.zip"})) << output_;
  EXPECT_EQ(rights(), before);
  read = othersRead();
  EXPECT_EQ(read.status, 0);
  EXPECT_EQ(read.output, FileBytes(Ini()));
}

}  // namespace
