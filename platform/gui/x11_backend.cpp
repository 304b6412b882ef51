// The X11 backend: one undecorated X window per top-level window, filled from
// its backing bitmap on expose and after painting, shaped with XShape; pointer
// and keys turned into raw input; the window manager's move and size when it
// offers _NET_WM_MOVERESIZE (else the layer's own loop with the pointer
// grabbed); skip-taskbar through _NET_WM_STATE; the clipboard, the tray
// icons and dropped files in their own parts.

#include <poll.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/gui/user.h"
#include "platform/gui/window_backend.h"
#include "platform/gui/x11_clipboard.h"
#include "platform/gui/x11_connection.h"
#include "platform/gui/x11_dnd.h"
#include "platform/gui/x11_keys.h"
#include "platform/gui/x11_open.h"
#include "platform/gui/x11_tray.h"
#include "platform/rtl/text.h"

// Keeps the table of native windows and translates in both directions between X and the window
// layer. A call on an HWND looks up its X window, sends requests and flushes them. In the other
// direction the descriptor watch runs Pump, which passes events one at a time to Handle. Handle
// first offers each event to the tray, clipboard and drop parts, then finds the HWND and either
// queues raw input or calls one of the NativeWindow functions. Create and Destroy keep the two
// window maps in step, and the event code relies on that.
#define Region XlibRegion
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#undef Region

namespace {

// Create selects these on every window. StructureNotifyMask brings the configure, map and unmap
// notifications that pendingConfigures and mapped depend on.
constexpr long kWindowEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                               KeyPressMask | KeyReleaseMask | StructureNotifyMask;
constexpr int kWheelStep = 120;
// Another instance asks the window to come back (restore or raise).
constexpr char kActivateRequest[] = "_VX_ACTIVATE";
// Also entry 0 of the table below, so an edge of 0 asks for a move rather than a sizing.
constexpr long kMoveResizeMove = 8;
// _NET_WM_MOVERESIZE directions for the sizing edges 1-8 (left, right, top,
// top-left, top-right, bottom, bottom-left, bottom-right).
constexpr long kMoveResizeEdge[9] = {kMoveResizeMove, 7, 3, 1, 0, 2, 5, 6, 4};

struct Native {
  Window xid = 0;
  TRect bounds;          // where the program put it
  TSize min{}, max{};    // the size limits; none while max is 0
  // Follows MapNotify and UnmapNotify, not SetVisible: a map request takes effect later, and
  // giving focus to a window that is not yet viewable is an error in X.
  bool mapped = false;
  // Raised by SetBounds and lowered by Configured, so the layer is not told of a change it made
  // itself.
  int pendingConfigures = 0;  // our own requests whose notifications are still to come
};

class X11Backend : public WindowBackend {
public:
  // The parts get a reference to x_, so it has to be constructed before them; the member order
  // below sees to that.
  explicit X11Backend(Display* dpy) : x_(dpy), dpy_(dpy), tray_(x_), clipboard_(x_), dnd_(x_) {
    // Selection managers announce themselves by a client message sent to the root window under
    // this mask. The root has no HWND, so only the parts asked first in Handle can take such
    // events.
    XSelectInput(dpy_, x_.root(), StructureNotifyMask);
    // Held keys repeat as presses without releases, so repeats are told apart.
    XkbSetDetectableAutoRepeat(dpy_, True, nullptr);
    // The callback captures this, so the watch must not outlive the object; the destructor removes
    // it before any member goes.
    watch_ = AddFdWatch(ConnectionNumber(dpy_), POLLIN, [this](int, short) { Pump(); });
    x_.Flush();
  }
  ~X11Backend() override { RemoveFdWatch(watch_); }

  TSize ScreenSize() override { return {DisplayWidth(dpy_, x_.screen()), DisplayHeight(dpy_, x_.screen())}; }

