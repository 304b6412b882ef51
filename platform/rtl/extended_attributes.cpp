/*
 * Makes one entry's extended attributes equal to another's, apart from one skipped name. Both name
 * lists are read before anything changes; then the target's surplus names are removed, and the
 * source's values are read and set one by one. The target is reached through fd unless that is
 * negative, and the calls by path act on a link itself. The first failing step ends the copy with
 * its errno, and steps already done are not undone.
 */
#include "platform/rtl/extended_attributes.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

ssize_t List(const std::string& path, int fd, char* list, size_t size) {
  return fd >= 0 ? ::flistxattr(fd, list, size) : ::llistxattr(path.c_str(), list, size);
}

// The names of an entry's extended attributes but skip; 0 (none where the
// file system holds none) or the errno of listing them.
int AttributeNames(const std::string& path, int fd, const std::string& skip, std::vector<std::string>& names) {
  std::string list;
  for (;;) {
    const ssize_t size = List(path, fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP ? 0 : errno;
    list.resize(size_t(size));
    const ssize_t got = List(path, fd, list.data(), list.size());
    if (got >= 0) {
      // The list may have shrunk between the two calls, so it is cut to what was read.
      list.resize(size_t(got));
      break;
    }
    if (errno != ERANGE) return errno;
    // The list grew meanwhile: ask again.
  }
  // Names lie end to end, each closed by a NUL: for "user.a\0user.b\0" pos goes 0, 7, 14, and 14
  // is the size.
  for (size_t pos = 0; pos < list.size(); pos = list.find('\0', pos) + 1) {
    const std::string name = list.c_str() + pos;
    if (name != skip) names.push_back(name);
  }
  return 0;
}

int AttributeValue(const std::string& path, const std::string& name, std::string& value) {
  for (;;) {
    const ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) return errno;
    value.resize(size_t(size));
    const ssize_t got = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (got >= 0) {
      value.resize(size_t(got));
      return 0;
    }
    if (errno != ERANGE) return errno;
  }
}

}  // namespace

int detail::CopyExtendedAttributes(const std::string& from, int fd, const std::string& to, const std::string& skip) {
  std::vector<std::string> kept, own;
  if (const int error = AttributeNames(from, -1, skip, kept)) return error;
  if (const int error = AttributeNames(to, fd, skip, own)) return error;
  for (const std::string& name : own) {
    if (std::find(kept.begin(), kept.end(), name) != kept.end()) continue;
    const int removed = fd >= 0 ? ::fremovexattr(fd, name.c_str()) : ::lremovexattr(to.c_str(), name.c_str());
    if (removed != 0) return errno;
  }
  std::string value;
  for (const std::string& name : kept) {
    if (const int error = AttributeValue(from, name, value)) return error;
    // Flags of 0 create the attribute or replace its value, so names the target already has need
    // no case of their own.
    const int set = fd >= 0 ? ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0)
                            : ::lsetxattr(to.c_str(), name.c_str(), value.data(), value.size(), 0);
    if (set != 0) return errno;
  }
  return 0;
}
