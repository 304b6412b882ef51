// Single instance: a component that ends a second copy of the program. The
// first copy holds a lock file for the program's title (or its file name)
// until it ends; a copy that finds it held says so (a message box, or
// OnShowMessage), brings the first copy's window back and terminates. One
// that cannot make its lock cannot tell and ends as well, naming the cause.
// The lock files live in $XDG_RUNTIME_DIR (else a folder of the user's own).
#pragma once

#include <functional>

#include "util/components/desktop_component.h"

using TUtlOneInstanceShowMessage = std::function<void(TObject* sender, bool& terminate)>;

class TUtlOneInstance : public TUtlComponent {
public:
  explicit TUtlOneInstance(TComponent* owner) : TUtlComponent(owner) {}

  bool ActivatePrevInstance() const { return activatePrevInstance_; }
  void SetActivatePrevInstance(bool value) { activatePrevInstance_ = value; }
  bool ExeNameAsIdentifier() const { return exeNameAsIdentifier_; }
  void SetExeNameAsIdentifier(bool value) { exeNameAsIdentifier_ = value; }
  const AnsiString& Message() const { return message_; }
  void SetMessage(const AnsiString& value) { message_ = value; }
  const AnsiString& Identifier() const { return identifier_; }
  void SetIdentifier(const AnsiString& value) { identifier_ = value; }
  bool ShowMessage() const { return showMessage_; }
  void SetShowMessage(bool value) { showMessage_ = value; }

  TUtlOneInstanceShowMessage OnShowMessage;

  // True when another copy holds the lock; the first copy keeps it until
  // the program ends. A lock that cannot be made at all (a read-only or full
  // folder) counts as another copy too, and CheckError then says why.
  virtual bool IsAnotherInstanceRunning();
  // Why the last check could not be made; empty when it was made.
  const AnsiString& CheckError() const { return checkError_; }
  // True when this copy is the second, or could not tell: it has said so
  // (naming the cause when the check could not be made) and asked to end,
  // keeping the main form hidden; OnShowMessage may keep it running, with
  // the application's ShowMainForm as it was.
  virtual bool CheckInstance();
  // The name the lock files start with.
  AnsiString LockBase() const;

protected:
  void Loaded() override;
  virtual void ActivatePrevious();
  virtual void ShowAlreadyRunning();

private:
  // Notes why a lock failed (unless another copy holds it); true.
  bool Failed(int error);

  bool activatePrevInstance_ = true;
  bool exeNameAsIdentifier_ = false;
  AnsiString message_;
  AnsiString identifier_;
  bool showMessage_ = false;
  bool terminate_ = false;
  AnsiString checkError_;
};

// The folder of the lock files, with its trailing "/": $XDG_RUNTIME_DIR when
// it is a folder of this user's, else "vorbex05-<uid>" in
// $TMPDIR (else /tmp) when it is this user's alone, else vorbex05/ in the
// user's cache folder.
AnsiString OneInstanceLockFolder();
