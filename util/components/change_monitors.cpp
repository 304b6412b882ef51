// Folder and registry change monitors (see change_monitors.h).
#include "util/components/change_monitors.h"

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/gui/type_info.h"
#include "platform/rtl/files.h"
#include "platform/rtl/text.h"

namespace {
// Atomic because a worker frees itself when it ends, so the count may be lowered on another thread
// than the one that raised it.
std::atomic<int> liveMonitors{0};

// Platform folder filter bits.
constexpr unsigned kFileName = 0x1, kDirName = 0x2, kAttributes = 0x4, kSize = 0x8, kLastWrite = 0x10,
                   kSecurity = 0x100;
// A rename arrives as a moved-from and a moved-to notice, so both halves count as name changes.
constexpr std::uint32_t kNameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
}  // namespace

TRegistryRoot UtlRegRootKeyHandle(TUtlRegRootKey key) {
  // The enum value is the index, so this order must stay that of TUtlRegRootKey.
  static const TRegistryRoot roots[] = {rkClassesRoot, rkCurrentUser,   rkLocalMachine,
                                        rkUsers,       rkCurrentConfig, rkDynData};
  return roots[key];
}

unsigned UtlFolderPlatformFilter(TFolderMonitorFilters filters) {
  // File names and security together, 0x21, become 0x1 | 0x100 = 0x101.
  return (filters & 0x1F) | ((filters & (1u << fmfSecurityChange)) ? kSecurity : 0);
}

unsigned UtlRegistryPlatformFilter(TUtlRegistryMonitorFilters filters) { return filters & 0xF; }

// --- the workers' shared part ---------------------------------------------------------------

// The component owns its current worker; the worker frees itself only once
// the component has let it go (TerminateAndFree), so a worker that ends by
// itself (a missing folder) is never left dangling in its component.
TUtlMonitorThread::TUtlMonitorThread() : stop_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) { ++liveMonitors; }

TUtlMonitorThread::~TUtlMonitorThread() {
  if (stop_ >= 0) ::close(stop_);
  --liveMonitors;
}

int TUtlMonitorThread::LiveCount() { return liveMonitors; }

// Nothing reads the descriptor back, so one write leaves it readable for good. A stop that comes
// before the worker starts waiting is therefore not lost.
void TUtlMonitorThread::Interrupt() {
  const std::uint64_t one = 1;
  if (stop_ >= 0) (void)!::write(stop_, &one, sizeof one);
}

bool TUtlMonitorThread::WaitReadable(int fd) {
  pollfd p[2] = {{fd, POLLIN, 0}, {stop_, POLLIN, 0}};
  while (!Terminated()) {
    const int n = ::poll(p, 2, -1);
    // A signal only interrupts the wait; the loop polls again.
    if (n < 0 && errno == EINTR) continue;
    // The stop descriptor is looked at first, so a stop wins even when notices are waiting too.
    if (n < 0 || p[1].revents) return false;
    if (p[0].revents & POLLIN) return true;
    if (p[0].revents) return false;  // the descriptor broke
  }
  return false;
}

void TUtlMonitorThread::Changed() {
  // The handler belongs to the component, which only the loop's thread changes.
  Synchronize([this] {
    // Both tests run on the loop's thread, after any delay in getting there. A component that let
    // the worker go meanwhile has cleared OnChange, and the late notice does nothing.
    if (OnChange && !Terminated()) OnChange();
  });
}

// --- the folder worker ----------------------------------------------------------------------

TUtlFolderMonitorThread::~TUtlFolderMonitorThread() {
  if (notify_ >= 0) ::close(notify_);
}

// Watches the folder and, with subTree_, everything below it by recursion. The watch is added
// before the folder is listed, so a sub-folder made in between is either listed or reported. A
// folder that cannot be watched is skipped together with its branch.
void TUtlFolderMonitorThread::WatchTree(const std::string& path) {
  const int wd = inotify_add_watch(notify_, path.c_str(), watchMask_);
  if (wd < 0) return;
  // Watching the same folder twice yields the same watch number, so a repeat only rewrites the
  // entry.
  paths_[wd] = path;
  if (!subTree_) return;
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return;
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string child = path + "/" + name;
    struct stat st;
    // Links are not followed: a link to a folder above would loop.
    if (::lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) WatchTree(child);
  }
  ::closedir(dir);
}

