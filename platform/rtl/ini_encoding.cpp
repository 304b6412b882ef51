// Encoding guess and line splitting of profile files (see ini_encoding.h).
#include "platform/rtl/ini_encoding.h"

#include <algorithm>
#include <cstdint>

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include "platform/rtl/text.h"

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
constexpr std::string_view kAnsiMark = ";encoding=windows-1250";
constexpr std::string_view kUtf8Mark = ";encoding=utf-8";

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

// The five bytes Windows-1250 gives no character: no text written in it holds them.
bool NoAnsiCharacter(unsigned char byte) {
  return byte == 0x81 || byte == 0x83 || byte == 0x88 || byte == 0x90 || byte == 0x98;
}

char16_t AnsiCharacter(unsigned char byte) { return AnsiToWide(std::string(1, char(byte)))[0]; }

// Two letters that stand side by side in words of one language written in
// Windows-1250 (only pairs whose second letter is also a UTF-8 continuation
// byte matter here).
bool OneLanguage(char16_t a, char16_t b) {
  static constexpr std::u16string_view kAlphabets[] = {
      u"ÁÄČĎÉĚÍĹĽŇÓÔŔŘŠŤÚŮÝŽáäčďéěíĺľňóôŕřšťúůýž",  // Czech and Slovak
      u"ĄĆĘŁŃÓŚŹŻąćęłńóśźż",                   // Polish
      u"ČĆĐŠŽčćđšž",                           // Croatian, Slovenian
      u"ĂÂÎŞŢăâîşţ",                           // Romanian
  };
  for (std::u16string_view alphabet : kAlphabets)
    if (alphabet.find(a) != alphabet.npos && alphabet.find(b) != alphabet.npos) return true;
  return false;
}

// Whether the two bytes of a UTF-8 character at pos, read as Windows-1250
// between the bytes around them, make text: a capital letter after a small
// one ("mĂĽller", "cĚŚ" of a decomposed "č"), a sign beside a letter
// ("GĂ¶teborg", "TimiČ™oara"), "Ě" after a vowel, a small letter inside capitals or letters of two languages ("ĂĽ") do
// not.
bool AnsiPairIsText(std::string_view bytes, size_t pos) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (NoAnsiCharacter(at(pos + 1))) return false;
  const char16_t a = AnsiCharacter(at(pos)), b = AnsiCharacter(at(pos + 1));
  const char16_t before = pos > 0 ? AnsiCharacter(at(pos - 1)) : u' ';
  const char16_t after = pos + 2 < bytes.size() ? AnsiCharacter(at(pos + 2)) : u' ';
  if (!u_isalpha(a)) return true;
  if (u_islower(before) && u_isupper(a)) return false;
  // Czech writes "ě" after a consonant only ("UĚŠ" is a decomposed "Ů").
  if ((a == u'Ě' || a == u'ě') && std::u16string_view(u"aeiouyáéíóúůýäôAEIOUYÁÉÍÓÚŮÝÄÔ").find(before) != std::u16string_view::npos)
    return false;
  // A capital before a sign, beside a letter: the bytes of a Latin-1 letter
  // ("MALMĂ–" is "MALMÖ") or of a decomposed one ("DEĚ€" is "DÈ").
  if (!u_isalpha(b)) return !u_isalpha(after) && !u_isalpha(before);
  if (u_isupper(a) && u_islower(b) && u_isupper(after)) return false;
  return OneLanguage(a, b);
}

// A small letter inside a word of capitals ("DEVč", "PčDESIAT"): the
// Windows-1250 bytes of two capitals ("ÄŤ") read as UTF-8, not text.
bool SmallAmongCapitals(const std::vector<UChar32>& chars, size_t i) {
  const auto capital = [&](size_t k) { return k < chars.size() && u_isupper(chars[k]); };
  return u_islower(chars[i]) && i > 0 && capital(i - 1) && ((i > 1 && capital(i - 2)) || capital(i + 1));
}

