// File operation component: the lists and flags for the shell file operation
// and its errors as text.
#include "util/components/file_operation.h"

#include <sys/stat.h>

#include <system_error>

#include "platform/rtl/lists.h"
#include "platform/rtl/os_names.h"
#include "platform/rtl/text.h"
#include "util/routines/shell_file_operation.h"
#include "util/routines/text_slicing.h"

namespace {
// Turns the component's file list into the source and target strings of one shell call, runs it
// and reports a failure. ExecuteOperation has BuildLists fill both strings and decide whether
// lines are pairs, and that decision also sets a flag through ShellFlags. An error number then
// goes through GetErrorText to DoError and so to the OnError handler.
constexpr int kNoMoreFiles = 18;  // the shell's "nothing more to do": no error
// Indexed by TUtlFileOperationType, so the order must follow that enum.
constexpr UINT kShellOperation[] = {FO_COPY, FO_DELETE, FO_MOVE, FO_RENAME};
// Entry n belongs to option bit 1 << n: fofNoConfirmation is 1 << 2 and finds its flag at index 2.
constexpr std::uint16_t kShellFlag[] = {FOF_ALLOWUNDO,   FOF_FILESONLY,        FOF_NOCONFIRMATION,
                                        FOF_NOCONFIRMMKDIR, FOF_NOERRORUI, FOF_RENAMEONCOLLISION,
                                        FOF_SILENT,      FOF_SIMPLEPROGRESS};

void AddEntry(AnsiString& list, const AnsiString& entry) {
  // Each entry carries its own terminator, and the one c_str() adds closes the list: "a" and "b"
  // become a, 0, b, 0, 0. An empty entry would end the list too early.
  if (!entry.empty()) list += entry + '\0';
}

// Something of that name is there (a dangling link too).
bool EntryExists(const AnsiString& name) {
  struct stat st;
  return !name.empty() && ::lstat(detail::ToOsName(name).c_str(), &st) == 0;
}
}  // namespace

TUtlFileOperation::TUtlFileOperation(TComponent* owner)
    : TUtlComponent(owner), fileList_(std::make_unique<TStringList>()) {}

TUtlFileOperation::~TUtlFileOperation() = default;

std::uint16_t TUtlFileOperation::ShellFlags(TUtlFileOperationFlags options, bool pairs) {
  std::uint16_t flags = pairs ? FOF_MULTIDESTFILES : 0;
  for (unsigned bit = 0; bit < std::size(kShellFlag); ++bit)
    if (options & (1u << bit)) flags |= kShellFlag[bit];
  return flags;
}

void TUtlFileOperation::BuildLists(TUtlFileOperationType operation, AnsiString& sources, AnsiString& targets,
                                   bool& pairs) const {
  sources.clear();
  targets.clear();
  // A delete has no targets: its "=" is part of a name.
  pairs = operation != fotDelete && fileList_->Text().find('=') != AnsiString::npos;
  for (int i = 0; i < fileList_->Count(); ++i) {
    const AnsiString& line = fileList_->Strings(i);
    // "a.txt=b.txt" splits at 5 into source "a.txt" and target "b.txt", unless an entry with that
    // whole name exists. Without a split eq is npos, and substr takes the full line as the source.
    const size_t eq = pairs && !EntryExists(line) ? line.find('=') : AnsiString::npos;
    const AnsiString source = line.substr(0, eq);
    AddEntry(sources, source);
    // AddEntry drops an empty source, so its target is left out as well to keep the two lists in
    // step.
    if (pairs && !source.empty()) {
      const AnsiString target = eq == AnsiString::npos ? AnsiString() : line.substr(eq + 1);
      AddEntry(targets, UtlMergeFileName(source, UtlExpandPath(destFolder_, target)));
    }
  }
  if (!pairs) AddEntry(targets, destFolder_);
}

bool TUtlFileOperation::ExecuteOperation(TUtlFileOperationType operation) {
  if (fileList_->Count() == 0) return true;
  AnsiString sources, targets;
  bool pairs = false;
  BuildLists(operation, sources, targets, pairs);
  auto* control = dynamic_cast<TWinControl*>(Owner());
  // The structure only points into sources, targets and progressTitle_, so they must stay
  // unchanged until the call returns.
  SHFILEOPSTRUCTA op{control && control->HandleAllocated() ? control->Handle() : 0,
                     kShellOperation[operation],
                     sources.c_str(),
                     targets.c_str(),
                     ShellFlags(options_, pairs),
                     0,
                     nullptr,
                     progressTitle_.c_str()};
  const int result = SHFileOperationA(&op);
  // kNoMoreFiles raises no error event, yet the method still returns false for it.
  if (result != 0 && result != kNoMoreFiles) {
    AnsiString text;
    GetErrorText(result, text);
    DoError(text);
  }
  return result == 0;
}

void TUtlFileOperation::GetErrorText(int code, AnsiString& text) {
  text = code == 0 ? AnsiString() : Utf8ToAnsi(std::system_category().message(code));
}

bool TUtlFileOperation::DoError(const AnsiString& text) {
  // Stays false when no handler is assigned.
  bool handled = false;
  if (OnError) OnError(this, text, handled);
  return handled;
}
