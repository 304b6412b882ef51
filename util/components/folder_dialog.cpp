// Folder browse dialog: the scripted answer without a display, and the
// dialog form (the path, the folder tree read as it is opened, OK and Cancel).
#include "util/components/folder_dialog.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <deque>

#include "platform/gui/application.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/edits.h"
#include "platform/gui/forms.h"
#include "platform/gui/std_controls.h"
#include "platform/gui/tree_view.h"
#include "platform/gui/window_backend.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/file_search.h"
#include "platform/rtl/format.h"
#include "platform/rtl/files.h"
#include "platform/rtl/os_names.h"
#include "platform/rtl/paths.h"

namespace {
// The chooser's own texts: the system names none for these.
constexpr char SFolderCreatePrompt[] = "Složka „%s“ neexistuje. Vytvořit ji?";
constexpr char SFolderCreateFailed[] = "Složku „%s“ nelze vytvořit";
constexpr char SNoNetworkNeighbourhood[] = "Počítače v síti nelze procházet: systém nemá síťové okolí";

std::deque<TBrowseFolderScript>& Scripts() {
  static std::deque<TBrowseFolderScript> scripts;
  return scripts;
}

// A folder's path without a trailing delimiter, except the root itself.
AnsiString WithoutTrailingDelim(AnsiString path) {
  while (path.size() > 1 && path.back() == PathDelim) path.pop_back();
  return path;
}

AnsiString JoinPath(const AnsiString& folder, const AnsiString& name) {
  return (folder.empty() || folder.back() != PathDelim ? folder + PathDelim : folder) + name;
}


// Whether path is the folder the dialog started in or lies on the way to it.
bool OnTheWay(const AnsiString& path, const AnsiString& start) {
  return start == path || start.rfind(JoinPath(path, ""), 0) == 0;
}

// The name that follows folder on the way to start, or empty.
AnsiString NextStep(const AnsiString& folder, const AnsiString& start) {
  const AnsiString prefix = JoinPath(folder, "");
  if (start.size() <= prefix.size() || start.rfind(prefix, 0) != 0) return AnsiString();
  return start.substr(prefix.size(), start.find(PathDelim, prefix.size()) - prefix.size());
}

// A folder or a link to one.
bool ListedFolder(const TSearchRec& rec, const AnsiString& path) {
  return (rec.Attr & faDirectory) || ((rec.Attr & faSymLink) && DirectoryExists(path));
}

// A folder's subfolders as nodes of the tree, in name order, linked folders
// among them; each may have subfolders of its own, which are read when it
// is opened. Hidden folders are left out, except those on the way to the
// start folder; so is nothing on that way, even in a folder that may be
// passed but not read: the dialog shows, and answers, the folder it started in.
void AddSubfolders(TTreeView* tree, TTreeNode* node, const AnsiString& folder, const AnsiString& start) {
  TStringList names;
  TSearchRec rec;
  for (int rc = FindFirst(JoinPath(folder, "*"), faDirectory | faHidden, rec); rc == 0; rc = FindNext(rec)) {
    const AnsiString path = JoinPath(folder, rec.Name);
    if (ListedFolder(rec, path) && (!(rec.Attr & faHidden) || OnTheWay(path, start))) names.Add(rec.Name);
  }
  FindClose(rec);
  const AnsiString next = NextStep(folder, start);
  if (!next.empty() && names.IndexOf(next) < 0 && DirectoryExists(JoinPath(folder, next))) names.Add(next);
  names.Sort();
  for (int i = 0; i < names.Count(); ++i) tree->AddChild(node, names.Strings(i))->SetHasChildren(true);
}

// The folder as the system finds it, links resolved; empty when it cannot be.
AnsiString RealFolder(const AnsiString& path) {
  char resolved[PATH_MAX];
  return ::realpath(detail::ToOsName(path).c_str(), resolved) ? detail::FromOsName(resolved) : AnsiString();
}

// The start folder as the dialog shows and answers it: absolute, without
// empty or "." steps, each ".." taken as the system takes it (from the real
// folder the steps before it lead to); linked folders on the way stay as
// they were written.
AnsiString StartFolder(const AnsiString& name) {
  if (name.empty()) return name;
  const AnsiString path = name[0] == PathDelim ? name : JoinPath(GetCurrentDir(), name);
  AnsiString folder;
  for (std::size_t from = 0; from <= path.size();) {
    const std::size_t to = std::min(path.find(PathDelim, from), path.size());
    const AnsiString step = path.substr(from, to - from);
    from = to + 1;
    if (step == "..") folder = RealFolder(JoinPath(folder, ".."));
    else if (!step.empty() && step != ".") folder = JoinPath(folder, step);
  }
  return folder.empty() ? AnsiString(1, PathDelim) : folder;
}

AnsiString NodePath(const TTreeNode* node) {
  return node->Parent() ? JoinPath(NodePath(node->Parent()), node->Text()) : node->Text();
}

// Opens the tree down to the folder, as far as its names are found there.
TTreeNode* NodeOf(TTreeNode* root, const AnsiString& folder) {
  TTreeNode* node = root;
  std::size_t from = 1;
  while (from < folder.size()) {
    const std::size_t to = std::min(folder.find(PathDelim, from), folder.size());
    node->Expand();
    TTreeNode* child = node->Find(folder.substr(from, to - from));
    if (!child) break;
    node = child;
    from = to + 1;
  }
  return node;
}
}  // namespace

