// The window layer on the headless backend: message order, subclassing, the
// default non-client area, tracking limits, timers on virtual time, wake-ups
// from other threads, scripted mouse and keyboard input, painting and the tray.

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "platform/gui/colors.h"
#include "platform/gui/gdi_objects.h"
#include "platform/gui/headless_backend.h"
#include "platform/rtl/clock.h"
#include "tests/platform/gui/window_test_support.h"

namespace {

// Exercises the window layer through its Win32-style calls, with scripted input and a readable
// screen and tray in place of real devices. A test creates a recorder first, makes its windows
// through it, calls the layer or queues input, pumps the loop, and then compares the log, the
// rectangles or single pixels with fixed values. Queued input has no effect until the loop runs.
// Tests that depend on time turn the virtual clock on at the start and off at the end, because
// that setting is shared by the whole process.
constexpr DWORD kVisibleFrame = WS_OVERLAPPEDWINDOW | WS_VISIBLE;

TEST(Messages, SentRunAtOncePostedWaitForTheLoopInOrder) {
  RecordingWindows rec;
  HWND h = rec.Create(WS_POPUP, {0, 0, 50, 50});
  PostMessage(h, WM_USER + 1, 0, 0);
  PostMessage(h, WM_USER + 2, 0, 0);
  SendMessageA(h, WM_USER + 3, 0, 0);
  // Only the sent message is in the log, although it came last: SendMessageA called the procedure
  // directly, while the two posted ones still sit in the queue.
  EXPECT_EQ(rec.MessagesOf(h, WM_USER, WM_USER + 10), (std::vector<UINT>{WM_USER + 3}));
  PumpAll();
  EXPECT_EQ(rec.MessagesOf(h, WM_USER, WM_USER + 10), (std::vector<UINT>{WM_USER + 3, WM_USER + 1, WM_USER + 2}));
}

std::vector<std::string> g_chain;
// A window procedure is a plain function pointer and can't carry state, so the procedure each
// subclass passes on to is kept in a global.
WNDPROC g_prevA = nullptr, g_prevB = nullptr;

LRESULT SubclassA(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Only the two messages the test counts leave a letter; the others pass through silently, so the
  // chain can be compared exactly.
  if (m == WM_USER || m == WM_DESTROY) g_chain.push_back("A");
  return CallWindowProcA(g_prevA, h, m, w, l);
}
LRESULT SubclassB(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER || m == WM_DESTROY) g_chain.push_back("B");
  return CallWindowProcA(g_prevB, h, m, w, l);
}

