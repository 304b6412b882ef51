// Values for every kind of column a peer has: the extremes of the type, the
// values just inside them, a sample drawn with a fixed seed, the empty value
// and NULL, and the values just outside that the type must refuse. Each value
// is kept in one plain form (see Kind); a peer turns it into its literal and
// into the text its own client prints (see path_runner.h), so the tables here
// know no server.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/sql/drivers/round_trip.h"

namespace value_kinds {

// The plain form of a value of each kind:
//   kInteger, kExact  decimal digits, "-" before a negative one, exactly
//                     `scale` digits after the point for kExact;
//   kSingle, kDouble  the shortest decimal that reads back as the same float
//                     or double;
//   kDate             "yyyy-mm-dd";
//   kTime             "hh:mm:ss" with `scale` digits of fraction after ".";
//   kStamp            "yyyy-mm-dd hh:mm:ss" with `scale` digits of fraction;
//   kText             UTF-8;
//   kBytes            the raw bytes.
enum class Kind { kInteger, kExact, kSingle, kDouble, kDate, kTime, kStamp, kText, kBytes };

struct Value {
  std::string label;                // names the value in a failure's trace
  std::optional<std::string> text;  // the plain form; empty is NULL
};

// A column type and the values to try in it. `values` must come back exactly;
// each of `outside` must be refused by a named error when written.
struct Column {
  std::string type;  // the peer's own spelling, as in CREATE TABLE
  Kind kind;
  int scale = 0;  // fraction digits of kExact, kTime and kStamp
  std::vector<Value> values;
  std::vector<Value> outside;
};

// One seed for every sample: a failure names a value that the next run tries
// again.
inline std::mt19937_64& Random() {
  static std::mt19937_64 generator(20240229);
  return generator;
}

inline constexpr int kSampleSize = 6;

inline Value Null() { return {"NULL", std::nullopt}; }

// A column's values: `edges`, a sample and NULL.
inline Column Make(std::string type, Kind kind, int scale, std::vector<Value> values, std::vector<Value> outside = {}) {
  values.push_back(Null());
  return {std::move(type), kind, scale, std::move(values), std::move(outside)};
}

// --- Numbers ---------------------------------------------------------------

// digits counted from the unit: "123" with scale 2 is "1.23", "5" is "0.05".
inline std::string WithPoint(bool negative, std::string digits, int scale) {
  if (scale > 0) {
    if (static_cast<int>(digits.size()) <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
    digits.insert(digits.size() - scale, ".");
  }
  const bool zero = digits.find_first_not_of("0.") == std::string::npos;
  return (negative && !zero ? "-" : "") + digits;
}

inline std::string RandomDigits(int count) {
  std::string digits;
  std::uniform_int_distribution<int> digit(0, 9);
  for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + digit(Random()));
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? "0" : digits.substr(first);
}

// A two's complement integer of `bits` bits, or an unsigned one.
inline Column Integers(std::string type, int bits, bool isUnsigned) {
  const __int128 max = isUnsigned ? (static_cast<__int128>(1) << bits) - 1 : (static_cast<__int128>(1) << (bits - 1)) - 1;
  const __int128 min = isUnsigned ? 0 : -max - 1;
  auto text = [](__int128 v) {
    std::string digits;
    const bool negative = v < 0;
    unsigned __int128 magnitude = negative ? -static_cast<unsigned __int128>(v) : v;
    do digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10)); while ((magnitude /= 10) != 0);
    return (negative ? "-" : "") + digits;
  };
  std::vector<Value> values = {{"min", text(min)}, {"min + 1", text(min + 1)}, {"max - 1", text(max - 1)},
                               {"max", text(max)}, {"one", "1"}};
  if (!isUnsigned) values.push_back({"minus one", "-1"});
  std::uniform_int_distribution<std::uint64_t> any;
  for (int i = 0; i < kSampleSize; ++i) {
    const unsigned __int128 span = static_cast<unsigned __int128>(max - min) + 1;
    values.push_back({"sample", text(min + static_cast<__int128>(any(Random()) % span))});
  }
  return Make(std::move(type), Kind::kInteger, 0, std::move(values),
              {{"max + 1", text(max + 1)}, {"min - 1", text(min - 1)}});
}

