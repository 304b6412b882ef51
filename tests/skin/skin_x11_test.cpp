// A skinned frame on a real X server (run under Xvfb): in the BlueGlass
// style the window's bounding shape is the frame's region, and dragging the
// title bar with the pointer moves the window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/gui/application.h"
#include "platform/gui/gdi_objects.h"
#include "platform/gui/window_backend.h"
#include "platform/gui/timer.h"
#include "skin/skin_button.h"
#include "skin/skin_dialogs.h"
#include "skin/skin_form.h"
#include "skin/window_region.h"
#include "tests/platform/gui/x11_test_support.h"

// Drives skinned windows on a live X display: the tests read a window's shape back from the server
// or send pointer and key events through XTest, then pump messages until the effect arrives.
// ShowModal blocks its caller, so the dialogs are operated from timers that run inside their modal
// loop. One test runs the render-form tool instead and looks at the picture it writes. Xlib has a
// type named Region too; the define renames it while these headers are read and has to end before
// the toolkit's Region is used below.
#define Region XlibRegion
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include "tests/support/build_paths.h"
#undef Region

namespace {

class SkinX11 : public XDisplayTest {
protected:
  void SetUpOnDisplay() override {
    form_ = new TForm(Application);
    form_->SetBorderStyle(bsSingle);
    form_->SetBounds(150, 120, 320, 180);
    form_->SetCaption("Záloha");
    frame_ = new TsuiForm(form_);
    frame_->SetUIStyle(BlueGlass);
    form_->Show();
    ASSERT_NE(GetNativeWindowId(form_->Handle()), 0u);
    // XTest events go to whatever is on the screen, so no test may start before the server really
    // shows the window.
    ASSERT_TRUE(PumpUntilShown(dpy_, GetNativeWindowId(form_->Handle())));
  }
  void TearDownOnDisplay() override {
    // The pointer is still null if set-up ended before the form was created.
    if (form_) form_->Free();
  }
  TForm* form_ = nullptr;
  TsuiForm* frame_ = nullptr;
};

TEST_F(SkinX11, TheWindowIsShapedByTheFrameRegion) {
  // BlueGlass rounds the top corners with radius 11.
  HRGN expected = MakeBuiltInRegion(form_->Width(), form_->Height(), 11, 0);
  int count = 0, ordering = 0;
  // The array belongs to the caller and goes back through XFree. Its rectangles are relative to
  // the window, as is the expected region, so the form's position plays no part.
  XRectangle* rects = XShapeGetRectangles(dpy_, GetNativeWindowId(form_->Handle()), ShapeBounding, &count, &ordering);
  std::vector<TRect> got;
  for (int i = 0; i < count; ++i) got.push_back(Bounds(rects[i].x, rects[i].y, rects[i].width, rects[i].height));
  XFree(rects);
  const Region shape = Region::FromRects(got);
  EXPECT_TRUE(shape == expected->region) << count << " rectangles";
  DeleteObject(expected);
  // The corner pixel lies outside the rounding, which rules out that both regions are plain
  // rectangles.
  EXPECT_FALSE(shape.Contains(0, 0));
}

TEST_F(SkinX11, DraggingTheTitleBarMovesTheWindow) {
  const int x = 150 + 160, y = 120 + 12;  // the middle of the title bar
  XTestFakeMotionEvent(dpy_, -1, x, y, 0);
  XTestFakeButtonEvent(dpy_, 1, True, 0);
  XFlush(dpy_);
  // The condition is never true, so this simply pumps for 100 ms and lets the form handle the
  // press before the pointer moves.
  PumpUntil([] { return false; }, 100);
  XTestFakeMotionEvent(dpy_, -1, x + 40, y + 30, 0);
  XTestFakeButtonEvent(dpy_, 1, False, 0);
  XFlush(dpy_);
  RECT r;
  // The move arrives some time after the events are sent, hence the polling. The window follows
  // the pointer's 40, 30: from 150, 120 to 190, 150.
  EXPECT_TRUE(PumpUntil([&] { return GetWindowRect(form_->Handle(), &r) && r.Left == 190 && r.Top == 150; }))
      << r.Left << "," << r.Top;
}

TEST(RenderForm, TheSkinnedDemoIsAPictureOfAnEmptySkinnedForm) {
  // The process id keeps test runs going on at the same time from sharing a picture.
  const std::filesystem::path png =
      std::filesystem::temp_directory_path() / ("vx_skinned_demo_" + std::to_string(getpid()) + ".png");
  const std::string tool = BinaryDir() + "/tools/render-form/render-form";
  ASSERT_EQ(std::system((tool + " skinned-demo " + png.string()).c_str()), 0);
  const std::string bytes = [&] {
    std::ifstream in(png, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), {}};
  }();
  std::filesystem::remove(png);
  ASSERT_GT(bytes.size(), 500u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
}

// Shows the dialog; once the server shows its window and has given it the
// keyboard, act(window) sends X input. A loop the input did not end gives up
// after thirty seconds with -1.
int ShowWithX(Display* dpy, TsuiDialog& dialog, const std::function<void(TCustomForm*)>& act) {
  TTimer starter(nullptr), watchdog(nullptr);
  starter.SetInterval(50);
  starter.OnTimer = [&](TObject*) {
    TCustomForm* window = Screen->ActiveForm();
    if (!window || !window->Visible() || !GetNativeWindowId(window->Handle())) return;
    if (!ShownByServer(dpy, GetNativeWindowId(window->Handle()), true)) return;
    // Switched off before act runs, so that a later tick cannot send the input twice.
    starter.SetEnabled(false);
    act(window);
  };
  watchdog.SetInterval(30000);
  watchdog.OnTimer = [](TObject*) {
    // A modal result other than zero ends the loop, and -1 differs from the 1 the tests expect, so
    // a stuck dialog fails instead of hanging.
    if (TCustomForm* window = Screen->ActiveForm()) window->SetModalResult(-1);
  };
  return dialog.ShowModal();
}

TEST(SkinDialogsX11, MessageDialogReturnsOneOnAClickAndInputDialogTheTypedText) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "these tests need an X server";
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  TsuiMessageDialog message(nullptr);
  message.SetIconType(TsuiIconType::suiInformation);
  message.SetText("Záloha je hotová.");
  EXPECT_EQ(ShowWithX(dpy, message,
                      [&](TCustomForm* window) {
                        // The search does not stop at the first match: with several buttons the
                        // last one is clicked.
                        TsuiButton* ok = nullptr;
                        for (int i = 0; i < window->ComponentCount(); ++i)
                          if (auto* b = dynamic_cast<TsuiButton*>(window->Components(i))) ok = b;
                        const TPoint p = ok->ClientToScreen(Point(ok->Width() / 2, ok->Height() / 2));
                        XTestFakeMotionEvent(dpy, -1, p.X, p.Y, 0);
                        XTestFakeButtonEvent(dpy, 1, True, 0);
                        XTestFakeButtonEvent(dpy, 1, False, 0);
                        // Xlib buffers requests on this connection, and flushing sends them at
                        // once.
                        XFlush(dpy);
                      }),
            1);
  TsuiInputDialog input(nullptr);
  input.SetValueText("");
  EXPECT_EQ(ShowWithX(dpy, input,
                      [&](TCustomForm*) {
                        for (KeySym key : {XK_a, XK_d, XK_m, XK_i, XK_n, XK_Return}) {
                          // XTest sends key codes, not symbols, so each symbol is looked up in the
                          // server's current keyboard map. Lower-case letters need no Shift.
                          const KeyCode code = XKeysymToKeycode(dpy, key);
                          XTestFakeKeyEvent(dpy, code, True, 0);
                          XTestFakeKeyEvent(dpy, code, False, 0);
                        }
                        XFlush(dpy);
                      }),
            1);
  EXPECT_EQ(input.ValueText(), "admin");
  XCloseDisplay(dpy);
}

}  // namespace
