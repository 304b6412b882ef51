// Replacing an archive file by a fully written sibling, and the check that
// keeps extraction inside its folder.
#include "archive/ab_archive_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <memory>

#include "archive/ab_exceptions.h"
#include "archive/ab_temp_files.h"
#include "archive/ab_utils.h"
#include "platform/rtl/buffered_file_stream.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/files.h"
#include "platform/rtl/format.h"
#include "platform/rtl/os_names.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/scratch_files.h"
#include "platform/rtl/streams.h"

namespace {

void CopyPermissions(const AnsiString& from, const AnsiString& to) {
  struct stat st;
  if (::stat(detail::ToOsName(from).c_str(), &st) == 0) ::chmod(detail::ToOsName(to).c_str(), st.st_mode & 07777);
}

// The file Path leads to through its symbolic links (Path itself when it is
// none, or when the links go round).
AnsiString LinkTarget(AnsiString path) {
  for (int hop = 0; hop < 40; ++hop) {
    const std::string os = detail::ToOsName(path);
    struct stat st;
    if (::lstat(os.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string to(PATH_MAX, '\0');
    const ssize_t n = ::readlink(os.c_str(), to.data(), to.size());
    if (n <= 0) return path;
    to.resize(static_cast<size_t>(n));
    const AnsiString next = detail::FromOsName(to);
    path = next.starts_with('/') ? next : ExtractFilePath(path) + next;
  }
  return path;
}

}  // namespace

TAbReplacementFile::TAbReplacementFile(const AnsiString& fileName, const AnsiString& startFile,
                                       const TAbFileIdentity* unchanged)
    : fileName_(fileName), target_(LinkTarget(ExpandFileName(fileName))), unchanged_(unchanged) {
  const AnsiString folder = ExtractFileDir(target_);
  RemoveStaleTempFiles(folder);
  lock_ = NewLockedTempFile(folder, temp_);
  if (lock_ < 0) throw EFCreateError("Cannot create file " + fileName);
  ListScratchFile(temp_);
  if (!startFile.empty()) TakeStartFile(startFile);
  try {
    AbNamingFailures(fileName_, [&] { stream_ = std::make_unique<TBufferedFileStream>(temp_, fmOpenReadWrite); });
  } catch (...) {
    DeleteFile(temp_);
    UnlistScratchFile(temp_);
    ::close(lock_);
    throw;
  }
}

// The start file is locked before it takes the sibling's name, so that no
// sweep ever finds the sibling unheld.
void TAbReplacementFile::TakeStartFile(const AnsiString& startFile) {
  const int fd = ::open(detail::ToOsName(startFile).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::flock(fd, LOCK_EX | LOCK_NB);
  if (!RenameFile(startFile, temp_)) {
    ::close(fd);
    return;
  }
  ::close(lock_);
  lock_ = fd;
}

TAbReplacementFile::~TAbReplacementFile() {
  if (temp_.empty()) return;
  stream_.reset();
  DeleteFile(temp_);
  UnlistScratchFile(temp_);
  ::close(lock_);
}

TStream& TAbReplacementFile::Stream() { return *stream_; }

void TAbReplacementFile::Commit() {
  AbNamingFailures(fileName_, [&] {
    stream_->Flush();
    if (::fsync(stream_->Handle()) != 0) throw EWriteError("Stream write error");
    stream_.reset();
    CopyPermissions(target_, temp_);
  });
  if (unchanged_ && FileIdentityOfName(target_) != *unchanged_)
    throw EAbArchiveTaken(::Format(AbArchiveChangedS, {fileName_}));
  AbNamingFailures(fileName_, [&] {
    if (!RenameFile(temp_, target_)) throw EFCreateError("Cannot create file " + fileName_);
  });
  UnlistScratchFile(temp_);
  temp_.clear();
  ::close(lock_);
}

TAbSaveLock::TAbSaveLock(const AnsiString& fileName, const TAbFileIdentity& expected) {
  fd_ = ::open(detail::ToOsName(fileName).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return;
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd_);
    throw EAbArchiveTaken(::Format(AbArchiveBusyS, {fileName}));
  }
  // Another program's save may have put its own file in place since this
  // one opened the name: then the file locked has no name any more.
  if (FileIdentityOf(fd_) != expected || FileIdentityOfName(fileName) != expected) {
    ::close(fd_);
    throw EAbArchiveTaken(::Format(AbArchiveChangedS, {fileName}));
  }
}

TAbSaveLock::~TAbSaveLock() {
  if (fd_ >= 0) ::close(fd_);
}

void ReplaceFileByRename(const AnsiString& fileName, TStream& work, const TAbFileIdentity* unchanged) {
  TAbReplacementFile replacement(fileName, AnsiString(), unchanged);
  AbNamingFailures(fileName, [&] { replacement.Stream().CopyFrom(&work, 0); });
  replacement.Commit();
}

void RewriteStream(TStream& stream, TStream& work) {
  work.Seek(0, soBeginning);
  if (auto* memory = dynamic_cast<TMemoryStream*>(&stream)) {
    memory->LoadFromStream(&work);
    return;
  }
  stream.Seek(0, soBeginning);
  stream.SetSize(0);
  stream.CopyFrom(&work, 0);
}

bool IsUnsafeStoredName(const AnsiString& name) {
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return true;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == AnsiString::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}