void TUtlFolderMonitorThread::SetParams(const AnsiString& folder, bool watchSubTree, unsigned platformFilter) {
  subTree_ = watchSubTree;
  filter_ = platformFilter;
  // The self notices are asked for whatever the filter says, since Execute needs them to see that
  // the root is gone.
  watchMask_ = IN_ONLYDIR | IN_DELETE_SELF | IN_MOVE_SELF;
  if (filter_ & (kFileName | kDirName)) watchMask_ |= kNameEvents;
  if (filter_ & (kAttributes | kSecurity)) watchMask_ |= IN_ATTRIB;
  if (filter_ & (kSize | kLastWrite)) watchMask_ |= IN_MODIFY | IN_CLOSE_WRITE;
  // These may go beyond the filter; Counts keeps the extra notices from firing OnChange.
  if (subTree_) watchMask_ |= IN_CREATE | IN_MOVED_TO;  // new sub-folders get watched
  // Trailing slashes go, so "/data//" becomes "/data" and child paths join with one slash; a lone
  // "/" stays.
  std::string path = AnsiToUtf8(Trim(folder).empty() ? GetCurrentDir() : folder);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Closing the descriptor drops its watches, so the old numbers in paths_ mean nothing to the new
  // one.
  if (notify_ >= 0) ::close(notify_);
  paths_.clear();
  notify_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (notify_ < 0) return;
  WatchTree(path);
  rootWatch_ = -1;
  for (const auto& [wd, watched] : paths_)
    if (watched == path) rootWatch_ = wd;
  if (paths_.empty()) {  // no such folder: the worker ends at once
    ::close(notify_);
    // Execute takes -1 as nothing to watch and returns without waiting.
    notify_ = -1;
  }
}

// Tests a notice against the filter. With filter 0x1 (file names only), a created folder carries
// IN_ISDIR, is tested against 0x2 and does not count. The self notices match no case here; Execute
// handles them through lost.
bool TUtlFolderMonitorThread::Counts(std::uint32_t mask) const {
  const bool isDir = mask & IN_ISDIR;
  if (mask & kNameEvents) return filter_ & (isDir ? kDirName : kFileName);
  if (mask & IN_ATTRIB) return filter_ & (kAttributes | kSecurity);
  if (mask & (IN_MODIFY | IN_CLOSE_WRITE)) return filter_ & (kSize | kLastWrite);
  return false;
}

void TUtlFolderMonitorThread::Execute() {
  if (notify_ < 0) return;
  // Aligned because the bytes are read in place as inotify_event records.
  alignas(inotify_event) char buffer[16384];
  while (!Terminated() && WaitReadable(notify_)) {
    bool counted = false, lost = false;
    const ssize_t n = ::read(notify_, buffer, sizeof buffer);
    // A failed read gives n = -1, so the loop is skipped and the worker waits again.
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      // Records vary in length: a 16-byte header with a 16-byte padded name moves on by 32. The
      // step comes before the continue below, which would otherwise loop forever.
      at += ssize_t(sizeof(inotify_event) + e->len);
      // Only the root's loss ends the worker; a deleted sub-folder just drops out of paths_.
      lost = lost || (e->wd == rootWatch_ && (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)));
      if (e->mask & IN_IGNORED) {
        paths_.erase(e->wd);
        continue;
      }
      auto folder = paths_.find(e->wd);
      // A folder moved in may already have contents, so its whole tree is walked, not just the
      // folder itself.
      if (subTree_ && (e->mask & IN_ISDIR) && (e->mask & (IN_CREATE | IN_MOVED_TO)) && e->len &&
          folder != paths_.end())
        WatchTree(folder->second + "/" + e->name);
      counted = counted || Counts(e->mask);
    }
    // The folder deleted, moved away or unmounted is a change too, and the
    // last one: nothing more can be heard of it, so the worker ends.
    if (counted || lost) Changed();
    if (lost) return;
  }
}

// --- the registry worker --------------------------------------------------------------------

TUtlRegistryMonitorThread::~TUtlRegistryMonitorThread() { UtlCloseHandleSafe(event_); }

void TUtlRegistryMonitorThread::SetParams(TRegistryRoot root, const AnsiString& key, unsigned platformFilter,
                                          bool watchSubTree) {
  UtlCloseHandleSafe(event_);
  event_ = UtlCreateRegChangeEvent(root, key, watchSubTree, platformFilter, info_);
}

// Each wake-up rearms the event, and only a rearm that returns true is reported. A negative event_
// ends the worker before its first wait.
void TUtlRegistryMonitorThread::Execute() {
  // The notice compares the key with its state when armed, so the key being
  // created or deleted is a change like any other.
  while (event_ >= 0 && !Terminated() && WaitReadable(event_))
    if (UtlRearmRegChangeEvent(event_, info_)) Changed();
}

// --- the monitors ---------------------------------------------------------------------------

TUtlCustomChangeMonitor::~TUtlCustomChangeMonitor() { StopMonitor(); }

// Unlike the other setters this one does not return early on an equal value: Loaded passes the
// present value again to start the worker.
void TUtlCustomChangeMonitor::SetActive(bool value) {
  active_ = value;
  UpdateMonitor();
}

void TUtlCustomChangeMonitor::SetWatchSubTree(bool value) {
  if (value == watchSubTree_) return;
  watchSubTree_ = value;
  UpdateMonitor();
}

