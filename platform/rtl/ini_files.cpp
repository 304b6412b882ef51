// TIniFile over a profile file (see ini_files.h). Each call reads the file;
// each write locks the file, reads it again and replaces it
// whole (file_replace.h), the target of a symbolic link in its place, so a
// failed write leaves the old file as it was.

#include "platform/rtl/ini_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/rtl/file_replace.h"
#include "platform/rtl/ini_encoding.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/os_names.h"
#include "platform/rtl/text.h"

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

// The file a write must replace: a symbolic link is followed to its target
// (also a target that does not exist yet), so the link itself stays.
std::filesystem::path WriteTarget(std::filesystem::path path) {
  std::error_code error;
  for (int hops = 0; hops < 40 && std::filesystem::is_symlink(path, error); ++hops) {
    std::filesystem::path target = std::filesystem::read_symlink(path, error);
    if (error) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

AnsiString Reason(int error) { return detail::FromOsName(std::strerror(error)); }

// The file's bytes; an empty text where there is no file. Anything but a file
// is refused by name: a folder, or a FIFO that would wait for a writer.
// strict: one that is there but cannot be read raises too, as a write would
// replace it by nothing but the changed key.
std::string ReadIniBytes(const AnsiString& file_name, bool strict) {
  const int fd = ::open(detail::ToOsName(file_name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || !strict) return "";
    throw EIniFileException("Unable to read " + file_name + ": " + Reason(errno));
  }
  struct stat st {};
  const int looked = ::fstat(fd, &st) == 0 ? 0 : errno;
  if (looked || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw EIniFileException("Unable to read " + file_name + ": " +
                            (looked ? Reason(looked) : S_ISDIR(st.st_mode) ? AnsiString("it is a folder, not a file")
                                                                           : AnsiString("it is not a regular file")));
  }
  std::string bytes;
  char buffer[65536];
  ssize_t n = 0;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) bytes.append(buffer, size_t(n));
  const int error = n < 0 ? errno : 0;
  ::close(fd);
  if (error && strict) throw EIniFileException("Unable to read " + file_name + ": " + Reason(error));
  return bytes;
}

TIniFileText Load(const AnsiString& file_name) { return SplitIniFile(ReadIniBytes(file_name, false)); }

// A write that leaves the bytes as they are replaces nothing (it only sweeps
// what a killed writer left): the file keeps its inode and time, and a
// program that saves unchanged values on every close costs no copy of the
// file each time.
void Save(const AnsiString& file_name, const std::string& target, const TIniFileText& text, const std::string& had) {
  if (ReadOnlyFile(target)) throw EIniFileException("Unable to write to " + file_name + ": the file is read-only");
  const std::string bytes = JoinIniFile(text);
  if (bytes == had && !had.empty()) return SweepTemporaryCopies(target);
  if (const int error = ReplaceFileBytes(target, bytes))
    throw EIniFileException("Unable to write to " + file_name + ": " + Reason(error));
}

// Reads the file, lets change edit it and writes it back when it says so, all
// under a lock on the file: two processes writing one file each see the
// other's keys, and their temporary copies never meet.
template <class Change>
void Modify(const AnsiString& file_name, Change change) {
  const std::filesystem::path target = WriteTarget(detail::ToOsName(file_name));
  // A file that cannot be opened at all has no lock to give; the write itself
  // then tells why it cannot be written.
  const TFileWriteLock lock(target.string(), TIniFile::LockTimeoutMs);
  if (lock.Error() == EWOULDBLOCK)
    throw EIniFileException("Unable to write to " + file_name + ": another process holds the file's lock");
  const std::string had = ReadIniBytes(file_name, true);
  TIniFileText text = SplitIniFile(had);
  if (!text.whole) throw EIniFileException("Unable to write to " + file_name + ": its UTF-16 text is damaged");
  if (!change(text)) return;
  KeepIniEncoding(text);
  Save(file_name, target.string(), text, had);
}

// --- Line syntax ---------------------------------------------------------------
// "[section]", "key=value", or, for a name the plain form cannot hold (it
// begins with "[", ";" or a quote, holds "=" or a line break, or has blanks at
// an end) or a value with a line break, "\"key\"=\"value\"" with \\, \", \r
// and \n escaped inside the quotes. A value with blanks at an end is written
// "key=\"value\"", plain inside its quotes, as every profile reader drops one
// pair of enclosing quotes after the blanks. Lines are parsed on the file's
// bytes: the syntax is ASCII, which both encodings keep as it is.

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out + '"';
}