TEST(Subclassing, NewestProcedureFirstAndDestroyReachesTheOriginal) {
  RecordingWindows rec;
  HWND h = rec.Create(WS_POPUP, {0, 0, 50, 50});
  g_chain.clear();
  // Each call returns the procedure it replaces: g_prevA becomes the recorder's own and g_prevB
  // becomes SubclassA. A message therefore runs B, then A, then the recorder, and swapping these
  // two lines would swap the letters.
  g_prevA = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassA)));
  g_prevB = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassB)));
  EXPECT_EQ(GetWindowLongPtrA(h, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(SubclassB));
  SendMessageA(h, WM_USER, 0, 0);
  EXPECT_EQ(g_chain, (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(rec.MessagesOf(h, WM_USER, WM_USER).size(), 1u);
  g_chain.clear();
  rec.Clear();
  DestroyWindow(h);
  EXPECT_EQ(g_chain, (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(rec.MessagesOf(h, WM_DESTROY, WM_DESTROY).size(), 1u);
  EXPECT_FALSE(IsWindow(h));
  // A dead handle reaches no procedure, and the send gives 0.
  EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), 0);
}

TEST(NonClient, DefaultClientAreaIsTheWindowLessFrameAndCaption) {
  const int caption = GetSystemMetrics(SM_CYCAPTION);
  // The expected frame is 4 pixels with WS_THICKFRAME (part of WS_OVERLAPPEDWINDOW), 3 with a
  // fixed caption or dialog frame, 1 with WS_BORDER alone and 0 for a bare popup. With 4 the far
  // edges are 200 - 4 = 196 and 100 - 4 = 96; a caption only moves the top down.
  struct Case {
    DWORD style;
    DWORD exStyle;
    TRect client;  // window coordinates of the client area in a 200 x 100 window
  } cases[] = {
      {WS_OVERLAPPEDWINDOW, 0, {4, 4 + caption, 196, 96}},
      {WS_POPUP | WS_THICKFRAME, 0, {4, 4, 196, 96}},
      {WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, {3, 3 + caption, 197, 97}},
      {WS_POPUP, WS_EX_DLGMODALFRAME, {3, 3, 197, 97}},
      {WS_POPUP | WS_BORDER, 0, {1, 1, 199, 99}},
      {WS_POPUP, 0, {0, 0, 200, 100}},
  };
  RecordingWindows rec;
  for (const Case& c : cases) {
    HWND h = rec.Create(c.style, {10, 20, 210, 120}, 0, "RecWnd", c.exStyle);
    RECT client;
    GetClientRect(h, &client);
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    // The window stands at (10, 20), so subtracting that turns the client origin from screen into
    // window coordinates.
    EXPECT_EQ(TRect(Bounds(origin.X - 10, origin.Y - 20, client.Width(), client.Height())), c.client)
        << std::hex << c.style;
    // Clearing the caption bits takes effect with a frame change.
    SetWindowLongPtrA(h, GWL_STYLE, GetWindowLongPtrA(h, GWL_STYLE) & ~LONG_PTR(WS_CAPTION));
    SetWindowPos(h, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    GetClientRect(h, &client);
    // WS_CAPTION includes the WS_BORDER bit, so a plain border disappears along with the caption.
    // What remains is the sizing frame (100 - 8 = 92), the dialog frame from the extended style
    // (100 - 6 = 94) or nothing (100).
    EXPECT_EQ(client.Height(), 100 - 2 * (c.style & WS_THICKFRAME ? 4 : (c.exStyle ? 3 : 0)));
  }
}

TEST(NonClient, DefaultHitTestGivesFrameCaptionAndClientCodes) {
  RecordingWindows rec;
  HWND sizeable = rec.Create(kVisibleFrame, Bounds(100, 100, 300, 200));
  HWND dialog = rec.Create(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, Bounds(500, 100, 200, 100));
  // The sizeable window covers x 100 to 400 and y 100 to 300, so 101 and 398 fall in its 4-pixel
  // frame, and (50, 50) lies outside it. The dialog's frame can't be dragged to a new size, so x
  // 501 gives HTBORDER where the other window would give HTLEFT.
  struct Case {
    HWND hwnd;
    int x, y;
    LRESULT hit;
  } cases[] = {
      {sizeable, 101, 101, HTTOPLEFT},     {sizeable, 250, 101, HTTOP},       {sizeable, 398, 101, HTTOPRIGHT},
      {sizeable, 101, 200, HTLEFT},        {sizeable, 398, 200, HTRIGHT},     {sizeable, 101, 298, HTBOTTOMLEFT},
      {sizeable, 250, 298, HTBOTTOM},      {sizeable, 398, 298, HTBOTTOMRIGHT}, {sizeable, 200, 110, HTCAPTION},
      {sizeable, 385, 110, HTCLOSE},       {sizeable, 250, 200, HTCLIENT},    {sizeable, 50, 50, HTNOWHERE},
      {dialog, 501, 150, HTBORDER},        {dialog, 600, 110, HTCAPTION},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SendMessageA(c.hwnd, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), c.hit) << c.x << "," << c.y;
}

std::optional<LRESULT> MinTrack610x480(HWND, UINT m, WPARAM, LPARAM l) {
  if (m != WM_GETMINMAXINFO) return std::nullopt;
  // lParam carries the address of the structure to fill in. The 0 returned below ends the
  // handling, so the default procedure doesn't see the message.
  reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = {610, 480};
  return 0;
}

TEST(Sizing, MinimumTrackingSizeHoldsForEveryResize) {
  RecordingWindows rec;
  rec.handler = MinTrack610x480;
  HWND h = rec.Create(kVisibleFrame, {0, 0, 700, 500});
  // Both sides are below the minimum, so the window ends at 610 x 480.
  SetWindowPos(h, 0, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r, TRect(Bounds(0, 0, 610, 480)));
  // The size loop keeps to it as well, with the dragged edge giving way.
  HeadlessMouseDown(2, 2);  // top-left corner
  // Moving the corner from 2 to 300 asks for a width of 610 - 298 = 312. The minimum holds it at
  // 610 while the right edge stays put, so the left edge comes back to 0; the height works the
  // same way, and the rectangle ends unchanged.
  HeadlessMouseMove(300, 300);
  HeadlessMouseUp(300, 300);
  PumpAll();
  GetWindowRect(h, &r);
  EXPECT_EQ(r, TRect(Bounds(0, 0, 610, 480)));
}

TEST(Sizing, DraggingTheFrameSizesUnlessHitTestingSaysNowhere) {
  struct Case {
    bool refuseHits;
    TRect expected;
  } cases[] = {{false, Bounds(100, 100, 450, 350)}, {true, Bounds(100, 100, 400, 300)}};
  for (const Case& c : cases) {
    // The recorder lives inside the loop, so the first case's window is destroyed before the
    // second takes the same place.
    RecordingWindows rec;
    if (c.refuseHits)
      rec.handler = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // With this answer for every point, neither the corner nor the caption can be grabbed.
        if (m == WM_NCHITTEST) return HTNOWHERE;
        return std::nullopt;
      };
    HWND h = rec.Create(kVisibleFrame, Bounds(100, 100, 400, 300));
    // The point is 2 pixels inside the corner at (500, 400). The drag of 50 each way turns 400 x
    // 300 into 450 x 350, or changes nothing when hits are refused.
    HeadlessMouseDown(498, 398);  // bottom-right corner
    HeadlessMouseMove(548, 448);
    HeadlessMouseUp(548, 448);
    PumpAll();
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r, c.expected) << c.refuseHits;
    // Dragging the caption moves the window without sizing it.
    HeadlessMouseDown(200, 108);
    // A move of 30 to the right takes the left edge from 100 to 130.
    HeadlessMouseMove(230, 118);
    HeadlessMouseUp(230, 118);
    PumpAll();
    GetWindowRect(h, &r);
    EXPECT_EQ(r.Width(), c.expected.Width());
    EXPECT_EQ(r.Left, c.refuseHits ? 100 : 130);
  }
}

TEST(Timers, OneSecondTimerFiresThreeTimesInThreeVirtualSeconds) {
  SetVirtualClock(true);
  RecordingWindows rec;
  HWND h = rec.Create(WS_POPUP, {0, 0, 10, 10});
  SetTimer(h, 7, 1000);
  // Ticks are due at 1000, 2000 and 3000, so one that falls exactly on the end of the period
  // counts too.
  ProcessMessagesFor(3000);
  KillTimer(h, 7);
  SetVirtualClock(false);
  const auto ticks = rec.Of(h, WM_TIMER, WM_TIMER);
  ASSERT_EQ(ticks.size(), 3u);
  EXPECT_EQ(ticks[0].wParam, 7u);
}

TEST(Timers, TimerOfADestroyedWindowStops) {
  SetVirtualClock(true);
  RecordingWindows rec;
  HWND h = rec.Create(WS_POPUP, {0, 0, 10, 10});
  SetTimer(h, 8, 100);
  DestroyWindow(h);
  // Three periods of the timer pass here; the window is gone, and its timer went with it.
  ProcessMessagesFor(300);
  EXPECT_FALSE(KillTimer(h, 8));  // already gone
  SetVirtualClock(false);
}

TEST(Messages, PostFromAnotherThreadWakesTheLoop) {
  RecordingWindows rec;
  HWND h = rec.Create(WS_POPUP, {0, 0, 10, 10});
  PumpAll();
  // The short real-time sleep lets the main thread reach GetMessage and block first, so the post
  // has to wake it rather than be found already waiting.
  std::thread worker([h] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PostMessage(h, WM_USER + 9, 42, 0);
  });
  MSG msg;
  ASSERT_TRUE(GetMessage(msg, h, WM_USER + 9, WM_USER + 9));
  worker.join();
  EXPECT_EQ(msg.wParam, 42u);
}