// DECIMAL(precision, scale): every digit nines, the smallest step, a whole
// number that needs every integer digit, and a sample of full-width values.
inline Column Decimals(std::string type, int precision, int scale, bool isUnsigned) {
  const std::string nines(precision, '9');
  std::vector<Value> values = {{"max", WithPoint(false, nines, scale)},
                               {"max - step", WithPoint(false, nines.substr(0, precision - 1) + "8", scale)},
                               {"zero", WithPoint(false, "0", scale)},
                               {"step", WithPoint(false, "1", scale)},
                               {"digits 1..9", WithPoint(false, std::string("1234567890123456789012345678901234567890"
                                                                            "1234567890123456789012345")
                                                                    .substr(0, precision),
                                                         scale)}};
  if (!isUnsigned) {
    values.push_back({"min", WithPoint(true, nines, scale)});
    values.push_back({"minus step", WithPoint(true, "1", scale)});
  }
  std::uniform_int_distribution<int> sign(0, 1);
  for (int i = 0; i < kSampleSize; ++i)
    values.push_back({"sample", WithPoint(!isUnsigned && sign(Random()), RandomDigits(precision), scale)});
  std::vector<Value> outside = {{"max + step", WithPoint(false, "1" + std::string(precision, '0'), scale)}};
  if (isUnsigned) outside.push_back({"minus step", WithPoint(true, "1", scale)});
  return Make(std::move(type), Kind::kExact, scale, std::move(values), std::move(outside));
}

// The shortest text that reads back as value.
template <typename T>
std::string Shortest(T value) {
  char text[40];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    if (static_cast<T>(std::strtod(text, nullptr)) == value) break;
  }
  return text;
}

// Binary floating point: the limits, the first values that need every digit
// of the type, the smallest normal and subnormal values, and a sample.
template <typename T>
Column Floats(std::string type) {
  const bool single = sizeof(T) == sizeof(float);
  std::vector<Value> values = {
      {"max", Shortest(std::numeric_limits<T>::max())},
      {"lowest", Shortest(std::numeric_limits<T>::lowest())},
      {"smallest normal", Shortest(std::numeric_limits<T>::min())},
      {"zero", "0"},
      {"all digits", single ? "1234567.1" : "0.30000000000000004"},
      {"seven digits", single ? "1234567" : "9007199254740992"},
      {"negative fraction", single ? "-0.1" : "-0.1"},
  };
  if (!single) values.push_back({"subnormal", Shortest(std::numeric_limits<T>::denorm_min())});
  std::uniform_real_distribution<double> mantissa(-1, 1);
  std::uniform_int_distribution<int> exponent(single ? -30 : -300, single ? 30 : 300);
  for (int i = 0; i < kSampleSize; ++i)
    values.push_back({"sample", Shortest(static_cast<T>(std::ldexp(mantissa(Random()), exponent(Random()) * 3)))});
  return Make(std::move(type), single ? Kind::kSingle : Kind::kDouble, 0, std::move(values));
}

// --- Dates and times -------------------------------------------------------

struct Day {
  int year, month, day;
};

inline std::string DayText(Day d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

// "hh:mm:ss" and `scale` digits of fraction.
inline std::string TimeText(int hours, int minutes, int seconds, const std::string& fraction, int scale) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, seconds);
  return scale == 0 ? std::string(text) : text + ("." + (fraction + std::string(scale, '0')).substr(0, scale));
}

inline Day RandomDay(int firstYear, int lastYear) {
  std::uniform_int_distribution<int> year(firstYear, lastYear), month(1, 12), day(1, 28);
  return {year(Random()), month(Random()), day(Random())};
}

