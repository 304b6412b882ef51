// The folder dialog's own window on a real X server under a window manager
// (openbox): its tree opens down to the folder it starts at, however that
// folder is written, and Enter answers exactly that folder; a click on a
// folder's button reads its subfolders, linked folders among them, and the
// keys choose one of them; Alt+H asks for help.
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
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
#include "tests/util/window_manager.h"
#include "util/components/folder_dialog.h"
#define Time XlibTime
#include "tests/platform/gui/x11_test_support.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Time

namespace {

class FolderDialogX11 : public XDisplayTest {
protected:
  void SetUpOnDisplay() override {
    if (!WindowManager::Installed()) GTEST_SKIP() << "openbox is not installed";
    ASSERT_TRUE(wm_.Start(PumpUntil)) << "openbox did not start";
    // openbox names itself before it takes windows in: the dialogs come once
    // it has framed a window (one mapped too early is shown again).
    TForm* probe = new TForm(nullptr);
    probe->SetBounds(600, 400, 100, 80);
    bool framed = false;
    for (int attempt = 1; attempt <= 15 && !framed; ++attempt) {  // 30 s in all, longer each time
      probe->Show();
      framed = PumpUntil([&] { return Framed(GetNativeWindowId(probe->Handle())); }, 250 * attempt);
      probe->Hide();
    }
    probe->Free();
    ASSERT_TRUE(framed) << "openbox took no window in";
  }
  // Whether the window manager has put the window into a frame of its own.
  bool Framed(Window w) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy_, w, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    return parent != root;
  }
  // A key pressed and let go on the X server's keyboard, to the focused window.
  void Key(KeySym sym, KeySym modifier = NoSymbol) {
    if (modifier != NoSymbol) XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, modifier), True, 0);
    XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, sym), True, 0);
    XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, sym), False, 0);
    if (modifier != NoSymbol) XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, modifier), False, 0);
    XFlush(dpy_);
  }
  // Waits until the dialog's window is on the screen with the keyboard. A
  // window manager starved of time may never hand it over; the keys the
  // tests send are for the dialog whoever focuses it, so then it is asked
  // for the dialog directly.
  bool Focused(TForm* form) {
    const Window w = GetNativeWindowId(form->Handle());
    if (!PumpUntilShown(dpy_, w)) return false;
    if (PumpUntilShown(dpy_, w, true, 5000)) return true;
    XSetInputFocus(dpy_, w, RevertToParent, CurrentTime);
    return PumpUntilShown(dpy_, w, true);
  }
  // Presses the key on the dialog once it has the keyboard. A window manager
  // starved of time may still move the focus about after it handed it over,
  // and the server gives a key to whichever window has the focus when it
  // takes the key in: so the key's arrival at the dialog's window is watched
  // too, and a key that went elsewhere is pressed again.
  bool KeyOnDialog(TForm* form, KeySym sym, KeySym modifier = NoSymbol) {
    const Window w = GetNativeWindowId(form->Handle());
    XSelectInput(dpy_, w, KeyPressMask);
    for (int attempt = 1; attempt <= kKeyAttempts; ++attempt) {
      if (!Focused(form)) return false;
      Key(sym, modifier);
      XSync(dpy_, False);  // the server has taken the key in and told every window's listeners
      XEvent ev;
      bool arrived = false;
      while (XCheckTypedWindowEvent(dpy_, w, KeyPress, &ev)) arrived = arrived || XLookupKeysym(&ev.xkey, 0) == sym;
      if (arrived) return true;
    }
    return false;
  }
  static constexpr int kKeyAttempts = 5;
  static TTreeView* TreeOf(TForm* form) {
    for (int i = 0; i < form->ControlCount(); ++i)
      if (auto* tree = dynamic_cast<TTreeView*>(form->Controls(i))) return tree;
    return nullptr;
  }
  WindowManager wm_;
};

// Root may read every folder: while this lives that power is put aside, so a
// folder that may be passed but not read is that to this process too.
class WithoutReadingEveryFolder {
public:
  WithoutReadingEveryFolder() {
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct less[_LINUX_CAPABILITY_U32S_3];
    std::memcpy(less, saved_, sizeof less);
    less[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    active_ = ::syscall(SYS_capset, &header_, less) == 0;
  }
  ~WithoutReadingEveryFolder() {
    if (active_) ::syscall(SYS_capset, &header_, saved_);
  }

private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[_LINUX_CAPABILITY_U32S_3] = {};
  bool active_ = false;
};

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
// with OK and of its size, whose click, and Alt+H, ask the application for
// that topic; without one there is none.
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
        // The click goes where the button is once the window manager has put
        // the dialog on the screen: on a busy machine it came before, and
        // missed.
        if (!Focused(form)) {
          ADD_FAILURE() << "the dialog never came on the screen";
          return false;
        }
        const TPoint p = help->ClientToScreen(Point(5, 5));
        Click(p.X, p.Y);
        if (!PumpUntil([&] { return !asked.empty(); })) ADD_FAILURE() << "a click on Help asked for nothing";
        // Alt and the caption's letter press it too, wherever the focus is.
        form->SetActiveControl(TreeOf(form));
        if (!KeyOnDialog(form, XK_h, XK_Alt_L)) {
          ADD_FAILURE() << "the dialog never got Alt+H";
          return false;
        }
        PumpUntil([&] { return asked.size() == 2; });
      }
      return false;  // cancels
    });
    EXPECT_EQ(captions.size(), context ? 3u : 2u) << context;
  }
  Application->OnHelp = nullptr;
  EXPECT_EQ(asked, (std::vector<std::pair<UINT, LPARAM>>{{HELP_CONTEXT, 42}, {HELP_CONTEXT, 42}}));
}