// The quoted text starting at pos, and the position after its closing quote.
std::optional<std::pair<std::string, size_t>> Unquote(std::string_view line, size_t pos) {
  if (pos >= line.size() || line[pos] != '"') return std::nullopt;
  std::string out;
  for (size_t i = pos + 1; i < line.size(); ++i) {
    if (line[i] == '"') return std::make_pair(out, i + 1);
    if (line[i] != '\\') {
      out += line[i];
      continue;
    }
    if (++i == line.size()) return std::nullopt;
    switch (line[i]) {
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      default: return std::nullopt;
    }
  }
  return std::nullopt;
}

size_t SkipBlanks(std::string_view line, size_t pos) {
  while (pos < line.size() && static_cast<unsigned char>(line[pos]) <= ' ') ++pos;
  return pos;
}

struct Entry {
  std::string key;    // file bytes, without escapes
  std::string value;  // file bytes; a plain value as written, a quoted one without escapes
  bool quoted = false;
};

// A line whose key is quoted. Its value is quoted too as the program writes
// it; one typed in plain (or whose quotes hold no valid escapes) is taken
// as a plain value, so the key still reads as the name it quotes.
std::optional<Entry> QuotedEntry(std::string_view line) {
  auto key = Unquote(line, SkipBlanks(line, 0));
  if (!key) return std::nullopt;
  size_t pos = SkipBlanks(line, key->second);
  if (pos >= line.size() || line[pos] != '=') return std::nullopt;
  auto value = Unquote(line, SkipBlanks(line, pos + 1));
  if (!value || SkipBlanks(line, value->second) != line.size())
    return Entry{key->first, std::string(line.substr(pos + 1)), false};
  return Entry{key->first, value->first, true};
}

// A key line; nothing for blank, comment and section lines.
std::optional<Entry> ParseEntry(const std::string& line) {
  if (std::optional<Entry> quoted = QuotedEntry(line)) return quoted;
  AnsiString text = TrimLeft(line);
  if (text.empty() || text[0] == ';' || text[0] == '[') return std::nullopt;
  size_t eq = text.find('=');
  if (eq == AnsiString::npos) return std::nullopt;
  return Entry{TrimRight(text.substr(0, eq)), text.substr(eq + 1), false};
}

std::optional<std::string> ParseSection(const std::string& line) {
  AnsiString text = Trim(line);
  if (text.size() < 2 || text.front() != '[') return std::nullopt;
  size_t close = text.find(']');
  if (close == AnsiString::npos) return std::nullopt;
  return Trim(text.substr(1, close - 1));
}

// Blanks at an end are what a read drops from a plain key or value.
bool BlankAtAnEnd(const AnsiString& text) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  return !text.empty() && (blank(text.front()) || blank(text.back()));
}

bool NeedsQuotes(const AnsiString& key, const AnsiString& value) {
  const auto breaks = [](const AnsiString& s) { return s.find_first_of("\r\n") != AnsiString::npos; };
  if (breaks(value) || breaks(key) || key.find('=') != AnsiString::npos) return true;
  if (key.empty()) return false;
  return key.front() == '[' || key.front() == ';' || key.front() == '"' || BlankAtAnEnd(key);
}

std::string MakeLine(TIniEncoding encoding, const AnsiString& key, const AnsiString& value) {
  AnsiString line;
  if (NeedsQuotes(key, value))
    line = Quote(key) + "=" + Quote(value);
  else if (BlankAtAnEnd(value))
    line = key + "=\"" + value + "\"";
  else
    line = key + "=" + value;
  return AnsiToIniBytes(encoding, line);
}

// A value as ReadString gives it: without surrounding blanks (plain values)
// and one pair of enclosing quotes. A character without a Windows-1250 byte
// reads as "?".
AnsiString ValueText(TIniEncoding encoding, const Entry& entry) {
  AnsiString value = encoding == TIniEncoding::Ansi ? entry.value : Utf8ToAnsi(entry.value);
  if (!entry.quoted) value = Trim(value);
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    return value.substr(1, value.size() - 2);
  return value;
}