// One character of more than one byte (starting at byte pos), between its
// neighbours. Against: a character that Windows-1250 bytes read as UTF-8
// give and text hardly holds (C1 controls, marks, unassigned or private
// characters, Latin Extended-B, phonetic letters, a letter of another script
// against a Latin letter, a small letter among capitals). For: what only a
// UTF-8 file holds (bytes that are no Windows-1250 text, a Czech or Slovak
// letter, a word of another script, punctuation and symbols of three or
// four bytes). The rest (a lone letter of another script, a Latin letter or
// sign whose bytes are Windows-1250 text too) is neither.
TVerdict Judge(const std::vector<UChar32>& chars, size_t i, std::string_view bytes, size_t pos) {
  const UChar32 c = chars[i], before = i > 0 ? chars[i - 1] : 0, after = i + 1 < chars.size() ? chars[i + 1] : 0;
  if (c <= 0x9F) return TVerdict::Against;
  switch (u_charType(c)) {
    case U_UNASSIGNED:
    case U_PRIVATE_USE_CHAR:
      return TVerdict::Against;
    default:
      break;
  }
  for (size_t k = pos + 1; k < pos + U8_LENGTH(c); ++k)
    if (NoAnsiCharacter(static_cast<unsigned char>(bytes[k]))) return TVerdict::For;
  if (c < 0x800 && !AnsiPairIsText(bytes, pos)) return TVerdict::For;
  if (SmallAmongCapitals(chars, i)) return TVerdict::Against;
  switch (u_charType(c)) {
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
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
  // (A mark on the letter is part of it: "ї" decomposed is "і" and a mark.)
  const auto apart = [&](UChar32 n) {
    return n >= 0x80 && (script == USCRIPT_LATIN || (ScriptOf(n) != script && ScriptOf(n) != USCRIPT_INHERITED));
  };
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

// A line before the first section or key: blank, or a comment.
bool OpeningLine(std::string_view line) {
  const AnsiString text = Trim(AnsiString(line));
  return text.empty() || text[0] == ';' || text[0] == '#';
}

std::optional<TIniEncoding> LeadingEncodingMark(std::string_view bytes) {
  for (size_t pos = 0; pos < bytes.size();) {
    const size_t end = std::min(bytes.find_first_of("\r\n", pos), bytes.size());
    const std::string_view line = bytes.substr(pos, end - pos);
    if (!OpeningLine(line)) break;
    if (const std::optional<TIniEncoding> mark = IniEncodingMark(line)) return mark;
    pos = end + 1;
  }
  return std::nullopt;
}

}  // namespace

// Also as a user types it: "# Encoding = UTF-8" says what ";encoding=utf-8" says.
std::optional<TIniEncoding> IniEncodingMark(std::string_view line) {
  const AnsiString text = Trim(AnsiString(line));
  const size_t equals = text.find('=');
  if (text.empty() || (text[0] != ';' && text[0] != '#') || equals == AnsiString::npos) return std::nullopt;
  const AnsiString name = Trim(text.substr(1, equals - 1)), value = Trim(text.substr(equals + 1));
  if (!AnsiSameText(name, "encoding")) return std::nullopt;
  const size_t valueStart = kAnsiMark.find('=') + 1;
  if (AnsiSameText(value, AnsiString(kAnsiMark.substr(valueStart)))) return TIniEncoding::Ansi;
  if (AnsiSameText(value, AnsiString(kUtf8Mark.substr(valueStart)))) return TIniEncoding::Utf8;
  return std::nullopt;
}

namespace {

// What the UTF-8 reading of bytes says about itself (see Judge).
enum class TUtf8Evidence { NotUtf8, Ascii, Against, For, Neutral };

TUtf8Evidence Utf8Evidence(std::string_view bytes) {
  std::vector<UChar32> chars;
  std::vector<size_t> starts;
  for (int32_t i = 0, n = static_cast<int32_t>(bytes.size()); i < n;) {
    starts.push_back(size_t(i));
    UChar32 c;
    U8_NEXT(bytes.data(), i, n, c);
    if (c < 0) return TUtf8Evidence::NotUtf8;
    chars.push_back(c);
  }
  TUtf8Evidence evidence = TUtf8Evidence::Ascii;
  for (size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] < 0x80) continue;
    switch (Judge(chars, i, bytes, starts[i])) {
      case TVerdict::Against: return TUtf8Evidence::Against;
      case TVerdict::For: evidence = TUtf8Evidence::For; break;
      case TVerdict::Neutral:
        if (evidence == TUtf8Evidence::Ascii) evidence = TUtf8Evidence::Neutral;
        break;
    }
  }
  return evidence;
}

}  // namespace