TEST(Messages, SentFromAnotherThreadRunsOnTheLoopThread) {
  RecordingWindows rec;
  std::thread::id ranOn;
  rec.handler = [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_USER + 4) return std::nullopt;
    ranOn = std::this_thread::get_id();
    return LRESULT(w * 2);
  };
  HWND h = rec.Create(WS_POPUP, {0, 0, 10, 10});
  LRESULT answer = 0;
  std::thread worker([&] {
    // This blocks until the loop thread has run the handler, which returns 21 * 2 = 42.
    answer = SendMessageA(h, WM_USER + 4, 21, 0);
    PostMessage(h, WM_USER + 5, 0, 0);  // done
  });
  // The loop has to run before the join: the worker can't finish until this thread has handled its
  // message. WM_USER + 5 is posted after the send has returned, so reading it means the answer is
  // there.
  MSG msg;
  while (GetMessage(msg, 0, 0, 0) && msg.message != WM_USER + 5) DispatchMessage(msg);
  worker.join();
  EXPECT_EQ(answer, 42);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(Mouse, ClicksArriveInClientCoordinatesAndQuickSecondClicksDouble) {
  SetVirtualClock(true);
  RecordingWindows rec;
  HWND dbl = rec.Create(kVisibleFrame, Bounds(100, 100, 300, 200), 0, "RecWndDbl");
  POINT origin{0, 0};
  ClientToScreen(dbl, &origin);
  // Each step is judged against the click before it. The second is 100 ms and (2, 3) pixels away
  // and doubles; the fourth comes 600 ms after the third; the last is quick again but 9 pixels
  // off.
  struct Step {
    int dx, dy;         // from the client origin + (10, 10)
    unsigned waitMs;    // before the click
    UINT expected;
  } steps[] = {
      {0, 0, 0, WM_LBUTTONDOWN}, {2, 3, 100, WM_LBUTTONDBLCLK},  // quick and close: double
      {0, 0, 100, WM_LBUTTONDOWN},                              // a third click starts anew
      {0, 0, 600, WM_LBUTTONDOWN},                              // too late
      {9, 0, 100, WM_LBUTTONDOWN},                              // too far
  };
  for (const Step& s : steps) {
    // The clock moves before the click, since a press takes its time from the moment it is queued.
    AdvanceVirtualClock(s.waitMs);
    rec.Clear();
    HeadlessClick(origin.X + 10 + s.dx, origin.Y + 10 + s.dy);
    PumpAll();
    // The message range spans press, release and double click. A double click replaces the second
    // press instead of following it, so each click still gives two messages.
    const auto got = rec.Of(dbl, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, s.expected);
    EXPECT_EQ(got[1].message, WM_LBUTTONUP);
    EXPECT_EQ(GET_X_LPARAM(got[0].lParam), 10 + s.dx);
    EXPECT_EQ(GET_Y_LPARAM(got[0].lParam), 10 + s.dy);
  }
  // A class without CS_DBLCLKS sees two plain presses.
  HWND plain = rec.Create(WS_POPUP | WS_VISIBLE, Bounds(500, 500, 50, 50));
  rec.Clear();
  HeadlessClick(510, 510);
  // Same point and no time in between: only the class style keeps this from being a double click.
  HeadlessClick(510, 510);
  PumpAll();
  EXPECT_EQ(rec.MessagesOf(plain, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
  SetVirtualClock(false);
}

// A double click is timed by when the presses came, not by when the loop
// gets to them: presses far apart queued before the loop runs stay two
// clicks, and close ones read long after stay a double click.
TEST(Mouse, ADoubleClickIsTimedByThePressesNotByTheirReading) {
  SetVirtualClock(true);
  RecordingWindows rec;
  HWND dbl = rec.Create(kVisibleFrame, Bounds(100, 100, 300, 200), 0, "RecWndDbl");
  POINT origin{0, 0};
  ClientToScreen(dbl, &origin);
  // Both clicks are already queued when the loop runs. Timed by their reading, the first case
  // would have no gap between them and would wrongly double; its presses are 600 ms apart.
  struct Case {
    unsigned apartMs;   // between the two clicks
    unsigned lateMs;    // after them, before the loop runs
    UINT second;
  } cases[] = {{600, 0, WM_LBUTTONDOWN}, {100, 800, WM_LBUTTONDBLCLK}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.apartMs);
    AdvanceVirtualClock(1000);  // the previous case's clicks are long gone
    rec.Clear();
    HeadlessClick(origin.X + 10, origin.Y + 10);
    AdvanceVirtualClock(c.apartMs);
    HeadlessClick(origin.X + 10, origin.Y + 10);
    AdvanceVirtualClock(c.lateMs);
    PumpAll();
    EXPECT_EQ(rec.MessagesOf(dbl, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, c.second, WM_LBUTTONUP}));
  }
  SetVirtualClock(false);
}