  // The window manager publishes one work area per desktop (the screen less
  // the panels' struts); the current desktop's counts, kept on the screen.
  TRect WorkArea() override {
    // The answer when nothing usable is published, and also the limit for the right and bottom
    // edges below.
    const TRect whole = WindowBackend::WorkArea();
    const std::string areas = x_.ReadProperty(x_.root(), x_.GetAtom("_NET_WORKAREA"));
    const std::string current = x_.ReadProperty(x_.root(), x_.GetAtom("_NET_CURRENT_DESKTOP"));
    // Xlib hands over 32-bit items as longs, hence the sizes in sizeof(long). A missing property
    // reads as an empty string and counts as desktop 0.
    std::size_t desktop = current.size() >= sizeof(long) ? *reinterpret_cast<const unsigned long*>(current.data()) : 0;
    constexpr std::size_t kAreaBytes = 4 * sizeof(long);
    // With 8-byte longs one area takes 32 bytes. A property of 64 bytes covers desktops 0 and 1;
    // desktop 2 would need 96, so the first area is used instead.
    if ((desktop + 1) * kAreaBytes > areas.size()) desktop = 0;
    if (areas.size() < kAreaBytes) return whole;
    const long* v = reinterpret_cast<const long*>(areas.data() + desktop * kAreaBytes);
    // The property holds x, y, width and height, a TRect holds edges: 0, 30, 1920, 1050 becomes 0,
    // 30, 1920, 1080 on a screen of that size.
    const TRect area{int(std::max(v[0], 0L)), int(std::max(v[1], 0L)), int(std::min<long>(v[0] + v[2], whole.Right)),
                     int(std::min<long>(v[1] + v[3], whole.Bottom))};
    // Clamping can leave nothing, for instance when the area lies wholly outside the screen; then
    // the whole area is returned.
    return area.Right > area.Left && area.Bottom > area.Top ? area : whole;
  }

  void Create(HWND hwnd, const TRect& r, DWORD style, DWORD) override {
    XSetWindowAttributes a;
    a.event_mask = kWindowEvents;
    // Without a background the server does not clear exposed parts before we repaint them from the
    // bitmap, which would show as flicker.
    a.background_pixmap = None;
    // Keeps the old contents at the top left when the size changes, instead of discarding them.
    a.bit_gravity = NorthWestGravity;
    // Popups without a frame (menus, hints) are placed by us, not by the window manager.
    a.override_redirect = (style & WS_POPUP) && !(style & (WS_CAPTION | WS_THICKFRAME));
    // X refuses a window of zero width or height, so an empty rectangle still gets one pixel each
    // way.
    const Window xid = XCreateWindow(dpy_, x_.root(), r.Left, r.Top, unsigned(std::max(r.Width(), 1)),
                                     unsigned(std::max(r.Height(), 1)), 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWEventMask | CWBackPixmap | CWBitGravity | CWOverrideRedirect, &a);
    // An array of longs because a format 32 property is passed to Xlib that way, even where a long
    // has 64 bits.
    long motif[5] = {2, 0, 0, 0, 0};  // decorations: none
    const Atom motifHints = x_.GetAtom("_MOTIF_WM_HINTS");
    XChangeProperty(dpy_, xid, motifHints, motifHints, 32, PropModeReplace, reinterpret_cast<unsigned char*>(motif), 5);
    SetClass(hwnd, xid);
    Atom deleteWindow = x_.GetAtom("WM_DELETE_WINDOW");
    // With this protocol set, the window manager's close button sends a message, which Handle
    // passes on as a close request, rather than cutting the connection.
    XSetWMProtocols(dpy_, xid, &deleteWindow, 1);
    dnd_.MakeAware(xid);
    windows_[hwnd].xid = xid;
    byXid_[xid] = hwnd;
    windows_[hwnd].bounds = r;
    // Needs xid and bounds already stored in the entry, so it comes after both.
    SetSizeHints(windows_[hwnd]);
    x_.Flush();
  }

  // WM_CLASS carries the layer's class name, so other programs can find the window.
  void SetClass(HWND hwnd, Window xid) {
    char name[256] = {};
    GetClassNameA(hwnd, name, sizeof name);
    XClassHint hint{name, name};
    XSetClassHint(dpy_, xid, &hint);
  }

