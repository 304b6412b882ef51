// How a profile file's bytes are held: Windows-1250, UTF-8 (with or without
// a byte-order mark) or UTF-16 with its byte-order mark (what a Windows
// editor saves as "Unicode"), and CR LF, LF or CR line ends. A file is written
// back the way it was read, and lines the program never touched keep their
// bytes, so a UTF-8 or UTF-16 file keeps characters that Windows-1250 has no
// byte for.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/strings.h"

enum class TIniEncoding { Ansi, Utf8, Utf8Bom, Utf16Le, Utf16Be };

// One line of a file (of a UTF-16 file its text in UTF-8) without its end,
// and the end it had: a line given new text keeps its end.
struct TIniLine : std::string {
  TIniLine(std::string text, std::string end = {}) : std::string(std::move(text)), eol(std::move(end)) {}
  TIniLine& operator=(std::string text) {
    std::string::operator=(std::move(text));
    return *this;
  }
  std::string eol;  // CR LF, LF or CR; empty for a line that had none or that a write added
};

struct TIniFileText {
  TIniEncoding encoding = TIniEncoding::Ansi;
  std::string eol = "\r\n";  // CR LF, LF or CR, as the file's first line ends: the end of the lines a write adds
  // The file's lines without byte-order mark.
  std::vector<TIniLine> lines;
  // False for a UTF-16 file that does not come back from its lines (an odd
  // byte, half of a character pair): it must not be written from them.
  bool whole = true;
  // Neither a byte-order mark nor a mark line said the encoding.
  bool guessed = false;
};

// The encoding of a file's bytes, decided on the whole file. A line
// ";encoding=windows-1250" or ";encoding=utf-8" (a comment to every profile
// reader; "#" for ";", blanks and capitals alike) among the comment and blank lines that open the file says it (the
// first such line, wherever another program's comment put it); so does a
// byte-order mark. Otherwise it is guessed:
// Windows-1250 text is often valid UTF-8 too ("DEVÄŤ" is "DEVč"), so valid
// UTF-8 is taken for UTF-8 only when its reading holds something only a
// UTF-8 file holds (bytes whose Windows-1250 reading is no text, as "Ăź" of
// "ü" after a small letter or a sign inside a word; a Czech or Slovak letter;
// a word of another script; punctuation of three bytes that Windows-1250
// has) and nothing that Windows-1250 bytes read as UTF-8 give (C1 controls,
// marks after capitals, Latin Extended-B, a small letter among capitals, a
// letter of another script against a Latin letter, a character
// Windows-1250 lacks beside another character of more than one byte or made
// of the bytes of two Czech letters). A reading that is neither stays
// Windows-1250, which keeps every byte.
TIniEncoding GuessIniEncoding(std::string_view bytes);
// The encoding a line says it is in, when it is an encoding mark.
std::optional<TIniEncoding> IniEncodingMark(std::string_view line);

TIniFileText SplitIniFile(const std::string& bytes);
std::string JoinIniFile(const TIniFileText& text);
// Before a write: where the text's bytes alone would be guessed another
// encoding than the one the file was read in, a mark says it, so that a write
// never changes how any key reads: the file's own mark among its opening
// comment lines is set right, or, where it has none, a first line added.
void KeepIniEncoding(TIniFileText& text);

// File bytes to Windows-1250; nothing when a character has no Windows-1250 byte.
std::optional<AnsiString> IniBytesToAnsi(TIniEncoding encoding, const std::string& bytes);
// Windows-1250 to file bytes.
std::string AnsiToIniBytes(TIniEncoding encoding, const AnsiString& text);

// How far a value's reading can be trusted where the file's encoding was
// guessed and the value's bytes read as text in the other encoding too.
struct TIniValueDoubt {
  // The value's own bytes bear the file's reading out: in a file read as
  // UTF-8 (which something only UTF-8 holds and nothing against made so),
  // or in one read as Windows-1250, bytes whose UTF-8 reading is no text.
  // Not so for a value whose bytes hold nothing either way ("żaba" in UTF-8
  // is "ĹĽaba" in Windows-1250), nor for UTF-8 text in a Windows-1250 file
  // (a file partly edited in UTF-8).
  bool certain = true;
  // The value read in the other encoding, in UTF-8; none where it has no other reading.
  std::optional<std::string> other;
};
// bytes: a value's bytes in the file.
TIniValueDoubt DoubtOfIniValue(const TIniFileText& text, const std::string& bytes);
