// The frame bands of the skinned frames; see frame_bands.h. The client
// insets follow the system frame the window layer emulates (3 pixels for
// dialog frames, 4 for sizeable ones).
#include "skin/frame_bands.h"

#include <algorithm>

#include "platform/gui/bitmap.h"
#include "platform/gui/forms.h"
#include "skin/file_theme.h"
#include "skin/skin_menu_bar.h"
#include "skin/title_bar.h"
#include "skin/window_region.h"

namespace {

// Skin keys of the frame (colours, bitmaps, integers, booleans).
enum : uint8_t { kTransColor = 0, kFormColor = 2 };
// Each kind of record has its own numbering, so the same number recurs: 5 is the left border among
// bitmaps and the title's minimum Y among integers.
enum : uint8_t { kLeftBorder = 5, kRightBorder = 6, kBottom1 = 7, kBottom2 = 8, kBottom3 = 9 };
enum : uint8_t { kTitleMinY = 5, kTitleMaxY = 6, kBottomMinY = 7, kBottomMaxY = 8 };
enum : uint8_t { kBottomThreeSections = 1, kTitleNeedRegion = 2, kBottomNeedRegion = 3 };
// SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE again, while the other flags keep position,
// size, order and activation.
constexpr UINT kFrameChanged = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;
constexpr int kMaxSystemFrame = 12;
constexpr int kFallbackSystemFrame = 4;

// A missing picture measures 0, which the layout code reads as a band the skin does not have.
int PictureWidth(TBitmap* b) { return b ? b->Width() : 0; }
int PictureHeight(TBitmap* b) { return b ? b->Height() : 0; }

void StretchInto(TCanvas* canvas, TBitmap* picture, const TRect& r) {
  if (picture && !picture->Empty() && r.Width() > 0 && r.Height() > 0) canvas->StretchDraw(r, picture);
}

// The window region cuts the title picture's transparent corners away, but
// the pixels stay in the window's own image (and in every grab of it): they
// take the frame's colour instead of the key colour.
void DrawWithoutKey(TCanvas* canvas, int x, int y, TBitmap* piece, TColor key, TColor back) {
  ReplaceBitmapColor(piece, key, back);
  canvas->Draw(x, y, piece);
}

void CopyWithoutKey(TCanvas* canvas, const TRect& dest, TCanvas* from, const TRect& src, TColor key, TColor back) {
  // The pixels are copied first because recolouring changes the bitmap it works on, and the source
  // must keep its key colour. Only the top-left corner of dest is used; the size comes from src.
  TBitmap piece;
  piece.SetPixelFormat(pf24bit);
  piece.SetSize(src.Width(), src.Height());
  piece.Canvas()->CopyRect(Rect(0, 0, src.Width(), src.Height()), from, src);
  DrawWithoutKey(canvas, dest.Left, dest.Top, &piece, key, back);
}

}  // namespace

void FillNormalized(TCanvas* canvas, TRect r, TColor color) {
  // Callers compute their strips by subtraction, so the edges may arrive in reverse order. The
  // rectangle is passed by value and the swap stays local.
  if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
  if (r.Left > r.Right) std::swap(r.Left, r.Right);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(color);
  canvas->FillRect(r);
}

TFrameBands::TFrameBands() : BottomImage(std::make_unique<TBitmap>()) { BottomImage->SetPixelFormat(pf24bit); }

TFrameBands::~TFrameBands() = default;

int TFrameBands::SaneFrame(int value) {
  // A negative or very large result does not describe a real frame, so 4 is assumed: 3 stays 3,
  // while -8 and 40 both become 4.
  return value < 0 || value > kMaxSystemFrame ? kFallbackSystemFrame : value;
}

void TFrameBands::Measure(TCustomForm* form) {
  // The window has to exist before client coordinates can be converted to screen coordinates.
  form->HandleNeeded();
  const TRect client = form->ClientRect();
  // The distance from the client's lower edge to the window's: a form at top 100 and 300 high,
  // whose client ends at screen row 396, has a frame of 4.
  SysBottomFrame = SaneFrame(form->Top() + form->Height() - form->ClientToScreen(Point(client.Right, client.Bottom)).Y);
  SysLeftFrame = SaneFrame(form->ClientToScreen(Point(0, 0)).X - form->Left());
}