// A name as the program sees it; nothing when Windows-1250 cannot hold it,
// so such a key or section is kept but never matched.
std::optional<AnsiString> KeyName(const TIniFileText& text, size_t line) {
  std::optional<Entry> entry = ParseEntry(text.lines[line]);
  if (!entry) return std::nullopt;
  return IniBytesToAnsi(text.encoding, entry->key);
}

// Index range of one section's body: the lines after its header up to the next header.
struct Section {
  size_t header = kNone;
  size_t end = kNone;
};

// Every copy of a section, in file order: a hand-edited file may name one twice.
std::vector<Section> FindSections(const TIniFileText& text, const AnsiString& section) {
  std::vector<Section> found;
  for (size_t i = 0; i < text.lines.size(); ++i) {
    std::optional<std::string> name = ParseSection(text.lines[i]);
    if (!name) continue;
    if (!found.empty() && found.back().end == kNone) found.back().end = i;
    std::optional<AnsiString> ansi = IniBytesToAnsi(text.encoding, *name);
    if (ansi && AnsiSameText(*ansi, section)) found.push_back({i, kNone});
  }
  if (!found.empty() && found.back().end == kNone) found.back().end = text.lines.size();
  return found;
}

// The key's line, the first in any copy of the section.
size_t FindKey(const TIniFileText& text, const std::vector<Section>& sections, const AnsiString& ident) {
  for (const Section& section : sections)
    for (size_t i = section.header + 1; i < section.end; ++i) {
      std::optional<AnsiString> key = KeyName(text, i);
      if (key && AnsiSameText(*key, ident)) return i;
    }
  return kNone;
}

// Where a new key goes: after the section's last non-blank line.
size_t AppendPosition(const TIniFileText& text, const Section& section) {
  size_t pos = section.end;
  while (pos > section.header + 1 && Trim(text.lines[pos - 1]).empty()) --pos;
  return pos;
}

void SetValue(TIniFileText& text, const AnsiString& section, const AnsiString& ident, const AnsiString& value) {
  std::vector<TIniLine>& lines = text.lines;
  const std::vector<Section> found = FindSections(text, section);
  const size_t key = FindKey(text, found, ident);
  if (key != kNone) {
    lines[key] = MakeLine(text.encoding, *KeyName(text, key), value);  // the key's spelling kept
  } else if (!found.empty()) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(AppendPosition(text, found.front())),
                 MakeLine(text.encoding, ident, value));
  } else {
    lines.push_back(AnsiToIniBytes(text.encoding, "[" + section + "]"));
    lines.push_back(MakeLine(text.encoding, ident, value));
  }
}

AnsiString GetValue(const TIniFileText& text, const AnsiString& section, const AnsiString& ident,
                    const AnsiString& default_value) {
  const size_t key = FindKey(text, FindSections(text, section), ident);
  return key == kNone ? default_value : ValueText(text.encoding, *ParseEntry(text.lines[key]));
}

}  // namespace

TIniFile::TIniFile(AnsiString file_name) : file_name_(std::move(file_name)) {}

std::string IniBytesAfterWrite(const std::string& bytes, const AnsiString& section, const AnsiString& ident,
                               const AnsiString& value) {
  TIniFileText text = SplitIniFile(bytes);
  SetValue(text, section, ident, value);
  KeepIniEncoding(text);
  return JoinIniFile(text);
}

AnsiString IniBytesRead(const std::string& bytes, const AnsiString& section, const AnsiString& ident,
                        const AnsiString& default_value) {
  return GetValue(SplitIniFile(bytes), section, ident, default_value);
}

AnsiString TIniFile::ReadString(const AnsiString& section, const AnsiString& ident,
                                const AnsiString& default_value) const {
  return GetValue(Load(file_name_), section, ident, default_value);
}

bool TIniFile::ReadsExactly(const AnsiString& section, const AnsiString& ident) const {
  TIniFileText text = Load(file_name_);
  size_t key = FindKey(text, FindSections(text, section), ident);
  return key == kNone || IniBytesToAnsi(text.encoding, ParseEntry(text.lines[key])->value).has_value();
}

