// The named objects of named_objects.h over shm_open. Each process maps an
// object once for all its handles and keeps the object's descriptor open
// with a shared flock on it, so the system itself knows who holds the
// object, also after a process died. The mapping that goes and finds nobody
// else holding it (an exclusive flock succeeds) marks the object gone and
// removes the name; an opener that meets a gone object, or one nobody holds
// any more, makes a new one. The header also carries the
// flag the creator sets once the payload is ready.

#include "util/routines/named_objects.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <chrono>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <thread>

namespace detail {
namespace {

struct Header {
  std::atomic<int> ready;
  std::atomic<int> gone;
};
constexpr std::size_t kPayload = 64;  // the header, padded so the payload is aligned
static_assert(sizeof(Header) <= kPayload);

Header& HeaderOf(void* base) { return *static_cast<Header*>(base); }

// The objects of this user start with this: names are kept apart per user,
// as another user's object of the same name must neither block nor feed
// this user's.
std::string UserPrefix() { return "/vorbex05-" + std::to_string(::getuid()) + "-"; }

// "/vorbex05-<uid>-<kind>.<name>" with "/" and "%" escaped: one name per object.
std::string OsName(const char* kind, const AnsiString& name) {
  std::string os = UserPrefix() + kind + ".";
  for (char c : name) {
    if (c == '/') os += "%2F";
    else if (c == '%') os += "%25";
    else os += c;
  }
  return os;
}

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// Marks the object gone and frees its name; the caller holds it alone.
void Remove(const std::string& osName, void* base) {
  HeaderOf(base).gone.store(1);
  ::shm_unlink(osName.c_str());
}

}  // namespace

// One mapping of an object in this process, shared by its handles here. It
// holds the object's descriptor with a shared flock; the mapping that goes
// and finds nobody else holding it (an exclusive flock succeeds) marks the
// object gone and removes the name.
struct Mapping {
  Mapping(std::string osName, int fd, void* base, std::size_t size)
      : osName(std::move(osName)), fd(fd), base(base), size(size) {}
  ~Mapping() {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) Remove(osName, base);  // the last holder
    ::munmap(base, kPayload + size);
    ::close(fd);
  }
  const std::string osName;
  const int fd;
  void* const base;
  const std::size_t size;
};

