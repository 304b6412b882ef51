// TIniFile: the platform's profile files. Sections in square brackets, lines
// "key=value", section and key names compared without regard to letter case.
// Every write goes to disk before it returns; a new key is appended to its
// section, a new section to the end of the file, and everything else in the
// file is kept. A file is read as Windows-1250, UTF-8 or UTF-16 (ini_encoding.h) and
// written back in the same encoding and line ends (a new file: Windows-1250,
// CR LF), with its permission bits, through a symbolic link to its target.
// A write takes a lock on the file's folder against other processes, reads
// the file again under it and replaces the file whole, so two writers lose
// nothing of each other and a failed write leaves the old file as it was.
// A write that changes no byte of the file leaves the file in place.
// A key the plain syntax cannot hold, or a value with a line break, is
// written in quotes with escapes, and a value with a blank at an end in
// plain quotes, so that each reads back as it was written.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/ini_encoding.h"
#include "platform/rtl/strings.h"

VX_DECLARE_EXCEPTION(EIniFileException, Exception)

class TStrings;

// A write and a read on a profile file's bytes, without the file: the bytes
// WriteString makes of them, and the value ReadString gives.
std::string IniBytesAfterWrite(const std::string& bytes, const AnsiString& section, const AnsiString& ident,
                               const AnsiString& value);
AnsiString IniBytesRead(const std::string& bytes, const AnsiString& section, const AnsiString& ident,
                        const AnsiString& default_value);

class TIniFile {
public:
  explicit TIniFile(AnsiString file_name);

  const AnsiString& FileName() const { return file_name_; }

  // The value without surrounding blanks and without one pair of enclosing
  // quotes (both double or both single); Default when the key is missing.
  AnsiString ReadString(const AnsiString& section, const AnsiString& ident,
                        const AnsiString& default_value) const;
  // False when the key's value holds a character Windows-1250 has no byte for
  // (ReadString gives it as "?"), so that writing it back would change it.
  bool ReadsExactly(const AnsiString& section, const AnsiString& ident) const;
  // How sure the key's reading is where the file's encoding was guessed
  // (ini_encoding.h); no doubt for a missing key.
  TIniValueDoubt DoubtOf(const AnsiString& section, const AnsiString& ident) const;
  // Decimal, or hexadecimal after "0x" or "$"; Default when missing or malformed.
  int ReadInteger(const AnsiString& section, const AnsiString& ident, int default_value) const;
  // An integer value other than 0 is true.
  bool ReadBool(const AnsiString& section, const AnsiString& ident, bool default_value) const;

  // Raise EIniFileException naming the file and the reason when it cannot be
  // written (a full disk, no rights, a file whose owner may not write it).
  void WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value);
  void WriteInteger(const AnsiString& section, const AnsiString& ident, int value);
  void WriteBool(const AnsiString& section, const AnsiString& ident, bool value);  // "1"/"0"

  // The key names of a section, in file order.
  std::vector<AnsiString> SectionKeys(const AnsiString& section) const;
  // The section names, in file order.
  std::vector<AnsiString> SectionNames() const;
  // Clear strings, then fill it with key names, section names or "key=value"
  // lines (values read as ReadString reads them).
  void ReadSection(const AnsiString& section, TStrings& strings) const;
  void ReadSections(TStrings& strings) const;
  void ReadSectionValues(const AnsiString& section, TStrings& strings) const;

  // A section exists when it holds at least one key.
  bool SectionExists(const AnsiString& section) const;
  bool ValueExists(const AnsiString& section, const AnsiString& ident) const;
  void DeleteKey(const AnsiString& section, const AnsiString& ident);
  void EraseSection(const AnsiString& section);
  // Writes are never buffered, so there is nothing to flush.
  void UpdateFile() {}

  // How long a write waits for another process's lock on the file before it
  // raises EIniFileException.
  static inline int LockTimeoutMs = 10000;

private:
  AnsiString file_name_;
};
