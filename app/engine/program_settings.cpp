// Section-relative reading and writing of the program ini file.
#include "app/engine/program_settings.h"

// Both accessors take the section from Section() on every call, so a SetIniSection applies to
// whatever is read or written after it.
AnsiString TProgramSettings::ReadString(const AnsiString& ident, const AnsiString& defaultValue) const {
  return ini_.ReadString(Section(), ident, defaultValue);
}

void TProgramSettings::WriteString(const AnsiString& ident, const AnsiString& value) {
  // A lone quote character fails the size test and is written bare.
  const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                      value.back() == value.front();
  ini_.WriteString(Section(), ident, quoted ? '"' + value + '"' : value);
}

void TProgramSettings::DeleteKey(const AnsiString& ident) {
  while (ValueExists(ident)) ini_.DeleteKey(Section(), ident);
}