int TFrameBands::BorderQueryAnswer() const {
  // A skin's border counts as at least 4 pixels; without one, a system frame of 4 answers 3.
  return SkinLeftWidth ? std::max(SkinLeftWidth, 4) : SysBottomFrame - 1;
}

void TFrameBands::AdjustClientRect(RECT& r, const RECT& p, int borderWidth) const {
  const int x = p.Left, y = p.Top, cx = p.Width(), cy = p.Height();
  // The formulas below subtract the system frame in advance, so that the rectangle comes out right
  // once that frame is taken off it. Frames under 4 count as 4 here, which is what makes a
  // dialog's client inset one pixel smaller.
  const int B = std::max(4, SysBottomFrame), L = std::max(4, SysLeftFrame);
  r.Top = y + 4 - B;
  if (SkinLeftWidth) {
    // With a left band of 6 and a frame of 4 this gives x + 3; taking off the frame of 4 puts the
    // client at x + 7, the band plus one pixel. A dialog frame of 3 ends at x + 6, in step with
    // SizeableExtra.
    r.Left = x + std::max(SkinLeftWidth, 4) - L + 1;
    r.Right = x + cx - std::max(SkinRightWidth, 4) + L - 1;
  } else {
    r.Left = x - L + 4;
    r.Right = x + cx + L - 4;
  }
  // A bottom band of 6 with a frame of 4 gives a lower edge of y + cy - 3. Without a band, a
  // border width of 3 gives y + cy and a width of 1 gives y + cy + 1.
  if (SkinBottomHeight) r.Bottom = y + cy - std::max(SkinBottomHeight, 4) + B - 1;
  else if (borderWidth == 3) r.Bottom = y + cy + B - 4;
  else r.Bottom = y + cy + B - 4 - borderWidth + 2;
}

NCCALCSIZE_PARAMS* TFrameBands::AdjustCalcSize(UINT msg, WPARAM wparam, LPARAM lparam, int borderWidth) const {
  // The parameter block comes only with a non-zero wparam; otherwise lparam points to a single
  // rectangle. Null tells the caller that nothing was adjusted.
  if (msg != WM_NCCALCSIZE || !wparam) return nullptr;
  auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam);
  // This must be a copy: AdjustClientRect writes its result while still reading the proposed
  // rectangle, and both would otherwise be the same memory.
  const RECT proposed = params->rgrc[0];
  AdjustClientRect(params->rgrc[0], proposed, borderWidth);
  params->rgrc[1] = params->rgrc[0];
  return params;
}

void TFrameBands::ApplySkin(const TsuiFileTheme* t, TsuiTitleBar* titleBar) {
  SkinLeftWidth = PictureWidth(t->GetBitmap(kLeftBorder));
  SkinRightWidth = PictureWidth(t->GetBitmap(kRightBorder));
  SkinBottomHeight = PictureHeight(t->GetBitmap(kBottom1));
  // Read before the title and bottom images below are given it as their transparent colour.
  TransColor = t->GetColor(kTransColor);
  NeedTitleRegion = t->GetBool(kTitleNeedRegion);
  NeedBottomRegion = t->GetBool(kBottomNeedRegion);
  if (titleBar) {
    // The title is painted first so that its section bitmap exists and is current when its
    // transparency is set. GetSectionBitmap has to fill in full, which is used right away.
    titleBar->PaintNow();
    TBitmap* full = nullptr;
    titleBar->GetSectionBitmap(-1, full);
    full->SetTransparentColor(TransColor);
    full->SetTransparent(NeedTitleRegion);
  }
  BottomImage->SetTransparentColor(TransColor);
  BottomImage->SetTransparent(NeedBottomRegion);
  TitleRegionMinY = t->GetInteger(kTitleMinY);
  TitleRegionMaxY = t->GetInteger(kTitleMaxY);
  BottomRegionMinY = t->GetInteger(kBottomMinY);
  BottomRegionMaxY = t->GetInteger(kBottomMaxY);
}

void TFrameBands::ApplyBuiltIn() {
  // Zero sizes are how BorderQueryAnswer and AdjustClientRect recognise a frame without skin
  // bands. The region rows may keep old values, as UpdateRegion does not read them for built-in
  // styles.
  SkinBottomHeight = SkinLeftWidth = SkinRightWidth = 0;
  TransColor = kSkinMagenta;
  NeedTitleRegion = NeedBottomRegion = false;
}