bool FolderExists(const AnsiString& path) { return !path.empty() && DirectoryExists(path); }

void ScriptBrowseFolder(TBrowseFolderScript script) { Scripts().push_back(std::move(script)); }

void TBrowseFolderDlg::SetCurrentSelection(const AnsiString& value) {
  currentSelection_ = value;
  if (OnSelChanged) OnSelChanged(this);
}

bool TBrowseFolderDlg::Execute() {
  if (browseKind_ == bfComputers) throw EOSError(SNoNetworkNeighbourhood);
  // A folder that does not exist leaves the tree at its default: the root.
  currentSelection_ = FolderExists(folderName_) ? StartFolder(folderName_) : AnsiString(1, PathDelim);
  AnsiString chosen = currentSelection_;
  bool ok = false;
  if (!Scripts().empty()) {
    const TBrowseFolderScript script = std::move(Scripts().front());
    Scripts().pop_front();
    if (OnInitialized) OnInitialized(this);
    // OK is enabled only on existing folders.
    ok = script(*this, chosen) && Acceptable(chosen);
  } else if (Application && GetNativeWindowId(Application->Handle()) != 0) {
    ok = RunForm(chosen);
  }
  if (!ok) return false;
  folderName_ = WithoutTrailingDelim(chosen);
  currentSelection_ = folderName_;
  itemDisplayName_ = ExtractFileName(folderName_);
  if (itemDisplayName_.empty()) itemDisplayName_ = folderName_;
  return true;
}

