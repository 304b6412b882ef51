// Window geometry: positions and sizes with their notifications, the
// minimum and maximum tracking sizes that every resize respects, coordinate
// mapping, hit-finding by point and window regions.

#include "platform/gui/colors.h"
#include "platform/gui/window_backend.h"
#include "platform/gui/window_internal.h"
#include "platform/rtl/text.h"

namespace user_detail {
namespace {

// Carries out requests to place, shape or find windows by changing the window records, sending
// messages and calling the backend. Moves and sizes here go through SetWindowPos, which consults
// the window, clamps the size, recomputes the client area, stores the rectangle and then tells the
// backend. Coordinates nest: rect lies in the parent's client area and client lies in the window,
// so OriginInRoot adds up a chain and the mapping functions build on it. Handlers run in the
// middle of these steps and may destroy the window, so its record is tested again after them.
TRect Offset(TRect r, int dx, int dy) { return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }

// The list runs from bottom to top, so inserting before `after` puts w beneath it: in [A, B, C],
// moving C after B gives [A, C, B]. A handle that is not among the siblings makes find return
// end(), which puts w on top.
void MoveInZOrder(Window* w, HWND after) {
  std::vector<HWND>& list = SiblingList(w);
  // Taken out first, so that a window stands in the list once wherever it goes next.
  std::erase(list, w->hwnd);
  if (after == HWND_BOTTOM) list.insert(list.begin(), w->hwnd);
  else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) list.push_back(w->hwnd);
  else {
    auto it = std::find(list.begin(), list.end(), after);
    list.insert(it, w->hwnd);  // directly beneath `after`
  }
}

// What a window covers of its parent, offset by (dx, dy): its rectangle,
// cut to its window region when it has one.
Region Footprint(const Window* w, int dx, int dy) {
  Region covered(Offset(w->rect, dx, dy));
  if (!w->shape) return covered;
  // Works on a copy, since the stored shape must stay relative to the window's own corner.
  Region shape = *w->shape;
  shape.Offset(w->rect.Left + dx, w->rect.Top + dy);
  return Region::Combine(covered, shape, RegionOp::And);
}

// Right and bottom are exclusive: {0, 0, 10, 10} holds (9, 9) but not (10, 10), so windows side by
// side never both claim a pixel.
bool Contains(const TRect& r, POINT p) { return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom; }

// The deepest visible, enabled child of w under a point in w's client coordinates.
Window* DeepestChild(Window* w, POINT client) {
  // Walks from the top of the Z-order down; the first child that is hit decides, and the siblings
  // beneath it are not tried.
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
    Window* c = Find(*it);
    if (!c || !(c->style & WS_VISIBLE) || !Contains(c->rect, client)) continue;
    POINT inWindow{client.X - c->rect.Left, client.Y - c->rect.Top};
    // A point outside the child's shape falls through to whatever lies beneath.
    if (c->shape && !c->shape->Contains(inWindow.X, inWindow.Y)) continue;
    // A disabled child is itself the answer and its own children are not searched. ProcessMouse
    // then drops the input instead of giving it to the parent behind.
    if (c->style & WS_DISABLED) return c;
    return DeepestChild(c, {inWindow.X - c->client.Left, inWindow.Y - c->client.Top});
  }
  return w;
}

}  // namespace

// Each step adds the window's offset in its parent's client area and that client area's offset in
// the parent. A child at 10 in a parent with client.Left 2, itself at 50 in a top-level window
// with client.Left 4, gives 10 + 2 + 50 + 4 = 66. A top-level window gives (0, 0).
POINT OriginInRoot(const Window* w) {
  POINT p{0, 0};
  while (w && !w->TopLevel()) {
    const Window* parent = Find(w->parent);
    p.X += w->rect.Left + parent->client.Left;
    p.Y += w->rect.Top + parent->client.Top;
    w = parent;
  }
  return p;
}

// Only the top-level rectangle is in screen coordinates, so it is added once, at the end.
POINT ScreenOrigin(const Window* w) {
  const POINT o = OriginInRoot(w);
  const Window* root = Root(const_cast<Window*>(w));
  return {root->rect.Left + o.X, root->rect.Top + o.Y};
}

bool VisibleChain(const Window* w) {
  for (; w; w = w->TopLevel() ? nullptr : Find(w->parent))
    if (!(w->style & WS_VISIBLE)) return false;
  return true;
}

