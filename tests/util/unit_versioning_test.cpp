// The unit-version registry with its named mutex and shared block, the list
// of mapped shared blocks, and the synchronisation objects.

#include "util/routines/unit_versioning.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <cstring>
#include <string>
#include <thread>

#include "platform/rtl/text.h"
#include "tests/support/file_reader.h"
#include "tests/support/shell_runner.h"
#include "util/routines/util_errors.h"
#include "util/routines/sync_objects.h"
#include "util/routines/named_objects.h"
#include "util/routines/shared_memory.h"
#include "util/routines/utility_units.h"
#include "tests/support/build_paths.h"

namespace {

TEST(UnitVersionRegistry, RecordsAreKeptOncePerModuleInOrderOfFirstRegistration) {
  static const TUnitVersionRecord a{"$URL$", "$Revision$", "$Date$", "x", "", nullptr};
  static const TUnitVersionRecord b = a;  // equal content, another record
  HMODULE first = reinterpret_cast<HMODULE>(0x1000);
  HMODULE second = reinterpret_cast<HMODULE>(0x2000);
  TUnitVersioning registry;
  registry.AddRecord(first, &a);
  registry.AddRecord(first, &a);
  registry.AddRecord(second, &a);
  registry.AddRecord(first, &b);
  ASSERT_EQ(registry.ModuleCount(), 2);
  EXPECT_EQ(registry.ModuleAt(0)->Instance(), first);
  EXPECT_EQ(registry.ModuleAt(0)->Count(), 2);
  EXPECT_EQ(registry.ModuleAt(0)->IndexOfRecord(&b), 1);
  EXPECT_EQ(registry.ModuleAt(1)->IndexOfRecord(&b), -1);
  registry.RemoveModule(reinterpret_cast<HMODULE>(0x3000));
  EXPECT_EQ(registry.ModuleCount(), 2);
  registry.RemoveModule(first);
  ASSERT_EQ(registry.ModuleCount(), 1);
  EXPECT_EQ(registry.ModuleAt(0)->Instance(), second);
}

TEST(SharedMemory, OneMappingPerNameWithCountedReferences) {
  // Named objects are seen by every process: names of this process's own.
  const AnsiString name = "Test_Block_" + std::to_string(getpid());
  void* first = nullptr;
  void* second = nullptr;
  EXPECT_EQ(GetSharedMemory(first, name, 16, kFileMapAllAccess), 0u);
  EXPECT_EQ(GetSharedMemory(second, AnsiUpperCase(name), 16, kFileMapAllAccess), kErrorAlreadyExists);
  EXPECT_EQ(first, second);
  EXPECT_TRUE(ReleaseSharedMemory(first));
  EXPECT_EQ(first, nullptr);
  EXPECT_TRUE(detail::NamedObjectExists(name));
  EXPECT_TRUE(CloseSharedMemory(second));
  EXPECT_FALSE(detail::NamedObjectExists(name));
  int unknown = 0;
  void* notMapped = &unknown;
  EXPECT_FALSE(ReleaseSharedMemory(notMapped));
  void* none = nullptr;
  EXPECT_TRUE(ReleaseSharedMemory(none));
}

TEST(SharedMemory, ABlockThatExistsNowhereCannotBeCreatedEmpty) {
  void* block = &block;
  try {
    GetSharedMemory(block, "X", 0, kFileMapAllAccess);
    FAIL();
  } catch (const ESharedMemError& e) {
    EXPECT_EQ(e.Message(), "The MMF named \"X\" cannot be created empty");
  }
  EXPECT_EQ(block, nullptr);
}

// A name the system cannot hold, and a block smaller than asked for (mapped
// in this process or only elsewhere), are named failures, not a null or a
// short block handed out.
TEST(SharedMemory, ABlockThatCannotServeTheCallIsANamedFailure) {
  void* block = &block;
  try {
    GetSharedMemory(block, AnsiString(300, 'n'), 16, kFileMapAllAccess);
    FAIL();
  } catch (const EUtlWin32Error& e) {
    EXPECT_EQ(e.LastError(), std::uint32_t(ENAMETOOLONG));
    EXPECT_NE(e.Message().find("File name too long"), AnsiString::npos) << e.Message();
  }
  EXPECT_EQ(block, nullptr);

  const AnsiString here = "Small_Here_" + std::to_string(getpid()), elsewhere = "Small_Elsewhere_" + std::to_string(getpid());
  void* small = nullptr;
  ASSERT_EQ(GetSharedMemory(small, here, 8, kFileMapAllAccess), 0u);
  bool existed = false;
  auto foreign = detail::CreateNamedMapping(elsewhere, 8, existed);  // as another process holds it
  ASSERT_TRUE(foreign);
  for (const AnsiString& name : {here, elsewhere}) {
    block = &block;
    try {
      GetSharedMemory(block, name, 64, kFileMapAllAccess);
      FAIL() << name;
    } catch (const ESharedMemError& e) {
      EXPECT_EQ(e.Message(), "The MMF named \"" + name + "\" holds 8 bytes, fewer than the 64 asked for");
    }
    EXPECT_EQ(block, nullptr);
    void* fits = nullptr;
    EXPECT_EQ(GetSharedMemory(fits, name, 8, kFileMapAllAccess), kErrorAlreadyExists) << name;
    EXPECT_TRUE(ReleaseSharedMemory(fits));
  }
  EXPECT_TRUE(ReleaseSharedMemory(small));
}

TEST(SharedMemory, HoldingTheListLockBlocksOtherThreads) {
  std::atomic<bool> entered{false};
  std::thread other;
  {
    Ref<IInterface> held = GetSharedListLock();
    ASSERT_TRUE(held);
    other = std::thread([&] {
      Ref<IInterface> lock = GetSharedListLock();
      entered = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered);
  }
  other.join();
  EXPECT_TRUE(entered);
}

TEST(Mutex, NamedMutexIsOwnedPerThreadAndOpenedByName) {
  const AnsiString name = "util-test-mutex-" + std::to_string(getpid());
  TUtlMutex mutex(false, name);
  EXPECT_FALSE(mutex.Existed());
  EXPECT_EQ(mutex.WaitSignal(0), woSignaled);
  EXPECT_EQ(mutex.WaitSignal(0), woSignaled);  // recursive for its owner
  TUtlMutex same(false, name);
  EXPECT_TRUE(same.Existed());
  TWaitOutcome otherThread = woError;
  std::thread([&] { otherThread = same.WaitSignal(20); }).join();
  EXPECT_EQ(otherThread, woTimeout);
  EXPECT_TRUE(mutex.ReleaseOwnership());
  EXPECT_TRUE(mutex.ReleaseOwnership());
  EXPECT_FALSE(mutex.ReleaseOwnership());
  std::thread([&] {
    otherThread = same.WaitSignal(20);
    same.ReleaseOwnership();
  }).join();
  EXPECT_EQ(otherThread, woSignaled);
}

// A handle closed while its thread owns the mutex: with another handle of
// the process open the ownership stays, as the platform keeps it; the last
// handle lets it go, the next process to take it hears it was abandoned and
// the thread's next lock of another mutex still works.
TEST(Mutex, AHandleClosedWhileOwnedKeepsOrHandsOnTheOwnership) {
  const AnsiString name = "util-test-owned-" + std::to_string(getpid());
  TUtlMutex owned(false, name);
  auto second = std::make_unique<TUtlMutex>(false, name);
  EXPECT_TRUE(second->Existed());
  ASSERT_EQ(owned.WaitSignal(0), woSignaled);
  ASSERT_EQ(second->WaitSignal(0), woSignaled);  // two levels
  second.reset();
  TWaitOutcome elsewhere = woError;
  std::thread([&] {
    TUtlMutex mine(false, name);
    elsewhere = mine.WaitSignal(0);
  }).join();
  EXPECT_EQ(elsewhere, woTimeout);
  EXPECT_TRUE(owned.ReleaseOwnership());
  EXPECT_TRUE(owned.ReleaseOwnership());
  EXPECT_FALSE(owned.ReleaseOwnership());

  auto last = std::make_unique<TUtlMutex>(false, name + "_last");
  ASSERT_EQ(last->WaitSignal(0), woSignaled);
  ASSERT_EQ(last->WaitSignal(0), woSignaled);
  FILE* peer = ::popen((BinaryDir() + "/tests/util/named_objects_peer" + " none " + name + "_last wait").c_str(), "r");
  ASSERT_NE(peer, nullptr);
  char line[32] = {};
  ASSERT_NE(std::fgets(line, sizeof line, peer), nullptr);
  EXPECT_STREQ(line, "opened\n");  // it holds a handle: the mutex lives on past ours
  last.reset();
  TUtlMutex next(false, name + "_next");
  EXPECT_EQ(next.WaitSignal(0), woSignaled);
  EXPECT_TRUE(next.ReleaseOwnership());
  ASSERT_NE(std::fgets(line, sizeof line, peer), nullptr);
  EXPECT_STREQ(line, "abandoned\n");
  EXPECT_EQ(::pclose(peer), 0);
}

TEST(Errors, SystemErrorsCarryCodeAndText) {
  EUtlMutexError error(2, "Failed to create mutex");
  EXPECT_EQ(error.LastError(), 2u);
  EXPECT_EQ(error.Message(), "Win32 error: No such file or directory (2)\r\nFailed to create mutex");
  EXPECT_STREQ(error.ClassName(), "EUtlMutexError");
}

TEST(SmallRoutines, ZeroFillAndFreeLibraryHandle) {
  char buffer[4] = {1, 2, 3, 4};
  ZeroFill(buffer, -1);
  EXPECT_EQ(buffer[0], 1);
  ZeroFill(buffer, 3);
  EXPECT_EQ(std::string(buffer, 4), std::string("\0\0\0\x04", 4));
  HMODULE library = LoadLibrary("libm.so.6");
  ASSERT_NE(library, nullptr);
  FreeLibraryHandle(library);
  EXPECT_EQ(library, nullptr);
  FreeLibraryHandle(library);
}

std::string Peer(const AnsiString& block, const AnsiString& mutex, const char* text) {
  const ShellResult r = RunShell(BinaryDir() + "/tests/util/named_objects_peer" + " " + block + " " + mutex + " '" + text + "'");
  EXPECT_EQ(r.status, 0) << r.output;
  return r.output;
}

// What one process puts into a named block another reads, and a named
// mutex one process owns keeps the other out until released; one that ends
// owning it leaves it abandoned to the next.
TEST(NamedObjects, TwoProcessesShareOneBlockAndOneMutex) {
  const AnsiString block = "Vx_Block_" + std::to_string(getpid()), mutex = "Vx_Mutex_" + std::to_string(getpid());
  void* memory = nullptr;
  ASSERT_EQ(GetSharedMemory(memory, block, 64, kFileMapAllAccess), 0u);
  std::strcpy(static_cast<char*>(memory), "from the first");
  {
    TUtlMutex owned(true, mutex);
    EXPECT_FALSE(owned.Existed());
    EXPECT_EQ(Peer(block, mutex, "from the second"), "block=from the first\nmutex existed=1 timeout\n");
    EXPECT_STREQ(static_cast<char*>(memory), "from the second");
    EXPECT_TRUE(owned.ReleaseOwnership());
    EXPECT_FALSE(owned.ReleaseOwnership());  // no longer this thread's
    EXPECT_EQ(Peer(block, mutex, "hold"), "block=from the second\nmutex existed=1 signaled\n");
    EXPECT_EQ(owned.WaitSignal(1000), woAbandoned);
    EXPECT_EQ(owned.WaitSignal(0), woSignaled);  // owned twice now, recursively
    EXPECT_TRUE(owned.ReleaseOwnership());
    EXPECT_TRUE(owned.ReleaseOwnership());
  }
  EXPECT_TRUE(ReleaseSharedMemory(memory));
  // Both names went with their last handle.
  EXPECT_FALSE(detail::NamedObjectExists(block));
  EXPECT_FALSE(detail::NamedObjectExists(mutex));
  EXPECT_EQ(Peer(block, mutex, "x"), "block=none\nmutex existed=0 signaled\n");
  // A process that ends without closing its handles leaves nobody holding
  // them: the next object made clears their names away. Any other process
  // of this user that makes an object sweeps them as well, so the peer
  // leaves its name again until it is seen left behind.
  const std::string left = "/dev/shm/vorbex05-" + std::to_string(getuid()) + "-mutex." + mutex;
  bool seenLeft = false;
  for (int i = 0; i < 20 && !seenLeft; ++i) {
    EXPECT_EQ(Peer(block, mutex, "hold"), "block=none\nmutex existed=0 signaled\n");
    seenLeft = ::access(left.c_str(), F_OK) == 0;
  }
  ASSERT_TRUE(seenLeft);
  TUtlMutex fresh(false, mutex + "_next");
  EXPECT_NE(::access(left.c_str(), F_OK), 0);
}

// Another user's block and mutex of the same names, alive and held, are
// theirs: this user makes objects of its own and is neither fed nor blocked.
TEST(NamedObjects, AnotherUsersObjectsOfTheSameNameChangeNothingHere) {
  if (getuid() != 0) GTEST_SKIP() << "running a second user needs root";
  const AnsiString block = "Vx_Users_Block_" + std::to_string(getpid()), mutex = "Vx_Users_Mutex_" + std::to_string(getpid());
  FILE* other = ::popen(("exec runuser -u nobody -- " + BinaryDir() + "/tests/util/named_objects_peer" + " " + block + " " + mutex + " keep").c_str(), "r");
  ASSERT_NE(other, nullptr);
  char line[16] = {};
  ASSERT_NE(std::fgets(line, sizeof line, other), nullptr);
  ASSERT_STREQ(line, "kept\n");
  void* memory = nullptr;
  EXPECT_EQ(GetSharedMemory(memory, block, 64, kFileMapAllAccess), 0u);
  EXPECT_STREQ(static_cast<char*>(memory), "");
  {
    TUtlMutex mine(false, mutex);
    EXPECT_FALSE(mine.Existed());
    EXPECT_EQ(mine.WaitSignal(0), woSignaled);
    EXPECT_TRUE(mine.ReleaseOwnership());
  }
  EXPECT_TRUE(ReleaseSharedMemory(memory));
  ::pclose(other);
}

// Objects under a user's own names that another user made (root here,
// under nobody's) are refused by name: neither used nor met again without
// end, and left as they were.
TEST(NamedObjects, ObjectsUnderThisUsersNamesThatAnotherUserMadeAreRefused) {
  if (getuid() != 0) GTEST_SKIP() << "making another user's names needs root";
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const std::string block = "Vx_Planted_Block_" + std::to_string(getpid()),
                    mutex = "Vx_Planted_Mutex_" + std::to_string(getpid());
  const std::string prefix = "/dev/shm/vorbex05-" + std::to_string(nobody->pw_uid) + "-";
  const std::string planted[] = {prefix + "shm." + block, prefix + "mutex." + mutex};
  std::string made(256, '\0');
  made[0] = 1;  // a header that says "ready", as a made object's does
  for (const std::string& path : planted) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0) << path;
    EXPECT_EQ(::fchmod(fd, 0666), 0);
    EXPECT_EQ(::write(fd, made.data(), made.size()), ssize_t(made.size()));
    ::close(fd);
  }
  const ShellResult peer =
      RunShell("timeout 20 runuser -u nobody -- " + BinaryDir() + "/tests/util/named_objects_peer" + " " + block + " " + mutex + " x");
  EXPECT_EQ(peer.output, "block refused: " + std::to_string(EACCES) + "\nmutex refused: " + std::to_string(EACCES) + "\n");
  for (const std::string& path : planted) {
    EXPECT_TRUE(FileBytes(path) == made) << path << " changed";
    ::unlink(path.c_str());
  }
}

