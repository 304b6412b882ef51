// Folder edit: a combo edit whose button (an open folder) or Alt+Down opens the folder dialog at the folder typed
// (or InitialDir, or the root), and the chosen folder replaces the text, or
// is appended after ";" when the box holds several folders. Enter and Esc
// reach the form's default and cancel buttons as in any one-line edit.
#pragma once

#include <functional>

#include "platform/gui/drop_files.h"

#include "util/components/combo_edit.h"
#include "util/components/folder_dialog.h"

// Name: the folder offered (and, after the dialog, the one chosen); clearing
// Action stops before the dialog or keeps its answer from being used.
using TExecOpenDialogEvent = std::function<void(TObject* sender, AnsiString& name, bool& action)>;

// The folder dialog: the program's own chooser, which honours DialogOptions,
// or the browse dialog with DialogText as its prompt.
enum TDirDialogKind { dkVCL, dkWin32 };

// The file-edit layer: the dialog events, files dropped from other programs,
// the open-folder picture and several entries separated by ";". What a
// dropped path or a dialog means is its descendants' to say.
class TFileDirEdit : public TUtlComboEdit {
public:
  explicit TFileDirEdit(TComponent* owner);

  // Files dropped onto the box are taken by TakeDroppedPath.
  bool AcceptFiles() const { return acceptFiles_; }
  void SetAcceptFiles(bool value);
  bool MultipleDirs() const { return multipleDirs_; }
  void SetMultipleDirs(bool value) { multipleDirs_ = value; }
  // Non-zero: the dialog has a Help button that opens this help topic.
  int HelpContext() const { return helpContext_; }
  void SetHelpContext(int value) { helpContext_ = value; }

  TNotifyEvent OnDropFiles;
  TExecOpenDialogEvent OnBeforeDialog;
  TExecOpenDialogEvent OnAfterDialog;

  // The text's entries in their long and short forms.
  virtual AnsiString LongFolderNames() const = 0;
  virtual AnsiString ShortFolderNames() const = 0;
  virtual void TakeDroppedPath(const AnsiString& fileName) = 0;

protected:
  // Runs before the paths of one drop are taken.
  virtual void BeforeDroppedPaths() {}
  virtual void RaiseBeforeDialog(AnsiString& name, bool& action);
  virtual void RaiseAfterDialog(AnsiString& name, bool& action);
  // The open folder.
  TBitmap* DefaultPicture() override;
  void CreateParams(TCreateParams& params) override;
  void WndProc(TMessage& message) override;

  unsigned savedErrorMode_ = 0;  // while a dialog is open

private:
  void DroppedFiles(HDROP drop);

  bool acceptFiles_ = false;
  bool multipleDirs_ = false;
  int helpContext_ = 0;
};

class TDirectoryEdit : public TFileDirEdit {
public:
  explicit TDirectoryEdit(TComponent* owner) : TFileDirEdit(owner) {}

  const AnsiString& InitialDir() const { return initialDir_; }
  void SetInitialDir(const AnsiString& value) { initialDir_ = value; }
  const AnsiString& DialogText() const { return dialogText_; }
  void SetDialogText(const AnsiString& value) { dialogText_ = value; }
  TDirDialogKind DialogKind() const { return dialogKind_; }
  void SetDialogKind(TDirDialogKind value) { dialogKind_ = value; }
  TSelectDirOpts DialogOptions() const { return dialogOptions_; }
  void SetDialogOptions(TSelectDirOpts value) { dialogOptions_ = value; }

  // Each entry's long and short form: the same here, as no file system keeps
  // a second name for an entry.
  AnsiString LongFolderNames() const override;
  AnsiString ShortFolderNames() const override;
  // A dropped path: an existing file gives its folder (with the trailing
  // delimiter), anything else counts as it is.
  void TakeDroppedPath(const AnsiString& fileName) override;

protected:
  // The folder choice.
  void PerformButtonAction() override;

private:
  AnsiString FolderNames(AnsiString (*convert)(const AnsiString&)) const;

  AnsiString initialDir_;
  AnsiString dialogText_;
  TDirDialogKind dialogKind_ = dkVCL;
  TSelectDirOpts dialogOptions_ = 0;
};