TEST(Mouse, CaptureTakesPointerInputOutsideTheWindowAndChildrenGetTheirOwn) {
  RecordingWindows rec;
  HWND top = rec.Create(WS_POPUP | WS_VISIBLE, Bounds(0, 0, 200, 200));
  HWND child = rec.Create(WS_CHILD | WS_VISIBLE, Bounds(50, 60, 40, 40), top);
  HeadlessClick(55, 65);
  PumpAll();
  auto got = rec.Of(child, WM_LBUTTONDOWN, WM_LBUTTONDOWN);
  ASSERT_EQ(got.size(), 1u);
  // The child starts at (50, 60), so the screen point (55, 65) is (5, 5) in it.
  EXPECT_EQ(got[0].lParam, MAKELPARAM(5, 5));
  SetCapture(child);
  rec.Clear();
  // The point lies outside both windows, yet the captured child gets it in its own coordinates:
  // 300 - 50 = 250 and 10 - 60 = -50. They can be negative, so they have to be read as signed
  // values.
  HeadlessMouseMove(300, 10);
  PumpAll();
  got = rec.Of(child, WM_MOUSEMOVE, WM_MOUSEMOVE);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(got[0].lParam), 250);
  EXPECT_EQ(GET_Y_LPARAM(got[0].lParam), -50);
  ReleaseCapture();
  // Counted without pumping: the notice is sent during ReleaseCapture, not posted.
  EXPECT_EQ(rec.MessagesOf(child, WM_CAPTURECHANGED, WM_CAPTURECHANGED).size(), 1u);
}

