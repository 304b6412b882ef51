// Named kernel objects shared between processes: a named mutex and a named
// block of shared memory, both POSIX shared-memory objects of this user (each
// user's names are apart from every other user's). An
// object lives while a handle to it is open in any process (a process that
// ended holds none), and creating one whose name is taken opens the existing
// object instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/rtl/strings.h"

namespace detail {

struct Mapping;

// One open handle to a named shared object: the mapped payload past the
// header. All handles of this process to one object share one mapping, so a
// mutex has one address here whichever handle locked it.
class SharedObject {
public:
  explicit SharedObject(std::shared_ptr<Mapping> mapping) : mapping_(std::move(mapping)) {}
  virtual ~SharedObject() { Close(nullptr); }
  SharedObject(const SharedObject&) = delete;
  SharedObject& operator=(const SharedObject&) = delete;

  void* Payload() const;
  std::size_t Size() const;

protected:
  // Drops this handle; last (when given) runs first when it is the last
  // handle of this process, while no handle can be opened or closed here.
  void Close(void (*last)(void* payload));

private:
  std::shared_ptr<Mapping> mapping_;
};

// A mutex owned by a thread, recursively, like the platform's; one whose
// owner died with it, or closed the last handle of its process while owning
// it, is handed on as abandoned. A handle closed while another of this
// process stays open leaves the ownership as it is.
class NamedMutex : public SharedObject {
public:
  struct State;
  using SharedObject::SharedObject;
  ~NamedMutex() override;
  // The platform's wait results: 0 acquired, 0x80 acquired after its owner
  // died holding it, 0x102 not acquired within timeoutMs (0xFFFFFFFF waits
  // without limit), anything else an error.
  std::uint32_t Acquire(std::uint32_t timeoutMs);
  // False when the calling thread does not own it.
  bool Release();

private:
  State& StateOf() const;
};

class NamedMapping : public SharedObject {
public:
  using SharedObject::SharedObject;
  void* Memory() const { return Payload(); }
};

// nullptr when the object cannot be created or opened (errno tells why).
std::shared_ptr<NamedMutex> CreateNamedMutex(const AnsiString& name, bool& existed);
// nullptr when no mapping of that name is open anywhere.
std::shared_ptr<NamedMapping> OpenNamedMapping(const AnsiString& name);
// A new zero-filled mapping of size bytes, or the open one of that name.
std::shared_ptr<NamedMapping> CreateNamedMapping(const AnsiString& name, std::size_t size, bool& existed);

// Whether a named mutex or mapping of that name is open; the size of an open
// mapping (-1 when none). For diagnostics and tests.
bool NamedObjectExists(const AnsiString& name);
long NamedMappingSize(const AnsiString& name);

}  // namespace detail
