// Folder edit: its picture, the folder choice and dropped files.
#include "util/components/folder_edit.h"

#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "platform/gui/colors.h"
#include "platform/gui/gdi.h"
#include "platform/rtl/files.h"
#include "platform/rtl/paths.h"
#include "util/routines/program_routines.h"
#include "util/components/folder_dialog.h"

namespace {
// DroppedFiles makes its buffer one character longer than this for the terminating zero, so a
// longer path arrives cut to its first 255 characters.
constexpr int kMaxDroppedPath = 255;  // characters of a dropped path that count

// The open folder, 14 x 12 in black, grey and white on magenta (the
// transparent colour); drawn once and shared by every folder edit.
TBitmap* FolderPicture() {
  // The static is set by the first call and the bitmap is never freed here, so callers share one
  // picture and must neither change nor delete it.
  static TBitmap* picture = [] {
    auto* b = new TBitmap;
    b->SetSize(14, 12);
    TCanvas* c = b->Canvas();
    c->Brush()->SetColor(clFuchsia);
    c->FillRect(Rect(0, 0, 14, 12));
    c->Brush()->SetColor(clWhite);
    c->FillRect(Rect(1, 3, 10, 10));
    c->Pen()->SetColor(clBlack);
    c->Polyline({Point(0, 2), Point(4, 2), Point(5, 3), Point(10, 3), Point(10, 5)});
    // The last point returns to the front flap's corner at (0, 10), which closes its outline over
    // the back drawn just before.
    c->Polyline({Point(0, 2), Point(0, 10), Point(10, 10), Point(13, 5), Point(3, 5), Point(0, 10)});
    c->Pen()->SetColor(clGray);
    c->Polyline({Point(1, 9), Point(3, 6), Point(12, 6)});
    return b;
  }();
  return picture;
}
}  // namespace

TFileDirEdit::TFileDirEdit(TComponent* owner) : TUtlComboEdit(owner) { SetGlyphKind(gkDefault); }

TBitmap* TFileDirEdit::DefaultPicture() { return FolderPicture(); }

// The handler gets both values by reference: it may put another folder in name, or clear action to
// stop PerformButtonAction.
void TFileDirEdit::RaiseBeforeDialog(AnsiString& name, bool& action) {
  if (OnBeforeDialog) OnBeforeDialog(this, name, action);
}

void TFileDirEdit::RaiseAfterDialog(AnsiString& name, bool& action) {
  if (OnAfterDialog) OnAfterDialog(this, name, action);
}

void TDirectoryEdit::PerformButtonAction() {
  TUtlComboEdit::PerformButtonAction();
  AnsiString name = Text();
  bool action = true;
  RaiseBeforeDialog(name, action);
  if (!action) return;
  // Builds a string of one character, the path delimiter.
  const AnsiString root(1, PathDelim);
  if (name.empty()) name = initialDir_.empty() ? root : initialDir_;
  // Several folders in the box are not one folder to start at.
  if (!FolderExists(name)) name = root;
  {
    // No error box may come up behind the dialog; the old mode returns even when it raises.
    savedErrorMode_ = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    struct RestoreMode {
      unsigned mode;
      ~RestoreMode() { SetErrorMode(mode); }
    } restore{savedErrorMode_};
    // Both choosers take name as the start folder and overwrite it on OK; the answer in action
    // goes on to OnAfterDialog, which is raised after Cancel too.
    action = dialogKind_ == dkWin32 ? BrowseDirectory(name, dialogText_, HelpContext())
                                    : SelectDirectory(name, dialogOptions_, HelpContext());
  }
  if (CanFocus()) SetFocus();
  RaiseAfterDialog(name, action);
  if (!action) return;
  ClearSelection();
  if (!Text().empty() && MultipleDirs())
    SetText(Text() + ";" + name);
  else
    SetText(name);
  // The next dialog opened from an empty box starts here. A new name that was only typed and not
  // created leaves initialDir_ as it was.
  if (!name.empty() && FolderExists(name)) initialDir_ = name;
}

void TFileDirEdit::SetAcceptFiles(bool value) {
  if (value == acceptFiles_) return;
  acceptFiles_ = value;
  // Only an existing window has to be told; otherwise CreateParams sets the style from
  // acceptFiles_ when the window is made.
  if (HandleAllocated() && !InState(csDesigning)) DragAcceptFiles(Handle(), value);
}

void TFileDirEdit::CreateParams(TCreateParams& params) {
  TUtlComboEdit::CreateParams(params);
  // A re-created window keeps taking files.
  if (acceptFiles_ && !InState(csDesigning)) params.ExStyle |= WS_EX_ACCEPTFILES;
}

void TFileDirEdit::WndProc(TMessage& message) {
  if (message.Msg != WM_DROPFILES) return TUtlComboEdit::WndProc(message);
  message.Result = 0;
  const auto drop = reinterpret_cast<HDROP>(message.WParam);
  // The drop handle belongs to the receiver of WM_DROPFILES. The guard releases it also when
  // TakeDroppedPath or an event handler raises.
  struct Release {
    HDROP drop;
    ~Release() { DragFinish(drop); }
  } release{drop};
  DroppedFiles(drop);
}

void TFileDirEdit::DroppedFiles(HDROP drop) {
  // The index 0xFFFFFFFF asks for the number of dropped files instead of a name.
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  if (count == 0) return;
  BeforeDroppedPaths();
  for (UINT i = 0; i < count; ++i) {
    char path[kMaxDroppedPath + 1];
    DragQueryFileA(drop, i, path, sizeof path);
    TakeDroppedPath(path);
    // A box for one folder takes the first path of the drop and ignores the others. OnDropFiles
    // still runs, once per drop.
    if (!multipleDirs_) break;
  }
  if (OnDropFiles) OnDropFiles(this);
}

void TDirectoryEdit::TakeDroppedPath(const AnsiString& fileName) {
  const AnsiString folder = FileExists(fileName) ? ExtractFilePath(fileName) : fileName;
  // With several folders allowed, "/a" in the box and "/b" dropped, the text becomes "/a;/b";
  // otherwise "/b" replaces "/a".
  if (!Text().empty() && MultipleDirs())
    SetText(Text() + ";" + folder);
  else
    SetText(folder);
}

AnsiString TDirectoryEdit::FolderNames(AnsiString (*convert)(const AnsiString&)) const {
  // Without MultipleDirs a ";" is an ordinary character of the one folder name, so the text is
  // converted whole.
  if (!MultipleDirs()) return convert(Text());
  AnsiString names;
  for (int i = 1, n = WordCount(Text(), ';'); i <= n; ++i) {
    const AnsiString name = convert(DelimitedPiece(Text(), ';', i - 1));
    if (name.empty()) continue;  // an empty entry adds no separator
    names += (names.empty() ? "" : ";") + name;
  }
  return names;
}

AnsiString TDirectoryEdit::LongFolderNames() const { return FolderNames(ShortToLongPath); }

AnsiString TDirectoryEdit::ShortFolderNames() const { return FolderNames(LongToShortPath); }
