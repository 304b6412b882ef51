// The skinned frames' menus on a real X server (run under Xvfb): Alt and a
// letter typed on the keyboard drop the bar's submenu down, and a click on
// the MDI parent's close button closes the maximized child.
#include <gtest/gtest.h>

#include "platform/gui/application.h"
#include "platform/gui/window_backend.h"
#include "skin/skin_button.h"
#include "skin/skin_form.h"
#include "skin/skin_mdi_form.h"
#include "skin/skin_menus.h"
#include "tests/platform/gui/x11_test_support.h"

// Both tests drive real windows: input goes to the X server through XTest or the base class's
// Click, and PumpUntil runs until its effect shows in a flag or counter. Each test waits for its
// window first, because the server sends keys to whichever window has the focus. Inside the
// headers below the name Region turns into XlibRegion, so it stays free for other code; the #undef
// has to come after them.
#define Region XlibRegion
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Region

namespace {

class SkinMenuX11 : public XDisplayTest {
protected:
  // Sends a press and a release per key, in list order. Xlib buffers these requests, so without
  // the XFlush they could sit unsent while the test waits.
  void Type(std::initializer_list<KeySym> keys) {
    for (KeySym key : keys) {
      const KeyCode code = XKeysymToKeycode(dpy_, key);
      XTestFakeKeyEvent(dpy_, code, True, 0);
      XTestFakeKeyEvent(dpy_, code, False, 0);
    }
    XFlush(dpy_);
  }
  // The caller gets the submenu item through exit. The owner given here owns the menu, so freeing
  // that form frees menu and items.
  static TsuiMainMenu* FileMenu(TComponent* owner, TMenuItem*& exit) {
    auto* menu = new TsuiMainMenu(owner);
    auto* file = new TMenuItem(menu);
    file->SetCaption("&Soubor");
    menu->Items()->Add(file);
    exit = new TMenuItem(menu);
    exit->SetCaption("&Konec");
    file->Add(exit);
    return menu;
  }
};

TEST_F(SkinMenuX11, AltAndLetterOpenTheBarsSubmenu) {
  auto* form = new TForm(Application);
  form->SetBounds(150, 120, 320, 180);
  auto* frame = new TsuiForm(form);
  TMenuItem* exit = nullptr;
  frame->SetMenu(FileMenu(form, exit));
  int exits = 0;
  exit->OnClick = [&](TObject*) { ++exits; };
  form->Show();
  ASSERT_TRUE(PumpUntil([&] { return form->Active() && GetNativeWindowId(form->Handle()) != 0; }));
  ASSERT_TRUE(PumpUntilShown(dpy_, GetNativeWindowId(form->Handle()), true));

  const KeyCode alt = XKeysymToKeycode(dpy_, XK_Alt_L);
  // Alt stays down across the whole of "s". Its release is queued before "k" and goes out with
  // that call's flush, so "k" arrives as a plain letter.
  XTestFakeKeyEvent(dpy_, alt, True, 0);
  Type({XK_s});
  XTestFakeKeyEvent(dpy_, alt, False, 0);
  Type({XK_k});
  EXPECT_TRUE(PumpUntil([&] { return exits == 1; }));
  form->Free();
}

TEST_F(SkinMenuX11, ClickingTheCloseButtonClosesTheMaximizedChild) {
  // Application outlives the test, so its main form is put back at the end.
  TCustomForm* previousMain = Application->MainForm();
  auto* parent = new TForm(Application);
  parent->SetFormStyle(fsMDIForm);
  parent->SetBounds(120, 100, 480, 340);
  Application->SetMainForm(parent);
  auto* frame = new TsuiMDIForm(parent);
  TMenuItem* exit = nullptr;
  frame->SetMenu(FileMenu(parent, exit));
  parent->Show();

  auto* child = new TForm(Application);
  child->SetFormStyle(fsMDIChild);
  child->SetBounds(10, 10, 200, 150);
  new TsuiForm(child);
  bool destroyed = false;
  // caFree has the close destroy the child, which OnDestroy then records in a flag that can be
  // read without touching the freed form.
  child->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
  child->OnDestroy = [&](TObject*) { destroyed = true; };
  child->Show();
  child->SetWindowState(wsMaximized);
  TsuiToolBarSpeedButton* close = frame->ChildButton(kMDICloseTag);
  // The button shows once the child is maximized; its screen position is read after this wait.
  ASSERT_TRUE(PumpUntil([&] { return close->Visible() && GetNativeWindowId(parent->Handle()) != 0; }));
  ASSERT_TRUE(PumpUntilShown(dpy_, GetNativeWindowId(parent->Handle())));

  const TPoint centre = close->ClientToScreen(Point(close->Width() / 2, close->Height() / 2));
  Click(centre.X, centre.Y);
  EXPECT_TRUE(PumpUntil([&] { return destroyed; }));
  EXPECT_EQ(parent->MDIChildCount(), 0);
  EXPECT_FALSE(close->Visible());
  // After a successful close child dangles, so it is freed here only if the click did not do it.
  if (!destroyed) child->Free();
  parent->Free();
  Application->SetMainForm(previousMain);
}

}  // namespace