bool TBrowseFolderDlg::RunForm(AnsiString& chosen) {
  TForm* form = new TForm(nullptr);
  form->SetCaption("Vyhledat složku");
  form->SetBorderStyle(bsDialog);
  form->SetPosition(position_ == dpScreenCenter ? poScreenCenter : poDefaultPosOnly);
  form->SetClientWidth(320);
  form->SetClientHeight(330);
  auto* prompt = new TLabel(form);
  prompt->SetParent(form);
  prompt->SetBounds(10, 8, 300, 16);
  prompt->SetCaption(dialogText_);
  auto* path = new TEdit(form);
  path->SetParent(form);
  path->SetBounds(10, 28, 300, 21);
  path->SetReadOnly(!allowNewFolder_);
  auto* tree = new TTreeView(form);
  tree->SetParent(form);
  tree->SetBounds(10, 56, 300, 230);
  auto* ok = new TButton(form);
  ok->SetParent(form);
  ok->SetBounds(150, 296, 75, 25);
  ok->SetCaption("OK");
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  auto* cancel = new TButton(form);
  cancel->SetParent(form);
  cancel->SetBounds(235, 296, 75, 25);
  cancel->SetCaption("Storno");
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
  if (helpContext_ != 0) {
    // Level with the first button and of its size, 12 pixels from the left.
    auto* help = new TButton(form);
    help->SetParent(form);
    help->SetBounds(12, ok->Top(), ok->Width(), ok->Height());
    help->SetCaption("&Help");
    help->OnClick = [this](TObject*) { Application->HelpContext(helpContext_); };
  }

  const AnsiString start = currentSelection_;
  tree->OnExpanding = [&](TObject*, TTreeNode* node, bool&) {
    if (node->Count() == 0) AddSubfolders(tree, node, NodePath(node), start);
  };
  tree->OnChange = [&](TObject*, TTreeNode* node) {
    if (!node) return;
    const AnsiString folder = NodePath(node);
    SetCurrentSelection(folder);
    path->SetText(folder);
    ok->SetEnabled(Acceptable(folder));
  };
  path->OnChange = [&](TObject*) {
    if (allowNewFolder_) ok->SetEnabled(Acceptable(path->Text()));
  };
  form->OnShow = [&](TObject*) {
    dialogWindow_ = form->Handle();
    if (OnInitialized) OnInitialized(this);
  };
  TTreeNode* root = tree->AddChild(nullptr, AnsiString(1, PathDelim));
  root->SetHasChildren(true);
  tree->SetSelected(NodeOf(root, currentSelection_));
  root->Expand();
  form->SetActiveControl(tree);  // the keys walk the tree from the start
  struct Closed {
    HWND& window;
    ~Closed() { window = 0; }
  } closed{dialogWindow_};
  const bool confirmed = form->ShowModal() == mrOk && Acceptable(path->Text());
  chosen = path->Text();
  form->Free();
  return confirmed;
}

// Each step is looked up by the whole path up to it; one that names nothing
// gives an empty name, so two delimiters meet at its place, and a trailing
// delimiter stays. No file system here keeps a second, short name beside an
// entry's own, so both conversions give the entries' one names.
AnsiString ConvertPathNames(const AnsiString& path) {
  AnsiString rest = path, result;
  for (std::size_t delim; (delim = rest.rfind(PathDelim)) != AnsiString::npos; rest.resize(delim)) {
    struct stat st;
    const bool found = ::lstat(detail::ToOsName(rest).c_str(), &st) == 0;
    result = PathDelim + (found ? rest.substr(delim + 1) : AnsiString()) + result;
  }
  return rest + result;
}

AnsiString ShortToLongPath(const AnsiString& path) { return ConvertPathNames(path); }
AnsiString LongToShortPath(const AnsiString& path) { return ConvertPathNames(path); }

bool SelectDirectory(AnsiString& directory, TSelectDirOpts options, int helpContext) {
  TBrowseFolderDlg dialog(nullptr);
  dialog.SetFolderName(directory);
  dialog.SetHelpContext(helpContext);
  dialog.SetAllowNewFolder(options & sdAllowCreate);
  if (!dialog.Execute()) return false;
  const AnsiString chosen = dialog.FolderName();
  if (!FolderExists(chosen)) {
    if ((options & sdPrompt) &&
        MessageBox(0, Format(SFolderCreatePrompt, {chosen}).c_str(), "Potvrzení", MB_YESNO | MB_ICONQUESTION) != IDYES)
      return false;
    if ((options & sdPerformCreate) && !ForceDirectories(chosen))
      throw EInOutError(Format(SFolderCreateFailed, {chosen}));
  }
  directory = chosen;
  return true;
}

bool BrowseDirectory(AnsiString& folderName, const AnsiString& prompt, int helpContext) {
  TBrowseFolderDlg dialog(nullptr);
  dialog.SetDialogText(prompt);
  dialog.SetHelpContext(helpContext);
  dialog.SetFolderName(folderName);
  if (!dialog.Execute()) return false;
  folderName = dialog.FolderName();
  return true;
}
