// Drawing operations: pixel conventions, the raster-operation engine through
// monochrome masks, stretching, device-context state and image lists.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gui_test_surface.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/colors.h"
#include "platform/gui/gdi_objects.h"
#include "platform/gui/image_list.h"
#include "platform/gui/picture.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = 0, kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0),
                   kBlue = RGB(0, 0, 255);

// Pixels inside r have colour in, the rest out.
void ExpectArea(const TestSurface& s, int w, int h, const RECT& r, COLORREF in, COLORREF out) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      EXPECT_EQ(s.At(x, y), PtInRect(&r, {x, y}) ? in : out) << "at " << x << "," << y;
}

TEST(PixelConventions, FillRectExcludesRightAndBottomEdges) {
  TestSurface s(6, 5);
  HBRUSH red = CreateSolidBrush(kRed);
  RECT r{1, 1, 4, 3};
  FillRect(s.dc(), &r, red);
  DeleteObject(red);
  ExpectArea(s, 6, 5, r, kRed, kWhite);
}

TEST(PixelConventions, LineLeavesOutItsEndPoint) {
  TestSurface s(8, 8);
  MoveToEx(s.dc(), 1, 1, nullptr);
  LineTo(s.dc(), 6, 1);
  LineTo(s.dc(), 6, 6);
  EXPECT_EQ(s.At(1, 1), kBlack);
  EXPECT_EQ(s.At(5, 1), kBlack);
  EXPECT_EQ(s.At(6, 1), kBlack);  // the second line starts there
  EXPECT_EQ(s.At(6, 5), kBlack);
  EXPECT_EQ(s.At(6, 6), kWhite);  // end point of the last line
  EXPECT_EQ(s.At(0, 1), kWhite);
}

TEST(PixelConventions, RectangleFramesWithPenAndFillsWithBrush) {
  TestSurface s(7, 7);
  HBRUSH red = CreateSolidBrush(kRed);
  HGDIOBJ old = SelectObject(s.dc(), red);
  Rectangle(s.dc(), 1, 1, 5, 5);
  EXPECT_EQ(s.At(1, 1), kBlack);
  EXPECT_EQ(s.At(4, 4), kBlack);  // the frame lies inside right and bottom
  EXPECT_EQ(s.At(2, 2), kRed);
  EXPECT_EQ(s.At(3, 3), kRed);
  EXPECT_EQ(s.At(5, 5), kWhite);
  // Without a pen the filled area loses its right column and bottom row.
  SelectObject(s.dc(), GetStockObject(NULL_PEN));
  Rectangle(s.dc(), 0, 0, 7, 7);
  EXPECT_EQ(s.At(5, 5), kRed);
  EXPECT_EQ(s.At(6, 6), kWhite);
  SelectObject(s.dc(), old);
  DeleteObject(red);
}