// Starts with the window's own rectangle and cuts it down step by step, all in the coordinates of
// the top-level window. A hidden window or ancestor gives an empty region.
Region VisibleArea(const Window* w, bool clientOnly) {
  if (!VisibleChain(w)) return {};
  const POINT o = OriginInRoot(w);
  TRect own = clientOnly ? w->client : TRect{0, 0, w->rect.Width(), w->rect.Height()};
  Region area(Offset(own, o.X, o.Y));
  // Window regions clip everything drawn inside them, descendants included.
  for (const Window* c = w; c; c = c->TopLevel() ? nullptr : Find(c->parent)) {
    if (!c->shape) continue;
    Region shape = *c->shape;
    const POINT co = OriginInRoot(c);
    shape.Offset(co.X, co.Y);
    area = Region::Combine(area, shape, RegionOp::And);
  }
  // Without this style a parent may draw over its children; with it, the visible ones are cut out,
  // each by its shape.
  if (w->style & WS_CLIPCHILDREN) {
    for (HWND h : w->children) {
      const Window* c = Find(h);
      if (c && (c->style & WS_VISIBLE))
        area = Region::Combine(area, Footprint(c, o.X + w->client.Left, o.Y + w->client.Top), RegionOp::Diff);
    }
  }
  // Each level: stay inside the parent's client area, and under higher siblings.
  for (const Window* c = w; !c->TopLevel(); c = Find(c->parent)) {
    const Window* parent = Find(c->parent);
    const POINT po = OriginInRoot(parent);
    area = Region::Combine(area, Region(Offset(parent->client, po.X, po.Y)), RegionOp::And);
    const auto& sibs = parent->children;
    // Siblings after c in the list are above it, so only those are subtracted.
    for (auto it = std::find(sibs.begin(), sibs.end(), c->hwnd) + 1; it < sibs.end(); ++it) {
      const Window* s = Find(*it);
      if (s && (s->style & WS_VISIBLE))
        area = Region::Combine(area, Footprint(s, po.X + parent->client.Left, po.Y + parent->client.Top), RegionOp::Diff);
    }
  }
  return area;
}

// Fills in defaults first, then lets the window overwrite them in its WM_GETMINMAXINFO handler.
// The answer can differ from call to call, so callers ask anew rather than keep it.
MINMAXINFO QueryMinMax(HWND hwnd) {
  MINMAXINFO mm;
  RECT work;
  GetWorkArea(&work);
  mm.ptMaxSize = {work.Width(), work.Height()};
  mm.ptMaxPosition = {work.Left, work.Top};
  mm.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mm.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  Window* w = Find(hwnd);
  // A window with neither caption nor sizing frame has no default minimum, so it can be made as
  // small as it likes.
  if (w && !(w->style & (WS_CAPTION | WS_THICKFRAME))) mm.ptMinTrackSize = {0, 0};
  SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
  return mm;
}

namespace {
// Bounds the backend reported; the native window is not told them back.
const TRect* g_nativeBounds = nullptr;
}  // namespace

TSize ClampToTracking(HWND hwnd, int cx, int cy) {
  const MINMAXINFO mm = QueryMinMax(hwnd);
  // std::clamp needs its lower bound not above the upper one, so the minimum wins a conflict: with
  // minimum 200 and maximum 150 the upper bound becomes 200, and so does the width.
  return {std::clamp(cx, int(mm.ptMinTrackSize.X), std::max(mm.ptMinTrackSize.X, mm.ptMaxTrackSize.X)),
          std::clamp(cy, int(mm.ptMinTrackSize.Y), std::max(mm.ptMinTrackSize.Y, mm.ptMaxTrackSize.Y))};
}

// Runs a change made by the window manager through the usual messages. The pointer is set only for
// the length of the call, since it refers to the caller's rectangle.
void ApplyNativeBounds(HWND hwnd, const TRect& r) {
  g_nativeBounds = &r;
  SetWindowPos(hwnd, 0, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  g_nativeBounds = nullptr;
}

}  // namespace user_detail

using namespace user_detail;

