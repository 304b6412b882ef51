// Path text operations (see paths.h).

#include "platform/rtl/paths.h"

#include <string_view>

#include "platform/rtl/files.h"

namespace {

size_t NameStart(const AnsiString& name) {
  size_t delim = name.rfind(PathDelim);
  // A name ending in a delimiter starts at its own end, so its file name part is empty.
  return delim == AnsiString::npos ? 0 : delim + 1;
}

size_t ExtensionStart(const AnsiString& name) {
  size_t dot = name.rfind('.');
  // A point before the last delimiter belongs to a folder, so "a.b/c" has no extension. A leading
  // point does count: ".profile" is all extension.
  if (dot == AnsiString::npos || dot < NameStart(name)) return AnsiString::npos;
  return dot;
}

}  // namespace

AnsiString IncludeTrailingPathDelimiter(const AnsiString& path) {
  // Empty text is not left alone: it becomes "/", the root.
  if (!path.empty() && path.back() == PathDelim) return path;
  return path + PathDelim;
}

AnsiString ExcludeTrailingPathDelimiter(const AnsiString& path) {
  if (path.size() > 1 && path.back() == PathDelim) return path.substr(0, path.size() - 1);
  return path;
}

AnsiString ExtractFilePath(const AnsiString& name) { return name.substr(0, NameStart(name)); }

AnsiString ExtractFileDir(const AnsiString& name) {
  return ExcludeTrailingPathDelimiter(ExtractFilePath(name));
}

AnsiString ExtractFileName(const AnsiString& name) { return name.substr(NameStart(name)); }

AnsiString ExtractFileExt(const AnsiString& name) {
  size_t dot = ExtensionStart(name);
  return dot == AnsiString::npos ? AnsiString() : name.substr(dot);
}

AnsiString ChangeFileExt(const AnsiString& name, const AnsiString& extension) {
  // Without an extension the start is npos, so substr keeps the whole name and the new extension
  // is appended. It must bring its own point.
  return name.substr(0, ExtensionStart(name)) + extension;
}

namespace {

// An absolute name with no empty, "." or ".." part (a final "/" aside) is
// its own expansion.
bool IsExpanded(std::string_view name) {
  if (name.empty() || name[0] != PathDelim) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] != PathDelim) continue;
    size_t dots = 0;
    while (i + 1 + dots < name.size() && name[i + 1 + dots] == '.') ++dots;
    // Three or more points, or points followed by other characters, form an ordinary name and pass
    // the test.
    const size_t next = i + 1 + dots;
    // "//", "/./" or "/../", or "/." or "/.." at the end.
    if ((next == name.size() || name[next] == PathDelim) && dots <= 2 && (dots > 0 || next < name.size()))
      return false;
  }
  return true;
}

}  // namespace

AnsiString ExpandFileName(const AnsiString& name) {
  if (name.empty() || IsExpanded(name)) return name;
  // An absolute name does not need the current folder, so it starts from nothing.
  const AnsiString cwd = name[0] == PathDelim ? AnsiString() : IncludeTrailingPathDelimiter(GetCurrentDir());
  AnsiString result;
  result.reserve(cwd.size() + name.size() + 1);
  // Each part in place: ".." takes back the last one, "." and empty ones go.
  auto walk = [&result](std::string_view path) {
    for (size_t pos = 0; pos <= path.size();) {
      size_t next = path.find(PathDelim, pos);
      if (next == std::string_view::npos) next = path.size();
      const std::string_view part = path.substr(pos, next - pos);
      // The result is either empty or starts with a delimiter, so rfind always finds one here:
      // "/a/b" shrinks to "/a", "/a" to nothing, and ".." at the root stays there.
      if (part == "..") result.resize(result.empty() ? 0 : result.rfind(PathDelim));
      else if (!part.empty() && part != ".") result.append(1, PathDelim).append(part);
      pos = next + 1;
    }
  };
  // The current folder goes first so that ".." in the name can climb out of it: "../y" from
  // "/home/x" gives "/home/y".
  walk(cwd);
  walk(name);
  // An empty result stands for the root and gets its single "/" below, so "/a/../" does not end up
  // as "//".
  const bool keepDelim = name.back() == PathDelim && !result.empty();
  return result.empty() ? AnsiString(1, PathDelim) : keepDelim ? result + PathDelim : result;
}