  bool ActivateForeign(const std::string& className, const std::string& title) override {
    // Only the direct children of the root are looked at, and the search stops at the first one
    // whose class and title both match.
    Window rootReturn, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy_, x_.root(), &rootReturn, &parent, &children, &count)) return false;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
      // Our own windows may carry the same class and title, and must not be taken for another
      // instance.
      if (byXid_.count(children[i])) continue;
      XClassHint hint{};
      if (!XGetClassHint(dpy_, children[i], &hint)) continue;
      const bool sameClass = hint.res_class && className == hint.res_class;
      XFree(hint.res_name);
      XFree(hint.res_class);
      if (sameClass && x_.ReadProperty(children[i], x_.GetAtom("_NET_WM_NAME")) == title) found = children[i];
    }
    if (children) XFree(children);
    if (!found) return false;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = found;
    ev.xclient.message_type = x_.GetAtom(kActivateRequest);
    ev.xclient.format = 32;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever that client has selected.
    XSendEvent(dpy_, found, False, NoEventMask, &ev);
    // Until the server has taken the request: a second copy ends right after
    // asking, and a server that sees the connection gone first drops it.
    XSync(dpy_, False);
    x_.SchedulePump();
    return true;
  }

  void Destroy(HWND hwnd) override {
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) return;
    XDestroyWindow(dpy_, it->second.xid);
    // Once the xid is forgotten, events still on their way for this window find no HWND in Handle
    // and are dropped. The entry is erased last because its xid is needed until then.
    byXid_.erase(it->second.xid);
    windows_.erase(it);
    x_.Flush();
  }

  void SetBounds(HWND hwnd, const TRect& r) override {
    Native* n = Find(hwnd);
    if (!n) return;
    // Two calls in a row make this 2, so the next two real notifications are swallowed and a third
    // would reach the layer.
    ++n->pendingConfigures;
    XMoveResizeWindow(dpy_, n->xid, r.Left, r.Top, unsigned(std::max(r.Width(), 1)), unsigned(std::max(r.Height(), 1)));
    n->bounds = r;
    SetSizeHints(*n);
    x_.Flush();
  }

  void SetSizeLimits(HWND hwnd, TSize min, TSize max) override {
    Native* n = Find(hwnd);
    // Unchanged limits send nothing, which spares the window manager needless property changes.
    if (!n || (n->min == min && n->max == max)) return;
    n->min = min, n->max = max;
    SetSizeHints(*n);
    x_.Flush();
  }

  void SetVisible(HWND hwnd, bool visible) override {
    Native* n = Find(hwnd);
    if (!n) return;
    if (visible) XMapRaised(dpy_, n->xid);
    else XUnmapWindow(dpy_, n->xid);
    x_.Flush();
  }

  void SetIconic(HWND hwnd, bool iconic) override {
    Native* n = Find(hwnd);
    if (!n) return;
    // Without a window manager nobody would iconify it: a minimized window is just not shown.
    if (iconic && HasWindowManager()) XIconifyWindow(dpy_, n->xid, x_.screen());
    else if (iconic) XUnmapWindow(dpy_, n->xid);
    else XMapRaised(dpy_, n->xid);
    x_.Flush();
  }

  void Activate(HWND hwnd) override {
    Native* n = Find(hwnd);
    if (!n) return;
    XRaiseWindow(dpy_, n->xid);
    // An unmapped window is only raised here; when its MapNotify arrives, Handle calls Activate
    // again if it is still the active window, and the focus follows then.
    if (n->mapped) XSetInputFocus(dpy_, n->xid, RevertToParent, CurrentTime);
    x_.Flush();
  }

  void SetTitle(HWND hwnd, const std::string& text) override {
    Native* n = Find(hwnd);
    if (!n) return;
    const std::string utf8 = AnsiToUtf8(text);
    for (const char* name : {"_NET_WM_NAME", "WM_NAME"})
      XChangeProperty(dpy_, n->xid, x_.GetAtom(name), x_.GetAtom("UTF8_STRING"), 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(utf8.data()), int(utf8.size()));
    x_.Flush();
  }

  void SetShape(HWND hwnd, const Region* shape) override {
    Native* n = Find(hwnd);
    if (!n) return;
    // Null means no shape and brings back the plain rectangle. An empty region is different: it
    // sends no rectangles, and nothing of the window stays visible.
    if (!shape) {
      XShapeCombineMask(dpy_, n->xid, ShapeBounding, 0, 0, None, ShapeSet);
    } else {
      std::vector<XRectangle> rects;
      for (const TRect& r : shape->Rects())
        rects.push_back({short(r.Left), short(r.Top), static_cast<unsigned short>(r.Width()),
                         static_cast<unsigned short>(r.Height())});
      // YXBanded promises the server rectangles sorted into bands, top to bottom and left to right
      // within a band, so Rects() has to deliver them in that order.
      XShapeCombineRectangles(dpy_, n->xid, ShapeBounding, 0, 0, rects.data(), int(rects.size()), ShapeSet,
                              YXBanded);
    }
    x_.Flush();
  }

  void SetSkipTaskbar(HWND hwnd, bool skip) override {
    Native* n = Find(hwnd);
    if (!n) return;
    const Atom state = x_.GetAtom("_NET_WM_STATE"), skipAtom = x_.GetAtom("_NET_WM_STATE_SKIP_TASKBAR");
    // Before mapping, the window manager reads the state from the property. For a mapped window it
    // expects a client message instead, so that is sent as well below.
    if (skip) XChangeProperty(dpy_, n->xid, state, XA_ATOM, 32, PropModeReplace,
                              reinterpret_cast<const unsigned char*>(&skipAtom), 1);
    else XDeleteProperty(dpy_, n->xid, state);
    if (n->mapped) x_.SendToRoot(n->xid, state, {skip ? 1 : 0, long(skipAtom), 0, 1, 0});
    x_.Flush();
  }

  // Returns whether any panel is in the hidden list: after hiding, that there is something to
  // bring back; after showing, that something was brought back. Hiding twice does not list a panel
  // twice.
  bool ShowPanels(bool show) override {
    if (show) {
      for (Window panel : hiddenPanels_) XMapWindow(dpy_, panel);
    } else {
      for (Window panel : Panels())
        if (std::find(hiddenPanels_.begin(), hiddenPanels_.end(), panel) == hiddenPanels_.end()) {
          XUnmapWindow(dpy_, panel);
          hiddenPanels_.push_back(panel);
        }
    }
    const bool any = !hiddenPanels_.empty();
    // Cleared only after the result was taken, otherwise showing would always return false.
    if (show) hiddenPanels_.clear();
    x_.Flush();
    return any;
  }

  void SetCursor(int cursorId) override {
    const Cursor cursor = CursorFor(cursorId);
    // A cursor belongs to each X window, so it is set on all that exist at this moment.
    for (auto& [hwnd, n] : windows_) XDefineCursor(dpy_, n.xid, cursor);
    x_.Flush();
  }

  void SetCursorPos(POINT p) override {
    XWarpPointer(dpy_, None, x_.root(), 0, 0, 0, 0, p.X, p.Y);
    x_.Flush();
  }

  void Flush(HWND hwnd, const GdiBitmap& backing, const TRect& area) override {
    Native* n = Find(hwnd);
    // The sizes are converted to unsigned further on, where a negative width would turn into a
    // huge one; empty areas stop here.
    if (n && area.Width() > 0 && area.Height() > 0) x_.PutPixels(n->xid, backing, area);
  }

  // False tells the caller that the window manager does not take over. On true the window manager
  // runs the drag, and its moves come back as ConfigureNotify events.
  bool StartSystemMoveSize(HWND hwnd, int edge, POINT p) override {
    Native* n = Find(hwnd);
    if (!n || !WindowManagerSupports("_NET_WM_MOVERESIZE")) return false;
    // The button press gave us an implicit grab, and the window manager cannot grab the pointer
    // for its own drag until that is released.
    XUngrabPointer(dpy_, CurrentTime);
    x_.SendToRoot(n->xid, x_.GetAtom("_NET_WM_MOVERESIZE"), {p.X, p.Y, kMoveResizeEdge[edge & 0xF], 1, 1});
    return true;
  }

  void GrabPointer(HWND hwnd, bool grab) override {
    Native* n = Find(hwnd);
    // Pointer events then go to this window even when the pointer is elsewhere. A release works
    // without a known window, so it still succeeds after the window was destroyed.
    if (grab && n)
      XGrabPointer(dpy_, n->xid, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                   GrabModeAsync, None, None, CurrentTime);
    else if (!grab)
      XUngrabPointer(dpy_, CurrentTime);
    x_.Flush();
  }

  bool NotifyIcon(DWORD message, const NOTIFYICONDATAA& data) override { return tray_.Notify(message, data); }
  bool TrayIconRect(UINT id, TRect& screen) override { return tray_.IconRect(id, screen); }
  void SetClipboard(const std::string& text) override { clipboard_.Set(text); }
  std::string GetClipboard() override { return clipboard_.Get(); }

  unsigned long NativeId(HWND hwnd) override {
    Native* n = Find(hwnd);
    return n ? n->xid : 0;
  }

  void Pump() override {
    // Xlib may have read several events at once, and the descriptor does not report those again,
    // so the queue is emptied before returning.
    while (XPending(dpy_)) {
      XEvent ev;
      XNextEvent(dpy_, &ev);
      Handle(ev);
    }
  }