// Returns 0 when the window is unknown or a handler destroys it on the way.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  WINDOWPOS pos{hwnd, insertAfter, x, y, cx, cy, flags};
  if (flags & SWP_NOMOVE) pos.x = w->rect.Left, pos.y = w->rect.Top;
  if (flags & SWP_NOSIZE) pos.cx = w->rect.Width(), pos.cy = w->rect.Height();
  // The handler may change pos, so everything below reads pos and not the arguments.
  if (!(flags & SWP_NOSENDCHANGING)) SendMessageA(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  if (w->destroyed) return 0;
  const bool sizing = pos.cx != w->rect.Width() || pos.cy != w->rect.Height();
  if (sizing && w->TopLevel() && !(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
    // Every resize of a top-level window keeps to its tracking limits.
    const TSize size = ClampToTracking(hwnd, pos.cx, pos.cy);
    pos.cx = size.cx, pos.cy = size.cy;
  }
  // Also covers child, minimized and maximized windows, which skip the clamping above.
  pos.cx = std::max(pos.cx, 0), pos.cy = std::max(pos.cy, 0);
  const TRect oldRect = w->rect;
  const TRect newRect = Bounds(pos.x, pos.y, pos.cx, pos.cy);
  const bool moved = newRect.Left != oldRect.Left || newRect.Top != oldRect.Top;
  const bool resized = newRect.Width() != oldRect.Width() || newRect.Height() != oldRect.Height();
  const bool frame = flags & SWP_FRAMECHANGED;
  const bool wasVisible = w->style & WS_VISIBLE;

  // On entry rgrc[0] is the new window rectangle; the handler turns it into the client rectangle
  // in the same coordinates. With the window at (100, 100) and a client corner returned as (104,
  // 123), client starts at (4, 23).
  if (moved || resized || frame) {
    NCCALCSIZE_PARAMS params;
    params.rgrc[0] = newRect;
    params.rgrc[1] = oldRect;
    params.rgrc[2] = Offset(w->client, oldRect.Left, oldRect.Top);
    params.lppos = &pos;
    SendMessageA(hwnd, WM_NCCALCSIZE, 1, reinterpret_cast<LPARAM>(&params));
    if (w->destroyed) return 0;
    const RECT& c = params.rgrc[0];
    w->client = {c.Left - newRect.Left, c.Top - newRect.Top, c.Right - newRect.Left, c.Bottom - newRect.Top};
  }
  // The parent must repaint what the child uncovers; oldRect already is in the parent's client
  // coordinates.
  if (!w->TopLevel() && wasVisible && (moved || resized))
    InvalidateRect(w->parent, &oldRect, 1);
  w->rect = newRect;
  if (!(flags & SWP_NOZORDER)) MoveInZOrder(w, insertAfter);
  if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  const bool visible = w->style & WS_VISIBLE;

  if (w->TopLevel()) {
    // The backing bitmap gets its new size before the window is shown or painted again.
    if (resized) ResizeBacking(w);
    // The backend is skipped only when the result equals what it reported. If clamping or a
    // handler changed the bounds, they differ and the native window is corrected.
    if ((moved || resized) && !(g_nativeBounds && *g_nativeBounds == newRect)) Backend().SetBounds(hwnd, newRect);
    // The window manager keeps to the limits the window asks for: told before
    // the window shows, and again when its size or frame changes.
    if (resized || frame || (visible && !wasVisible)) {
      const MINMAXINFO mm = QueryMinMax(hwnd);
      Backend().SetSizeLimits(hwnd, {mm.ptMinTrackSize.X, mm.ptMinTrackSize.Y},
                              {std::max(mm.ptMinTrackSize.X, mm.ptMaxTrackSize.X),
                               std::max(mm.ptMinTrackSize.Y, mm.ptMaxTrackSize.Y)});
    }
    if (visible != wasVisible) Backend().SetVisible(hwnd, visible);
  } else if (wasVisible && !visible) {
    InvalidateRect(w->parent, &newRect, 1);
  }
  // A child draws into its top-level window's bitmap, so moving it needs a repaint; a top-level
  // window that only moves takes its bitmap along.
  if ((resized || frame || (visible && !wasVisible) || (!w->TopLevel() && moved)) && !(flags & SWP_NOREDRAW))
    InvalidateWindow(w, Region(TRect{0, 0, w->client.Width(), w->client.Height()}), true, true);

  pos.x = newRect.Left, pos.y = newRect.Top, pos.cx = newRect.Width(), pos.cy = newRect.Height();
  // The flags now tell what really changed, so a call that leaves the position as it was reports
  // SWP_NOMOVE even if the caller did not pass it.
  if (!moved) pos.flags |= SWP_NOMOVE;
  if (!resized) pos.flags |= SWP_NOSIZE;
  SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return 1;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : UINT(SWP_NOREDRAW)));
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  Window* w = Find(hwnd);
  if (!w || !rect) return 0;
  const POINT o = ScreenOrigin(w);
  *rect = Bounds(o.X, o.Y, w->rect.Width(), w->rect.Height());
  return 1;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  Window* w = Find(hwnd);
  if (!w || !rect) return 0;
  *rect = {0, 0, w->client.Width(), w->client.Height()};
  return 1;
}