// Shutdown frees the shared list lock for good, so this runs last of the
// tests that map shared blocks.
TEST(UtilityUnits, StartCreatesTheRegistryMutexAndBlockAndShutdownReleasesBoth) {
  const AnsiString mutexName = UnitVersioningMutexName();
  const AnsiString blockName = UnitVersioningBlockName();
  EXPECT_EQ(mutexName, "MutexNPA_UnitVersioning_" + std::to_string(getpid()));
  EXPECT_EQ(blockName, "ShmNPA_UnitVersioning_" + std::to_string(getpid()));
  EXPECT_FALSE(detail::NamedObjectExists(mutexName));

  InitializeUtilityUnits();
  EXPECT_TRUE(detail::NamedObjectExists(mutexName));
  EXPECT_EQ(detail::NamedMappingSize(blockName), static_cast<long>(sizeof(void*)));
  TUnitVersioning* registry = GetUnitVersionRegistry();
  ASSERT_NE(registry, nullptr);
  ASSERT_EQ(registry->ModuleCount(), 1);
  TUnitVersioningModule* module = registry->ModuleAt(0);
  EXPECT_EQ(module->Instance(), ProgramModuleHandle());
  ASSERT_EQ(module->Count(), kUtilityUnitCount);
  int common = 0;
  for (int i = 0; i < module->Count(); ++i) {
    common += std::strcmp(module->ItemAt(i)->Record()->LogPath, "util\\source\\common") == 0;
  }
  EXPECT_EQ(common, 19);
  // The block holds the registry's whole address.
  void* block = nullptr;
  EXPECT_EQ(GetSharedMemory(block, blockName, 0, kFileMapAllAccess), kErrorAlreadyExists);
  TUnitVersioning* published = nullptr;
  std::memcpy(&published, block, sizeof published);
  EXPECT_EQ(published, registry);
  EXPECT_TRUE(ReleaseSharedMemory(block));

  FinalizeUtilityUnits();
  EXPECT_FALSE(detail::NamedObjectExists(mutexName));
  EXPECT_FALSE(detail::NamedObjectExists(blockName));
  EXPECT_EQ(GetUnitVersionRegistry(), nullptr);
  static const TUnitVersionRecord late{"$URL$", "$Revision$", "$Date$", "", "", nullptr};
  AddUnitVersion(ProgramModuleHandle(), &late);
  EXPECT_EQ(GetUnitVersionRegistry(), nullptr);
  EXPECT_FALSE(detail::NamedObjectExists(mutexName));
}

}  // namespace
