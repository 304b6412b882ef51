// XTest clicks and the tray manager of the window test.
#include "tests/app/x11_input.h"

#include "tests/platform/gui/x11_test_support.h"

#include <X11/extensions/XTest.h>

namespace {

// The connection opens on the first call and is kept for the life of the process. A failed open is
// kept as null too, so a later call doesn't try again; check XDisplayOpens before using the
// functions below.
Display* TheDisplay() {
  static Display* dpy = XOpenDisplay(nullptr);
  return dpy;
}

}  // namespace

bool XDisplayOpens() { return TheDisplay() != nullptr; }

void XClickAt(int x, int y, int button, int clicks) {
  Display* dpy = TheDisplay();
  XTestFakeMotionEvent(dpy, -1, x, y, 0);
  for (int i = 0; i < clicks; ++i) {
    XTestFakeButtonEvent(dpy, unsigned(button), True, 0);
    XTestFakeButtonEvent(dpy, unsigned(button), False, 0);
  }
  // Xlib queues requests on the client side, and nothing here waits for a reply, so without the
  // flush the clicks could stay unsent.
  XFlush(dpy);
}

bool XWindowShown(unsigned long window) {
  XWindowAttributes a;
  // Zero is turned down before the server is asked. A mapped window with an unmapped parent is
  // IsUnviewable and so counts as not shown.
  return window != 0 && XGetWindowAttributes(TheDisplay(), window, &a) && a.map_state == IsViewable;
}

bool TrayManagerRunning() {
  Display* dpy = TheDisplay();
  // Each screen has its own selection: screen 0 gives _NET_SYSTEM_TRAY_S0.
  const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(dpy));
  return XGetSelectionOwner(dpy, XInternAtom(dpy, name.c_str(), False)) != None;
}

struct TrayHost::Impl {
  FakeTrayManager manager{TheDisplay()};
};

TrayHost::TrayHost() : impl_(std::make_unique<Impl>()) {}
TrayHost::~TrayHost() = default;

bool TrayHost::DockIcon() {
  const Window icon = impl_->manager.TakeDockRequest();
  if (icon == 0) return false;
  impl_->manager.Embed(icon);
  return true;
}

int TrayHost::IconX() { return FakeTrayManager::kX + 11; }
int TrayHost::IconY() { return FakeTrayManager::kY + 11; }