TEST(Mouse, CursorFollowsTheHitTest) {
  RecordingWindows rec;
  rec.Create(kVisibleFrame, Bounds(100, 100, 300, 200));
  struct Case {
    int x, y;
    const char* cursor;
  } cases[] = {{398, 298, IDC_SIZENWSE}, {250, 101, IDC_SIZENS}, {101, 200, IDC_SIZEWE}, {250, 200, IDC_ARROW}};
  for (const Case& c : cases) {
    HeadlessMouseMove(c.x, c.y);
    // The cursor changes when the move is handled, not when it is queued.
    PumpAll();
    // Loading a system cursor again gives the same shared handle, which is what makes this
    // comparison work.
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, c.cursor)) << c.x << "," << c.y;
  }
}

TEST(Keyboard, KeysGoToTheFocusWithTheirCharacters) {
  RecordingWindows rec;
  HWND top = rec.Create(WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
  HWND child = rec.Create(WS_CHILD | WS_VISIBLE, Bounds(0, 0, 50, 50), top);
  SetFocus(child);
  EXPECT_EQ(GetFocus(), child);
  // Focusing a child leaves its top-level window as the active one.
  EXPECT_EQ(GetActiveWindow(), top);
  rec.Clear();
  // The key code and the text it types are given separately: the first arrives in WM_KEYDOWN, the
  // second as a WM_CHAR that follows it and comes before the release.
  HeadlessKeyDown('C', "č");
  HeadlessKeyUp('C');
  PumpAll();
  const auto got = rec.Of(child, WM_KEYDOWN, WM_CHAR);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].message, UINT(WM_KEYDOWN));
  EXPECT_EQ(got[0].wParam, WPARAM('C'));
  EXPECT_EQ(got[1].message, UINT(WM_CHAR));
  EXPECT_EQ(got[1].wParam, WPARAM(0xE8));  // č in Windows-1250
  EXPECT_EQ(got[2].message, UINT(WM_KEYUP));
  // A negative state would mean the key is down.
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