// Redraws BottomImage although the method is const, because the constness covers the pointer and
// not the bitmap behind it.
void TFrameBands::ComposeBottomImage(const TsuiFileTheme* t, int w) const {
  TBitmap* first = t->GetBitmap(kBottom1);
  // Sized before the test, so a skin without a bottom picture leaves an image of height 0 and not
  // the previous one.
  BottomImage->SetSize(w, PictureHeight(first));
  if (!first || first->Empty()) return;
  TCanvas* c = BottomImage->Canvas();
  if (t->GetBool(kBottomThreeSections)) {
    TBitmap* third = t->GetBitmap(kBottom3);
    c->Draw(0, 0, first);
    if (third) c->Draw(w - third->Width(), 0, third);
    // The middle picture fills what the ends leave: with w = 200, a first of 20 and a third of 30
    // it spans 20..170. Without a third picture it runs to the right edge.
    StretchInto(c, t->GetBitmap(kBottom2), Rect(first->Width(), 0, w - PictureWidth(third), first->Height()));
  } else {
    // A single picture is split into thirds. It is copied unmasked, so the key colour stays in
    // BottomImage for the region and for later recolouring.
    DrawThreePartImage(first, c, Rect(0, 0, w, first->Height()), false, 0);
  }
}

// A sizeable frame (four pixels or more) insets the client one pixel further
// than the bands' own widths; a dialog frame of three does not.
int TFrameBands::SizeableExtra(int frame) { return frame >= 4 ? 1 : 0; }

void TFrameBands::PaintSkin(TCanvas* canvas, int w, int h, const TsuiFileTheme* t, TsuiTitleBar* titleBar, int top,
                            int barTop, int barBottom, TColor barFrom, TColor barTo) const {
  const int sb = SkinBottomHeight;
  const TColor formColor = t->GetColor(kFormColor);
  const bool bar = barBottom > barTop;
  // Every band reaches the client area: the pixel a sizeable frame adds
  // inside them would otherwise keep whatever was on the screen.
  const int ex = SizeableExtra(SysLeftFrame), ey = SizeableExtra(SysBottomFrame);
  if (titleBar && titleBar->Visible() && titleBar->HasFrameSections()) {
    TBitmap* image = nullptr;
    titleBar->GetSectionBitmap(-2, image);
    TCanvas* from = image->Canvas();
    const int iw = image->Width(), ih = image->Height(), left = std::max(SkinLeftWidth, 4) + ex,
              right = std::max(4, SkinRightWidth) + ex;
    // Three strips of the title image are copied: left, top and right. The right one is taken from
    // the image's own right end, so the image need not be exactly w wide.
    CopyWithoutKey(canvas, Rect(0, 0, left, ih), from, Rect(0, 0, left, ih), TransColor, formColor);
    CopyWithoutKey(canvas, Rect(0, 0, iw, 3 + ey), from, Rect(0, 0, iw, 3 + ey), TransColor, formColor);
    CopyWithoutKey(canvas, Rect(w - right, 0, w, ih), from, Rect(iw - right, 0, iw, ih), TransColor, formColor);
  }
  TBitmap* leftBorder = t->GetBitmap(kLeftBorder);
  const int lw = PictureWidth(leftBorder);
  // A border of 4 or more is stretched over the extra pixel; a narrower one keeps its width and
  // the form colour fills the rest. With ex = 1, a border of 6 covers 0..7, while one of 2 covers
  // 0..2 and the fill 2..5.
  StretchInto(canvas, leftBorder, Rect(0, top, lw < 4 ? lw : lw + ex, h - sb));
  if (lw < 4) FillNormalized(canvas, Rect(lw, top, 4 + ex, h - sb), formColor);
  // The menu bar's colours continue through the filled strip, so this has to follow the form
  // colour fill.
  if (lw < 4 && bar) FillMenuBarPiece(canvas, Rect(lw, barTop, 4 + ex, barBottom), barFrom, barFrom, barTo);
  TBitmap* rightBorder = t->GetBitmap(kRightBorder);
  const int rw = PictureWidth(rightBorder);
  // The left side mirrored: with w = 200, ex = 1 and a border of 6 it covers 193..200.
  StretchInto(canvas, rightBorder, Rect(rw < 4 ? w - rw : w - rw - ex, top, w, h - sb));
  if (rw < 4) FillNormalized(canvas, Rect(w - 4 - ex, top, w - rw, h - sb), formColor);
  if (rw < 4 && bar) FillMenuBarPiece(canvas, Rect(w - 4 - ex, barTop, w - rw, barBottom), barFrom, barFrom, barTo);

  ComposeBottomImage(t, w);
  // Pixels that the region cuts away still get the form colour: the transparent bottom image is
  // laid over a filled bitmap before it reaches the window.
  if (NeedBottomRegion) {
    TBitmap onColor;
    onColor.SetPixelFormat(pf24bit);
    onColor.SetSize(w, BottomImage->Height());
    FillNormalized(onColor.Canvas(), Rect(0, 0, w, onColor.Height()), formColor);
    onColor.Canvas()->Draw(0, 0, BottomImage.get());
    canvas->Draw(0, h - sb, &onColor);
  } else if (!BottomImage->Empty()) {
    canvas->Draw(0, h - sb, BottomImage.get());
  }
  // A band lower than 4 is topped up with the form colour: with no band, h = 100 and ey = 1, rows
  // 95..100 are filled.
  if (sb < 4) FillNormalized(canvas, Rect(SkinLeftWidth, h - 4 - ey, w - SkinRightWidth, h - sb), formColor);
  else if (ey && !BottomImage->Empty()) {
    // A taller band is extended upwards by repeating its first row in the gap below the client,
    // between the side borders.
    const TRect between = Rect(std::max(lw, 4) + ex, 0, w - std::max(rw, 4) - ex, ey);
    CopyWithoutKey(canvas, Rect(between.Left, h - sb - ey, between.Right, h - sb), BottomImage->Canvas(), between,
                   TransColor, formColor);
  }
}

