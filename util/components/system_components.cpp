// Automatic start, shutdown, the Start button stand-in and the colour picker.
#include "util/components/system_components.h"

#include <cstdlib>
#include <cstring>

#include "platform/gui/application.h"
#include "platform/rtl/files.h"
#include "util/components/app_window_routines.h"
#include "util/routines/system_commands.h"

// --- TUtlAutoRun -----------------------------------------------------------------------------

TUtlAutoRun::TUtlAutoRun(TComponent* owner) : TUtlComponent(owner) {
  // At design time the running program is the designer, whose path must not become the file to
  // start, so the name stays empty there.
  if (!InState(csDesigning)) fileName_ = Application->ExeName();
}

// Shared by the three setters. kind_ and fileName_ decide which entry is meant, so the removal has
// to come before the assignment: going from aekUserRun to aekMachineRun removes the user entry
// while kind_ still says aekUserRun, then writes the machine one.
template <class T>
void TUtlAutoRun::Change(T& field, const T& value) {
  if (field == value) return;
  UnregisterAutoRun();  // the entry of the old settings goes
  field = value;
  RegisterAutoRun();
}

void TUtlAutoRun::SetAutoRun(bool value) { Change(autoRun_, value); }
void TUtlAutoRun::SetFileName(const AnsiString& value) { Change(fileName_, value); }
void TUtlAutoRun::SetKind(TUtlAutoExecKind value) { Change(kind_, value); }

bool TUtlAutoRun::RegisterAutoRun() {
  if (InState(csDesigning) || InState(csLoading)) return true;
  // Change has removed the entry of the old settings; this removes one already present under the
  // new settings.
  UnregisterAutoRun();
  // With AutoRun off, the result is true when no autostart file is left for this name and kind.
  return autoRun_ ? UtlRegisterAutoRun(kind_, fileName_) : !FileExists(UtlAutoStartFile(fileName_, kind_));
}

bool TUtlAutoRun::UnregisterAutoRun() {
  if (InState(csDesigning) || InState(csLoading) || fileName_.empty()) return true;
  return UtlUnregisterAutoRun(kind_, fileName_);
}

// RegisterAutoRun does nothing while csLoading is set, so it has to follow the base call, which
// ends that state as in the VCL.
void TUtlAutoRun::Loaded() {
  TUtlComponent::Loaded();
  // A stored AutoRun False removes an entry left from before.
  RegisterAutoRun();
}

// --- TUtlShutdown ----------------------------------------------------------------------------

void TUtlShutdown::QueryShutdown(bool& canShutdown) {
  if (OnQueryShutdown) OnQueryShutdown(this, canShutdown);
}

// Logging off goes through loginctl, the other actions through systemctl. aatReboot with Force
// gives "systemctl reboot --ignore-inhibitors"; Force has no effect on logging off, which returns
// earlier.
std::vector<AnsiString> TUtlShutdown::Command() const {
  if (actionType_ == aatLogOff) {
    // This login session, or (outside one) every session of the user.
    const char* session = std::getenv("XDG_SESSION_ID");
    // A variable that is set but empty counts as unset.
    if (session && *session) return {"loginctl", "terminate-session", session};
    const char* user = std::getenv("USER");
    return {"loginctl", "terminate-user", user ? user : ""};
  }
  // Indexed by the action type, so the order must follow the enum: aatReboot is 2 and picks
  // "reboot". The empty string holds the place of aatLogOff, handled above.
  static const char* const kVerb[] = {"poweroff", "halt", "reboot", "", "suspend", "hibernate"};
  std::vector<AnsiString> command{"systemctl", kVerb[actionType_]};
  if (force_) command.push_back("--ignore-inhibitors");
  return command;
}

// canShutdown starts true, so without a handler the request goes ahead; a handler vetoes by
// setting it to false. A veto and a failed command both return false.
bool TUtlShutdown::Execute() {
  bool canShutdown = true;
  QueryShutdown(canShutdown);
  if (!canShutdown) return false;
  return UtlRunSystemCommand(Command()) == 0;
}