TIniValueDoubt TIniFile::DoubtOf(const AnsiString& section, const AnsiString& ident) const {
  TIniFileText text = Load(file_name_);
  size_t key = FindKey(text, FindSections(text, section), ident);
  return key == kNone ? TIniValueDoubt() : DoubtOfIniValue(text, ParseEntry(text.lines[key])->value);
}

int TIniFile::ReadInteger(const AnsiString& section, const AnsiString& ident,
                          int default_value) const {
  return StrToIntDef(ReadString(section, ident, AnsiString()), default_value);
}

bool TIniFile::ReadBool(const AnsiString& section, const AnsiString& ident,
                        bool default_value) const {
  return ReadInteger(section, ident, default_value ? 1 : 0) != 0;
}

void TIniFile::WriteString(const AnsiString& section, const AnsiString& ident,
                           const AnsiString& value) {
  Modify(file_name_, [&](TIniFileText& text) {
    SetValue(text, section, ident, value);
    return true;
  });
}

void TIniFile::WriteInteger(const AnsiString& section, const AnsiString& ident, int value) {
  WriteString(section, ident, IntToStr(value));
}

void TIniFile::WriteBool(const AnsiString& section, const AnsiString& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

std::vector<AnsiString> TIniFile::SectionKeys(const AnsiString& section) const {
  std::vector<AnsiString> keys;
  TIniFileText text = Load(file_name_);
  for (const Section& found : FindSections(text, section))
    for (size_t i = found.header + 1; i < found.end; ++i) {
      std::optional<AnsiString> key = KeyName(text, i);
      const auto same = [&](const AnsiString& k) { return AnsiSameText(k, *key); };
      if (key && std::none_of(keys.begin(), keys.end(), same)) keys.push_back(*key);
    }
  return keys;
}

std::vector<AnsiString> TIniFile::SectionNames() const {
  std::vector<AnsiString> names;
  TIniFileText text = Load(file_name_);
  for (const std::string& line : text.lines) {
    std::optional<std::string> name = ParseSection(line);
    if (!name) continue;
    if (std::optional<AnsiString> ansi = IniBytesToAnsi(text.encoding, *name)) names.push_back(*ansi);
  }
  return names;
}

bool TIniFile::SectionExists(const AnsiString& section) const {
  return !SectionKeys(section).empty();
}

bool TIniFile::ValueExists(const AnsiString& section, const AnsiString& ident) const {
  TIniFileText text = Load(file_name_);
  return FindKey(text, FindSections(text, section), ident) != kNone;
}

void TIniFile::DeleteKey(const AnsiString& section, const AnsiString& ident) {
  Modify(file_name_, [&](TIniFileText& text) {
    size_t key = FindKey(text, FindSections(text, section), ident);
    if (key == kNone) return false;
    text.lines.erase(text.lines.begin() + static_cast<std::ptrdiff_t>(key));
    return true;
  });
}

void TIniFile::EraseSection(const AnsiString& section) {
  Modify(file_name_, [&](TIniFileText& text) {
    const std::vector<Section> found = FindSections(text, section);
    for (auto it = found.rbegin(); it != found.rend(); ++it)
      text.lines.erase(text.lines.begin() + static_cast<std::ptrdiff_t>(it->header),
                       text.lines.begin() + static_cast<std::ptrdiff_t>(it->end));
    return !found.empty();
  });
}

namespace {

void FillStrings(TStrings& strings, const std::vector<AnsiString>& lines) {
  strings.Clear();
  for (const AnsiString& line : lines) strings.Add(line);
}

}  // namespace

void TIniFile::ReadSection(const AnsiString& section, TStrings& strings) const {
  FillStrings(strings, SectionKeys(section));
}

void TIniFile::ReadSections(TStrings& strings) const { FillStrings(strings, SectionNames()); }

void TIniFile::ReadSectionValues(const AnsiString& section, TStrings& strings) const {
  std::vector<AnsiString> lines;
  for (const AnsiString& key : SectionKeys(section))
    lines.push_back(key + "=" + ReadString(section, key, AnsiString()));
  FillStrings(strings, lines);
}