inline std::string RandomFraction(int scale) { return scale ? RandomDigits(9).substr(0, scale) + std::string(9, '0') : ""; }

// The days of a range: its ends, day 0 of the serial calendar and its
// neighbours, the first days that a span of 35 days no longer reaches, a
// leap day and a sample.
inline std::vector<Value> Days(Day first, Day last) {
  std::vector<Value> days = {{"first day", DayText(first)},   {"last day", DayText(last)},
                             {"day 0", "1899-12-30"},         {"day -1", "1899-12-29"},
                             {"day 2", "1900-01-01"},         {"day 34", "1900-02-02"},
                             {"day 35", "1900-02-03"},        {"leap day", "2024-02-29"},
                             {"day after 1582", "1582-10-15"}};
  for (int i = 0; i < kSampleSize; ++i) days.push_back({"sample", DayText(RandomDay(first.year, last.year))});
  return days;
}

inline Column Dates(std::string type, Day first, Day last) {
  return Make(std::move(type), Kind::kDate, 0, Days(first, last));
}

// Times of day, `scale` digits of fraction: midnight, the last moment of the
// day, the smallest step after midnight, noon and a sample.
inline std::vector<Value> TimesOfDay(int scale) {
  const std::string step = scale ? std::string(scale - 1, '0') + "1" : "";
  std::vector<Value> times = {{"midnight", TimeText(0, 0, 0, "", scale)},
                              {"last moment", TimeText(23, 59, 59, std::string(9, '9'), scale)},
                              {"after midnight", TimeText(0, 0, scale ? 0 : 1, step, scale)},
                              {"half", TimeText(12, 0, 0, "5", scale)}};
  std::uniform_int_distribution<int> hour(0, 23), minute(0, 59);
  for (int i = 0; i < kSampleSize; ++i)
    times.push_back({"sample", TimeText(hour(Random()), minute(Random()), minute(Random()), RandomFraction(scale), scale)});
  return times;
}

inline Column Times(std::string type, int scale) { return Make(std::move(type), Kind::kTime, scale, TimesOfDay(scale)); }

// Moments: each day of Days at a time of day of TimesOfDay in turn, the
// last moment of the range and the first.
inline Column Stamps(std::string type, Day first, Day last, int scale) {
  const std::vector<Value> days = Days(first, last), times = TimesOfDay(scale);
  std::vector<Value> values = {
      {"first moment", DayText(first) + " " + times[0].text.value()},
      {"last moment", DayText(last) + " " + times[1].text.value()},
      {"first day after midnight", DayText(first) + " " + times[2].text.value()},
  };
  for (std::size_t i = 0; i < days.size(); ++i) {
    const Value& time = times[i % times.size()];
    values.push_back({days[i].label + " " + time.label, days[i].text.value() + " " + time.text.value()});
  }
  return Make(std::move(type), Kind::kStamp, scale, std::move(values));
}

// --- Texts and bytes -------------------------------------------------------

// UTF-8 bytes, whatever the program's own code page for literals.
inline std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

// Czech text: every letter of Windows-1250 a Czech word has.
inline const std::string kCzech = Utf8(u8"Příliš žluťoučký kůň úpěl ďábelské ódy");
// Text with no Windows-1250 byte for most of its letters.
inline const std::string kBeyondCp1250 = Utf8(u8"данные Ω");

// How a text type keeps its length: up to a limit, padded to it with blanks
// (the padding is the peer's to show), or long with no limit to try.
enum class TextLength { kVarying, kFixed, kLong };

// The first `count` characters of a UTF-8 text: continuation bytes do not
// count.
inline std::string FirstCharacters(const std::string& text, int count) {
  std::string result;
  int characters = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && characters++ == count) break;
    result += c;
  }
  return result;
}

