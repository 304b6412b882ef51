// The folder dialog's own window on a real X server: its tree opens down to
// the folder it starts at, a click on a folder's button reads its
// subfolders, and the keys choose one of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/gui/application.h"
#include "platform/gui/forms.h"
#include "platform/gui/std_controls.h"
#include "platform/gui/timer.h"
#include "platform/gui/tree_view.h"
#include "platform/gui/window_backend.h"
#include "platform/rtl/paths.h"
#include "tests/support/temp_folder.h"
#include "util/components/folder_dialog.h"
#define Time XlibTime
#include "tests/platform/gui/x11_test_support.h"
#undef Time

namespace {

class FolderDialogX11 : public XDisplayTest {};

// Runs the dialog with play acting as the user once its window is open (the
// window is mapped once the dialog's loop runs, so play starts from a
// timer); a play that answers false cancels the dialog.
bool ExecutePlayed(TBrowseFolderDlg& dialog, const std::function<bool(TForm*)>& play) {
  TTimer later(nullptr);
  later.SetEnabled(false);
  later.SetInterval(20);
  later.OnTimer = [&](TObject*) {
    later.SetEnabled(false);
    auto* form = dynamic_cast<TForm*>(TWinControl::FindControl(dialog.DialogWindow()));
    EXPECT_NE(form, nullptr);
    if (form && !play(form)) form->SetModalResult(mrCancel);
  };
  dialog.OnInitialized = [&](TObject*) { later.SetEnabled(true); };
  return dialog.Execute();
}

TEST_F(FolderDialogX11, TheTreeOpensAtTheStartFolderAndAClickAndTheKeysChooseASubfolder) {
  TempFolder tmp;
  for (const char* sub : {"b", "a/deeper"}) std::filesystem::create_directories(tmp.path() / u8"zálohy" / sub);
  const AnsiString start = AnsiString(tmp.path().string()) + "/zálohy";  // the program's own text

  TBrowseFolderDlg dialog(nullptr);
  dialog.SetFolderName(start);
  std::vector<AnsiString> rows, selections;
  dialog.OnSelChanged = [&](TObject*) { selections.push_back(dialog.CurrentSelection()); };
  // Plays the user in the open dialog; on the first failure it cancels it.
  auto play = [&](TForm* form) {
    TTreeView* tree = nullptr;
    for (int i = 0; i < form->ControlCount() && !tree; ++i) tree = dynamic_cast<TTreeView*>(form->Controls(i));
    if (!tree || !tree->Selected()) return false;
    EXPECT_EQ(tree->Selected()->Text(), "zálohy");
    EXPECT_FALSE(tree->Selected()->Expanded());  // not read yet
    // Once the window is on the screen, a click on the folder's button opens
    // it; Down and Enter then choose "a".
    const Window window = GetNativeWindowId(form->Handle());
    if (!PumpUntil([&] {
          XWindowAttributes a{};
          return XGetWindowAttributes(dpy_, window, &a) && a.map_state == IsViewable;
        }))
      return false;
    const int row = tree->ItemIndex();
    const TRect r = tree->ItemRect(row);
    const TPoint p = tree->ClientToScreen(Point(r.Left + tree->Selected()->Level() * 16 + 8, r.Top + r.Height() / 2));
    Click(p.X, p.Y);
    if (!PumpUntil([&] { return tree->Selected()->Expanded(); })) return false;
    for (int i = row + 1; i < tree->Count() && tree->Items()->Strings(i) != "b"; ++i)
      rows.push_back(tree->Items()->Strings(i));
    PostMessage(tree->Handle(), WM_KEYDOWN, VK_DOWN, 0);
    PostMessage(tree->Handle(), WM_KEYDOWN, VK_RETURN, 0);
    return true;
  };
  ASSERT_TRUE(ExecutePlayed(dialog, [&](TForm* form) {
    const bool played = play(form);
    if (!played) ADD_FAILURE() << "the dialog did not answer as expected";
    return played;
  }));
  EXPECT_EQ(rows, std::vector<AnsiString>{"a"});  // "a" closed, its own folder not read
  EXPECT_EQ(dialog.FolderName(), start + "/a");
  EXPECT_EQ(selections, (std::vector<AnsiString>{start, start + "/a"}));
  EXPECT_EQ(dialog.DialogWindow(), HWND(0));
}

// A start folder inside a hidden one, or hidden itself, is shown as it is,
// and Enter answers it, not its visible parent; the hidden folders off its
// way stay out.
TEST_F(FolderDialogX11, AStartFolderInsideAHiddenOneIsShownAndChosen) {
  TempFolder tmp;
  for (const char* sub : {".zalohy/2024", ".jine", "viditelna"}) std::filesystem::create_directories(tmp.path() / sub);
  const struct {
    const char* folder;
    int below;  // levels below the temp folder
  } cases[] = {{".zalohy/2024", 2}, {".zalohy", 1}};
  for (const auto& c : cases) {
    const AnsiString start = AnsiString(tmp.path().string()) + "/" + c.folder;
    TBrowseFolderDlg dialog(nullptr);
    dialog.SetFolderName(start);
    std::vector<AnsiString> shown;
    const bool chosen = ExecutePlayed(dialog, [&](TForm* form) {
      TTreeView* tree = nullptr;
      for (int i = 0; i < form->ControlCount() && !tree; ++i) tree = dynamic_cast<TTreeView*>(form->Controls(i));
      if (!tree || !tree->Selected()) return false;
      EXPECT_EQ(tree->Selected()->Text(), ExtractFileName(start));
      const TTreeNode* parent = tree->Selected();
      for (int i = 0; parent && i < c.below; ++i) parent = parent->Parent();
      for (int i = 0; parent && i < parent->Count(); ++i) shown.push_back(parent->Item(i)->Text());
      PostMessage(tree->Handle(), WM_KEYDOWN, VK_RETURN, 0);
      return true;
    });
    ASSERT_TRUE(chosen) << c.folder;
    EXPECT_EQ(dialog.FolderName(), start);
    EXPECT_EQ(shown, (std::vector<AnsiString>{".zalohy", "viditelna"})) << c.folder;
  }
}

// A non-zero help context adds a Help button 12 pixels from the left, level
// with OK and of its size, whose click asks the application for that topic;
// without one there is none.
TEST_F(FolderDialogX11, AHelpContextAddsAHelpButtonThatAsksForItsTopic) {
  std::vector<std::pair<UINT, LPARAM>> asked;
  Application->OnHelp = [&](UINT command, LPARAM data, bool&) {
    asked.emplace_back(command, data);
    return true;
  };
  for (const int context : {0, 42}) {
    TBrowseFolderDlg dialog(nullptr);
    dialog.SetHelpContext(context);
    std::vector<AnsiString> captions;
    ExecutePlayed(dialog, [&](TForm* form) {
      TButton* ok = nullptr;
      TButton* help = nullptr;
      for (int i = 0; i < form->ControlCount(); ++i) {
        auto* button = dynamic_cast<TButton*>(form->Controls(i));
        if (!button) continue;
        captions.push_back(button->Caption());
        if (button->Caption() == "OK") ok = button;
        if (button->Caption() == "&Help") help = button;
      }
      if (ok && help) {
        EXPECT_EQ(help->BoundsRect(), Rect(12, ok->Top(), 12 + ok->Width(), ok->Top() + ok->Height()));
        const TPoint p = help->ClientToScreen(Point(5, 5));
        Click(p.X, p.Y);
        PumpUntil([&] { return !asked.empty(); });
      }
      return false;  // cancels
    });
    EXPECT_EQ(captions.size(), context ? 3u : 2u) << context;
  }
  Application->OnHelp = nullptr;
  EXPECT_EQ(asked, (std::vector<std::pair<UINT, LPARAM>>{{HELP_CONTEXT, 42}}));
}

}  // namespace
