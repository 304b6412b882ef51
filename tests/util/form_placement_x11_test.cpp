// A form placement's PreventResize under a real window manager: openbox reads
// the window's size hints and offers it neither resize nor maximise (its
// _NET_WM_ALLOWED_ACTIONS, read with xprop), while a window without the
// setting keeps both, and so does this one once the setting is off again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/gui/forms.h"
#include "platform/gui/window_backend.h"
#include "tests/support/shell_runner.h"
#include "tests/util/window_manager.h"
#include "util/components/form_storage.h"
#define Time XlibTime
#include "tests/platform/gui/x11_test_support.h"
#undef Time

namespace {

std::string AllowedActions(TForm* form) {
  return RunShell("xprop -id " + std::to_string(GetNativeWindowId(form->Handle())) + " _NET_WM_ALLOWED_ACTIONS").output;
}

bool Offers(TForm* form, const char* action) { return AllowedActions(form).find(action) != std::string::npos; }

// Whether the window manager took the shown form in. One that is only just
// starting may miss a window mapped in that moment: it is shown once more,
// each time waited for longer (thirty seconds in all, as a starved one may
// take that long).
bool Managed(TForm* form) {
  for (int attempt = 1; attempt <= 5; ++attempt) {
    if (PumpUntil([&] { return Offers(form, "_NET_WM_ACTION_MOVE"); }, 2000 * attempt)) return true;
    form->Hide();
    form->Show();
  }
  return false;
}

class FormPlacementX11 : public XDisplayTest {};

TEST_F(FormPlacementX11, APreventResizeWindowOffersTheWindowManagerNoResizeOrMaximize) {
  if (!WindowManager::Installed()) GTEST_SKIP() << "openbox is not installed";
  WindowManager wm;
  ASSERT_TRUE(wm.Start(PumpUntil)) << "openbox did not start";
  TForm* fixed = new TForm(nullptr);
  fixed->SetBounds(50, 50, 300, 200);
  auto* placement = new TFormPlacement(fixed);
  placement->SetPreventResize(true);
  fixed->Show();
  TForm* other = new TForm(nullptr);
  other->SetBounds(400, 50, 300, 200);
  other->Show();

  ASSERT_TRUE(Managed(other)) << AllowedActions(other);
  ASSERT_TRUE(Managed(fixed)) << AllowedActions(fixed);
  EXPECT_TRUE(Offers(other, "_NET_WM_ACTION_RESIZE")) << AllowedActions(other);
  EXPECT_TRUE(Offers(other, "_NET_WM_ACTION_MAXIMIZE_HORZ")) << AllowedActions(other);
  EXPECT_FALSE(Offers(fixed, "_NET_WM_ACTION_RESIZE")) << AllowedActions(fixed);
  EXPECT_FALSE(Offers(fixed, "_NET_WM_ACTION_MAXIMIZE")) << AllowedActions(fixed);
  EXPECT_EQ(fixed->Width(), 300);

  placement->SetPreventResize(false);
  EXPECT_TRUE(PumpUntil([&] { return Offers(fixed, "_NET_WM_ACTION_RESIZE"); })) << AllowedActions(fixed);
  other->Free();
  fixed->Free();
}

}  // namespace
