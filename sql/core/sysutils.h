// Text, number and date helpers of the SQL library: the wildcard matcher,
// locale-independent SQL number and date texts, boolean words, splitting and
// joining, backslash escapes, byte arrays and packed version numbers. Numbers
// always use "." whatever the user's settings; nothing here keeps state but
// the pseudo-random generator behind RandomString.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strings.h"

class TStrings;
class TStringList;

using TByteDynArray = std::vector<std::uint8_t>;

// --- Wildcard matching ("*", "?", "[a-z]", "[!..]"/"[^..]"), case ignored ----
// Result codes of MatchPattern.
enum : int {
  kMatchValid = 1,         // the text matches
  kMatchEnd = 2,           // the pattern ended while text was left
  kMatchAbort = 3,         // the text ended while pattern was left
  kMatchRange = 4,         // a character did not satisfy a bracket expression
  kMatchLiteral = 5,       // a literal pattern character differed
  kMatchPatternError = 6,  // unfinished bracket expression
};
int MatchPattern(const AnsiString& pattern, const AnsiString& text);
// Matches the rest of a pattern that starts at a "*".
int MatchAfterStar(const AnsiString& pattern, const AnsiString& text);
bool IsMatch(const AnsiString& pattern, const AnsiString& text);

// --- Plain text helpers; positions are 1-based, 0 = none -----------------------
int FirstDelimiter(const AnsiString& delimiters, const AnsiString& str);
int LastDelimiter(const AnsiString& delimiters, const AnsiString& str);
bool MemLCompAnsi(const char* p1, const char* p2, int length);
// An empty prefix starts every text; an empty suffix ends none.
bool StartsWith(const AnsiString& str, const AnsiString& subStr);
bool EndsWith(const AnsiString& str, const AnsiString& subStr);
AnsiString BufferToStr(const char* buffer, int length);

// --- Splitting and joining ------------------------------------------------------
// Appends the non-empty pieces between any of the delimiter characters.
void SplitToStringList(TStrings* list, const AnsiString& str, const AnsiString& delimiters);
std::unique_ptr<TStringList> SplitString(const AnsiString& str, const AnsiString& delimiters);
// Clears the list first.
void PutSplitString(TStrings* list, const AnsiString& str, const AnsiString& delimiters);
// Splits at a delimiter text: empty pieces between delimiters count, an empty
// rest after the last one does not.
void SplitToStringListEx(TStrings* list, const AnsiString& str, const AnsiString& delimiter);
void PutSplitStringEx(TStrings* list, const AnsiString& str, const AnsiString& delimiter);
AnsiString ComposeString(const TStrings* list, const AnsiString& delimiter);

// --- SQL numbers: "." as decimal separator, a leading "$" ignored --------------
// False for a text that is no number, or one beyond a double or too small
// for one ("1e400", "1e-400").
bool TrySqlStrToFloat(const AnsiString& str, long double& value);
long double SqlStrToFloatDef(const AnsiString& str, long double defaultValue);
// Raises EConvertError for unreadable text.
long double SqlStrToFloat(const AnsiString& str);
// Compares two decimal texts ("-12.50", ".5", "1.5E+3") by their exact
// values, every digit counted: -1, 0 or 1 in result. False, and result
// untouched, when either text is no number.
bool TryCompareDecimalTexts(std::string_view a, std::string_view b, int& result);
// General form with the fewest digits that read back as the same value
// (15 where they do, 17 for any double), exponent when needed.
AnsiString FloatToSqlStr(long double value);
// An extended value's text: a whole number past 2^53 by its digits (the
// shortest text that reads back as the same double names another number:
// 2^63 is no 9.223372036854776E18), anything else as FloatToSqlStr.
AnsiString ExtendedToSqlStr(long double value);
// A float as the decimal it stands for, in a double: 0.1f is 0.1, not
// 0.100000001490116. A wider column keeps what the caller meant, and the
// float reads back from it unchanged.
double FloatAsDecimal(float value);

// --- Bytes as hexadecimal ----------------------------------------------------------
// prefix, the bytes as upper-case hexadecimal digits, then suffix: the form the
// dialects take binary literals in ("X'" ... "'", "0x" ...), so no character
// set conversion touches them.
AnsiString HexText(const AnsiString& bytes, const char* prefix, const char* suffix = "");

// --- Booleans and addresses ----------------------------------------------------
// "Y", "YES", "T", "TRUE" (any case) or a nonzero integer.
bool StrToBoolEx(const AnsiString& str);
AnsiString BoolToStrEx(bool value);
bool IsIpAddr(const AnsiString& str);

// --- Backslash escapes ("\000", "\'", "\"", "\\"; "\n", "\r", "\t" on reading) --
AnsiString EncodeCString(const AnsiString& value);
AnsiString DecodeCString(const AnsiString& value);

