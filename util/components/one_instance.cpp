// Single instance over flock: "<base>CriticalSection" is held while one copy
// checks, "<base>Default" by the first copy for its whole life (the
// descriptor stays open until the process ends, which releases the lock).
#include "util/components/one_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gui/application.h"
#include "platform/gui/dialogs.h"
#include "platform/rtl/files.h"
#include "platform/rtl/format.h"
#include "platform/rtl/os_names.h"
#include "platform/rtl/text.h"
#include "util/components/app_window_routines.h"

namespace {
constexpr char SAlreadyRunning[] = "Application \"%s\" is already running.";
constexpr char SCheckFailed[] = "Application \"%s\" cannot tell whether it is already running: %s.";
constexpr std::size_t kHashDigits = 16;

int defaultLock = -1;  // held by the first copy until the program ends

// FNV-1a over the bytes: a long lock name's stand-in, the same in every copy.
std::string HashOf(const std::string& text) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3u;
  char digits[kHashDigits + 1];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return digits;
}

// A lock file's name: "/" (and "%", to stay unambiguous) escaped; one too
// long for the file system keeps its start and ends in a hash of the whole.
std::string LockFile(const AnsiString& name) {
  AnsiString escaped;
  for (char c : name) {
    if (c == '/') escaped += "%2F";
    else if (c == '%') escaped += "%25";
    else escaped += c;
  }
  std::string file = detail::ToOsName(escaped);
  if (file.size() > NAME_MAX) file = detail::CutOsName(file, NAME_MAX - kHashDigits - 1) + "~" + HashOf(file);
  return detail::ToOsName(OneInstanceLockFolder()) + file;
}

// The runtime folder is this user's own: one left over from another user
// (as after su without a login) or gone is passed over. One that has become
// read-only or full stays the place every copy looks, so a first copy's
// lock there is still found.
bool UsableRuntimeFolder(const char* folder) {
  struct stat st;
  return folder && *folder && ::stat(folder, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         ::access(folder, X_OK) == 0;
}

// An open descriptor holding the lock, or -1 with errno: EWOULDBLOCK when
// another holds it, else why there is no lock. A lock file made before its
// folder became read-only or full is still taken.
int TakeLock(const AnsiString& name) {
  const std::string file = LockFile(name);
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int error = errno;
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno = error, -1;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  const int error = errno;
  ::close(fd);
  errno = error;
  return -1;
}
}  // namespace

AnsiString OneInstanceLockFolder() {
  const auto withSlash = [](const std::string& folder) {
    return detail::FromOsName(folder.back() == '/' ? folder : folder + "/");
  };
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (UsableRuntimeFolder(runtime)) return withSlash(runtime);
  // Without one, a folder of this user's own in the temp folder: locks of
  // another user, stale or alive, never meet this user's.
  const char* temp = std::getenv("TMPDIR");
  const std::string own = std::string(temp && *temp ? temp : "/tmp") + "/vorbex05-" + std::to_string(::getuid());
  ::mkdir(own.c_str(), 0700);
  struct stat st;
  if (::lstat(own.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && !(st.st_mode & 077))
    return withSlash(own);
  // Someone else took that name: the user's cache folder.
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  const AnsiString folder = withSlash(cache && *cache ? std::string(cache) : std::string(home ? home : "") + "/.cache") +
                            "vorbex05/";
  ForceDirectories(folder);
  return folder;
}

AnsiString TUtlOneInstance::LockBase() const {
  AnsiString base = exeNameAsIdentifier_ ? AnsiUpperCase(Application->ExeName()) : Application->Title();
  base += identifier_ + ".OneInstance.";
  for (char& c : base)
    if (c == '\\') c = '/';
  return base;
}

bool TUtlOneInstance::IsAnotherInstanceRunning() {
  checkError_.clear();
  if (InState(csDesigning)) return false;
  const AnsiString base = LockBase();
  // Another copy checking at this moment counts as running. A lock that
  // cannot be made at all counts as one too, and says why.
  const int critical = TakeLock(base + "CriticalSection");
  if (critical < 0) return Failed(errno);
  bool another = false;
  if (defaultLock < 0) {  // else this copy already holds it
    defaultLock = TakeLock(base + "Default");
    another = defaultLock < 0 && Failed(errno);
  }
  ::close(critical);
  return another;
}

bool TUtlOneInstance::Failed(int error) {
  if (error != EWOULDBLOCK) checkError_ = Utf8ToAnsi(std::strerror(error));
  return true;
}

bool TUtlOneInstance::CheckInstance() {
  if (!IsAnotherInstanceRunning()) return false;
  terminate_ = true;
  // The main form stays hidden unless this copy is to run after all.
  const bool showMainForm = Application->ShowMainForm();
  Application->SetShowMainForm(false);
  if (showMessage_) ShowAlreadyRunning();
  // Without a check there is no first copy known to bring back.
  if (activatePrevInstance_ && checkError_.empty()) ActivatePrevious();
  if (terminate_) Application->Terminate();
  else Application->SetShowMainForm(showMainForm);
  return true;
}

void TUtlOneInstance::Loaded() {
  TUtlComponent::Loaded();
  CheckInstance();
}

void TUtlOneInstance::ActivatePrevious() {
  if (UtlActivatePrevInstance()) return;
  // The first copy is another process: its application window is asked by class and title.
  char cls[256] = {};
  GetClassNameA(Application->Handle(), cls, sizeof cls);
  ActivateForeignWindow(cls, Application->Title().c_str());
}

void TUtlOneInstance::ShowAlreadyRunning() {
  if (OnShowMessage) {
    OnShowMessage(this, terminate_);
    return;
  }
  const AnsiString& title = Application->Title();
  const AnsiString text = !checkError_.empty() ? Format(SCheckFailed, {title, checkError_})
                          : message_.empty()   ? Format(SAlreadyRunning, {title})
                                               : message_;
  MessageBoxA(Application->Handle(), text.c_str(), title.c_str(), MB_ICONWARNING);
}