TEST(PixelConventions, PolygonFillsPixelCentresInside) {
  TestSurface s(6, 6);
  HBRUSH red = CreateSolidBrush(kRed);
  SelectObject(s.dc(), red);
  SelectObject(s.dc(), GetStockObject(NULL_PEN));
  const POINT square[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
  Polygon(s.dc(), square, 4);
  ExpectArea(s, 6, 6, {1, 1, 5, 4}, kRed, kWhite);
  DeleteObject(red);
}

TEST(Shapes, ArcRunsCounterClockwiseFromStartToEnd) {
  TestSurface s(21, 21);
  Arc(s.dc(), 0, 0, 21, 21, 21, 10, 10, -1);  // the top-right quarter
  EXPECT_EQ(s.At(20, 10), kBlack);
  EXPECT_EQ(s.At(10, 0), kBlack);
  EXPECT_EQ(s.At(17, 3), kBlack);
  EXPECT_EQ(s.At(0, 10), kWhite);
  EXPECT_EQ(s.At(10, 20), kWhite);
  EXPECT_EQ(s.At(3, 3), kWhite);
}

TEST(Shapes, SunkenEdgeShadesAndAdjustsTheRectangle) {
  TestSurface s(10, 10);
  RECT r{0, 0, 10, 10};
  DrawEdge(s.dc(), &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  EXPECT_EQ(r, (TRect{2, 2, 8, 8}));
  EXPECT_EQ(s.At(0, 5), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(s.At(1, 5), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(s.At(9, 5), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(s.At(8, 5), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(s.At(5, 5), kWhite);  // no BF_MIDDLE: the inside stays
}

// Every ternary code against all eight pattern/source/destination
// combinations, the source a monochrome mask mapped through the
// destination's text (0 -> black) and background (1 -> white) colours.
TEST(RasterOperations, GenericEngineFollowsEveryCodesTruthTable) {
  TestSurface mask(2, 1, kBlack, 1);
  SetPixel(mask.dc(), 1, 0, kWhite);
  HBRUSH brushes[2] = {CreateSolidBrush(kBlack), CreateSolidBrush(kWhite)};
  for (int code = 0; code < 256; ++code) {
    for (int p = 0; p < 2; ++p)
      for (int sBit = 0; sBit < 2; ++sBit)
        for (int d = 0; d < 2; ++d) {
          TestSurface dest(1, 1, d ? kWhite : kBlack);
          SelectObject(dest.dc(), brushes[p]);
          SetTextColor(dest.dc(), kBlack);
          SetBkColor(dest.dc(), kWhite);
          BitBlt(dest.dc(), 0, 0, 1, 1, mask.dc(), sBit, 0, DWORD(code) << 16);
          const bool bit = (code >> (p * 4 + sBit * 2 + d)) & 1;
          ASSERT_EQ(dest.At(0, 0), bit ? kWhite : kBlack) << "code " << code << " P" << p << " S" << sBit << " D" << d;
        }
  }
  DeleteObject(brushes[0]);
  DeleteObject(brushes[1]);
}

TEST(RasterOperations, DspdxaxPaintsTheBrushWhereTheMaskIsWhite) {
  // The disabled-glyph step: highlight through a mask, text black, back white.
  TestSurface mask(3, 1, kBlack, 1);
  SetPixel(mask.dc(), 1, 0, kWhite);
  TestSurface dest(3, 1, kBlue);
  HBRUSH red = CreateSolidBrush(kRed);
  SelectObject(dest.dc(), red);
  SetTextColor(dest.dc(), kBlack);
  SetBkColor(dest.dc(), kWhite);
  BitBlt(dest.dc(), 0, 0, 3, 1, mask.dc(), 0, 0, 0x00E20746);
  EXPECT_EQ(dest.At(0, 0), kBlue);
  EXPECT_EQ(dest.At(1, 0), kRed);
  EXPECT_EQ(dest.At(2, 0), kBlue);
  DeleteObject(red);
}

TEST(RasterOperations, ColourToMonochromeMarksTheSourceBackgroundWhite) {
  TestSurface colour(3, 1);
  colour.SetRow(0, {kRed, kGreen, kRed});
  SetBkColor(colour.dc(), kGreen);
  TestSurface mono(3, 1, kBlack, 1);
  BitBlt(mono.dc(), 0, 0, 3, 1, colour.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(mono.At(0, 0), kBlack);
  EXPECT_EQ(mono.At(1, 0), kWhite);
  EXPECT_EQ(mono.At(2, 0), kBlack);
}

TEST(RasterOperations, OverlappingCopyWithinOneBitmapReadsTheOldPixels) {
  TestSurface s(4, 1);
  s.SetRow(0, {kRed, kGreen, kBlue});
  BitBlt(s.dc(), 1, 0, 3, 1, s.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(s.At(1, 0), kRed);
  EXPECT_EQ(s.At(2, 0), kGreen);
  EXPECT_EQ(s.At(3, 0), kBlue);
}

TEST(Stretching, NearestDoublesEachPixel) {
  TestSurface src(3, 1);
  src.SetRow(0, {kRed, kGreen, kBlue});
  const COLORREF order[3] = {kRed, kGreen, kBlue};
  TestSurface dest(6, 2);
  StretchBlt(dest.dc(), 0, 0, 6, 2, src.dc(), 0, 0, 3, 1, SRCCOPY);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(dest.At(x, y), order[x / 2]) << x << "," << y;
  // A negative width mirrors: the right edge is x + width + 1.
  StretchBlt(dest.dc(), 5, 0, -6, 2, src.dc(), 0, 0, 3, 1, SRCCOPY);
  for (int x = 0; x < 6; ++x) EXPECT_EQ(dest.At(x, 1), order[2 - x / 2]) << x;
  // At the source's own size a copy is the source, and a mirrored one still mirrors.
  TestSurface same(3, 1);
  SetStretchBltMode(same.dc(), HALFTONE);
  StretchBlt(same.dc(), 0, 0, 3, 1, src.dc(), 0, 0, 3, 1, SRCCOPY);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(same.At(x, 0), order[x]) << x;
  StretchBlt(same.dc(), 2, 0, -3, 1, src.dc(), 0, 0, 3, 1, SRCCOPY);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(same.At(x, 0), order[2 - x]) << x;
  // A negative height mirrors the rows as a negative width the columns.
  TestSurface column(1, 3);
  for (int y = 0; y < 3; ++y) SetPixel(column.dc(), 0, y, order[y]);
  TestSurface tall(2, 6);
  StretchBlt(tall.dc(), 0, 5, 2, -6, column.dc(), 0, 0, 1, 3, SRCCOPY);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(tall.At(x, y), order[2 - y / 2]) << x << "," << y;
}

// Plain and transparent stretched copies against nearest sampling worked
// out here: enlarged, shrunk, mirrored on either side, from a source
// rectangle partly or far outside its bitmap, onto a target partly outside its own
// or clipped, at 32 and 24 bits a pixel; pixels without a source, or whose
// source has the transparent colour, keep the target's colour. Each plain
// copy is also made as an OR onto black, which takes the general way through
// a converted and resampled copy of the source.
TEST(Stretching, PlainCopiesTakeTheNearestSourcePixelWhereverTheyLie) {
  constexpr int kSw = 5, kSh = 4, kDw = 9, kDh = 7;
  auto colour = [](int x, int y) { return RGB(x * 40 + 10, y * 60 + 5, 7); };
  TestSurface src(kSw, kSh);
  for (int y = 0; y < kSh; ++y)
    for (int x = 0; x < kSw; ++x) SetPixel(src.dc(), x, y, colour(x, y));
  struct TCase {
    int x, y, w, h, xs, ys, ws, hs;
    RECT clip;
    int bits;
    bool halftone;
    bool transparent = false;  // the colour of source pixel 2,1 left out
  };
  const RECT all{0, 0, kDw, kDh};
  const TCase cases[] = {
      {0, 0, 9, 7, 0, 0, 5, 4, all, 32, false},     {1, 2, 3, 2, 0, 0, 5, 4, all, 32, false},
      {8, 0, -9, 7, 0, 0, 5, 4, all, 32, false},    {0, 6, 9, -7, 4, 0, -5, 4, all, 32, false},
      {0, 0, 9, 7, -2, -1, 6, 5, all, 32, false},   {8, 0, -9, 7, -2, 1, 6, 4, all, 32, false},
      {6, 5, 8, 6, 1, 1, 3, 3, all, 32, false},     {2, 0, 5, 7, 0, 0, 5, 4, {0, 1, 5, 6}, 32, false},
      {-1, 0, 9, 7, 3, 0, 1, 4, all, 32, false},    {0, 0, 9, 7, 5, 0, 1, 4, all, 32, false},
      {0, 0, 9, 7, 1 << 28, 0, 1, 4, all, 32, false}, {0, 0, 9, 7, -(1 << 28), 0, 1, 4, all, 32, false},
      {0, 0, 5, 7, 6, 0, 5, 4, all, 32, false},     {0, 0, 9, 7, 1, 0, 2, 4, all, 32, false},
      {0, 0, 9, 7, 0, 0, 5, 4, {2, 1, 7, 5}, 32, false}, {0, 0, 9, 7, 0, 0, 5, 4, all, 24, false},
      {2, 1, 5, 4, 0, 0, 5, 4, all, 32, true},      {3, 3, -5, -4, 0, 0, 5, 4, all, 24, true},
      {0, 0, 9, 7, -1, 0, 5, 4, {1, 1, 8, 6}, 32, false, true}, {4, 2, 4, 3, 1, 0, 4, 4, all, 24, false, true},
  };
  for (const TCase& c : cases)
    for (const DWORD rop : {SRCCOPY, SRCPAINT}) {
      if (c.transparent && rop != SRCCOPY) continue;
      SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h << " from " << c.xs << "," << c.ys
                                      << " " << c.ws << "x" << c.hs << ", " << c.bits << " bits, rop " << rop);
      const COLORREF marker = rop == SRCCOPY ? RGB(1, 2, 3) : kBlack;
      TestSurface dest(kDw, kDh, marker, c.bits);
      if (c.halftone) SetStretchBltMode(dest.dc(), HALFTONE);
      const int saved = SaveDC(dest.dc());
      IntersectClipRect(dest.dc(), c.clip.Left, c.clip.Top, c.clip.Right, c.clip.Bottom);
      if (c.transparent) TransparentBlt(dest.dc(), c.x, c.y, c.w, c.h, src.dc(), c.xs, c.ys, c.ws, c.hs, colour(2, 1));
      else StretchBlt(dest.dc(), c.x, c.y, c.w, c.h, src.dc(), c.xs, c.ys, c.ws, c.hs, rop);
      RestoreDC(dest.dc(), saved);
      const int left = c.w < 0 ? c.x + c.w + 1 : c.x, top = c.h < 0 ? c.y + c.h + 1 : c.y;
      const int sl = c.ws < 0 ? c.xs + c.ws + 1 : c.xs, st = c.hs < 0 ? c.ys + c.hs + 1 : c.ys;
      const int w = std::abs(c.w), h = std::abs(c.h), sw = std::abs(c.ws), sh = std::abs(c.hs);
      for (int y = 0; y < kDh; ++y)
        for (int x = 0; x < kDw; ++x) {
          COLORREF want = marker;
          if (x >= left && x < left + w && y >= top && y < top + h && PtInRect(&c.clip, {x, y})) {
            const int tx = (c.w < 0) != (c.ws < 0) ? w - 1 - (x - left) : x - left;
            const int ty = (c.h < 0) != (c.hs < 0) ? h - 1 - (y - top) : y - top;
            const int sx = sl + (2 * tx + 1) * sw / (2 * w), sy = st + (2 * ty + 1) * sh / (2 * h);
            if (sx >= 0 && sx < kSw && sy >= 0 && sy < kSh && !(c.transparent && sx == 2 && sy == 1))
              want = colour(sx, sy);
          }
          ASSERT_EQ(dest.At(x, y), want) << "at " << x << "," << y;
        }
    }
}

// A stretched copy onto 32 bits keeps each source pixel's alpha, whichever
// way it takes (rows copied whole, one column filled, columns picked one by
// one); a brush's colour on one bit is black or white by its lightness.
TEST(Stretching, PixelsKeepTheirAlphaOnThirtyTwoBitsAndTheirLightnessOnOne) {
  const std::vector<Pixel> pixels = {0x11102030, 0x22405060, 0x33708090, 0x44A0B0C0, 0x55D0E0F0, 0x66010203};
  HBITMAP source = CreateBitmap(3, 2, 1, 32, pixels.data());
  HDC from = CreateCompatibleDC(nullptr);
  SelectObject(from, source);
  struct TCase {
    int w, h, xs, ws;
  };
  for (const TCase c : {TCase{3, 4, 0, 3}, TCase{5, 2, 1, 1}, TCase{6, 3, 0, 3}, TCase{-6, 2, 0, 3}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " from " << c.xs << " " << c.ws);
    TestSurface dest(6, 4);
    StretchBlt(dest.dc(), c.w < 0 ? -c.w - 1 : 0, 0, c.w, c.h, from, c.xs, 0, c.ws, 2, SRCCOPY);
    const GdiBitmap& out = *dest.bitmap();
    const int w = std::abs(c.w);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < w; ++x) {
        const int tx = c.w < 0 ? w - 1 - x : x;
        const int sx = c.xs + (2 * tx + 1) * c.ws / (2 * w), sy = (2 * y + 1) * 2 / (2 * c.h);
        ASSERT_EQ(out.pixels[size_t(y * 6 + x)], pixels[size_t(sy * 3 + sx)]) << "at " << x << "," << y;
      }
  }
  const std::pair<COLORREF, COLORREF> shades[] = {{RGB(128, 128, 128), kWhite}, {RGB(127, 127, 127), kBlack},
                                                  {RGB(255, 0, 0), kBlack}, {RGB(0, 255, 0), kWhite}};
  for (const auto& [shade, want] : shades) EXPECT_EQ(TestSurface(2, 1, shade, 1).At(1, 0), want) << shade;
  DeleteDC(from);
  DeleteObject(source);
}

TEST(Stretching, HalftoneAveragesTheCoveredPixels) {
  TestSurface src(2, 1, kBlack);
  SetPixel(src.dc(), 1, 0, kWhite);
  TestSurface dest(1, 1);
  SetStretchBltMode(dest.dc(), HALFTONE);
  StretchBlt(dest.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(dest.At(0, 0), RGB(128, 128, 128));
}

// A plain stretched copy is the same whichever way it is made: each case is
// made as a copy and again as an OR onto black, which reads a converted and
// resampled copy of the source, and the two targets must agree, at fewer
// than 32 bits a pixel in every stored bit; at 16 and 8 bits a pixel, from a
// mono source onto colour (which takes the target's text and background
// colours), HALFTONE stretched in one direction only, and within one bitmap
// (against the same copy from a copy of it). The source's pixels have their
// alpha set, which a transparent copy does not compare with its colour.
TEST(Stretching, PlainCopiesAgreeWithTheGeneralWay) {
  constexpr int kW = 8, kH = 6;
  std::vector<Pixel> pixels(kW * kH);
  for (int i = 0; i < kW * kH; ++i) pixels[size_t(i)] = 0xFF000000u | Pixel(i * 0x050B13 + 0x203040);
  struct TCase {
    int bits;
    bool mono, halftone, within;
    int x, y, w, h, xs, ys, ws, hs;
  };
  const TCase cases[] = {
      {16, false, false, false, 0, 0, 8, 6, 1, 1, 3, 2},  {8, false, false, false, 7, 0, -8, 6, 0, 0, 8, 6},
      {32, true, false, false, 0, 0, 8, 6, 0, 0, 4, 3},   {24, false, true, false, 1, 0, 3, 3, 0, 0, 3, 2},
      {32, false, true, false, 0, 0, 5, 6, 0, 0, 8, 6},   {32, false, false, true, 1, 1, 7, 5, 0, 0, 4, 3},
      {32, false, false, true, 0, 0, 6, 5, 1, 1, 4, 4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits" << (c.mono ? ", mono source" : "") << (c.halftone ? ", halftone" : "")
                                    << (c.within ? ", within" : "") << ", " << c.x << "," << c.y << " " << c.w << "x" << c.h);
    TestSurface src(kW, kH, kBlack, c.mono ? 1 : 32);
    if (c.mono)
      for (int i = 0; i < kW * kH; ++i) SetPixel(src.dc(), i % kW, i / kW, i % 3 ? kWhite : kBlack);
    else
      src.bitmap()->pixels = pixels;
    TestSurface copied(kW, kH, kBlack, c.bits), general(kW, kH, kBlack, c.bits);
    for (TestSurface* s : {&copied, &general}) {
      SetTextColor(s->dc(), RGB(200, 30, 60));
      SetBkColor(s->dc(), RGB(20, 150, 90));
      if (c.halftone) SetStretchBltMode(s->dc(), HALFTONE);
    }
    if (c.within) {
      copied.bitmap()->pixels = general.bitmap()->pixels = pixels;
      StretchBlt(copied.dc(), c.x, c.y, c.w, c.h, copied.dc(), c.xs, c.ys, c.ws, c.hs, SRCCOPY);
      StretchBlt(general.dc(), c.x, c.y, c.w, c.h, src.dc(), c.xs, c.ys, c.ws, c.hs, SRCCOPY);
    } else {
      StretchBlt(copied.dc(), c.x, c.y, c.w, c.h, src.dc(), c.xs, c.ys, c.ws, c.hs, SRCCOPY);
      StretchBlt(general.dc(), c.x, c.y, c.w, c.h, src.dc(), c.xs, c.ys, c.ws, c.hs, SRCPAINT);
    }
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) ASSERT_EQ(copied.At(x, y), general.At(x, y)) << "at " << x << "," << y;
    if (c.bits < 32) {
      EXPECT_EQ(copied.bitmap()->pixels, general.bitmap()->pixels);
    }
  }
  TestSurface src(kW, kH), dest(kW, kH, kWhite);
  src.bitmap()->pixels = pixels;
  TransparentBlt(dest.dc(), 0, 0, kW, kH, src.dc(), 0, 0, kW, kH, src.At(1, 1));
  EXPECT_EQ(dest.At(1, 1), kWhite);
  EXPECT_EQ(dest.At(2, 1), src.At(2, 1));
}

TEST(DeviceContextState, OriginAndClipApplyUntilRestored) {
  TestSurface s(6, 6);
  HBRUSH red = CreateSolidBrush(kRed);
  const int saved = SaveDC(s.dc());
  SetViewportOrgEx(s.dc(), 2, 2, nullptr);
  IntersectClipRect(s.dc(), 0, 0, 2, 3);
  RECT all{-10, -10, 10, 10};
  FillRect(s.dc(), &all, red);
  RestoreDC(s.dc(), saved);
  ExpectArea(s, 6, 6, {2, 2, 4, 5}, kRed, kWhite);
  FillRect(s.dc(), &all, red);  // origin and clip are gone
  EXPECT_EQ(s.At(0, 0), kRed);
  EXPECT_EQ(s.At(5, 5), kRed);
  DeleteObject(red);
}

TEST(DeviceContextState, PatternBrushIsAlignedToTheBrushOrigin) {
  HBITMAP pattern = CreateBitmap(8, 8, 1, 32, nullptr);
  HDC p = CreateCompatibleDC(nullptr);
  SelectObject(p, pattern);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) SetPixel(p, x, y, (x + y) % 2 ? kRed : kBlue);
  HBRUSH brush = CreatePatternBrush(pattern);
  DeleteDC(p);
  DeleteObject(pattern);  // the brush keeps its own copy
  TestSurface s(10, 2);
  RECT r{3, 0, 10, 2};
  FillRect(s.dc(), &r, brush);
  EXPECT_EQ(s.At(3, 0), kRed);  // (3 + 0) is odd wherever the fill starts
  EXPECT_EQ(s.At(4, 0), kBlue);
  SetBrushOrgEx(s.dc(), 1, 0, nullptr);
  FillRect(s.dc(), &r, brush);
  EXPECT_EQ(s.At(3, 0), kBlue);
  DeleteObject(brush);
}

TEST(DeviceContextState, ObjectDeletedWhileSelectedLivesUntilDeselected) {
  TestSurface s(2, 1);
  HBRUSH red = CreateSolidBrush(kRed);
  HGDIOBJ old = SelectObject(s.dc(), red);
  EXPECT_TRUE(DeleteObject(red));
  PatBlt(s.dc(), 0, 0, 1, 1, PATCOPY);
  EXPECT_EQ(s.At(0, 0), kRed);
  SelectObject(s.dc(), old);  // frees the brush now
  EXPECT_FALSE(DeleteObject(GetStockObject(WHITE_BRUSH)));
}

// A window's DC: device (0, 0) at an origin of its backing bitmap, limited
// to the window's visible part.
TEST(DeviceContextState, TargetDcDrawsAtItsOriginWithinItsVisibleRegion) {
  TestSurface backing(8, 8);
  HDC window = CreateTargetDC(backing.bitmap(), {2, 3});
  window->visibleRegion = Region({2, 3, 5, 5});
  window->InvalidateClip();
  HBRUSH red = CreateSolidBrush(kRed);
  RECT all{0, 0, 100, 100};
  FillRect(window, &all, red);
  ExpectArea(backing, 8, 8, {2, 3, 5, 5}, kRed, kWhite);
  EXPECT_EQ(GetPixel(window, 0, 0), kRed);
  RECT box;
  GetClipBox(window, &box);
  EXPECT_EQ(box, (TRect{0, 0, 3, 2}));
  DeleteDC(window);
  DeleteObject(red);
}

TEST(ChangeNotifications, DrawingOnABitmapReachesItsPicture) {
  TPicture picture;
  int changes = 0;
  picture.OnChange = [&](TObject*) { ++changes; };
  picture.Bitmap()->SetSize(4, 4);
  const int afterSize = changes;
  EXPECT_GT(afterSize, 0);
  picture.Bitmap()->Canvas()->FillRect(Rect(0, 0, 2, 2));
  EXPECT_GT(changes, afterSize);
  TFont font;
  int fontChanges = 0;
  font.OnChange = [&](TObject*) { ++fontChanges; };
  font.SetSize(10);
  EXPECT_EQ(font.Height(), -13);
  font.SetSize(10);  // unchanged: no notice
  EXPECT_EQ(fontChanges, 1);
}

TEST(ImageLists, DrawMaskedAndDisabled) {
  TBitmap glyph;
  glyph.SetSize(3, 1);
  glyph.Canvas()->SetPixels(0, 0, clFuchsia);
  glyph.Canvas()->SetPixels(1, 0, clBlack);
  glyph.Canvas()->SetPixels(2, 0, clFuchsia);
  TImageList list(nullptr, 3, 1);
  EXPECT_EQ(list.AddMasked(&glyph, clFuchsia), 0);
  TBitmap target;
  target.SetSize(5, 3);
  target.Canvas()->Brush()->SetColor(clGreen);
  target.Canvas()->FillRect(Rect(0, 0, 5, 3));
  list.Draw(target.Canvas(), 0, 0, 0, true);
  EXPECT_EQ(target.Canvas()->Pixels(0, 0), clGreen);
  EXPECT_EQ(target.Canvas()->Pixels(1, 0), clBlack);
  EXPECT_EQ(target.Canvas()->Pixels(2, 0), clGreen);
  // Disabled: shadow in place, highlight one pixel down and right.
  list.Draw(target.Canvas(), 0, 1, 0, false);
  EXPECT_EQ(COLORREF(target.Canvas()->Pixels(1, 1)), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(COLORREF(target.Canvas()->Pixels(2, 2)), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(target.Canvas()->Pixels(0, 1), clGreen);
  EXPECT_THROW(list.Delete(1), EInvalidOperation);
}

}  // namespace
