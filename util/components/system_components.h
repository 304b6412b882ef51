// Small components over one system facility each: automatic start at login
// (the Run entries of the registry store with the autostart entry a session
// reads), shutting down or logging off (systemctl, loginctl), the
// taskbar's Start button (there is none here: every read gives 0) and the
// colour picker (a timer whose owner reads the colour under the pointer).
#pragma once

#include <functional>

#include "util/components/desktop_component.h"
#include "util/routines/registry_writing.h"

class TUtlAutoRun : public TUtlComponent {
public:
  // The file is the program's own at run time.
  explicit TUtlAutoRun(TComponent* owner);

  bool AutoRun() const { return autoRun_; }
  void SetAutoRun(bool value);
  const AnsiString& FileName() const { return fileName_; }
  void SetFileName(const AnsiString& value);
  TUtlAutoExecKind Kind() const { return kind_; }
  void SetKind(TUtlAutoExecKind value);

  // Removes the entry, then writes it again when AutoRun. False when an entry
  // that should be there is not (nothing to do at design time or while
  // loading counts as done).
  virtual bool RegisterAutoRun();
  virtual bool UnregisterAutoRun();

protected:
  void Loaded() override;

private:
  template <class T>
  void Change(T& field, const T& value);

  bool autoRun_ = false;
  AnsiString fileName_;
  TUtlAutoExecKind kind_ = aekMachineRun;
};

enum TUtlShutdownActionType { aatPowerOff, aatShutdown, aatReboot, aatLogOff, aatSuspend, aatHibernate };
using TUtlQueryShutdownEvent = std::function<void(TObject* sender, bool& canShutdown)>;

class TUtlShutdown : public TUtlComponent {
public:
  using TUtlComponent::TUtlComponent;

  TUtlShutdownActionType ActionType() const { return actionType_; }
  void SetActionType(TUtlShutdownActionType value) { actionType_ = value; }
  // Ignore what holds the shutdown back (other sessions, inhibitors).
  bool Force() const { return force_; }
  void SetForce(bool value) { force_ = value; }

  TUtlQueryShutdownEvent OnQueryShutdown;

  virtual void QueryShutdown(bool& canShutdown);
  // True when the system tool accepted the request; nothing is raised.
  virtual bool Execute();
  // The command line for the action.
  std::vector<AnsiString> Command() const;

private:
  TUtlShutdownActionType actionType_ = aatPowerOff;
  bool force_ = false;
};

// The taskbar's Start button: the first "Button" child of the top-level
// window of class "Shell_TrayWnd". X11 desktops have no such window, so
// there it finds none: the placement reads 0, Enabled and Visible false,
// and writes change nothing.
class TUtlStartButtonProperties : public TUtlComponent {
public:
  explicit TUtlStartButtonProperties(TComponent* owner);

  HWND Button() const { return button_; }
  int ButtonLeft();
  int ButtonTop();
  // The right and bottom edges of the button's normal rectangle.
  int ButtonWidth();
  int ButtonHeight();
  void SetButtonLeft(int value) { SetPlacement(value, top_, height_, width_); }
  void SetButtonTop(int value) { SetPlacement(left_, value, height_, width_); }
  void SetButtonWidth(int value) { SetPlacement(left_, top_, height_, value); }
  void SetButtonHeight(int value) { SetPlacement(left_, top_, value, width_); }
  bool Enabled() const;
  void SetEnabled(bool value);
  bool Visible() const;
  void SetVisible(bool value);

private:
  void ReadPlacement();
  void SetPlacement(int left, int top, int height, int width);

  HWND button_ = 0;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

class TUtlColorPicker : public TUtlCustomTimer {
public:
  explicit TUtlColorPicker(TComponent* owner);
  // The colour under the mouse pointer.
  virtual TColor GetColor() const;
  int CursorIndex() const { return cursorIndex_; }
  virtual void SetCursorIndex(int index);

protected:
  void DoTimer() override;
  virtual void UpdateCursor();

private:
  int cursorIndex_ = 0;
};
