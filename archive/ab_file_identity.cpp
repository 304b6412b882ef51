// The identity of a file, by descriptor or by name.
#include "archive/ab_file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/os_names.h"

// Builds a file's identity from fstat alone; the lookup by name opens the file briefly and goes
// through the same path.
TAbFileIdentity FileIdentityOf(int fd) {
  TAbFileIdentity identity;
  struct stat st;
  if (::fstat(fd, &st) != 0) return identity;
  identity.Device = st.st_dev;
  identity.Inode = st.st_ino;
  identity.Size = st.st_size;
  // Seconds are widened to 64 bits before scaling: 2 s and 5 ns give 2000000005.
  identity.ModifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  identity.ChangedNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return identity;
}

TAbFileIdentity FileIdentityOfName(const AnsiString& fileName) {
  const int fd = ::open(detail::ToOsName(fileName).c_str(), O_RDONLY | O_CLOEXEC);
  // Any failed open, not just a missing file, gives the default identity.
  if (fd < 0) return {};
  const TAbFileIdentity identity = FileIdentityOf(fd);
  ::close(fd);
  return identity;
}