// --- TUtlColorPicker -------------------------------------------------------------------------

TUtlColorPicker::TUtlColorPicker(TComponent* owner) : TUtlCustomTimer(owner) { SetInterval(100); }

TColor TUtlColorPicker::GetColor() const { return UtlColorUnderCursor(); }

void TUtlColorPicker::SetCursorIndex(int index) {
  if (index == cursorIndex_) return;
  cursorIndex_ = index;
  UpdateCursor();
}

// The cursor is set again on each tick, because a window under the pointer may set its own as the
// mouse moves.
void TUtlColorPicker::DoTimer() {
  TUtlCustomTimer::DoTimer();
  UpdateCursor();
}

// A chosen system cursor is shown while picking; 0 leaves the cursor alone.
void TUtlColorPicker::UpdateCursor() {
  if (cursorIndex_ != 0) SetCursor(LoadCursorA(0, CursorName(cursorIndex_)));
}

// --- the Start button ---------------------------------------------------------------------------

namespace {
// Walks the direct children of the tray window. When there is no tray the loop starts at 0 and
// ends at once.
HWND FindStartButton() {
  const HWND tray = FindWindowA("Shell_TrayWnd", nullptr);
  for (HWND child = tray ? GetWindow(tray, GW_CHILD) : 0; child; child = GetWindow(child, GW_HWNDNEXT)) {
    char name[16] = {};
    // A longer class name is cut to 15 characters, which still cannot equal "Button", so the
    // buffer size does not affect the match.
    GetClassNameA(child, name, sizeof name);
    if (std::strcmp(name, "Button") == 0) return child;
  }
  return 0;
}
}  // namespace

TUtlStartButtonProperties::TUtlStartButtonProperties(TComponent* owner)
    : TUtlComponent(owner), button_(FindStartButton()) {
  // Fills the cached placement, from which a setter for one value takes the other three.
  ReadPlacement();
}

// With no button, or when the call fails, the cached values stay as they were; on a desktop
// without the button that is their initial 0.
void TUtlStartButtonProperties::ReadPlacement() {
  WINDOWPLACEMENT placement;
  if (!button_ || !GetWindowPlacement(button_, &placement)) return;
  left_ = placement.rcNormalPosition.Left;
  top_ = placement.rcNormalPosition.Top;
  width_ = placement.rcNormalPosition.Right;
  height_ = placement.rcNormalPosition.Bottom;
}

int TUtlStartButtonProperties::ButtonLeft() {
  ReadPlacement();
  return left_;
}

int TUtlStartButtonProperties::ButtonTop() {
  ReadPlacement();
  return top_;
}

int TUtlStartButtonProperties::ButtonWidth() {
  ReadPlacement();
  return width_;
}

int TUtlStartButtonProperties::ButtonHeight() {
  ReadPlacement();
  return height_;
}

// Takes height before width, whereas SetWindowPos takes width first. Callers must keep to this
// order, as the compiler cannot tell two ints apart.
void TUtlStartButtonProperties::SetPlacement(int left, int top, int height, int width) {
  if (!button_ || (left == left_ && top == top_ && height == height_ && width == width_)) return;
  // SWP_NOZORDER makes the 0 for the preceding window ignored, and SWP_NOACTIVATE leaves the
  // active window as it is.
  SetWindowPos(button_, 0, left, top, width, height, SWP_NOACTIVATE | SWP_NOZORDER);
}

bool TUtlStartButtonProperties::Enabled() const { return button_ && IsWindowEnabled(button_); }

void TUtlStartButtonProperties::SetEnabled(bool value) {
  if (button_) EnableWindow(button_, value);
}

bool TUtlStartButtonProperties::Visible() const { return button_ && IsWindowVisible(button_); }

void TUtlStartButtonProperties::SetVisible(bool value) {
  if (button_) ShowWindow(button_, value ? SW_SHOW : SW_HIDE);
}
