// Raster helpers: colour conversion rules between monochrome and colour
// bitmaps, brush pattern lookup and the clipped fills every shape ends in.
#include "platform/gui/raster.h"

namespace gdi_detail {

// Converts pixels between monochrome and colour, and writes brush and pen pixels into the bitmap a
// device context targets. FillWithBrush and PlotPen do the writing: both stop when there is no
// target, stay inside the DC's clip rectangles and pass each result through ToTargetFormat.
// Positions are target coordinates, and BrushPixel subtracts the device and brush origins to find
// its place in the pattern.
uint8_t Rop2ToRop3(int rop2) {
  // For rop2 13 the table is 12, so bits 2 and 3 are set, both with pen 1; that sets i = 4 to 7
  // and gives 0xF0, a plain pattern copy.
  const int table = (rop2 - 1) & 0xF;  // bit (pen * 2 + dest)
  uint8_t code = 0;
  for (int i = 0; i < 8; ++i) {
    const int pen = (i & 4) ? 1 : 0, dest = i & 1;
    if (table >> (pen * 2 + dest) & 1) code |= uint8_t(1 << i);
  }
  return code;
}

Pixel MonoToColor(Pixel mono, const DeviceContext& dest) {
  return ColorToPixel((mono & kRgbMask) ? dest.state.bkColor : dest.state.textColor);
}

Pixel ColorToMono(Pixel color, COLORREF sourceBk) {
  return (color & kRgbMask) == ColorToPixel(sourceBk) ? kMonoWhite : 0;
}

Pixel BrushPixel(const DeviceContext& dc, const GdiBrush& brush, int tx, int ty) {
  if (brush.style != BS_PATTERN || brush.pattern.empty()) return ColorToPixel(brush.color);
  const int dx = tx - dc.deviceOrigin.X - dc.state.brushOrg.X;
  const int dy = ty - dc.deviceOrigin.Y - dc.state.brushOrg.Y;
  // The second modulo keeps the index non-negative left of the origin: with width 8, dx = -3 gives
  // -3, then 5.
  const int px = ((dx % brush.patternWidth) + brush.patternWidth) % brush.patternWidth;
  const int py = ((dy % brush.patternHeight) + brush.patternHeight) % brush.patternHeight;
  const Pixel p = brush.pattern[size_t(py) * brush.patternWidth + px];
  return brush.patternMono ? MonoToColor(p, dc) : p;
}

bool Visible(DeviceContext& dc, int tx, int ty) {
  for (const TRect& c : dc.ClipRects())
    if (tx >= c.Left && tx < c.Right && ty >= c.Top && ty < c.Bottom) return true;
  return false;
}

void FillWithBrush(DeviceContext& dc, const TRect& targetRect, const GdiBrush& brush, uint8_t rop3) {
  GdiBitmap* target = dc.Target();
  if (!target || brush.style == BS_NULL) return;
  const bool solid = brush.style != BS_PATTERN;
  const Pixel solidPixel = ToTargetFormat(*target, ColorToPixel(brush.color));
  if (solid && rop3 == 0xF0) {  // a plain fill, the common case: a span at a time
    ForEachSpan(dc, targetRect, [&](int x0, int x1, int y) {
      Pixel* row = target->Row(y);
      std::fill(row + x0, row + x1, solidPixel);
    });
    return;
  }
  ForEachSpan(dc, targetRect, [&](int x0, int x1, int y) {
    Pixel* row = target->Row(y);
    for (int x = x0; x < x1; ++x) {
      const Pixel p = solid ? solidPixel : ToTargetFormat(*target, BrushPixel(dc, brush, x, y));
      // Rop3 can set bits outside the colour through its complements, so the result is converted
      // again before it is stored.
      row[x] = ToTargetFormat(*target, Rop3(rop3, p, 0, row[x]));
    }
  });
}

void PlotPen(DeviceContext& dc, int tx, int ty, COLORREF color) {
  GdiBitmap* target = dc.Target();
  if (!target || !Visible(dc, tx, ty)) return;
  Pixel& d = target->Row(ty)[tx];
  d = ToTargetFormat(*target, Rop3(Rop2ToRop3(dc.state.rop2), ToTargetFormat(*target, ColorToPixel(color)), 0, d));
}

}  // namespace gdi_detail
