// What identifies a file's contents without reading them: the same file
// (device and inode) with the same size, modification and change time holds
// the same bytes (a change time also tells of a time set back by hand).
#pragma once

#include <sys/types.h>

#include <cstdint>

#include "platform/rtl/strings.h"

struct TAbFileIdentity {
  dev_t Device = 0;
  ino_t Inode = 0;
  int64_t Size = -1;
  int64_t ModifiedNs = 0;
  int64_t ChangedNs = 0;

  bool operator==(const TAbFileIdentity&) const = default;
};

// The identity of an open file; Size -1 when it cannot be read.
TAbFileIdentity FileIdentityOf(int fd);

// The identity of the file FileName names now; Size -1 when there is none.
TAbFileIdentity FileIdentityOfName(const AnsiString& fileName);