// --- Byte arrays -----------------------------------------------------------------
AnsiString BytesToStr(const TByteDynArray& value);
TByteDynArray StrToBytes(const AnsiString& value);

// --- SQL dates: "yyyy-mm-dd hh:nn:ss[.ffffff]" and the compact "yyyymmddhhnnss" --
// Impossible dates or times are left out of the result, never raised. A time
// alone may be a span: "-838:59:59.5" reads as that many days, signed.
TDateTime AnsiSqlDateToDateTime(std::string_view value);
TDateTime TimestampStrToDateTime(std::string_view value);
// The value AnsiSqlDateToDateTime gives a possible "yyyy-mm-dd" or
// "yyyy-mm-dd hh:nn:ss[.f...]", the forms servers send, read in one pass;
// false for any other zero-terminated text.
bool TryReadPlainSqlMoment(const char* text, TDateTime& value);
// The day of the last moment read with it, which the next moment of the
// same day takes as it is: the rows of a query often share their days. A
// moment whose date text (and the space after it) is the last one's, byte
// for byte, has only its time read. Key 0: nothing read yet. A date alone
// keeps its month instead (Key below 0, DayAndSpace 0, which no moment's is).
struct TZSqlDayMemo {
  int Key = 0;
  TDateTime Day = 0;
  std::uint64_t Head = 0;
  std::uint64_t DayAndSpace = 0;
};
// The same for a text of length bytes, a zero after them.
bool TryReadPlainSqlMoment(const char* text, std::size_t length, TDateTime& value, TZSqlDayMemo* memo = nullptr);
// The span of a time text alone, "[-]h...h:nn:ss[.f...]", in days, also
// with a zero zone offset after it ("+00"); false for any other text.
bool TryReadSqlTime(std::string_view text, TDateTime& value);
// TryReadPlainSqlTime, its one-pass reader of a plain "hh:nn:ss", is in
// plain_sql_time.h.
AnsiString DateTimeToAnsiSqlDate(TDateTime value);
// A date text of zeros only ("0000-00-00", "0000-00-00 00:00:00"), or one
// whose year, month or day is zero ("2024-02-00", "2024-00-00"): no date, as
// no calendar day stands for it. 1899-12-30 is day 0 and a date like any other.
bool IsZeroSqlDate(std::string_view value);
// Literal bodies, to the microsecond; the fraction only when there is one.
// A time below 35 days is a span ("838:59:59", "-01:00:00.5"); a larger
// value is a moment and gives its time of day. A day before year 1 has no
// such literal and is refused by name (SZDayBeforeYearOne).
AnsiString SqlDateText(TDateTime value);
// A moment's time of day; to the microsecond when the moment is a whole
// number of them (Now() is), else its bare fraction.
TDateTime SqlTimeOfDay(TDateTime value);
// A time as TIME columns keep it: a span below 35 days whole, the time of
// day of a later moment.
TDateTime SqlTimeValue(TDateTime value);
// The moment a span of days ("25:00:00", "-00:00:01" in days) stands for,
// counted from day 0 in the day number's own form: before day 0 the day
// counts back and its time of day forward, so -1 s is 1899-12-29 23:59:59.
TDateTime SqlSpanMoment(TDateTime span);
AnsiString SqlTimeText(TDateTime value);
AnsiString SqlTimestampText(TDateTime value);
// A day's "yyyy-mm-dd" in the proleptic Gregorian calendar, for any year: a
// day before year 1 in the era form "0044-03-15 BC", which SQL servers with
// such days read and write.
AnsiString EraDateText(TDateTime day);
// A moment's day, and its time of day as SqlTimestampText writes it (a time
// that rounds up to midnight belongs to the next day).
TDateTime SqlMomentDay(TDateTime value, AnsiString& timeOfDay);
// A moment's parts to the microsecond, as SqlTimestampText writes them.
struct TSqlMomentParts {
  int year, month, day, hour, minute, second, microsecond;
};
TSqlMomentParts SqlMomentParts(TDateTime value);
// Whether a moment is a whole number of microseconds into its day, give or
// take the rounding of the double that holds it: false for one with a finer
// fraction, which a column of microseconds would round.
bool IsWholeMicrosecond(TDateTime value);

// --- Packed versions: major * 1000000 + minor * 1000 + sub ---------------------
// Raises EIntOverflow when the result leaves the 32-bit range.
int EncodeSqlVersioning(int major, int minor, int sub);
void DecodeSqlVersioning(int version, int& major, int& minor, int& sub);

// length decimal digits, pseudo-random: names of cursors and result sets.
AnsiString RandomString(int length);

// value as a T; the platform's ERangeError when it does not fit.
template <class T>
T CheckedNarrow(std::int64_t value) {
  if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) throw ERangeError(SRangeError);
  return static_cast<T>(value);
}
