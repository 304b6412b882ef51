// A disk file as a member is read from it: the bytes the file held when it was
// opened, and no others. A file that grows while it is read (a log being
// written) gives its first bytes, up to the size it had; one that shrinks
// (rotated, or rewritten in place) fails by name once its end comes early,
// so that no member is stored with a size or checksum of other bytes than it
// holds.
#pragma once

#include <cstdint>

#include "platform/rtl/streams.h"

class TAbSourceSnapshot : public TStream {
public:
  // Over Source from its start; Name is the file, for the failure's text.
  // A file opened a moment ago stands at its start already (Opened): it is
  // not sought there, a system call a member saved.
  TAbSourceSnapshot(TStream& source, const AnsiString& name, bool opened = false);

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return size_; }

private:
  TStream& source_;
  AnsiString name_;
  int64_t size_;
  int64_t position_ = 0;
};

// A member is renewed only from a disk file of its own kind: a folder, FIFO,
// device or socket now under a file member's name would be stored as an empty
// entry (or hold the save), and the member's data would be gone. Nothing is
// said of a name that is missing: opening it tells.
void RefuseSourceOfOtherKind(const AnsiString& disk, bool memberIsFolder);