// Paints a child red and a top-level window blue.
std::optional<LRESULT> PaintRedChildrenOnBlue(HWND h, UINT m, WPARAM, LPARAM) {
  if (m != WM_PAINT) return std::nullopt;
  PAINTSTRUCT ps;
  // BeginPaint also marks the window as painted; without it WM_PAINT would keep coming back and
  // the loop would never run dry.
  HDC dc = BeginPaint(h, &ps);
  RECT r;
  GetClientRect(h, &r);
  // GetParent also returns the owner of a popup, so the child style is checked as well.
  HBRUSH brush =
      CreateSolidBrush(GetParent(h) && (GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD) ? RGB(255, 0, 0) : RGB(0, 0, 255));
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  EndPaint(h, &ps);
  return 0;
}

TEST(Painting, ChildrenAreComposedIntoTheTopLevelWindowAndTheScreenHonoursRegions) {
  RecordingWindows rec;
  rec.handler = PaintRedChildrenOnBlue;
  HWND top = rec.Create(WS_POPUP | WS_VISIBLE, Bounds(300, 200, 100, 80));
  rec.Create(WS_CHILD | WS_VISIBLE, Bounds(90, 10, 40, 20), top);  // sticks out to the right
  // The window takes over the region, so it isn't deleted here, unlike the copy made further down.
  SetWindowRgn(top, CreateRectRgn(0, 0, 95, 80), 1);
  UpdateWindow(top);
  // Rows are indexed by y and then x, in window coordinates. The child spans x 90 to 130 and y 10
  // to 30, so (92, 15) is red and (92, 40), below it, is blue. (97, 15) is within the child but
  // past the region's edge at 95.
  HBITMAP backing = GetWindowBackingBitmap(top);
  EXPECT_EQ(PixelToColor(backing->Row(5)[5]), RGB(0, 0, 255));
  EXPECT_EQ(PixelToColor(backing->Row(15)[92]), RGB(255, 0, 0));
  EXPECT_EQ(PixelToColor(backing->Row(40)[92]), RGB(0, 0, 255));
  EXPECT_EQ(PixelToColor(backing->Row(15)[97]), 0u);  // outside the region nothing is drawn
  HBITMAP screen = HeadlessScreenImage();
  // The same points on the screen, moved by the window's place at (300, 200): (92, 15) becomes
  // (392, 215). Outside the region the desktop shows through.
  EXPECT_EQ(PixelToColor(screen->Row(205)[305]), RGB(0, 0, 255));
  EXPECT_EQ(PixelToColor(screen->Row(215)[392]), RGB(255, 0, 0));
  EXPECT_EQ(PixelToColor(screen->Row(215)[397]), GetSysColor(COLOR_BACKGROUND));
  DeleteObject(screen);
  // GetWindowRgn copies into a region that already exists, so an empty one is made first.
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(top, copy), SIMPLEREGION);
  RECT box;
  GetRgnBox(copy, &box);
  EXPECT_EQ(box, TRect(Bounds(0, 0, 95, 80)));
  DeleteObject(copy);
}

TEST(Painting, AChildWithARegionLeavesItsParentVisibleOutsideIt) {
  RecordingWindows rec;
  rec.handler = PaintRedChildrenOnBlue;
  HWND top = rec.Create(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, Bounds(300, 200, 100, 80));
  HWND child = rec.Create(WS_CHILD | WS_VISIBLE, Bounds(10, 10, 40, 20), top);
  // The region is in the child's own coordinates: 20 to 40 there is 30 to 50 in the parent. So
  // (15, 15) is inside the child's rectangle but still shows the parent, even with
  // WS_CLIPCHILDREN, and (35, 15) shows the child.
  SetWindowRgn(child, CreateRectRgn(20, 0, 40, 20), 1);
  // The parent is painted again with the region in place, so its pixels reflect the new shape.
  InvalidateRect(top, nullptr, 1);
  UpdateWindow(top);
  HBITMAP backing = GetWindowBackingBitmap(top);
  EXPECT_EQ(PixelToColor(backing->Row(15)[15]), RGB(0, 0, 255));
  EXPECT_EQ(PixelToColor(backing->Row(15)[35]), RGB(255, 0, 0));
}