// The folder the program keeps may be written in many ways; the dialog
// opens at it and Enter answers that folder, never its parent or the root:
// a folder behind a link (the program's ZIP folder on a mounted disk), one
// written with "//" or "/./", a relative one, one with "..", and one below
// a folder that may be passed but not read.
TEST_F(FolderDialogX11, EnterAnswersTheStartFolderHoweverItIsWritten) {
  TempFolder tmp;
  const std::string t = tmp.name();
  for (const char* sub : {"disk/zalohy/2024", "a/b", "locked/inner"}) std::filesystem::create_directories(tmp.path() / sub);
  std::filesystem::create_symlink("disk/zalohy", tmp.path() / "zalohy");
  ASSERT_EQ(::chmod((t + "/locked").c_str(), 0111), 0);
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(tmp.path());
  const struct {
    std::string start, answer;
  } cases[] = {
      {t + "/zalohy", t + "/zalohy"},
      {t + "/zalohy/2024/", t + "/zalohy/2024"},
      {t + "//a//b", t + "/a/b"},
      {t + "/./a/./b/.", t + "/a/b"},
      {"a/b", t + "/a/b"},
      {t + "/a/b/../b", t + "/a/b"},
      {t + "/zalohy/..", t + "/disk"},  // ".." of a linked folder is its real parent
      {t + "/locked/inner", t + "/locked/inner"},
  };
  for (const auto& c : cases) {
    const WithoutReadingEveryFolder plainReader;
    TBrowseFolderDlg dialog(nullptr);
    dialog.SetFolderName(c.start);
    AnsiString shown;
    const bool chosen = ExecutePlayed(dialog, [&](TForm* form) {
      TTreeView* tree = TreeOf(form);
      if (!tree || !tree->Selected()) return false;
      shown = tree->Selected()->Text();
      return KeyOnDialog(form, XK_Return);
    });
    ASSERT_TRUE(chosen) << c.start;
    EXPECT_EQ(dialog.FolderName(), c.answer) << c.start;
    EXPECT_EQ(shown, ExtractFileName(c.answer)) << c.start;
  }
  std::filesystem::current_path(cwd);
  ::chmod((t + "/locked").c_str(), 0755);
}

// A linked folder is listed among the folders and can be chosen: Right opens
// the start folder, Down walks to the link, Enter takes it as it is named.
TEST_F(FolderDialogX11, AFolderBehindALinkIsListedAndCanBeChosen) {
  TempFolder tmp;
  std::filesystem::create_directories(tmp.path() / "mnt/disk");
  std::filesystem::create_directories(tmp.path() / "work");
  std::filesystem::create_symlink("mnt/disk", tmp.path() / "zalohy");
  std::filesystem::create_symlink("nowhere", tmp.path() / "broken");  // a link to nothing is no folder
  TBrowseFolderDlg dialog(nullptr);
  dialog.SetFolderName(tmp.name());
  std::vector<AnsiString> listed;
  ASSERT_TRUE(ExecutePlayed(dialog, [&](TForm* form) {
    TTreeView* tree = TreeOf(form);
    if (!tree || !tree->Selected()) return false;
    TTreeNode* start = tree->Selected();
    if (!KeyOnDialog(form, XK_Right) || !PumpUntil([&] { return start->Expanded(); })) return false;
    for (int i = 0; i < start->Count(); ++i) listed.push_back(start->Item(i)->Text());
    for (int i = 0; i < start->Count() && tree->Selected()->Text() != "zalohy"; ++i) {
      TTreeNode* before = tree->Selected();
      if (!KeyOnDialog(form, XK_Down) || !PumpUntil([&] { return tree->Selected() != before; })) return false;
    }
    return KeyOnDialog(form, XK_Return);
  }));
  EXPECT_EQ(listed, (std::vector<AnsiString>{"mnt", "work", "zalohy"}));
  EXPECT_EQ(dialog.FolderName(), tmp.name() + "/zalohy");
}

}  // namespace
