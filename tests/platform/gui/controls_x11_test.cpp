// Standard controls against a real X server (run under Xvfb): keys typed on
// the server reach an edit as Windows-1250 characters, and text travels
// between edits and other programs through the CLIPBOARD selection.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/gui/application.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/edits.h"
#include "platform/gui/menus.h"
#include "platform/gui/timer.h"
#include "platform/gui/window_backend.h"
#include "platform/rtl/text.h"
#include "tests/platform/gui/x11_test_support.h"

// The X headers declare their own Region and Screen. Under these macros they come in as XlibRegion
// and XlibScreen and cannot clash with the same names in the platform headers; the #undefs below
// give the plain names back.
#define Region XlibRegion
#define Screen XlibScreen
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include "tests/support/build_paths.h"
#undef Region
#undef Screen

namespace {

// Each test gets a form with two edits, one above the other. Input is sent through the X server,
// not by calling the controls, so a test has to pump messages before it can see the effect.
class X11Controls : public XDisplayTest {
protected:
  void SetUpOnDisplay() override {
    form_ = new TForm(nullptr);
    form_->SetBounds(120, 120, 300, 140);
    for (int i = 0; i < 2; ++i) {
      edits_[i] = new TEdit(form_);
      edits_[i]->SetParent(form_);
      edits_[i]->SetBounds(10, 10 + 40 * i, 200, 22);
    }
    form_->Show();
    ASSERT_NE(GetNativeWindowId(form_->Handle()), 0u);
    ASSERT_TRUE(PumpUntilShown(dpy_, GetNativeWindowId(form_->Handle()), true));
  }
  void TearDownOnDisplay() override {
    // The edits were created with the form as their owner, so only the form is freed here.
    if (form_) form_->Free();
  }
  void Key(KeySym sym, bool down) {
    // XTest takes keycodes, so the keysym is looked up in the server's current mapping. Xlib
    // buffers requests; without the flush the key could stay unsent.
    XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, sym), down, 0);
    XFlush(dpy_);
  }
  void CtrlKey(KeySym letter) {
    Key(XK_Control_L, true);
    Key(letter, true);
    Key(letter, false);
    Key(XK_Control_L, false);
  }
  TForm* form_ = nullptr;
  TEdit* edits_[2] = {};
};

TEST_F(X11Controls, TypedCzechLettersArriveAsWindows1250Bytes) {
  edits_[0]->SetFocus();
  const KeyCode spare = SpareKeycode(dpy_);
  ASSERT_NE(spare, 0);
  // One spare keycode carries each letter in turn, so the test does not depend on the keyboard
  // layout.
  for (KeySym sym : {XK_ccaron, XK_rcaron, XK_zcaron}) {
    XChangeKeyboardMapping(dpy_, spare, 1, &sym, 1);
    XSync(dpy_, False);
    PumpUntil([] { return false; }, 100);  // the layer hears of the new mapping
    const size_t before = edits_[0]->Text().size();
    XTestFakeKeyEvent(dpy_, spare, True, 0);
    XTestFakeKeyEvent(dpy_, spare, False, 0);
    XFlush(dpy_);
    // The letter must have arrived before the next pass remaps the same keycode, or the pending
    // key could be read as the next letter.
    ASSERT_TRUE(PumpUntil([&] { return edits_[0]->Text().size() > before; }));
  }
  // The mapping is held by the server and outlives this connection, so the keycode is emptied
  // again.
  KeySym none = NoSymbol;
  XChangeKeyboardMapping(dpy_, spare, 1, &none, 1);
  XSync(dpy_, False);
  EXPECT_EQ(edits_[0]->Text(), "\xE8\xF8\x9E");
  EXPECT_EQ(edits_[0]->Text(), "čřž");
}