// Goes from client to window to screen by adding the client offset and the window's screen origin;
// ScreenToClient subtracts the same sum.
BOOL ClientToScreen(HWND hwnd, POINT* point) {
  Window* w = Find(hwnd);
  if (!w || !point) return 0;
  const POINT o = ScreenOrigin(w);
  point->X += o.X + w->client.Left;
  point->Y += o.Y + w->client.Top;
  return 1;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  Window* w = Find(hwnd);
  if (!w || !point) return 0;
  const POINT o = ScreenOrigin(w);
  point->X -= o.X + w->client.Left;
  point->Y -= o.Y + w->client.Top;
  return 1;
}

// A null window stands for the screen. With client origins at (100, 80) and (30, 20), every point
// shifts by (70, 60), and the result packs these with dx in the low word.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  POINT delta{0, 0};
  if (from) ClientToScreen(from, &delta);
  POINT back{0, 0};
  if (to) ClientToScreen(to, &back);
  const int dx = delta.X - back.X, dy = delta.Y - back.Y;
  for (UINT i = 0; i < count; ++i) points[i].X += dx, points[i].Y += dy;
  return MAKELPARAM(dx, dy);
}

// Copies the region's contents and deletes the handle, which the caller must not use afterwards.
// An unknown window returns before that, leaving the handle alone.
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  if (region) {
    w->shape = region->region;
    DeleteObject(region);  // the window owns the region it is given
  } else {
    w->shape.reset();
  }
  if (w->TopLevel()) Backend().SetShape(hwnd, w->shape ? &*w->shape : nullptr);
  else if (w->style & WS_VISIBLE) InvalidateRect(w->parent, &w->rect, 1);
  if (redraw) InvalidateWindow(w, Region(TRect{0, 0, w->client.Width(), w->client.Height()}), true, true);
  return 1;
}

// Overwrites the contents of a region the caller already has; a window without a shape gives ERROR
// and leaves it untouched.
int GetWindowRgn(HWND hwnd, HRGN region) {
  Window* w = Find(hwnd);
  if (!w || !region || !w->shape) return ERROR;
  region->region = *w->shape;
  return RegionComplexity(*w->shape);
}

BOOL GetWorkArea(RECT* rect) {
  *rect = Backend().WorkArea();
  return 1;
}

BOOL SystemParametersInfoA(UINT action, UINT, void* value, UINT) {
  if (action != SPI_GETWORKAREA || !value) return 0;
  return GetWorkArea(static_cast<RECT*>(value));
}

// Tries top-level windows from the top down, skipping hidden and minimized ones, and then descends
// into the first one hit.
HWND WindowFromPoint(POINT screen) {
  const std::vector<Window*> tops = TopLevelWindows();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    Window* w = *it;
    if (!(w->style & WS_VISIBLE) || (w->style & WS_MINIMIZE) || !Contains(w->rect, screen)) continue;
    const POINT p{screen.X - w->rect.Left, screen.Y - w->rect.Top};
    if (w->shape && !w->shape->Contains(p.X, p.Y)) continue;
    return DeepestChild(w, {p.X - w->client.Left, p.Y - w->client.Top})->hwnd;
  }
  return 0;
}

// Looks at direct children only and, unlike WindowFromPoint, counts hidden ones and ignores
// shapes. A point on no child gives the parent, and one outside its client area gives 0.
HWND ChildWindowFromPoint(HWND parent, POINT client) {
  Window* w = Find(parent);
  if (!w) return 0;
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
    Window* c = Find(*it);
    if (c && Contains(c->rect, client)) return c->hwnd;
  }
  return Contains({0, 0, w->client.Width(), w->client.Height()}, client) ? parent : 0;
}

void NativeWindowConfigured(HWND hwnd, const TRect& screenRect) {
  Window* w = Find(hwnd);
  // A report of bounds the window already has, such as the echo of its own move, stops here and
  // sends no messages.
  if (w && w->rect != screenRect) ApplyNativeBounds(hwnd, screenRect);
}

// Posted as a system command, so the window handles it in its turn on the message loop and can
// still refuse to close.
void NativeWindowCloseRequested(HWND hwnd) { PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); }

void NativeWindowActivateRequested(HWND hwnd) { PostMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0); }

// The backend expects the title in UTF-8, hence the conversion; a null name or title gives 0.
BOOL ActivateForeignWindow(const char* className, const char* title) {
  return className && title && Backend().ActivateForeign(className, AnsiToUtf8(title)) ? 1 : 0;
}
