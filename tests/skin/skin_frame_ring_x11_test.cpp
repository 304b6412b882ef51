// Every pixel of a skinned frame is painted, on a real X server (run under
// Xvfb), in each of the six styles (the five built-in ones and a skin file)
// and each border style with a frame. The window is shown over a white root
// and over a black one, and what it held before it repainted itself is the
// root's colour too: a pixel its frame leaves unpainted (the ring three
// pixels in from the edges, where the client area of a sizeable frame begins
// one pixel further in than the bands) shows white in one and black in the
// other, where every painted pixel is the same in both.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "platform/gui/application.h"
#include "platform/gui/controls.h"
#include "platform/gui/gdi_objects.h"
#include "platform/gui/window_backend.h"
#include "skin/file_theme.h"
#include "skin/skin_form.h"
#include "tests/platform/gui/x11_test_support.h"
#include "tests/skin/skin_frame_fixture.h"

#define Region XlibRegion
#include <X11/Xutil.h>
#undef Region

namespace {

constexpr int kLeft = 120, kTop = 100, kWidth = 300, kHeight = 200;

void InvalidateTree(TWinControl* control) {
  control->Invalidate();
  for (int i = 0; i < control->ControlCount(); ++i)
    if (auto* child = dynamic_cast<TWinControl*>(control->Controls(i))) InvalidateTree(child);
}

class FrameRingX11 : public XDisplayTest {
protected:
  // The screen under the window, row by row, as 0x00RRGGBB.
  std::vector<uint32_t> Grab() {
    XImage* image = XGetImage(dpy_, DefaultRootWindow(dpy_), kLeft, kTop, kWidth, kHeight, AllPlanes, ZPixmap);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
  }

  // The window shown over a root of the colour after it painted itself over
  // that colour; Shape gets which pixels its region keeps.
  std::vector<uint32_t> Render(TBorderStyle border, TsuiUIStyle style, uint32_t rgb, std::vector<bool>& shape) {
    XSetWindowBackground(dpy_, DefaultRootWindow(dpy_), rgb);
    XClearWindow(dpy_, DefaultRootWindow(dpy_));
    XSync(dpy_, False);
    auto* form = new TForm(Application);
    auto* theme = new TsuiBuiltInFileTheme(form);
    if (style == FromThemeFile) skintest::LoadMainSkin(theme);
    form->SetBorderStyle(border);
    form->SetBounds(kLeft, kTop, kWidth, kHeight);
    form->SetCaption("Záloha");
    auto* frame = new TsuiForm(form);
    frame->SetFileTheme(theme);
    frame->SetUIStyle(style);
    form->Show();
    const HWND h = form->Handle();
    EXPECT_TRUE(PumpUntilShown(dpy_, GetNativeWindowId(h)));
    Application->ProcessMessages();
    HBITMAP backing = GetWindowBackingBitmap(h);
    std::fill(backing->pixels.begin(), backing->pixels.end(), rgb);
    SetWindowPos(h, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    InvalidateTree(form);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    const bool shaped = GetWindowRgn(h, region) != RGN_ERROR;
    shape.assign(size_t(kWidth) * kHeight, true);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) shape[y * kWidth + x] = !shaped || region->region.Contains(x, y);
    DeleteObject(region);
    std::vector<uint32_t> pixels;
    EXPECT_TRUE(PumpUntil([&] {
      UpdateWindow(h);
      const HBITMAP painted = GetWindowBackingBitmap(h);
      pixels = Grab();
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          if (shape[y * kWidth + x] && pixels[y * kWidth + x] != (painted->Row(y)[x] & 0xFFFFFF)) return false;
      return true;
    }));
    form->Free();
    Application->ProcessMessages();
    return pixels;
  }
};

TEST_F(FrameRingX11, EveryPixelOfTheFrameIsPaintedInEveryStyleAndBorder) {
  const TsuiUIStyle styles[] = {FromThemeFile, MacOS, WinXP, DeepBlue, Protein, BlueGlass};
  const TBorderStyle borders[] = {bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin};
  for (const TsuiUIStyle style : styles) {
    for (const TBorderStyle border : borders) {
      SCOPED_TRACE(UIStyleNames()[style] + ", border style " + std::to_string(border));
      std::vector<bool> shape;
      const std::vector<uint32_t> overWhite = Render(border, style, 0xFFFFFF, shape);
      const std::vector<uint32_t> overBlack = Render(border, style, 0x000000, shape);
      std::ostringstream unpainted;
      int count = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          if (shape[y * kWidth + x] && overWhite[y * kWidth + x] != overBlack[y * kWidth + x] && ++count <= 8)
            unpainted << " (" << x << "," << y << ")";
      EXPECT_EQ(count, 0) << "pixels left unpainted, e.g." << unpainted.str();
    }
  }
}

}  // namespace