TEST(ShowStates, MaximizeFillsTheWorkAreaAndRestoreBringsTheNormalBoundsBack) {
  RecordingWindows rec;
  HWND h = rec.Create(kVisibleFrame, Bounds(50, 60, 300, 200));
  RECT work, r;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  // Nothing is reserved at the screen's edges here, so the work area is the whole screen.
  EXPECT_EQ(work, TRect(Bounds(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN))));
  // The steps run on one window, and each starts from the state the last one left. Minimizing
  // keeps the reported rectangle as it was, so only the flags and the WM_SIZE kind show it.
  struct Step {
    int cmd;
    TRect bounds;
    WPARAM sizeKind;
    bool iconic, zoomed;
  } steps[] = {
      {SW_MAXIMIZE, work, SIZE_MAXIMIZED, false, true},
      {SW_RESTORE, Bounds(50, 60, 300, 200), SIZE_RESTORED, false, false},
      {SW_MINIMIZE, Bounds(50, 60, 300, 200), SIZE_MINIMIZED, true, false},
      {SW_RESTORE, Bounds(50, 60, 300, 200), SIZE_RESTORED, false, false},
      // Minimized from maximized, a window comes back maximized.
      {SW_MAXIMIZE, work, SIZE_MAXIMIZED, false, true},
      {SW_MINIMIZE, work, SIZE_MINIMIZED, true, false},
      {SW_RESTORE, work, SIZE_MAXIMIZED, false, true},
  };
  for (const Step& s : steps) {
    rec.Clear();
    ShowWindow(h, s.cmd);
    GetWindowRect(h, &r);
    EXPECT_EQ(r, s.bounds) << s.cmd;
    EXPECT_EQ(bool(IsIconic(h)), s.iconic) << s.cmd;
    EXPECT_EQ(bool(IsZoomed(h)), s.zoomed) << s.cmd;
    const auto sizes = rec.Of(h, WM_SIZE, WM_SIZE);
    ASSERT_FALSE(sizes.empty()) << s.cmd;
    // The last WM_SIZE is the one compared, since a step may send several on the way to its final
    // state.
    EXPECT_EQ(sizes.back().wParam, s.sizeKind) << s.cmd;
  }
  // The placement record keeps the normal bounds while the window is maximized.
  WINDOWPLACEMENT wp;
  ShowWindow(h, SW_MAXIMIZE);
  ASSERT_TRUE(GetWindowPlacement(h, &wp));
  EXPECT_EQ(wp.showCmd, UINT(SW_SHOWMAXIMIZED));
  EXPECT_EQ(wp.rcNormalPosition, TRect(Bounds(50, 60, 300, 200)));
  // Set while the window is maximized: SW_SHOWNORMAL takes it straight to these new bounds, not to
  // the ones it had before.
  wp.rcNormalPosition = Bounds(10, 20, 250, 150);
  wp.showCmd = SW_SHOWNORMAL;
  wp.ptMinPosition = {5, 6};
  wp.ptMaxPosition = {-4, -4};
  SetWindowPlacement(h, &wp);
  GetWindowRect(h, &r);
  EXPECT_EQ(r, TRect(Bounds(10, 20, 250, 150)));
  // It keeps the minimised and maximised positions it was given.
  WINDOWPLACEMENT back;
  ASSERT_TRUE(GetWindowPlacement(h, &back));
  EXPECT_EQ(back.ptMinPosition.X, 5);
  EXPECT_EQ(back.ptMinPosition.Y, 6);
  EXPECT_EQ(back.ptMaxPosition.X, -4);
  EXPECT_EQ(back.ptMaxPosition.Y, -4);
  // ShowWindow returns whether the window was visible before the call, so hiding a shown one gives
  // true.
  EXPECT_TRUE(ShowWindow(h, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(h));
  EXPECT_EQ(GetActiveWindow(), HWND(0));
}

