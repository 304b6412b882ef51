// Encoding guess and line splitting of profile files (see ini_encoding.h).
#include "platform/rtl/ini_encoding.h"

#include <cstdint>

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include "platform/rtl/text.h"

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

bool Utf16(TIniEncoding encoding) { return encoding == TIniEncoding::Utf16Le || encoding == TIniEncoding::Utf16Be; }

// A UTF-16 file's text (after its byte-order mark) in UTF-8; whole is false
// when that text does not give the same bytes back.
std::string FromUtf16(std::string_view bytes, bool bigEndian, bool& whole) {
  std::u16string units;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = std::uint8_t(bytes[i]), second = std::uint8_t(bytes[i + 1]);
    units += char16_t(bigEndian ? first << 8 | second : second << 8 | first);
  }
  std::string text = WideToUtf8(units);
  whole = bytes.size() % 2 == 0 && Utf8ToWide(text) == units;
  return text;
}

std::string ToUtf16(std::string_view text, bool bigEndian) {
  std::string bytes;
  for (char16_t unit : Utf8ToWide(text)) {
    const char high = char(unit >> 8), low = char(unit & 0xFF);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

// What one character of a file's UTF-8 reading says about that reading.
enum class TVerdict { Against, Neutral, For };

// The letters of Czech and Slovak text: the bytes of each in UTF-8 are what
// such a file is made of, while the same two bytes as Windows-1250 ("Ä" or
// "Ĺ" before a mark or a letter, "Ăˇ") make no Czech or Slovak text.
bool CzechOrSlovakLetter(UChar32 c) {
  static constexpr std::u16string_view kLetters = u"ÁÄÉÍÓÔÚÝáäéíóôúýČčĎďĚěĹĺĽľŇňŔŕŘřŠšŤťŮůŽž";
  return c <= 0xFFFF && kLetters.find(static_cast<char16_t>(c)) != std::u16string_view::npos;
}

// A character of two bytes in UTF-8 whose bytes in Windows-1250 are two
// Czech or Slovak letters ("ĎŠ" reads as "ϊ", "Úž" as an Arabic letter):
// where Windows-1250 lacks the character, such text is far likelier Czech
// than a letter of another alphabet.
bool TwoCzechOrSlovakLettersInAnsi(UChar32 c) {
  if (c < 0x80 || c >= 0x800) return false;
  const std::string bytes{char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
  const std::u16string letters = AnsiToWide(bytes);
  return letters.size() == 2 && CzechOrSlovakLetter(letters[0]) && CzechOrSlovakLetter(letters[1]);
}

bool HasAnsiByte(UChar32 c) {
  UChar unit = static_cast<UChar>(c);
  return c <= 0xFFFF && AnsiToWide(WideToAnsi(std::u16string_view(&unit, 1))) == std::u16string(1, unit);
}

UScriptCode ScriptOf(UChar32 c) {
  UErrorCode error = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(c, &error);
  return U_SUCCESS(error) ? script : USCRIPT_INVALID_CODE;
}

bool LatinLetter(UChar32 c) { return u_isalpha(c) && ScriptOf(c) == USCRIPT_LATIN; }

// One character of more than one byte, between its neighbours. Against: a
// character that Windows-1250 bytes read as UTF-8 give and text hardly holds
// (C1 controls, marks, unassigned or private characters, Latin Extended-B,
// phonetic letters, a letter of another script against a Latin letter).
// For: what only a UTF-8 file holds (a Czech or Slovak letter, a word of
// another script, punctuation and symbols of three or four bytes). The rest
// (other Latin letters, Latin-1 signs, a lone letter of another script) is
// as likely the Windows-1250 bytes of two characters.
TVerdict Judge(UChar32 c, UChar32 before, UChar32 after) {
  if (c <= 0x9F) return TVerdict::Against;
  switch (u_charType(c)) {
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_UNASSIGNED:
    case U_PRIVATE_USE_CHAR:
      return TVerdict::Against;
    default:
      break;
  }
  if (c >= 0x0180 && c <= 0x02FF) return HasAnsiByte(c) ? TVerdict::Neutral : TVerdict::Against;
  if (CzechOrSlovakLetter(c)) return TVerdict::For;
  const bool ansi = HasAnsiByte(c);
  if (!ansi && TwoCzechOrSlovakLettersInAnsi(c)) return TVerdict::Against;
  const UScriptCode script = ScriptOf(c);
  // A character Windows-1250 lacks right beside another character of more
  // than one byte (a Latin one, or one of another script) is the Windows-1250
  // bytes of a run of letters ("ÄŠÄŤ" is "Ċč", "ÄŤÍľ" is "č;"), not text.
  const auto apart = [&](UChar32 n) { return n >= 0x80 && (script == USCRIPT_LATIN || ScriptOf(n) != script); };
  if (!ansi && (apart(before) || apart(after))) return TVerdict::Against;
  if (script == USCRIPT_LATIN) return TVerdict::Neutral;
  // Punctuation of three bytes that Windows-1250 has („“–…€) is what Czech
  // text in UTF-8 holds; other signs are as likely three Windows-1250 letters.
  if (script == USCRIPT_COMMON || script == USCRIPT_INHERITED)
    return c >= 0x800 && ansi ? TVerdict::For : TVerdict::Neutral;
  if (LatinLetter(before) || LatinLetter(after)) return TVerdict::Against;
  const bool word = ScriptOf(before) == script || ScriptOf(after) == script;
  return word ? TVerdict::For : TVerdict::Neutral;
}

}  // namespace

TIniEncoding GuessIniEncoding(std::string_view bytes) {
  if (bytes.starts_with(kBom)) return TIniEncoding::Utf8Bom;
  if (bytes.starts_with(kUtf16LeBom)) return TIniEncoding::Utf16Le;
  if (bytes.starts_with(kUtf16BeBom)) return TIniEncoding::Utf16Be;
  std::vector<UChar32> chars;
  for (int32_t i = 0, n = static_cast<int32_t>(bytes.size()); i < n;) {
    UChar32 c;
    U8_NEXT(bytes.data(), i, n, c);
    if (c < 0) return TIniEncoding::Ansi;
    chars.push_back(c);
  }
  bool utf8 = false;
  for (size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] < 0x80) continue;
    switch (Judge(chars[i], i > 0 ? chars[i - 1] : 0, i + 1 < chars.size() ? chars[i + 1] : 0)) {
      case TVerdict::Against: return TIniEncoding::Ansi;
      case TVerdict::For: utf8 = true; break;
      case TVerdict::Neutral: break;
    }
  }
  return utf8 ? TIniEncoding::Utf8 : TIniEncoding::Ansi;
}

