// The archive model: adding files by mask, freshening, replacing and renaming
// items as pending actions, saving through the format, and the item log.
// Relative masks and names are resolved against the base folder by path, never
// by changing the process's current folder.
#include "archive/ab_archive.h"

#include <sys/stat.h>

#include <algorithm>

#include "archive/ab_archive_file.h"
#include "archive/ab_source_snapshot.h"
#include "archive/ab_span_stream.h"
#include "archive/ab_utils.h"
#include "archive/ab_vmstream.h"
#include "archive/deflate/df_exceptions.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/files.h"
#include "platform/rtl/format.h"
#include "platform/rtl/os_names.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"

namespace {

// Keeps a list of archive members in step with files on disk and has the changes written out in
// one go. Files found by mask go through Add, which sends a name already present on to freshening
// or replacing; a confirmed change marks its member with an action and sets the dirty flag. Save
// lets the format write the marked list and then raises the renewal failures collected on the way.
// The stream is lent or owned, and whenever an owned one is set, the identity of its file is noted
// for the next save to compare.
TAbLogKind LogKindOf(TAbProcessType processType) {
  return processType == ptUnhandledEntity ? lkUnhandledEntity : static_cast<TAbLogKind>(processType);
}

// Compares device and inode, so a hard link or a symbolic link to the file counts as the same
// file. A name that cannot be looked up makes the answer false.
bool SameFile(const AnsiString& a, const AnsiString& b) {
  struct stat sa, sb;
  return ::stat(detail::ToOsName(a).c_str(), &sa) == 0 && ::stat(detail::ToOsName(b).c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Case is ignored, so an excluded "Notes.txt" also keeps out "notes.txt".
bool ContainsName(const std::vector<AnsiString>& names, const AnsiString& name) {
  return std::any_of(names.begin(), names.end(), [&](const AnsiString& n) { return AnsiSameText(n, name); });
}

}  // namespace

// The kind is used directly as the table index, so the table has to follow the order of
// TAbLogKind.
const char* AbLogWord(TAbLogKind kind) { return AbLogWordTexts[kind]; }

// --- Construction ------------------------------------------------------------

TAbArchive::TAbArchive(TStream* stream, const AnsiString& archiveName) { Init(stream, archiveName); }

TAbArchive::TAbArchive(const AnsiString& fileName, uint16_t mode) {
  auto file = std::make_unique<TFileStream>(fileName, mode);
  // Init has to come before OwnStream, which reads archiveName_ to decide whether there is a file
  // to identify. Until OwnStream takes it, the local pointer closes the file if something throws.
  Init(file.get(), fileName);
  OwnStream(std::move(file));
  mode_ = mode;
}

void TAbArchive::Init(TStream* stream, const AnsiString& archiveName) {
  // The callback holds this object's address, which stays right because archives cannot be copied.
  // It goes through the virtual DoProgress, so a format's override is reached too.
  OnProgress = [this](uint8_t progress, bool& abort) { DoProgress(progress, abort); };
  archiveName_ = archiveName;
  stream_ = stream;
}

// Members are destroyed in reverse order of declaration, which would free the owned stream before
// the list. Clearing here frees the items while that stream still exists.
TAbArchive::~TAbArchive() { itemList_.Clear(); }

// Asks for a temporary file name and keeps only its folder, so the choice of folder is left to
// TempFileNameIn.
AnsiString TAbArchive::ScratchFolder() const { return ExtractFileDir(TempFileNameIn(tempDirectory_, false)); }

void TAbArchive::OwnStream(std::unique_ptr<TStream> stream) {
  ownedStream_ = std::move(stream);
  stream_ = ownedStream_.get();
  // The file opened, not what its name leads to a moment later: another
  // program may rename its own copy in between.
  int handle = -1;
  if (auto* file = dynamic_cast<THandleStream*>(stream_)) handle = file->Handle();
  if (auto* span = dynamic_cast<TAbSpanStream*>(stream_)) handle = span->Handle();
  // Without a stream or a name there is nothing to identify. A handle of -1 means the stream gave
  // none, and only then is the file looked up by name.
  archiveFile_ = !stream_ || archiveName_.empty() ? TAbFileIdentity()
                 : handle >= 0                    ? FileIdentityOf(handle)
                                                  : FileIdentityOfName(archiveName_);
}

void TAbArchive::ReplaceArchiveStream(TStream& work) {
  // Owning the stream is not enough for a rename: an owned stream of another kind, such as a
  // spanned one, is rewritten in place like a lent one.
  if (OwnsStream() && dynamic_cast<TFileStream*>(stream_) != nullptr) {
    ReplaceByRename(work);
    return;
  }
  RewriteStream(*stream_, work);
}

void TAbArchive::ReplaceByRename(TStream& work) {
  ReplaceFileByRename(archiveName_, work, SavedOver());
  // The stream held so far is still open on the file that was just replaced. Opening the name
  // again reaches the new file and notes its identity, without which the next save would compare
  // against the old one.
  OwnStream(std::make_unique<TFileStream>(archiveName_, fmOpenReadWrite | fmShareDenyWrite));
}

std::unique_ptr<TAbReplacementFile> TAbArchive::NewReplacementFile() {
  if (!OwnsStream() || dynamic_cast<TFileStream*>(stream_) == nullptr) return nullptr;
  return std::make_unique<TAbReplacementFile>(archiveName_, AnsiString(), SavedOver());
}

bool TAbArchive::SavesOverItsFile() const { return OwnsStream() && !spanned_ && archiveFile_.Size >= 0; }

// The pointer leads to archiveFile_ itself, so what it shows changes with the next OwnStream.
const TAbFileIdentity* TAbArchive::SavedOver() const { return SavesOverItsFile() ? &archiveFile_ : nullptr; }

void TAbArchive::CommitReplacement(TAbReplacementFile& replacement) {
  // The commit comes first because until then the archive's name still leads to the old file.
  replacement.Commit();
  OwnStream(std::make_unique<TFileStream>(archiveName_, fmOpenReadWrite | fmShareDenyWrite));
}

void TAbArchive::WriteWhole(const std::function<void(TStream&)>& write) {
  if (auto replacement = NewReplacementFile()) {
    // If write throws, the commit is not reached and the archive keeps its old file.
    write(replacement->Stream());
    CommitReplacement(*replacement);
    return;
  }
  // The stream in use keeps its old contents until write has finished, so write can still read
  // from it and a failure there changes nothing.
  TAbVirtualMemoryStream work;
  work.SetSwapFileDirectory(ScratchFolder());
  write(work);
  ReplaceArchiveStream(work);
}

// --- Notifications -------------------------------------------------------------

void TAbArchive::DoProcessItemFailure(TAbArchiveItem* item, TAbProcessType processType,
                                      TAbErrorClass errorClass, int32_t errorCode) {
  if (OnProcessItemFailure) OnProcessItemFailure(this, item, processType, errorClass, errorCode);
}

// The failure event gets the class and code every failed insertion has
// always had, which callers rely on; the message goes with a renewal's
// failure into the exception Save raises.
void TAbArchive::ReportItemFailure(TAbArchiveItem& item, TAbItemAction action) {
  if (IsRenewal(action)) {
    AnsiString why = "unknown error";
    try {
      // Raises the exception being handled once more, just to sort it by type. This works only
      // while a catch block is active; called elsewhere, the bare throw would end the program.
      throw;
    } catch (const Exception& e) {
      why = e.Message().empty() ? AnsiString(e.ClassName()) : e.Message();
    } catch (const std::exception& e) {
      why = e.what();
    } catch (...) {
    }
    notRenewed_.push_back(::Format(AbNotRenewedS, {item.GetFileName(), why}));
  }
  DoProcessItemFailure(&item, ptAdd, ecFileOpen, 0);
}

void TAbArchive::RaiseNotRenewed() {
  if (notRenewed_.empty()) return;
  AnsiString text;
  for (const AnsiString& line : notRenewed_) text += (text.empty() ? "" : "; ") + line;
  // Emptied before the throw, so the next save does not report the same members again. Two entries
  // "a" and "b" are raised as "a; b".
  notRenewed_.clear();
  throw EAbException(text);
}

// Like the other progress notifications, this clears abort first, so work goes on when no handler
// is set or the handler leaves the flag alone.
void TAbArchive::DoArchiveSaveProgress(uint8_t progress, bool& abort) {
  abort = false;
  if (OnArchiveSaveProgress) OnArchiveSaveProgress(this, progress, abort);
}

void TAbArchive::DoArchiveProgress(uint8_t progress, bool& abort) {
  abort = false;
  if (OnArchiveProgress) OnArchiveProgress(this, progress, abort);
}

void TAbArchive::DoArchiveItemProgress(TAbArchiveItem* item, uint8_t progress, bool& abort) {
  abort = false;
  if (OnArchiveItemProgress) OnArchiveItemProgress(this, item, progress, abort);
}

// The confirmations start from yes: without a handler the step goes ahead.
void TAbArchive::DoConfirmOverwrite(AnsiString& name, bool& confirm) {
  confirm = true;
  if (OnConfirmOverwrite) OnConfirmOverwrite(name, confirm);
}

void TAbArchive::DoConfirmProcessItem(TAbArchiveItem* item, TAbProcessType processType, bool& confirm) {
  confirm = true;
  if (OnConfirmProcessItem) OnConfirmProcessItem(this, item, processType, confirm);
  // The line is written on confirmation, before the step is carried out, so a step that fails
  // later still has its line.
  if (confirm && logging_) WriteLogLine(item->GetFileName(), LogKindOf(processType));
}

void TAbArchive::DoConfirmSave(bool& confirm) {
  confirm = true;
  if (OnConfirmSave) OnConfirmSave(this, confirm);
}

void TAbArchive::DoLoad() {
  if (OnLoad) OnLoad(this);
}

void TAbArchive::DoProgress(uint8_t progress, bool& abort) {
  abort = false;
  // currentItem_ starts as null and is passed on as it stands, so a handler has to be ready for a
  // progress call without an item.
  DoArchiveItemProgress(currentItem_, progress, abort);
}

void TAbArchive::DoSave() {
  if (OnSave) OnSave(this);
}

void TAbArchive::DoSpanningMediaRequest(TObject*, int32_t, AnsiString&, bool&) {
  throw EAbSpanningNotSupported();
}

void TAbArchive::DoInflateProgress(int32_t progress) {
  bool abort = false;
  // The figure is cut to eight bits, so it has to lie within 0 to 255. The exception is the way
  // out of the compression engine, whose callback returns nothing.
  DoProgress(static_cast<uint8_t>(progress), abort);
  if (abort) throw EAbAbortProgress(AbErrorText(AbUserAbort));
}

void TAbArchive::DoDeflateProgress(int32_t progress) { DoInflateProgress(progress); }

// --- Names -----------------------------------------------------------------------

AnsiString TAbArchive::FixName(const AnsiString& name) {
  // The steps build on each other: slashes are unified before paths are examined, and the short
  // name is looked up before anything is stripped. With no options "docs\a.txt" becomes
  // "docs/a.txt" and "/srv/a.txt" becomes "srv/a.txt"; with soStripPath both end as "a.txt".
  AnsiString n = name;
  BackslashesToSlashes(n);
  if (dosMode_) {
    // The short name belongs to a file on disk, so a relative name first gets the base folder in
    // front.
    if (!BaseDirectory().empty() && PathKindOf(n) != 2) n = WithTrailingBackslash(BaseDirectory()) + n;
    n = ShortPathOf(n);
  }
  if (storeOptions_.Contains(soStripDrive)) RemoveDrive(n);
  if (!n.empty() && n[0] == '/') n.erase(0, 1);
  if (storeOptions_.Contains(soStripPath)) n = ExtractFileName(n);
  if (storeOptions_.Contains(soRemoveDots)) RemoveLeadingParentRefs(n);
  return n;
}

AnsiString TAbArchive::DiskNameOf(const AnsiString& fileName) const {
  if (PathKindOf(fileName) == 2 || BaseDirectory().empty()) return ExpandFileName(fileName);
  return ExpandFileName(WithTrailingBackslash(BaseDirectory()) + fileName);
}

const AnsiString& TAbArchive::BaseDirectory() const {
  // The optional tells "never set" from "set to empty": an empty folder that was set stays empty
  // and is not replaced by the program's.
  if (!baseDirectory_) baseDirectory_ = ExtractFileDir(ParamStr(0));
  return *baseDirectory_;
}

void TAbArchive::SetBaseDirectory(const AnsiString& value) {
  AnsiString dir = value;
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // An empty value skips the check and is stored. Since the assignment comes last, a refused
  // folder leaves the old one in force.
  if (!dir.empty() && !DirectoryExists(dir)) throw EAbNoSuchDirectory();
  baseDirectory_ = dir;
}

// --- Adding ----------------------------------------------------------------------

void TAbArchive::CheckValid() const {
  if (status_ == arInvalid) throw EAbNoArchive();
}

void TAbArchive::AddFiles(const AnsiString& fileMask, int32_t searchAttr) {
  AddFilesEx(fileMask, AnsiString(), searchAttr);
}

void TAbArchive::AddFilesEx(const AnsiString& fileMask, const AnsiString& exclusionMask, int32_t searchAttr) {
  // Formats that cannot store empty folders never get to see folders in the search results.
  if (!GetSupportsEmptyFolders()) searchAttr &= ~faDirectory;
  CheckValid();
  AnsiString mask = fileMask, exclusion = exclusionMask;
  BackslashesToSlashes(mask);
  BackslashesToSlashes(exclusion);
  MatchFiles(mask, exclusion, searchAttr);
}

// Relative masks are searched inside the base folder and give names relative to it.
void TAbArchive::MatchFiles(const AnsiString& fileMask, const AnsiString& exclusionMask, int32_t searchAttr) {
  const bool recurse = storeOptions_.Contains(soRecurse);
  std::vector<AnsiString> excluded, found;
  // Both searches use the same base folder and recursion, so a file is spelled alike in both lists
  // and can be compared by name. They finish before the first Add, so files that an automatic save
  // creates are not picked up.
  FindFilesByMaskList(exclusionMask, searchAttr, excluded, recurse, BaseDirectory());
  FindFilesByMaskList(fileMask, searchAttr, found, recurse, BaseDirectory());
  for (const AnsiString& f : found) {
    if (ContainsName(excluded, f) || IsArchiveFile(DiskNameOf(f))) continue;
    TAbArchiveItem* item = CreateItem(f);
    item->SetDiskFileName(DiskNameOf(f));
    // Add may free the item at once, so it must not be used after this call.
    Add(item);
  }
}

// The archive never takes itself in, whichever spelling of its path was found.
bool TAbArchive::IsArchiveFile(const AnsiString& name) const {
  if (archiveName_.empty()) return false;
  // The two comparisons by name also hold when the file cannot be looked up on disk; SameFile then
  // catches links and other spellings.
  return name == archiveName_ || name == ExpandFileName(archiveName_) || SameFile(name, archiveName_);
}

void TAbArchive::Add(TAbArchiveItem* item) {
  // Holds the item from the start, so a return or an exception on the way frees it; it is let go
  // only when the list takes it.
  std::unique_ptr<TAbArchiveItem> owned(item);
  CheckValid();
  // With both options set, freshening wins over replacing. In either case the new item only lends
  // its name and disk path to the member already there and is freed on return.
  if (itemList_.IsActiveDupe(item->GetFileName())) {
    if (storeOptions_.Contains(soFreshen)) Freshen(item);
    else if (storeOptions_.Contains(soReplace)) Replace(item);
    else DoProcessItemFailure(item, ptAdd, ecLibrary, AbDuplicateName);
    return;
  }
  bool confirm = true;
  DoConfirmProcessItem(item, ptAdd, confirm);
  if (!confirm) return;
  item->SetAction(iaAdd);
  itemList_.Add(owned.release());
  isDirty_ = true;
  if (autoSave_) Save();
}

// Looks the item up by its stored name, not by its address, so an item outside the list finds its
// namesake.
int TAbArchive::FindItem(const TAbArchiveItem* item) const { return itemList_.Find(item->GetFileName()); }

// --- Freshen, replace, move ------------------------------------------------------

void TAbArchive::ConfirmAction(TAbArchiveItem* item, TAbProcessType processType, TAbItemAction action) {
  bool confirm = true;
  DoConfirmProcessItem(item, processType, confirm);
  if (!confirm) return;
  // The action and the dirty flag are set before the automatic save, because Save skips a list
  // that is not dirty.
  item->SetAction(action);
  isDirty_ = true;
  if (autoSave_) Save();
}

void TAbArchive::SaveIfNeeded(TAbArchiveItem* item) {
  // A member has room for one pending action. An earlier one is saved first, since the next would
  // overwrite it.
  if (item->Action() != iaNone) Save();
}

void TAbArchive::ResolveDiskFileName(TAbArchiveItem* item) {
  AnsiString name;
  if (storeOptions_.Contains(soRecurse) && PathKindOf(item->DiskFileName()) == 0) {
    std::vector<AnsiString> found;
    FindMatchingFiles(item->GetFileName(), AbAttrAnyFile, found, true, BaseDirectory());
    // When the search finds several files of that name, the first one is taken.
    if (!found.empty()) name = DiskNameOf(found.front());
  } else if (!BaseDirectory().empty()) {
    // With base folder "/srv/data" the member "docs/a.txt" is read from "/srv/data/docs/a.txt".
    name = WithTrailingBackslash(BaseDirectory()) + item->GetFileName();
  } else {
    name = PathKindOf(item->DiskFileName()) == 2 ? item->DiskFileName() : item->GetFileName();
  }
  BackslashesToSlashes(name);
  item->SetDiskFileName(name);
}

bool TAbArchive::DiskFileChanged(TAbArchiveItem* item) {
  RefuseSourceOfOtherKind(DiskNameOf(item->DiskFileName()), item->GetIsDirectory());  // a FIFO would hold the open
  TFileStream file(DiskNameOf(item->DiskFileName()), fmOpenRead | fmShareDenyWrite);
  struct stat st;
  // Asks the open handle rather than the name, so date and size belong to the file that was
  // opened.
  if (::fstat(file.Handle(), &st) != 0) throw EInOutError(SReadError);
  uint32_t stamp = static_cast<uint32_t>(UnixSecondsToDosDateTime(st.st_mtime));
  // The date is in the upper 16 bits and the time in the lower. Any difference counts, so an older
  // file on disk is taken as changed too. DOS time runs in steps of two seconds: a change within
  // one step that keeps the size goes unnoticed.
  return !((stamp >> 16) == item->GetLastModFileDate() && (stamp & 0xFFFF) == item->GetLastModFileTime() &&
           st.st_size == item->GetUncompressedSize());
}

// The file that was found stands for the member: without its path the member
// would be read from a file of the stored name in the current folder, fail,
// and be dropped from the archive.
int TAbArchive::IndexTakingFoundFile(TAbArchiveItem* item) {
  int index = FindItem(item);
  if (index >= 0 && PathKindOf(item->DiskFileName()) == 2) Items(index)->SetDiskFileName(item->DiskFileName());
  return index;
}

void TAbArchive::Freshen(TAbArchiveItem* item) {
  CheckValid();
  int index = IndexTakingFoundFile(item);
  if (index >= 0) Freshen(index);
}

void TAbArchive::Freshen(int index) {
  CheckValid();
  TAbArchiveItem* item = Items(index);
  SaveIfNeeded(item);
  ResolveDiskFileName(item);
  bool changed = false;
  try {
    changed = DiskFileChanged(item);
  } catch (const std::exception& e) {
    // A file that cannot be opened or examined is reported, and changed stays false, so the member
    // is left as it is.
    TAbErrorInfo info = ClassifyException(e);
    DoProcessItemFailure(item, ptFreshen, info.ErrorClass, info.ErrorCode);
  }
  if (changed) ConfirmAction(item, ptFreshen, iaFreshen);
}

void TAbArchive::Replace(TAbArchiveItem* item) {
  CheckValid();
  int index = IndexTakingFoundFile(item);
  if (index >= 0) Replace(index);
}

void TAbArchive::Replace(int index) {
  CheckValid();
  TAbArchiveItem* item = Items(index);
  SaveIfNeeded(item);
  ResolveDiskFileName(item);
  // Unlike freshening, this does not compare the file with the member first.
  ConfirmAction(item, ptReplace, iaReplace);
}

bool TAbArchive::IsTakenByOther(const AnsiString& name, const TAbArchiveItem* item) const {
  for (int i = 0; i < Count(); ++i) {
    const TAbArchiveItem* other = Items(i);
    // A member marked for deletion gives up its name. The item itself is skipped, so renaming
    // "readme.txt" to "README.TXT" is allowed although case is ignored.
    if (other != item && other->Action() != iaDelete && SameText(other->GetFileName(), name)) return true;
  }
  return false;
}

void TAbArchive::Move(TAbArchiveItem* item, const AnsiString& newName) {
  CheckValid();
  AnsiString name = FixName(newName);
  // Checked before any pending action is saved, so a refused name causes no write.
  if (IsTakenByOther(name, item)) {
    DoProcessItemFailure(item, ptMove, ecLibrary, AbDuplicateName);
    return;
  }
  SaveIfNeeded(item);
  bool confirm = true;
  // Comes before the name is changed, so the event and the log get the old name.
  DoConfirmProcessItem(item, ptMove, confirm);
  if (!confirm) return;
  item->SetFileName(name);
  item->SetAction(iaMove);
  isDirty_ = true;
  if (autoSave_) Save();
}

// --- Load and save ----------------------------------------------------------------

void TAbArchive::Load() {
  try {
    LoadArchive();
  } catch (...) {
    // The load event also fires for a failed load, before the exception goes on to the caller;
    // only a successful one sets the status to idle.
    DoLoad();
    throw;
  }
  status_ = arIdle;
  DoLoad();
}

void TAbArchive::Save() {
  if (status_ == arInvalid) return;
  // An empty list is written even when nothing is marked as changed, so a new archive without
  // members still gets its file.
  if (!isDirty_ && Count() > 0) return;
  bool confirm = true;
  DoConfirmSave(confirm);
  if (!confirm) return;
  // Drops what an earlier save may have left when it ended in an exception.
  notRenewed_.clear();
  {
    // A spanned set is written onto its volumes, not put in place of a file.
    std::optional<TAbSaveLock> lock;
    if (SavesOverItsFile()) lock.emplace(archiveName_, archiveFile_);
    SaveArchive();
  }
  // Not reached when SaveArchive throws: the archive stays dirty, and another Save tries again.
  isDirty_ = false;
  DoSave();
  // Comes last, so the archive is written, the lock released and the save event sent before the
  // caller hears of members not renewed.
  RaiseNotRenewed();
}

// --- Log ----------------------------------------------------------------------------

void TAbArchive::SetLogging(bool value) {
  logging_ = value;
  // Closes the old log before the file is created anew, as both may have the same name.
  logStream_.reset();
  if (!logging_ || logFile_.empty()) return;
  try {
    logStream_ = std::make_unique<TFileStream>(logFile_, fmCreate);
    WriteLogLine(archiveName_, lkLogging);
  } catch (const std::exception&) {
    logStream_.reset();
    throw EAbException(AbLogCreateErrorS);
  }
}

void TAbArchive::WriteLogLine(const AnsiString& name, TAbLogKind kind) {
  // Without an open log this does nothing, so callers need not check.
  if (!logStream_) return;
  // The log words bring their own spaces, as in " logging ", so nothing is put between the parts.
  AnsiString line = name + AbLogWord(kind) + DateTimeToStr(Now()) + "\r\n";
  logStream_->WriteBuffer(line.data(), static_cast<int64_t>(line.size()));
}

// --- Stream helper ----------------------------------------------------------------------

TAbArchiveStreamHelper::TAbArchiveStreamHelper(TStream* stream) : stream_(stream) {
  // Derived walkers can therefore use stream_ without checking it for null.
  if (!stream) throw Exception("nil stream");
}