TEST(Activation, SwitchingWindowsDeactivatesTheOldOneAndMovesTheFocus) {
  RecordingWindows rec;
  HWND a = rec.Create(kVisibleFrame, Bounds(0, 0, 200, 150));
  HWND b = rec.Create(kVisibleFrame, Bounds(300, 0, 200, 150));
  EXPECT_EQ(GetActiveWindow(), b);
  rec.Clear();
  SetActiveWindow(a);
  // The range also covers WM_SETFOCUS, so this shows that the old window loses the focus without
  // being given it again on the way.
  EXPECT_EQ(rec.MessagesOf(b, WM_ACTIVATE, WM_KILLFOCUS),
            (std::vector<UINT>{WM_ACTIVATE, WM_KILLFOCUS}));
  EXPECT_EQ(rec.MessagesOf(a, WM_ACTIVATE, WM_SETFOCUS), (std::vector<UINT>{WM_ACTIVATE, WM_SETFOCUS}));
  EXPECT_EQ(rec.Of(b, WM_NCACTIVATE, WM_NCACTIVATE).at(0).wParam, 0u);
  EXPECT_EQ(rec.Of(a, WM_NCACTIVATE, WM_NCACTIVATE).at(0).wParam, 1u);
  EXPECT_EQ(GetFocus(), a);
  // A click on the inactive window activates it.
  HeadlessClick(400, 100);
  PumpAll();
  EXPECT_EQ(GetActiveWindow(), b);
}

TEST(Caret, BlinksByInvertingItsRectangleAndLeavesNoTraceWhenDestroyed) {
  SetVirtualClock(true);
  RecordingWindows rec;
  HWND h = rec.Create(WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 50));
  UpdateWindow(h);
  HBITMAP backing = GetWindowBackingBitmap(h);
  // The pixel's colour before there is a caret; later checks compare with it.
  const Pixel face = backing->Row(12)[21];
  ASSERT_TRUE(CreateCaret(h, nullptr, 2, 14));
  // The caret is 2 wide and 14 high, so it covers x 20 and 21 and y 10 to 23. Pixel (21, 12) is
  // inside it and (23, 12) is just outside.
  SetCaretPos(20, 10);
  ShowCaret(h);
  PumpAll();
  EXPECT_EQ(backing->Row(12)[21], face ^ kRgbMask);
  EXPECT_EQ(backing->Row(12)[23], face);
  // One blink time hides the caret and the next shows it again; inverting a pixel twice gives its
  // old colour back.
  ProcessMessagesFor(GetCaretBlinkTime());
  EXPECT_EQ(backing->Row(12)[21], face);
  ProcessMessagesFor(GetCaretBlinkTime());
  EXPECT_EQ(backing->Row(12)[21], face ^ kRgbMask);
  // Destroyed while it is showing, so the inverted pixels have to be put back.
  DestroyCaret();
  PumpAll();
  EXPECT_EQ(backing->Row(12)[21], face);
  SetVirtualClock(false);
}

TEST(Tray, CallsAreRecordedAndIconEventsReachTheCallback) {
  RecordingWindows rec;
  HWND h = rec.Create(WS_POPUP, Bounds(0, 0, 10, 10));
  // The list of tray calls is shared by the whole process, so entries from earlier tests are
  // dropped before counting.
  HeadlessClearTrayCalls();
  NOTIFYICONDATAA nid;
  nid.hWnd = h;
  nid.uID = 1;
  nid.uFlags = NIF_MESSAGE | NIF_TIP;
  nid.uCallbackMessage = WM_USER + 1;
  std::strcpy(nid.szTip, "Vorbex05");
  EXPECT_TRUE(Shell_NotifyIconA(NIM_ADD, &nid));
  ASSERT_EQ(HeadlessTrayCalls().size(), 1u);
  EXPECT_STREQ(HeadlessTrayCalls()[0].data.szTip, "Vorbex05");
  // The 1 is the icon's uID. The event comes through the queue as the icon's callback message,
  // with the mouse message in lParam.
  ASSERT_TRUE(HeadlessTrayMouse(1, WM_RBUTTONDOWN));
  PumpAll();
  auto got = rec.Of(h, WM_USER + 1, WM_USER + 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].lParam, LPARAM(WM_RBUTTONDOWN));
  // A restart loses the icons and announces the new tray with the registered "TaskbarCreated"
  // message, the signal for a program to add its icon again. This test doesn't, so the next mouse
  // event finds no icon.
  HeadlessRestartTray();
  PumpAll();
  EXPECT_EQ(rec.MessagesOf(h, RegisterWindowMessageA("TaskbarCreated"), RegisterWindowMessageA("TaskbarCreated")).size(), 1u);
  EXPECT_FALSE(HeadlessTrayMouse(1, WM_LBUTTONDOWN));  // gone with the old tray
}

}  // namespace