TEST_F(X11Controls, CopyAndPasteGoThroughTheClipboardSelection) {
  const Atom clipboard = XInternAtom(dpy_, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(dpy_, "UTF8_STRING", False);
  const Atom property = XInternAtom(dpy_, "TEST_CLIP", False);
  const Window other = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1, 1, 0, 0, 0);

  // Ctrl+C in an edit: another program reads the selection as UTF-8.
  edits_[0]->SetText("Žluťoučký kůň");
  edits_[0]->SetFocus();
  edits_[0]->SelectAll();
  CtrlKey(XK_c);
  ASSERT_TRUE(PumpUntil([&] { return XGetSelectionOwner(dpy_, clipboard) != None; }));
  PumpUntil([] { return false; }, 50);
  // The answer is asynchronous and the edit's side gives it from this same thread, so the wait
  // below must keep pumping; a blocking wait would never end.
  XConvertSelection(dpy_, clipboard, utf8, property, other, CurrentTime);
  XFlush(dpy_);
  XEvent ev;
  ASSERT_TRUE(PumpUntil([&] { return XCheckTypedWindowEvent(dpy_, other, SelectionNotify, &ev) == True; }));
  EXPECT_EQ(ReadProperty(dpy_, other, property), AnsiToUtf8("Žluťoučký kůň"));

  // The other program takes the clipboard; Ctrl+V in the second edit asks it.
  XSetSelectionOwner(dpy_, clipboard, other, CurrentTime);
  XSync(dpy_, False);
  edits_[1]->SetFocus();
  // The answer comes from a second thread because this one is busy pumping the paste.
  std::thread owner = AnswerSelectionRequest(dpy_, other, AnsiToUtf8("Příliš žluťoučký"));
  CtrlKey(XK_v);
  const bool pasted = PumpUntil([&] { return !edits_[1]->Text().empty(); });
  // Joined before the assertion: a failed ASSERT returns at once, and destroying a joinable thread
  // ends the program.
  owner.join();
  ASSERT_TRUE(pasted);
  EXPECT_EQ(edits_[1]->Text(), "Příliš žluťoučký");
  XDestroyWindow(dpy_, other);
}

TEST_F(X11Controls, MessageBoxAnswersWithTheButtonPressed) {
  // Keys reach the box once it is shown; a timer plays the user.
  auto answer = [&](KeySym key, UINT type) {
    TTimer user(nullptr);
    user.SetInterval(300);
    user.OnTimer = [&](TObject*) {
      // One shot: a later tick would send the key again.
      user.SetEnabled(false);
      Key(key, true);
      Key(key, false);
    };
    return MessageBoxA(form_->Handle(), "Záloha skončila.", "Vorbex05", type);
  };
  EXPECT_EQ(answer(XK_Return, MB_OK | MB_ICONINFORMATION), IDOK);
  EXPECT_EQ(answer(XK_Return, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(answer(XK_Escape, MB_OKCANCEL), IDCANCEL);
}

TEST_F(X11Controls, APopupMenuOpensOnTheServerAndTakesAClick) {
  TPopupMenu menu(nullptr);
  TMenuItem* items[2];
  for (int i = 0; i < 2; ++i) {
    items[i] = new TMenuItem(&menu);
    items[i]->SetCaption(i ? "Konec" : "Otevřít");
    // A fixed item size makes the click position below computable.
    items[i]->OnMeasureItem = [](TObject*, TCanvas*, int& w, int& h) { w = 100, h = 20; };
    menu.Items()->Add(items[i]);
  }
  TTimer user(nullptr);
  user.SetInterval(300);
  user.OnTimer = [&](TObject*) {
    user.SetEnabled(false);
    // y = 432 lies past the first 20-pixel item and in the second, which spans 422 to 442 if the
    // items start 2 pixels down.
    XTestFakeMotionEvent(dpy_, -1, 420, 400 + 2 + 20 + 10, 0);
    XTestFakeButtonEvent(dpy_, 1, True, 0);
    XTestFakeButtonEvent(dpy_, 1, False, 0);
    XFlush(dpy_);
  };
  EXPECT_EQ(menu.Popup(400, 400), items[1]);
}

TEST(RenderForm, WritesAPictureOfTheFormWithEveryControl) {
  const std::filesystem::path png =
      std::filesystem::temp_directory_path() / ("vx_render_form_" + std::to_string(getpid()) + ".png");
  const std::string tool = BinaryDir() + "/tools/render-form/render-form";
  ASSERT_EQ(std::system((tool + " " + png.string()).c_str()), 0);
  std::ifstream in(png, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  // Removed before the checks, so a failing one leaves no file behind.
  std::filesystem::remove(png);
  ASSERT_GT(bytes.size(), 1000u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  // The form (520 x 300 inside its frame) with a 20-pixel margin around it.
  const auto be32 = [&](size_t at) {
    // PNG stores integers high byte first: 00 00 02 30 gives 560. The uint8_t casts stop bytes
    // above 127 from sign-extending.
    return (unsigned(uint8_t(bytes[at])) << 24) | (unsigned(uint8_t(bytes[at + 1])) << 16) |
           (unsigned(uint8_t(bytes[at + 2])) << 8) | unsigned(uint8_t(bytes[at + 3]));
  };
  // Width and height sit at 16 and 20, after the 8-byte signature and the chunk's length and type.
  // 520 + 2 * 20 = 560 and 300 + 2 * 20 = 340; the frame must add to both, hence strictly greater.
  EXPECT_GT(be32(16), 560u);
  EXPECT_GT(be32(20), 340u);
}

}  // namespace