TIniFileText SplitIniFile(const std::string& bytes) {
  TIniFileText text;
  text.encoding = GuessIniEncoding(bytes);
  std::string_view body(bytes);
  std::string decoded;
  if (text.encoding == TIniEncoding::Utf8Bom) body.remove_prefix(kBom.size());
  if (Utf16(text.encoding)) {
    decoded = FromUtf16(body.substr(kUtf16LeBom.size()), text.encoding == TIniEncoding::Utf16Be, text.whole);
    body = decoded;
  }
  const size_t firstEnd = body.find('\n');
  text.crlf = firstEnd == std::string_view::npos || (firstEnd > 0 && body[firstEnd - 1] == '\r');
  size_t pos = 0;
  while (pos < body.size()) {
    size_t end = body.find('\n', pos);
    if (end == std::string_view::npos) end = body.size();
    std::string_view line = body.substr(pos, end - pos);
    if (line.ends_with('\r')) line.remove_suffix(1);
    text.lines.emplace_back(line);
    pos = end + 1;
  }
  return text;
}

std::string JoinIniFile(const TIniFileText& text) {
  std::string body;
  for (const std::string& line : text.lines) body += line + (text.crlf ? "\r\n" : "\n");
  switch (text.encoding) {
    case TIniEncoding::Utf8Bom: return std::string(kBom) + body;
    case TIniEncoding::Utf16Le: return std::string(kUtf16LeBom) + ToUtf16(body, false);
    case TIniEncoding::Utf16Be: return std::string(kUtf16BeBom) + ToUtf16(body, true);
    default: return body;
  }
}

std::optional<AnsiString> IniBytesToAnsi(TIniEncoding encoding, const std::string& bytes) {
  if (encoding == TIniEncoding::Ansi) return bytes;
  AnsiString text = Utf8ToAnsi(bytes);
  if (AnsiToUtf8(text) != bytes) return std::nullopt;
  return text;
}

std::string AnsiToIniBytes(TIniEncoding encoding, const AnsiString& text) {
  return encoding == TIniEncoding::Ansi ? text : AnsiToUtf8(text);
}