// Texts up to `length` characters: empty, Czech, the quoting characters,
// blanks at the ends, the full length, beyond Windows-1250, and a sample of
// printable ASCII.
inline Column Texts(std::string type, int length, TextLength kind = TextLength::kVarying) {
  auto cut = [length](const std::string& s) { return FirstCharacters(s, length); };
  // A fixed type does not keep blanks at the end apart from its padding.
  const std::string blanks = kind == TextLength::kFixed ? "  a" : " a ";
  std::vector<Value> values = {{"empty", ""},
                               {"Czech", cut(kCzech)},
                               {"quotes", cut("'\"\\%_;--")},
                               {"blanks", cut(blanks)},
                               {"full length", std::string(length, 'x')},
                               {"beyond Windows-1250", cut(kBeyondCp1250)}};
  std::uniform_int_distribution<int> printable(32, 126), size(1, length);
  for (int i = 0; i < kSampleSize; ++i) {
    std::string sample(size(Random()), ' ');
    for (char& c : sample) c = static_cast<char>(printable(Random()));
    if (kind == TextLength::kFixed) sample.back() = '.';
    values.push_back({"sample", sample});
  }
  std::vector<Value> outside;
  if (kind != TextLength::kLong) outside.push_back({"one character too long", std::string(length + 1, 'y')});
  return Make(std::move(type), Kind::kText, 0, std::move(values), std::move(outside));
}

// The letters of Windows-1250 beyond Czech: Polish, Hungarian, Slovak and
// German ones, the typographic quotes, dashes and the ellipsis, which a
// translation may fold to plain ones.
inline const std::string kWindows1250 =
    Utf8(u8"ąćęłńśźż ĄĆĘŁŃŚŹŻ őűŐŰ ĺľŕĹĽŔ ß „ano“ ‚…‘ – — …");

// Texts of a column in a character set of its own: those of Texts, but
// `letters` in place of Czech and of the text beyond Windows-1250, also
// repeated to the full length; `missing` (a character the set lacks, "" for
// none) must be refused like a text too long.
inline Column LetterTexts(std::string type, int length, const std::string& letters, const std::string& missing) {
  Column column = Texts(std::move(type), length);
  std::string filled;
  while (static_cast<int>(filled.size()) < length * 4) filled += letters;
  for (Value& v : column.values) {
    if (v.label == "Czech") v = {"letters", FirstCharacters(letters, length)};
    if (v.label == "beyond Windows-1250") v = {"letters to the full length", FirstCharacters(filled, length)};
  }
  if (!missing.empty()) column.outside.push_back({"a character the set lacks", missing});
  return column;
}

// Bytes up to `length` (0: a long binary type): empty, NUL and every byte
// value, and a sample.
inline Column Bytes(std::string type, int length, bool fixed = false) {
  const int room = length ? length : 300;
  std::string all;
  for (int i = 0; i < room; ++i) all += static_cast<char>(255 - i % 256);
  std::vector<Value> values = {{"every byte value", all}, {"zeros", std::string(room, '\0')}};
  if (!fixed) values.push_back({"empty", ""});
  std::uniform_int_distribution<int> byte(0, 255), size(1, room);
  for (int i = 0; i < kSampleSize; ++i) {
    std::string sample(fixed ? room : size(Random()), '\0');
    for (char& c : sample) c = static_cast<char>(byte(Random()));
    values.push_back({"sample", sample});
  }
  return Make(std::move(type), Kind::kBytes, 0, std::move(values));
}

// --- Plain forms -----------------------------------------------------------

using round_trip::Hex;

// A decimal text without a "+", leading zeros, trailing fraction zeros or
// a "-" before zero: "007.50" and "7.5" compare equal.
inline std::string NormalDecimal(std::string text) {
  bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.erase(0, 1);
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  text.erase(0, std::min(text.find_first_not_of('0'), text.size()));
  if (text.empty() || text[0] == '.') text.insert(0, "0");
  return (negative && text != "0" ? "-" : "") + text;
}

}  // namespace value_kinds