private:
  // Null for an unknown or destroyed window. The pointer stays good while other windows are added,
  // since map nodes do not move, but not past Destroy of its own window.
  Native* Find(HWND hwnd) {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : &it->second;
  }

  HWND HwndOf(Window xid) {
    auto it = byXid_.find(xid);
    return it == byXid_.end() ? 0 : it->second;
  }

  // WM_NORMAL_HINTS: the program's position and size, and the size limits.
  void SetSizeHints(const Native& n) {
    XSizeHints hints{};
    // Marks the position and size as the user's choice, which window managers respect more readily
    // than a program's.
    hints.flags = USPosition | USSize;
    const TRect& r = n.bounds;
    hints.x = r.Left, hints.y = r.Top, hints.width = r.Width(), hints.height = r.Height();
    // The property is replaced as a whole, so leaving the flags out here also removes limits set
    // earlier. A minimum of 0 is sent as 1.
    if (n.max.cx > 0 && n.max.cy > 0) {
      hints.flags |= PMinSize | PMaxSize;
      hints.min_width = std::max(n.min.cx, 1), hints.min_height = std::max(n.min.cy, 1);
      hints.max_width = n.max.cx, hints.max_height = n.max.cy;
    }
    XSetWMNormalHints(dpy_, n.xid, &hints);
  }

  // Other programs' shown windows of the dock type, found among the top-level
  // windows and in the window manager's list of the windows it manages.
  std::vector<Window> Panels() {
    std::vector<Window> candidates;
    Window rootReturn, parent, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(dpy_, x_.root(), &rootReturn, &parent, &children, &count)) candidates.assign(children, children + count);
    if (children) XFree(children);
    const std::string managed = x_.ReadProperty(x_.root(), x_.GetAtom("_NET_CLIENT_LIST"));
    for (size_t i = 0; i + sizeof(long) <= managed.size(); i += sizeof(long))
      candidates.push_back(Window(*reinterpret_cast<const long*>(managed.data() + i)));
    const Atom type = x_.GetAtom("_NET_WM_WINDOW_TYPE"), dock = x_.GetAtom("_NET_WM_WINDOW_TYPE_DOCK");
    std::vector<Window> panels;
    for (Window w : candidates) {
      // A panel can turn up both in the tree and in the managed list; it is taken once.
      if (byXid_.count(w) || std::find(panels.begin(), panels.end(), w) != panels.end()) continue;
      XWindowAttributes a{};
      // A window can vanish between the listing and this query; the call then fails and the window
      // is skipped.
      if (!XGetWindowAttributes(dpy_, w, &a) || a.map_state == IsUnmapped) continue;
      const std::string types = x_.ReadProperty(w, type);
      for (size_t i = 0; i + sizeof(long) <= types.size(); i += sizeof(long))
        if (*reinterpret_cast<const long*>(types.data() + i) == long(dock)) panels.push_back(w);
    }
    return panels;
  }

  bool HasWindowManager() {
    // The property is the mark of a window manager that follows the _NET conventions; one that
    // does not set it counts as absent.
    return x_.ReadProperty(x_.root(), x_.GetAtom("_NET_SUPPORTING_WM_CHECK")).size() >= sizeof(long);
  }

  bool WindowManagerSupports(const char* feature) {
    if (!HasWindowManager()) return false;
    const std::string supported = x_.ReadProperty(x_.root(), x_.GetAtom("_NET_SUPPORTED"));
    const Atom wanted = x_.GetAtom(feature);
    for (size_t i = 0; i + sizeof(long) <= supported.size(); i += sizeof(long))
      if (*reinterpret_cast<const long*>(supported.data() + i) == long(wanted)) return true;
    return false;
  }

  Cursor CursorFor(int id) {
    if (id == 0) return None;
    auto it = cursors_.find(id);
    if (it != cursors_.end()) return it->second;
    // An id without a case below gets the ordinary arrow.
    unsigned shape = XC_left_ptr;
    switch (id) {
      case 32513: shape = XC_xterm; break;
      case 32514: shape = XC_watch; break;
      case 32515: shape = XC_crosshair; break;
      case 32642: shape = XC_bottom_right_corner; break;
      case 32643: shape = XC_bottom_left_corner; break;
      case 32644: shape = XC_sb_h_double_arrow; break;
      case 32645: shape = XC_sb_v_double_arrow; break;
      case 32646: shape = XC_fleur; break;
      case 32648: shape = XC_X_cursor; break;
      case 32649: shape = XC_hand2; break;
    }
    // Each shape is created once and kept for the life of the connection.
    return cursors_[id] = XCreateFontCursor(dpy_, shape);
  }

  // --- events ---------------------------------------------------------------------------------

  void QueuePointer(RawInput::Kind kind, const XButtonEvent& b) {
    RawInput input;
    input.kind = kind;
    input.screen = {b.x_root, b.y_root};
    input.time = std::uint32_t(b.time);  // the server's stamp
    if (b.button == Button4 || b.button == Button5) {
      // A wheel notch arrives as a press and a release of button 4 or 5. Only the press counts, so
      // a notch up gives 120 once and a notch down -120.
      if (kind == RawInput::ButtonUp) return;
      input.kind = RawInput::Wheel;
      input.wheelDelta = b.button == Button4 ? kWheelStep : -kWheelStep;
    } else {
      input.button = b.button == Button3 ? VK_RBUTTON : b.button == Button2 ? VK_MBUTTON : VK_LBUTTON;
    }
    QueueRawInput(input);
  }

  // AltGr reaches programs as Ctrl and Alt together, so what it types stays
  // ordinary characters and never becomes a menu shortcut.
  void QueueAltGr(bool down) {
    RawInput input;
    input.kind = down ? RawInput::KeyDown : RawInput::KeyUp;
    // The release mirrors the press: Ctrl, Alt down, then Alt, Ctrl up.
    const int order[2] = {down ? VK_CONTROL : VK_MENU, down ? VK_MENU : VK_CONTROL};
    for (int vk : order) {
      input.virtualKey = vk;
      QueueRawInput(input);
    }
  }

  void QueueKey(XKeyEvent& k, bool down) {
    // Has to come before the general lookup, since this key is reported as two keys and types
    // nothing itself.
    if (XLookupKeysym(&k, 0) == XK_ISO_Level3_Shift) return QueueAltGr(down);
    RawInput input;
    input.kind = down ? RawInput::KeyDown : RawInput::KeyUp;
    // The first symbol of the key that names a virtual key gives it, so the
    // number row of a national layout still reports its digits.
    for (int level = 0; level < 4 && !input.virtualKey; ++level)
      input.virtualKey = KeysymToVirtualKey(XLookupKeysym(&k, level));
    // A key that names no virtual key at any of the four levels is still reported, so its
    // characters reach the program.
    if (!input.virtualKey) input.virtualKey = VK_PACKET;
    if (down) {
      char buffer[8];
      KeySym typed = NoSymbol;
      const int n = XLookupString(&k, buffer, sizeof buffer, &typed, nullptr);
      input.chars = KeysymToAnsi(typed);
      // Control characters come from the lookup buffer instead of the symbol: Ctrl+A gives 0x01,
      // Enter 0x0D.
      if (n == 1 && static_cast<unsigned char>(buffer[0]) < 0x20) input.chars.assign(1, buffer[0]);
      // Ctrl with a key that yields no control character must not type: Ctrl+1 would otherwise
      // insert a "1".
      if ((k.state & ControlMask) && input.chars.size() == 1 && input.chars[0] >= 0x20) input.chars.clear();
    }
    QueueRawInput(input);
  }

  void Configured(HWND hwnd, const XConfigureEvent& c) {
    Native* n = Find(hwnd);
    if (!n) return;
    // Only real notifications answer our requests. Those the window manager sends itself
    // (send_event set) are not counted and always go through.
    if (!c.send_event && n->pendingConfigures > 0) {
      --n->pendingConfigures;
      return;
    }
    int x = c.x, y = c.y;
    // A real notification gives the position relative to the parent, which may be a window
    // manager's frame, so it is translated. A sent one already holds root coordinates.
    if (!c.send_event) {
      Window child;
      XTranslateCoordinates(dpy_, n->xid, x_.root(), 0, 0, &x, &y, &child);
      // The translation waits for the server's answer, and Xlib may have queued events meanwhile.
      x_.SchedulePump();
    }
    NativeWindowConfigured(hwnd, Bounds(x, y, c.width, c.height));
  }

  void Handle(XEvent& ev) {
    // The parts come first because their helper windows have no HWND, and because drop messages
    // are addressed to our own windows and would otherwise fall into the ClientMessage case.
    if (tray_.Handle(ev) || clipboard_.Handle(ev) || dnd_.Handle(ev)) return;
    if (ev.type == MappingNotify) {
      XRefreshKeyboardMapping(&ev.xmapping);
      return;
    }
    const HWND hwnd = HwndOf(ev.xany.window);
    if (!hwnd) return;
    switch (ev.type) {
      case Expose:
        NativeWindowExposed(hwnd, Bounds(ev.xexpose.x, ev.xexpose.y, ev.xexpose.width, ev.xexpose.height));
        break;
      case ConfigureNotify: Configured(hwnd, ev.xconfigure); break;
      case MapNotify:
        // Find cannot return null here: the HWND came from byXid_, which is filled and emptied
        // together with windows_.
        Find(hwnd)->mapped = true;
        if (GetActiveWindow() == hwnd) Activate(hwnd);  // focus can only go to a mapped window
        break;
      case UnmapNotify: Find(hwnd)->mapped = false; break;
      case ButtonPress: QueuePointer(RawInput::ButtonDown, ev.xbutton); break;
      case ButtonRelease: QueuePointer(RawInput::ButtonUp, ev.xbutton); break;
      case MotionNotify: {
        RawInput input;
        input.screen = {ev.xmotion.x_root, ev.xmotion.y_root};
        QueueRawInput(input);
        break;
      }
      case KeyPress: QueueKey(ev.xkey, true); break;
      case KeyRelease: QueueKey(ev.xkey, false); break;
      case ClientMessage:
        if (ev.xclient.message_type == x_.GetAtom(kActivateRequest)) NativeWindowActivateRequested(hwnd);
        else if (Atom(ev.xclient.data.l[0]) == x_.GetAtom("WM_DELETE_WINDOW")) NativeWindowCloseRequested(hwnd);
        break;
    }
  }

  // Declared first, so it is destroyed last and closes the display only after the parts that use
  // it are gone.
  X11Connection x_;
  Display* dpy_;
  X11Tray tray_;
  X11Clipboard clipboard_;
  X11Dnd dnd_;
  int watch_ = 0;
  std::map<HWND, Native> windows_;
  std::map<Window, HWND> byXid_;
  std::vector<Window> hiddenPanels_;  // the panels ShowPanels(false) hid
  std::map<int, Cursor> cursors_;
};

}  // namespace

// Returns null without a reachable server or without the shape extension, which SetShape needs. On
// success the display belongs to the backend, whose connection member closes it; on the failing
// path it is closed here.
WindowBackend* CreateX11Backend() {
  Display* dpy = OpenX11DisplayWithin(kX11AnswerLimit);
  if (!dpy) return nullptr;
  int eventBase, errorBase;
  if (!XShapeQueryExtension(dpy, &eventBase, &errorBase)) {
    XCloseDisplay(dpy);
    return nullptr;
  }
  return new X11Backend(dpy);
}