void TFrameBands::PaintTopEdge(TCanvas* canvas, int w, int rows, const TsuiFileTheme* t) const {
  // Works on the image that ComposeBottomImage last left, which should have been composed for the
  // same width.
  const int sb = BottomImage->Height();
  if (rows <= 0 || sb <= 0) return;
  TBitmap edge;
  edge.SetPixelFormat(pf24bit);
  edge.SetSize(w, rows);
  for (int y = 0; y < rows; ++y) {
    // The bottom band is mirrored upwards, and its top row repeats once the band is used up: a
    // band of 4 over 6 rows takes rows 3, 2, 1, 0, 0, 0.
    const int from = std::max(sb - 1 - y, 0);
    edge.Canvas()->CopyRect(Rect(0, y, w, y + 1), BottomImage->Canvas(), Rect(0, from, w, from + 1));
  }
  // No region cuts the top corners: the key colour shows the form's colour.
  DrawWithoutKey(canvas, 0, 0, &edge, TransColor, t->GetColor(kFormColor));
}

void TFrameBands::PaintBuiltInTitle(TCanvas* canvas, int w, int bw, TsuiTitleBar* titleBar, bool dialogFrame,
                                    TColor borderColor, int r) const {
  TBitmap *left = nullptr, *right = nullptr, *middle = nullptr;
  titleBar->GetSectionBitmap(0, left);
  titleBar->GetSectionBitmap(1, right);
  titleBar->GetSectionBitmap(2, middle);
  // The title's pictures reach the client area of a sizeable frame too.
  const int ex = SizeableExtra(SysLeftFrame), rows = 3 + SizeableExtra(SysBottomFrame);
  TBitmap piece;
  // These strips lie between the border line and the client area. With ex = 1 and bw = 1 they are
  // 3 wide, at 1..4 on the left and w-4..w-1 on the right.
  if (3 + ex - bw > 0) {
    piece.SetSize(3 + ex - bw, left->Height());
    piece.Canvas()->Draw(0, 0, left);
    DrawWithoutKey(canvas, bw, 0, &piece, TransColor, borderColor);
    // The right picture is shifted so that its last columns land in the strip: with ex = 1 and a
    // picture 10 wide it is drawn at -7, which shows columns 7..9.
    if (right->Width() > 2 + ex) piece.Canvas()->Draw(2 + ex - right->Width(), 0, right);
    else StretchInto(piece.Canvas(), right, Rect(0, 0, piece.Width(), piece.Height()));
    DrawWithoutKey(canvas, w - 3 - ex, 0, &piece, TransColor, borderColor);
  }
  // The top rows are assembled on a piece that starts at window column 2, hence the -2 offsets
  // below. The width is held at 0 for very narrow windows.
  piece.SetSize(std::max(w - 5, 0), rows);
  const int pw = piece.Width();
  // For a sizeable frame of 4 the right picture ends flush with the window: a + 2 equals w minus
  // its width. The dialog case places it one column further left.
  const int a = dialogFrame ? pw - right->Width() + 2 : pw + SysLeftFrame - right->Width() - 1;
  piece.Canvas()->Draw(-2, 0, left);
  piece.Canvas()->Draw(a, 0, right);
  StretchInto(piece.Canvas(), middle, Rect(left->Width() - 2, 0, a, middle->Height()));
  DrawWithoutKey(canvas, 2, 0, &piece, TransColor, borderColor);
  // The curved border is drawn only for a one-pixel border with radius 11, whose arcs use boxes of
  // 2 * r = 22 pixels at both top corners.
  if (bw == 1 && r == 11) {
    canvas->Pen()->SetColor(borderColor);
    canvas->Arc(w - 2 * r + 1, -1, w + 1, 2 * r - 1, w + 1, r - 1, w - r + 1, -1);
    canvas->Arc(-1, -1, 2 * r - 1, 2 * r - 1, r - 1, -1, -1, r - 1);
  }
}

