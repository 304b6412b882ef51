// Input: raw pointer and key events from the backend become posted mouse and
// key messages, in arrival order on the message loop. Here live the key
// table, capture, focus and activation, double clicks (same window and
// button, presses within 500 ms by their own stamps and 4 pixels; client
// double clicks only for classes with CS_DBLCLKS) and the layer's own move
// and size loop, which follows the pointer while the window manager does not
// do it.

#include <array>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "platform/gui/window_backend.h"
#include "platform/gui/window_internal.h"

namespace user_detail {
namespace {

// Turns queued raw events into window messages and keeps the state they depend on: key table,
// capture, focus, active window and cursor. ProcessRawInput takes one event per turn and hands it
// to ProcessKey or ProcessMouse; while a move or size is tracked, mouse events go to TrackPointer
// instead of a window. Notifications such as focus changes are sent at once, while the mouse and
// key messages themselves are posted. State is generally stored before a notification goes out,
// because a handler may call back into these functions.
constexpr int kDoubleClickDistance = 4;
// Subtracting this from a client button message gives its non-client twin; in Win32 numbers it is
// 0x201 - 0xA1 = 0x160, and the same distance holds for the right and middle buttons.
constexpr UINT kNcOffset = WM_LBUTTONDOWN - WM_NCLBUTTONDOWN;
constexpr std::uint8_t kKeyDown = 0x80;
constexpr std::uint8_t kKeyToggled = 0x01;

// The press that a second one is compared with. An empty record has window 0, which matches no
// real target.
struct LastClick {
  HWND hwnd = 0;
  int button = 0;
  bool client = false;
  std::uint32_t time = 0;
  POINT at;
};

// A nonzero hwnd means the layer's own loop is running. Movement is measured from start and
// applied to startRect, so clamping at one step does not build up into drift.
struct Tracking {
  HWND hwnd = 0;
  int edge = 0;  // 0 moves; 1-8 name the edge or corner (WMSZ_*)
  POINT start;
  TRect startRect;
};

// The mutex guards raw and turnPosted; the other members are used without it.
struct Input {
  std::mutex mutex;
  std::deque<RawInput> raw;
  HWND capture = 0;
  HWND focus = 0;
  HWND active = 0;
  POINT cursor;
  std::array<std::uint8_t, 256> keys{};
  LastClick last;
  Tracking track;
  bool turnPosted = false;  // one raw event at a time is waiting for its turn in the queue
};

// Allocated once and never freed, so it can still be used while the program is shutting down.
Input& In() {
  static Input* input = new Input;
  return *input;
}

bool KeyIsDown(int vk) { return In().keys[std::size_t(vk & 0xFF)] & kKeyDown; }

// Reflects the events processed so far. ProcessMouse updates the table first, so a press includes
// its own button and a release does not.
WPARAM MouseKeyFlags() {
  WPARAM flags = 0;
  if (KeyIsDown(VK_LBUTTON)) flags |= MK_LBUTTON;
  if (KeyIsDown(VK_RBUTTON)) flags |= MK_RBUTTON;
  if (KeyIsDown(VK_MBUTTON)) flags |= MK_MBUTTON;
  if (KeyIsDown(VK_SHIFT)) flags |= MK_SHIFT;
  if (KeyIsDown(VK_CONTROL)) flags |= MK_CONTROL;
  return flags;
}

// phase 0 = down, 1 = up, 2 = double click
UINT ButtonMessage(int button, int phase) {
  // Down, up and double click are consecutive numbers for each button, so the phase can simply be
  // added.
  const UINT base = button == VK_RBUTTON ? WM_RBUTTONDOWN : button == VK_MBUTTON ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
  return base + UINT(phase);
}

// The unsigned difference survives the clock's wrap: from 0xFFFFFF00 to 0x64 it is 0x164, or 356
// ms, which is within the limit.
bool IsDoubleClick(HWND target, int button, bool client, POINT at, std::uint32_t time) {
  const LastClick& l = In().last;
  return l.hwnd == target && l.button == button && l.client == client && time - l.time <= kDoubleClickTimeMs &&
         std::abs(at.X - l.at.X) <= kDoubleClickDistance && std::abs(at.Y - l.at.Y) <= kDoubleClickDistance;
}

// Clears the record before WM_EXITSIZEMOVE is sent, so a handler finds the loop finished; the
// handle is copied first because clearing wipes it.
void EndTracking() {
  const HWND hwnd = In().track.hwnd;
  In().track = {};
  Backend().GrabPointer(hwnd, false);
  SendMessageA(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

void TrackPointer(const RawInput& ev) {
  Tracking& t = In().track;
  if (!Find(t.hwnd)) {
    t = {};
    return;
  }
  // The release of any button ends the loop. Presses and wheel turns fall through to the test
  // below and are ignored.
  if (ev.kind == RawInput::ButtonUp) {
    EndTracking();
    return;
  }
  if (ev.kind != RawInput::MouseMove) return;
  const int dx = ev.screen.X - t.start.X, dy = ev.screen.Y - t.start.Y;
  RECT r = t.startRect;
  // Copied because t refers to shared state that handlers of the messages below can clear, for
  // example by destroying the window.
  const HWND hwnd = t.hwnd;
  if (t.edge == 0) {
    OffsetRect(&r, dx, dy);
    // The handler may adjust r, and the adjusted position is the one applied.
    SendMessageA(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
    SetWindowPos(hwnd, 0, r.Left, r.Top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  const int e = t.edge;
  // Edges 1 and 2 are left and right, 3 and 6 top and bottom, and the rest corners: 4, for
  // example, is both left and top.
  const bool left = e == 1 || e == 4 || e == 7, right = e == 2 || e == 5 || e == 8;
  const bool top = e >= 3 && e <= 5, bottom = e >= 6;
  if (left) r.Left += dx;
  if (right) r.Right += dx;
  if (top) r.Top += dy;
  if (bottom) r.Bottom += dy;
  SendMessageA(hwnd, WM_SIZING, WPARAM(e), reinterpret_cast<LPARAM>(&r));
  const TSize size = ClampToTracking(hwnd, r.Width(), r.Height());
  const int w = size.cx, h = size.cy;
  // The edge opposite the dragged one stays put. With a window from 100 to 300 and a minimum width
  // of 120, dragging the left edge by 150 gives 250 and width 50; clamping then moves Left to 300
  // - 120 = 180.
  if (left) r.Left = r.Right - w;
  else r.Right = r.Left + w;
  if (top) r.Top = r.Bottom - h;
  else r.Bottom = r.Top + h;
  SetWindowPos(hwnd, 0, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

// A click inside an MDI child makes it its client window's active child.
void ActivateMDIChildOnClick(Window* target) {
  // Climbs from the clicked window and stops at the first parent of the MDI client class, so with
  // nested clients the innermost one is told.
  for (Window* w = target; w && !w->TopLevel(); w = Find(w->parent)) {
    Window* parent = Find(w->parent);
    if (parent && parent->cls->name == kMDIClientClass) {
      SendMessageA(parent->hwnd, WM_MDIACTIVATE, WPARAM(w->hwnd), 0);
      return;
    }
  }
}

// A click on an inactive top-level window activates it unless it declines.
bool ActivateOnClick(Window* target, LRESULT hit, UINT message) {
  if (!In().capture) ActivateMDIChildOnClick(target);
  Window* root = Root(target);
  // A captured click belongs to a running interaction and changes no activation.
  if (In().capture || root->hwnd == In().active) return true;
  const LRESULT r = SendMessageA(target->hwnd, WM_MOUSEACTIVATE, root->hwnd, MAKELPARAM(int(hit), int(message)));
  if (r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT) SetActiveWindow(root->hwnd);
  // Activating and swallowing the click are separate answers: MA_NOACTIVATE leaves the window
  // inactive but still lets the click through.
  return r != MA_ACTIVATEANDEAT && r != MA_NOACTIVATEANDEAT;
}

void ProcessMouse(const RawInput& ev) {
  Input& in = In();
  in.cursor = ev.screen;
  // The key table is updated before any early return, so a button's state stays right even when no
  // window gets the event.
  if (ev.kind == RawInput::ButtonDown) in.keys[std::size_t(ev.button)] |= kKeyDown;
  if (ev.kind == RawInput::ButtonUp) in.keys[std::size_t(ev.button)] &= std::uint8_t(~kKeyDown);
  if (in.track.hwnd) {
    TrackPointer(ev);
    return;
  }
  // Capture overrides the position and makes every hit count as client area, even when the pointer
  // is outside the window.
  const HWND target = in.capture ? in.capture : WindowFromPoint(ev.screen);
  Window* w = Find(target);
  if (!w || (!in.capture && (w->style & WS_DISABLED))) return;
  const LRESULT hit = in.capture ? HTCLIENT : SendMessageA(target, WM_NCHITTEST, 0, MAKELPARAM(ev.screen.X, ev.screen.Y));
  // The hit-test handler may have destroyed the window.
  if (!Find(target)) return;
  const bool client = hit == HTCLIENT;
  POINT pt = ev.screen;
  if (client) ScreenToClient(target, &pt);
  // Each coordinate is cut to 16 bits, so -5, possible under capture, travels as 0xFFFB and must
  // be read back as signed.
  const LPARAM lp = MAKELPARAM(pt.X, pt.Y);
  const WPARAM wp = client ? MouseKeyFlags() : WPARAM(hit);
  switch (ev.kind) {
    case RawInput::MouseMove:
      if (!in.capture) SendMessageA(target, WM_SETCURSOR, target, MAKELPARAM(int(hit), int(WM_MOUSEMOVE)));
      PostMessage(target, client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE, wp, lp);
      break;
    case RawInput::ButtonDown: {
      const UINT down = ButtonMessage(ev.button, 0) - (client ? 0 : kNcOffset);
      if (!ActivateOnClick(w, hit, down)) return;
      const bool dbl = IsDoubleClick(target, ev.button, client, ev.screen, ev.time) &&
                       (!client || (w->cls->style & CS_DBLCLKS));
      // A double click clears the record, so a third quick press counts as a first one and not as
      // another double click.
      in.last = dbl ? LastClick{} : LastClick{target, ev.button, client, ev.time, ev.screen};
      PostMessage(target, ButtonMessage(ev.button, dbl ? 2 : 0) - (client ? 0 : kNcOffset), wp, lp);
      break;
    }
    case RawInput::ButtonUp:
      PostMessage(target, ButtonMessage(ev.button, 1) - (client ? 0 : kNcOffset), wp, lp);
      break;
    case RawInput::Wheel:
      // The wheel goes to the focused window, or to the one under the pointer when there is none,
      // and always carries screen coordinates.
      PostMessage(in.focus ? in.focus : target, WM_MOUSEWHEEL, MAKEWPARAM(int(MouseKeyFlags()), ev.wheelDelta),
                  MAKELPARAM(ev.screen.X, ev.screen.Y));
      break;
    default: break;
  }
}

// Without a focused window keys go to the active one; the key table is updated even if there is
// neither.
void ProcessKey(const RawInput& ev) {
  Input& in = In();
  const bool down = ev.kind == RawInput::KeyDown;
  std::uint8_t& key = in.keys[std::size_t(ev.virtualKey & 0xFF)];
  const bool repeat = down && (key & kKeyDown);
  // Only a fresh press flips the toggle bit; auto-repeat of a held key would otherwise switch it
  // back and forth.
  if (down && !repeat) key ^= kKeyToggled;
  key = down ? std::uint8_t(key | kKeyDown) : std::uint8_t(key & ~kKeyDown);
  const HWND target = in.focus ? in.focus : in.active;
  if (!Find(target)) return;
  // When Alt itself is released the table already shows it up, so that event is counted as Alt by
  // hand and still gives WM_SYSKEYUP.
  const bool alt = KeyIsDown(VK_MENU) || (ev.virtualKey == VK_MENU && !down);
  // Ctrl with Alt, which is how AltGr shows up, counts as ordinary typing, so its characters
  // arrive as WM_CHAR.
  const bool sys = alt && !KeyIsDown(VK_CONTROL);
  // The repeat count is 1. Bit 29 tells that Alt is held, bit 30 that the key was down before, and
  // bit 31 that it is being released.
  LPARAM lp = 1;
  if (alt) lp |= LPARAM(1) << 29;
  if (repeat || !down) lp |= LPARAM(1) << 30;
  if (!down) lp |= LPARAM(1) << 31;
  const UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  PostMessage(target, message, WPARAM(ev.virtualKey), lp);
  if (!down) return;
  // Without the cast, characters from 0x80 up would be sign-extended where char is signed: 0xE1
  // has to arrive as 0xE1.
  for (char c : ev.chars) PostMessage(target, sys ? WM_SYSCHAR : WM_CHAR, WPARAM(static_cast<unsigned char>(c)), lp);
}

}  // namespace

// Raw events take their turns one by one: the next one is queued behind the
// messages the previous one posted, so a button press has started whatever
// it starts (a move loop, a capture) before the next movement is looked at.
void PostTurn() {
  // Both callers hold the mutex, which keeps the flag and the posted turn in step.
  In().turnPosted = true;
  PostMessage(0, WM_INPUT, kRawInputTurn, 0);
}

void ProcessRawInput() {
  RawInput ev;
  {
    // The lock covers only taking the event. Handlers run without it, because one that queues
    // input would otherwise block on the same mutex.
    std::lock_guard lock(In().mutex);
    In().turnPosted = false;
    if (In().raw.empty()) return;
    ev = In().raw.front();
    In().raw.pop_front();
  }
  if (ev.kind == RawInput::KeyDown || ev.kind == RawInput::KeyUp) ProcessKey(ev);
  else ProcessMouse(ev);
  std::lock_guard lock(In().mutex);
  // Input queued during processing may already have posted a turn; the flag keeps a second one
  // from being added.
  if (!In().raw.empty() && !In().turnPosted) PostTurn();
}

// Drops every reference to the window without sending it capture or focus messages, and releases
// the pointer if the window was being tracked.
void ForgetWindowInput(HWND hwnd) {
  Input& in = In();
  if (in.capture == hwnd) in.capture = 0;
  if (in.focus == hwnd) in.focus = 0;
  if (in.active == hwnd) in.active = 0;
  if (in.last.hwnd == hwnd) in.last = {};
  if (in.track.hwnd == hwnd) {
    Backend().GrabPointer(hwnd, false);
    in.track = {};
  }
  ForgetCaretOf(hwnd);
}

void StartMoveSize(HWND hwnd, int edge) {
  Window* w = Find(hwnd);
  if (!w || (w->style & (WS_MAXIMIZE | WS_MINIMIZE))) return;
  // The capture holder is told that it lost the mouse before the move begins.
  ReleaseCapture();
  // A child window with a frame (an MDI child) moves inside its parent by
  // the layer's own loop; the pointer is held by its top-level window.
  if (w->TopLevel() && Backend().StartSystemMoveSize(hwnd, edge, In().cursor)) return;
  SendMessageA(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  In().track = {hwnd, edge, In().cursor, w->rect};
  Backend().GrabPointer(Root(w)->hwnd, true);
}

}  // namespace user_detail

using namespace user_detail;

void QueueRawInput(const RawInput& input) {
  {
    std::lock_guard lock(In().mutex);
    In().raw.push_back(input);
    // Adding the event and testing the flag happen under one lock, so an event is never left
    // without a turn to fetch it.
    if (!In().turnPosted) PostTurn();
  }
}

void BroadcastTaskbarCreated() {
  const UINT message = RegisterWindowMessageA("TaskbarCreated");
  for (Window* w : TopLevelWindows()) PostMessage(w->hwnd, message, 0, 0);
}

HWND SetCapture(HWND hwnd) {
  const HWND old = In().capture;
  // A handle with no live window clears the capture instead.
  In().capture = Find(hwnd) ? hwnd : 0;
  if (old && old != In().capture) SendMessageA(old, WM_CAPTURECHANGED, 0, LPARAM(In().capture));
  return old;
}

BOOL ReleaseCapture() {
  const HWND old = In().capture;
  // Cleared before the message, so a handler that releases again finds nothing to release and the
  // calls do not recurse.
  In().capture = 0;
  if (old) SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
  return 1;
}

HWND GetCapture() { return In().capture; }

HWND SetFocus(HWND hwnd) {
  Window* w = Find(hwnd);
  if (hwnd && !w) return 0;
  // Focus stays inside the active window, so the new root is activated first. That may move the
  // focus itself, so the old one is read afterwards.
  if (w && Root(w)->hwnd != In().active) SetActiveWindow(Root(w)->hwnd);
  const HWND old = In().focus;
  if (hwnd == old) return old;
  In().focus = hwnd;
  if (Find(old)) SendMessageA(old, WM_KILLFOCUS, hwnd, 0);
  // Skipped when the WM_KILLFOCUS handler has moved the focus elsewhere.
  if (hwnd && In().focus == hwnd) SendMessageA(hwnd, WM_SETFOCUS, old, 0);
  return old;
}

HWND GetFocus() { return In().focus; }

// A child handle activates its top-level window, and 0 leaves none active. Returns the window
// active before.
HWND SetActiveWindow(HWND hwnd) {
  Window* w = Root(Find(hwnd));
  if (hwnd && !w) return 0;
  const HWND target = w ? w->hwnd : 0;
  const HWND old = In().active;
  if (old == target) return old;
  // Stored before any message, so a nested call for the same window returns at once.
  In().active = target;
  if (Find(old)) {
    SendMessageA(old, WM_NCACTIVATE, 0, 0);
    SendMessageA(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)), LPARAM(target));
  }
  Window* focus = Find(In().focus);
  // Focus held under another top-level window, or by one that is gone, is dropped.
  if (In().focus && (!focus || Root(focus) != w)) {
    const HWND lost = In().focus;
    In().focus = 0;
    if (focus) SendMessageA(lost, WM_KILLFOCUS, 0, 0);
  }
  // Ends here when nothing is to be activated or a handler above destroyed the target.
  if (!Find(target)) return old;
  std::vector<HWND>& order = SiblingList(w);
  // Moves the window to the end of its list, which is the top of the Z-order.
  std::erase(order, target);
  order.push_back(target);
  Backend().Activate(target);
  SendMessageA(target, WM_NCACTIVATE, 1, 0);
  SendMessageA(target, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(target)), LPARAM(old));
  return old;
}

HWND GetActiveWindow() { return In().active; }
BOOL SetForegroundWindow(HWND hwnd) {
  if (!Find(hwnd)) return 0;
  SetActiveWindow(hwnd);
  return 1;
}
HWND GetForegroundWindow() { return In().active; }

std::int16_t GetKeyState(int virtualKey) {
  const std::uint8_t key = In().keys[std::size_t(virtualKey & 0xFF)];
  // Bit 15 tells that the key is down, which makes the result negative, and bit 0 is the toggle: a
  // held key that is switched on gives 0x8001.
  return static_cast<std::int16_t>(std::uint16_t(((key & kKeyDown) ? 0x8000 : 0) | (key & kKeyToggled)));
}

std::int16_t GetAsyncKeyState(int virtualKey) {
  return static_cast<std::int16_t>(std::uint16_t(KeyIsDown(virtualKey) ? 0x8000 : 0));
}

UINT GetDoubleClickTime() { return kDoubleClickTimeMs; }

BOOL GetCursorPos(POINT* point) {
  if (!point) return 0;
  *point = In().cursor;
  return 1;
}

BOOL SetCursorPos(int x, int y) {
  // Recorded at once, so GetCursorPos gives the new place without waiting for the backend to
  // report a movement.
  In().cursor = {x, y};
  Backend().SetCursorPos({x, y});
  return 1;
}

BOOL SetClipboardText(const std::string& text) {
  Backend().SetClipboard(text);
  return 1;
}

std::string GetClipboardText() { return Backend().GetClipboard(); }