void TUtlCustomChangeMonitor::SetNotifyFilters(unsigned value) {
  if (value == filters_) return;
  filters_ = value;
  UpdateMonitor();
}

// The worker holds its own copy of the handler, so a new handler needs a new worker. An empty one
// leaves no worker running.
void TUtlCustomChangeMonitor::SetOnChange(TUtlChangeEvent value) {
  onChange_ = std::move(value);
  UpdateMonitor();
}

void TUtlCustomChangeMonitor::UpdateMonitor() {
  if (active_)
    StartMonitor();
  else
    StopMonitor();
}

void TUtlCustomChangeMonitor::StartMonitor() {
  // Stopping comes before the tests, so a setting that forbids a new worker still ends the old
  // one.
  StopMonitor();
  if (InState(csDesigning) || InState(csLoading) || InState(csDestroying) || !active_ || !onChange_) return;
  worker_ = CreateWorker();
  worker_->OnChange = onChange_;
  // Resume comes last: the handler must be in place before the worker can report anything.
  worker_->Resume();
}

void TUtlCustomChangeMonitor::StopMonitor() {
  if (InState(csDesigning) || InState(csReading) || !worker_) return;
  TUtlMonitorThread* old = worker_;
  worker_ = nullptr;
  // Cleared before the worker is let go, so a change already on its way to this thread finds no
  // handler. After TerminateAndFree the worker may be gone at any moment, so old must not be used
  // again.
  old->OnChange = nullptr;
  old->TerminateAndFree();  // its stop descriptor ends its wait at once
}

void TUtlCustomChangeMonitor::Loaded() {
  TUtlComponent::Loaded();
  // While loading, StartMonitor refuses and Active is merely stored; this call makes it take
  // effect once the other settings are in.
  SetActive(active_);
}

void TUtlCustomFolderMonitor::SetFolder(const AnsiString& value) {
  if (value == folder_) return;
  folder_ = value;
  UpdateMonitor();
}

// Watching begins here, on the component's thread, so changes made before Resume wait in the
// descriptor. A missing folder still gives a worker, which ends by itself but stays owned until
// StopMonitor.
TUtlMonitorThread* TUtlCustomFolderMonitor::CreateWorker() {
  auto* worker = new TUtlFolderMonitorThread;
  worker->SetParams(folder_, WatchSubTree(), UtlFolderPlatformFilter(NotifyFilters()));
  return worker;
}

void TUtlCustomRegistryMonitor::SetRegistryKey(const AnsiString& value) {
  if (value == key_) return;
  key_ = value;
  UpdateMonitor();
}

void TUtlCustomRegistryMonitor::SetRootKey(TUtlRegRootKey value) {
  if (value == root_) return;
  root_ = value;
  UpdateMonitor();
}

// The event is armed before the worker is returned, with the root and filters already turned into
// platform values.
TUtlMonitorThread* TUtlCustomRegistryMonitor::CreateWorker() {
  auto* worker = new TUtlRegistryMonitorThread;
  worker->SetParams(UtlRegRootKeyHandle(root_), key_, UtlRegistryPlatformFilter(NotifyFilters()), WatchSubTree());
  return worker;
}

void RegisterChangeMonitorProps() {
  using F = TUtlFolderMonitor;
  // The filter names stand in the order of TFolderMonitorFilter, whose values are bit positions;
  // keep the two in step.
  RegisterProps<F>("TUtlFolderMonitor",
                   {BoolProp("Active", &F::Active, &F::SetActive),
                    StrProp<F>("Folder", &F::Folder, &F::SetFolder),
                    SetProp("NotifyFilters",
                            {"fmfFileNameChange", "fmfDirNameChange", "fmfAttributeChange", "fmfSizeChange",
                             "fmfWriteChange", "fmfSecurityChange"},
                            &F::NotifyFilters, &F::SetNotifyFilters),
                    BoolProp("WatchSubTree", &F::WatchSubTree, &F::SetWatchSubTree)});
  using R = TUtlRegistryMonitor;
  // Here too the names follow their enums, TUtlRegRootKey and TUtlRegistryMonitorFilter.
  RegisterProps<R>("TUtlRegistryMonitor",
                   {BoolProp("Active", &R::Active, &R::SetActive),
                    StrProp<R>("RegistryKey", &R::RegistryKey, &R::SetRegistryKey),
                    EnumProp("RootKey",
                             {"rrkClassesRoot", "rrkCurrentUser", "rrkLocalMachine", "rrkUsers", "rrkCurrentConfig",
                              "rrkDynData"},
                             &R::RootKey, &R::SetRootKey),
                    SetProp("NotifyFilters", {"rmfSubTreeChange", "rmfAttributeChange", "rmfValueChange", "rmfSecurityChange"},
                            &R::NotifyFilters, &R::SetNotifyFilters),
                    BoolProp("WatchSubTree", &R::WatchSubTree, &R::SetWatchSubTree)});
}