namespace {

// The objects this process has open, by name; their handles are opened and
// closed under this lock. Both outlive the handles of static objects.
std::mutex& OpenLock() {
  static auto* lock = new std::mutex;
  return *lock;
}
std::map<std::string, std::weak_ptr<Mapping>>& OpenHere() {
  static auto* open = new std::map<std::string, std::weak_ptr<Mapping>>;
  return *open;
}

template <class Object>
std::shared_ptr<Object> Handle(const std::string& osName, int fd, void* base, std::size_t size) {
  auto mapping = std::make_shared<Mapping>(osName, fd, base, size);
  OpenHere()[osName] = mapping;
  return std::make_shared<Object>(std::move(mapping));
}

// Maps an object another process made, once its creator has made it ready,
// and holds it; nullptr with errno set otherwise (EAGAIN: it is gone, or was
// left by processes that ended, and has been removed: make a new one).
void* MapExisting(const std::string& osName, int fd, std::size_t& size) {
  struct stat st;
  void* base = MAP_FAILED;
  // A name of this user's that another user made is theirs to use and to
  // remove: trusting its header would hand out their memory, and one this
  // user cannot remove would be met again without end.
  if (::fstat(fd, &st) != 0) return nullptr;
  if (st.st_uid != ::getuid()) return errno = EACCES, nullptr;
  for (int i = 0;; ++i) {  // the creator sizes it and sets ready just after creating it
    if (::fstat(fd, &st) != 0) return nullptr;
    if (base == MAP_FAILED && std::size_t(st.st_size) >= kPayload)
      base = ::mmap(nullptr, std::size_t(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (base != MAP_FAILED && HeaderOf(base).ready.load(std::memory_order_acquire)) break;
    if (i == 1000) {
      if (base != MAP_FAILED) ::munmap(base, std::size_t(st.st_size));
      return errno = ETIMEDOUT, nullptr;
    }
    Pause();
  }
  const auto fail = [&](int error) { return ::munmap(base, std::size_t(st.st_size)), errno = error, nullptr; };
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {  // nobody holds it
    if (!HeaderOf(base).gone.load()) Remove(osName, base);
    return fail(EAGAIN);
  }
  if (::flock(fd, LOCK_SH) != 0) return fail(errno);
  if (HeaderOf(base).gone.load()) return fail(EAGAIN);
  size = std::size_t(st.st_size) - kPayload;
  return base;
}

// Removes the objects of this system that nobody holds any more: a process
// that ended without closing its handles (killed, or never shut down)
// leaves its names behind, and names that carry a process id would pile up.
// An object still being made is not ready yet and stays.
void SweepAbandoned() {
  DIR* folder = ::opendir("/dev/shm");
  if (!folder) return;
  const std::string prefix = UserPrefix();
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = std::string("/") + entry->d_name;
    if (name.rfind(prefix, 0) != 0) continue;
    const int fd = ::shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) continue;
    struct stat st;
    void* base = ::fstat(fd, &st) == 0 && st.st_uid == ::getuid() && std::size_t(st.st_size) >= kPayload
                     ? ::mmap(nullptr, kPayload, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                     : MAP_FAILED;
    if (base != MAP_FAILED) {
      if (HeaderOf(base).ready.load(std::memory_order_acquire) && !HeaderOf(base).gone.load() &&
          ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        Remove(name, base);
      ::munmap(base, kPayload);
    }
    ::close(fd);
  }
  ::closedir(folder);
}

// Opens the object, or creates it (size bytes, made ready by init) when
// create is set and it exists nowhere.
template <class Object>
std::shared_ptr<Object> Open(const std::string& osName, bool create, std::size_t size, bool& existed,
                             const std::function<bool(void*)>& init = nullptr) {
  // Said as it is: the system's own answer to an overlong name is EINVAL.
  if (osName.size() - 1 > NAME_MAX) return errno = ENAMETOOLONG, nullptr;
  const std::lock_guard<std::mutex> guard(OpenLock());
  const auto here = OpenHere().find(osName);
  if (auto mapping = here != OpenHere().end() ? here->second.lock() : nullptr) {
    existed = true;
    return std::make_shared<Object>(std::move(mapping));
  }
  if (create) SweepAbandoned();
  for (;;) {
    int fd = create ? ::shm_open(osName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600) : -1;
    if (fd >= 0) {
      const std::size_t total = kPayload + size;
      void* base = ::flock(fd, LOCK_SH) == 0 && ::ftruncate(fd, off_t(total)) == 0
                       ? ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                       : MAP_FAILED;
      if (base == MAP_FAILED || (init && !init(static_cast<char*>(base) + kPayload))) {
        const int error = errno;
        if (base != MAP_FAILED) ::munmap(base, total);
        ::shm_unlink(osName.c_str());
        ::close(fd);
        errno = error;
        return nullptr;
      }
      HeaderOf(base).ready.store(1, std::memory_order_release);
      existed = false;
      return Handle<Object>(osName, fd, base, size);
    }
    if (create && errno != EEXIST) return nullptr;
    fd = ::shm_open(osName.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) {
      if (create && errno == ENOENT) continue;  // removed in between
      return nullptr;
    }
    std::size_t mapped = 0;
    void* base = MapExisting(osName, fd, mapped);
    if (base) {
      existed = true;
      return Handle<Object>(osName, fd, base, mapped);
    }
    const int error = errno;
    ::close(fd);
    if (error != EAGAIN) return errno = error, nullptr;
    if (!create) return errno = ENOENT, nullptr;
  }
}

}  // namespace

void SharedObject::Close(void (*last)(void* payload)) {
  const std::lock_guard<std::mutex> guard(OpenLock());
  if (!mapping_) return;
  if (mapping_.use_count() == 1) {
    if (last) last(Payload());
    OpenHere().erase(mapping_->osName);
  }
  mapping_.reset();
}

void* SharedObject::Payload() const { return static_cast<char*>(mapping_->base) + kPayload; }
std::size_t SharedObject::Size() const { return mapping_->size; }

// The mutex with what the platform's mutex knows beside it: the owning
// thread and its levels (kept by the owner only), and whether a holder closed
// it while owning it.
struct NamedMutex::State {
  pthread_mutex_t mutex;
  std::atomic<pid_t> owner;
  int levels;
  std::atomic<int> handedOn;
};

NamedMutex::State& NamedMutex::StateOf() const { return *static_cast<State*>(Payload()); }

// The platform keeps a mutex owned when its owner closes a handle. While
// another handle of this process is open, so does this one: the mapping
// stays. The last handle takes the mapping with it, and the thread's list of
// robust mutexes it holds would point into unmapped memory (the thread's
// next lock or its end would crash). So an owner closing the last handle
// lets it go, and the next to take it hears that it was abandoned, as after
// its owner's end.
NamedMutex::~NamedMutex() {
  Close([](void* payload) {
    State& state = *static_cast<State*>(payload);
    if (state.owner.load() != ::gettid()) return;
    const int levels = state.levels;
    state.levels = 0;
    state.owner.store(0);
    state.handedOn.store(1);
    for (int i = 0; i < levels; ++i) ::pthread_mutex_unlock(&state.mutex);
  });
}

std::uint32_t NamedMutex::Acquire(std::uint32_t timeoutMs) {
  State& state = StateOf();
  auto* mutex = &state.mutex;
  int result;
  if (timeoutMs == 0xFFFFFFFF) {
    result = ::pthread_mutex_lock(mutex);
  } else {
    timespec end;
    ::clock_gettime(CLOCK_MONOTONIC, &end);
    end.tv_sec += timeoutMs / 1000;
    end.tv_nsec += long(timeoutMs % 1000) * 1000000;
    if (end.tv_nsec >= 1000000000) end.tv_sec += 1, end.tv_nsec -= 1000000000;
    result = ::pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &end);
  }
  bool abandoned = false;
  switch (result) {
    case 0: break;
    case EOWNERDEAD:
      ::pthread_mutex_consistent(mutex);
      state.levels = 0;  // the dead owner's count
      abandoned = true;
      break;
    case ETIMEDOUT: return 0x102;
    default: return 0xFFFFFFFF;
  }
  if (state.handedOn.exchange(0)) abandoned = true;
  state.owner.store(::gettid());
  ++state.levels;
  return abandoned ? 0x80 : 0;
}

bool NamedMutex::Release() {
  State& state = StateOf();
  if (state.owner.load() != ::gettid()) return false;
  if (--state.levels == 0) state.owner.store(0);
  return ::pthread_mutex_unlock(&state.mutex) == 0;
}

std::shared_ptr<NamedMutex> CreateNamedMutex(const AnsiString& name, bool& existed) {
  return Open<NamedMutex>(OsName("mutex", name), true, sizeof(NamedMutex::State), existed, [](void* payload) {
    pthread_mutexattr_t attributes;
    ::pthread_mutexattr_init(&attributes);
    ::pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    ::pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    ::pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    auto* state = new (payload) NamedMutex::State{};
    const int result = ::pthread_mutex_init(&state->mutex, &attributes);
    ::pthread_mutexattr_destroy(&attributes);
    return result == 0 || (errno = result, false);
  });
}

std::shared_ptr<NamedMapping> OpenNamedMapping(const AnsiString& name) {
  bool existed = false;
  return Open<NamedMapping>(OsName("shm", name), false, 0, existed);
}

std::shared_ptr<NamedMapping> CreateNamedMapping(const AnsiString& name, std::size_t size, bool& existed) {
  return Open<NamedMapping>(OsName("shm", name), true, size, existed);
}

bool NamedObjectExists(const AnsiString& name) {
  bool existed = false;
  return Open<SharedObject>(OsName("mutex", name), false, 0, existed) || OpenNamedMapping(name);
}

long NamedMappingSize(const AnsiString& name) {
  auto mapping = OpenNamedMapping(name);
  return mapping ? static_cast<long>(mapping->Size()) : -1;
}

}  // namespace detail
