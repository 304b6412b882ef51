// Conversion of names at the operating-system boundary (see os_names.h).

#include "platform/rtl/os_names.h"

#include "platform/rtl/text.h"

namespace detail {

std::string ToOsName(const AnsiString& name) { return AnsiToUtf8(name); }

AnsiString FromOsName(const std::string& os_name) { return Utf8ToAnsi(os_name); }

std::string CutOsName(const std::string& name, std::size_t bytes) {
  // Also keeps name[bytes] below within the text.
  if (bytes >= name.size()) return name;
  while (bytes > 0 && (static_cast<unsigned char>(name[bytes]) & 0xC0) == 0x80) --bytes;
  // The cut now falls where a character starts: a two-byte letter limited to one byte gives an
  // empty name.
  return name.substr(0, bytes);
}

AnsiString UpperName(const AnsiString& name) { return AnsiUpperCase(name); }

}  // namespace detail