TIniEncoding GuessIniEncoding(std::string_view bytes) {
  if (bytes.starts_with(kBom)) return TIniEncoding::Utf8Bom;
  if (bytes.starts_with(kUtf16LeBom)) return TIniEncoding::Utf16Le;
  if (bytes.starts_with(kUtf16BeBom)) return TIniEncoding::Utf16Be;
  const TUtf8Evidence evidence = Utf8Evidence(bytes);
  if (evidence == TUtf8Evidence::NotUtf8) return TIniEncoding::Ansi;
  if (const std::optional<TIniEncoding> mark = LeadingEncodingMark(bytes)) return *mark;
  return evidence == TUtf8Evidence::For ? TIniEncoding::Utf8 : TIniEncoding::Ansi;
}

TIniValueDoubt DoubtOfIniValue(const TIniFileText& text, const std::string& bytes) {
  if (!text.guessed) return {};
  const TUtf8Evidence evidence = Utf8Evidence(bytes);
  switch (evidence) {
    case TUtf8Evidence::NotUtf8:
    case TUtf8Evidence::Ascii:
      return {};
    default:
      break;
  }
  if (text.encoding == TIniEncoding::Utf8) return {true, AnsiToUtf8(bytes)};
  return {evidence == TUtf8Evidence::Against, bytes};
}

TIniFileText SplitIniFile(const std::string& bytes) {
  TIniFileText text;
  text.encoding = GuessIniEncoding(bytes);
  // Said by a byte-order mark, or by a mark line the reading follows.
  text.guessed = (text.encoding == TIniEncoding::Ansi || text.encoding == TIniEncoding::Utf8) &&
                 LeadingEncodingMark(bytes) != text.encoding;
  std::string_view body(bytes);
  std::string decoded;
  if (text.encoding == TIniEncoding::Utf8Bom) body.remove_prefix(kBom.size());
  if (Utf16(text.encoding)) {
    decoded = FromUtf16(body.substr(kUtf16LeBom.size()), text.encoding == TIniEncoding::Utf16Be, text.whole);
    body = decoded;
  }
  // A line ends at CR LF, LF or a lone CR; the first line's end is the file's.
  size_t pos = 0;
  while (pos < body.size()) {
    size_t end = body.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = body.size();
    const std::string_view ending = body.substr(end, body.substr(end, 2) == "\r\n" ? 2 : 1);
    text.lines.emplace_back(std::string(body.substr(pos, end - pos)), std::string(ending));
    pos = end + ending.size() + (ending.empty() ? 1 : 0);
  }
  if (!text.lines.empty() && !text.lines.front().eol.empty()) text.eol = text.lines.front().eol;
  return text;
}

std::string JoinIniFile(const TIniFileText& text) {
  std::string body;
  for (const TIniLine& line : text.lines) body += line + (line.eol.empty() ? text.eol : line.eol);
  switch (text.encoding) {
    case TIniEncoding::Utf8Bom: return std::string(kBom) + body;
    case TIniEncoding::Utf16Le: return std::string(kUtf16LeBom) + ToUtf16(body, false);
    case TIniEncoding::Utf16Be: return std::string(kUtf16BeBom) + ToUtf16(body, true);
    default: return body;
  }
}

void KeepIniEncoding(TIniFileText& text) {
  if (text.encoding != TIniEncoding::Ansi && text.encoding != TIniEncoding::Utf8) return;
  if (GuessIniEncoding(JoinIniFile(text)) == text.encoding) return;
  const std::string mark(text.encoding == TIniEncoding::Ansi ? kAnsiMark : kUtf8Mark);
  for (TIniLine& line : text.lines) {
    if (!OpeningLine(line)) break;
    if (IniEncodingMark(line)) {
      line = mark;
      return;
    }
  }
  text.lines.insert(text.lines.begin(), TIniLine(mark));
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