void TFrameBands::UpdateRegion(HWND window, int w, int h, bool skin, TsuiTitleBar* titleBar, int corner,
                               int cornerBottom) const {
  if (!skin) {
    // The system owns a region once SetWindowRgn has accepted it, so it is not deleted here or
    // below.
    SetWindowRgn(window, MakeBuiltInRegion(w, h, corner, cornerBottom), 1);
    return;
  }
  if (!NeedTitleRegion && !NeedBottomRegion) {
    // A full rectangle replaces any shaped region that an earlier skin left on the window.
    SetWindowRgn(window, CreateRectRgn(0, 0, w, h), 1);
    return;
  }
  TSkinRegionSource source;
  if (titleBar) {
    titleBar->PaintNow();
    titleBar->GetSectionBitmap(-1, source.TitleImage);
  }
  // The source borrows this image, which has to be composed before the region is cut from it.
  source.BottomImage = BottomImage.get();
  source.Width = w;
  source.Height = h;
  source.TransColor = TransColor;
  source.TitleMinY = TitleRegionMinY;
  source.TitleMaxY = TitleRegionMaxY;
  source.BottomMinY = BottomRegionMinY;
  source.BottomMaxY = BottomRegionMaxY;
  source.NeedTitle = NeedTitleRegion;
  source.NeedBottom = NeedBottomRegion;
  SetRegionFromSkin(window, source);
}

namespace frame_window {

void Recompute(HWND window) { SetWindowPos(window, 0, 0, 0, 0, 0, kFrameChanged); }

void RemoveCaption(HWND window) {
  const LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
  // WS_CAPTION consists of two style bits; having either one is enough to go on, and both are
  // cleared. With neither set, the frame is not recalculated.
  if (!(style & WS_CAPTION)) return;
  SetWindowLongPtrA(window, GWL_STYLE, style & ~LONG_PTR(WS_CAPTION));
  Recompute(window);
}

void RestoreCaption(HWND window) {
  SetWindowLongPtrA(window, GWL_STYLE, GetWindowLongPtrA(window, GWL_STYLE) | WS_CAPTION);
  // A null region gives the window back its ordinary shape before the frame is recalculated.
  SetWindowRgn(window, 0, 1);
  Recompute(window);
}

void FitToWorkArea(TCustomForm* form) {
  const TRect area = GetWorkAreaRect();
  // The form overlaps the work area by 2 pixels at the left, top and right: an area of 1920 by
  // 1040 at (0, 0) gives (-2, -2) with a size of 1924 by 1041.
  form->SetBounds(area.Left - 2, area.Top - 2, area.Width() + 4, area.Height() + 1);
}

void PaintOnWindow(HWND window, const std::function<void(TCanvas*, int, int)>& paint) {
  RECT r{};
  GetWindowRect(window, &r);
  // A window context covers the frame as well as the client, with (0, 0) at the window's own
  // corner, so paint gets window coordinates.
  HDC dc = GetWindowDC(window);
  TCanvas canvas;
  canvas.SetHandle(dc);
  paint(&canvas, r.Width(), r.Height());
  // The canvas lets go of the context before it is released, so its destructor cannot touch a
  // handle that is no longer held.
  canvas.SetHandle(nullptr);
  ReleaseDC(window, dc);
}

}  // namespace frame_window
