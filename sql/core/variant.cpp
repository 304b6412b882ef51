// The variant managers. The strict manager converts only from null and between
// closely related kinds; the lenient one reads and writes the SQL text forms of
// the text helpers. Everything else (getters, comparison, operators) is shared
// and converts only through the virtual Convert.
#include "sql/core/variant.h"

#include <cmath>
#include <limits>
#include <utility>

#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "sql/core/messages.h"
#include "sql/core/sysutils.h"

namespace {

// Being [[noreturn]], these three let a switch end in a raise with no return value after it. The
// two EZVariantException helpers cover a missing conversion and a missing operation; overflow has
// its own type, EIntOverflow, so callers can tell the cases apart.
[[noreturn]] void RaiseTypesMismatch() { throw EZVariantException(SZTypesMismatch); }
[[noreturn]] void RaiseUnsupported() { throw EZVariantException(SZUnsupportedOperation); }
[[noreturn]] void RaiseIntOverflow() { throw EIntOverflow(SIntOverflow); }

// Sets the kind and its one field; the other fields stay as they are.
template <class T, class U>
void Store(TZVariant& v, TZVariantType type, T TZVariant::*field, U&& data) {
  // T comes from the field and U from the data, so the data converts to the field's type on
  // assignment. Kind and field must belong together: the numbers share one union, and a reader
  // picks the member by VType alone.
  v.VType = type;
  v.*field = std::forward<U>(data);
}

// Builds on a fresh variant, so the result carries no stale text or reference from an earlier
// value. The forwarding lets the text makers below move their argument into the field instead of
// copying it.
template <class T, class U>
TZVariant Made(TZVariantType type, T TZVariant::*field, U&& data) {
  TZVariant v;
  Store(v, type, field, std::forward<U>(data));
  return v;
}

TZVariant MakeBoolean(bool data) { return Made(vtBoolean, &TZVariant::VBoolean, data); }
TZVariant MakeInteger(std::int64_t data) { return Made(vtInteger, &TZVariant::VInteger, data); }
TZVariant MakeFloat(long double data) { return Made(vtFloat, &TZVariant::VFloat, data); }
TZVariant MakeString(AnsiString data) { return Made(vtString, &TZVariant::VString, std::move(data)); }
TZVariant MakeUnicodeString(WideString data) {
  return Made(vtUnicodeString, &TZVariant::VUnicodeString, std::move(data));
}
TZVariant MakeDateTime(TDateTime data) { return Made(vtDateTime, &TZVariant::VDateTime, data); }
TZVariant MakePointer(void* data) { return Made(vtPointer, &TZVariant::VPointer, data); }

// The value a null converts to: False, 0, empty text or a null reference.
TZVariant NullOf(TZVariantType type) {
  // A fresh variant has empty texts and a null reference, so only the union needs care: VFloat is
  // its initial member, and each other numeric kind must write its own member before anyone reads
  // it.
  TZVariant v;
  v.VType = type;
  switch (type) {
    case vtBoolean: v.VBoolean = false; break;
    case vtInteger: v.VInteger = 0; break;
    case vtDateTime: v.VDateTime = 0; break;
    case vtPointer: v.VPointer = nullptr; break;
    default: v.VFloat = 0; break;  // texts and the interface are empty already
  }
  return v;
}

// Truncation toward zero; a float beyond the 64-bit range cannot become an integer.
std::int64_t TruncToInt64(long double value) {
  // 2^63 is the first value too large for a 64-bit integer, hence the strict upper bound, while
  // -2^63 itself still fits. The test is written as a negated "inside" so that a NaN, for which
  // both comparisons are false, raises as well. 1.9 gives 1 and -1.9 gives -1.
  constexpr long double kLimit = 9223372036854775808.0L;  // 2^63
  if (!(value > -kLimit - 1 && value < kLimit)) throw EInvalidOp(SInvalidOp);
  return static_cast<std::int64_t>(value);
}

// Pointers are as wide as 64-bit integers here, so the address converts whole.
std::int64_t PointerToInt64(const void* p) {
  // The address passes through intptr_t first, because a pointer may be cast only to an integer
  // type wide enough for it. SoftFromNumber goes the opposite way for integers, so an address
  // survives the round trip.
  return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(p));
}

// Compares rather than subtracts, since a - b could overflow for distant 64-bit integers and would
// lose the sign of small fractions once cast to int. For booleans False sorts before True.
template <class T>
int Sign(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Numbers compare by their exact values: a neighbour within any distance
// is another value (a filter's x = 1.000001 is no row holding 1.000005, the
// MAX of the two is the larger). A value read from a DOUBLE is a double, a
// number written in an expression an extended one: the two are equal where
// the extended one rounds to that very double (1.1 written, 1.1 stored).
int CompareNumbers(long double a, long double b) {
  // A value is a double when narrowing and widening again leaves it unchanged. The rounding rule
  // applies only if one side is such a value: two different extended numbers that are both no
  // double go on to Sign and stay different, even if they round to the same double.
  const auto isDouble = [](long double x) { return static_cast<long double>(static_cast<double>(x)) == x; };
  if ((isDouble(a) && static_cast<double>(b) == a) || (isDouble(b) && static_cast<double>(a) == b)) return 0;
  return Sign(a, b);
}

// Operators that only numbers have: the integer and float forms of one operator.
template <class IntOp, class FloatOp>
TZVariant NumericOp(const IZVariantManager& m, const TZVariant& v1, const TZVariant& v2, IntOp intOp,
                    FloatOp floatOp) {
  // The left operand's kind selects the arithmetic and the right one is converted to it. With the
  // lenient manager integer 7 minus float 2.5 is 7 - 2 = 5, while the strict one raises a type
  // mismatch. A null on the right converts to 0, but a null on the left gives null before the
  // right side is looked at.
  switch (v1.VType) {
    case vtNull: return {};
    case vtInteger: return intOp(v1.VInteger, m.GetAsInteger(v2));
    case vtFloat: return floatOp(v1.VFloat, m.GetAsFloat(v2));
    default: RaiseUnsupported();
  }
}

// Operators of booleans and integers (bitwise on integers).
template <class BoolOp, class IntOp>
TZVariant LogicalOp(const IZVariantManager& m, const TZVariant& v1, const TZVariant& v2, BoolOp boolOp,
                    IntOp intOp) {
  // The boolean form hands over the right side as a callable, so boolOp decides whether the
  // conversion happens at all. The integer form needs both operands and converts at once; a
  // boolean on the right then counts as 1 or 0.
  switch (v1.VType) {
    case vtNull: return {};
    case vtBoolean: return MakeBoolean(boolOp(v1.VBoolean, [&] { return m.GetAsBoolean(v2); }));
    case vtInteger: return MakeInteger(intOp(v1.VInteger, m.GetAsInteger(v2)));
    default: RaiseUnsupported();
  }
}

}  // namespace

// --- TZDefaultVariantManager ----------------------------------------------------

bool TZDefaultVariantManager::IsNull(const TZVariant& value) const { return value.VType == vtNull; }

// Only the kind changes. A text or interface reference held before stays in its field until it is
// overwritten or the variant is destroyed.
void TZDefaultVariantManager::SetNull(TZVariant& value) const { value.VType = vtNull; }

// The order of the first three tests matters: a vtNull target wins over everything, an equal kind
// is copied, and only then does a null source become the zero or empty value of the new kind. The
// switch therefore sees two different, non-null kinds.
TZVariant TZDefaultVariantManager::Convert(const TZVariant& value, TZVariantType newType) const {
  if (newType == vtNull) return {};
  if (value.VType == newType) return Clone(value);
  if (value.VType == vtNull) return NullOf(newType);
  switch (newType) {
    case vtInteger:
      if (value.VType == vtBoolean) return MakeInteger(value.VBoolean ? 1 : 0);
      break;
    case vtFloat:
      if (value.VType == vtBoolean) return MakeFloat(value.VBoolean ? 1 : 0);
      if (value.VType == vtInteger) return MakeFloat(static_cast<long double>(value.VInteger));
      break;
    case vtString:
      if (value.VType == vtUnicodeString) return MakeString(WideToAnsi(value.VUnicodeString));
      break;
    case vtUnicodeString:
      if (value.VType == vtString) return MakeUnicodeString(AnsiToWide(value.VString));
      break;
    // Boolean, date-time, pointer and interface targets have no source here except their own kind
    // and null, so any other value falls through to the raise.
    default:
      break;
  }
  RaiseTypesMismatch();
}

// Copies just the field that VType names, so a text is not copied for a numeric source and the
// union is read only through the member last written.
void TZDefaultVariantManager::Assign(const TZVariant& src, TZVariant& dst) const {
  dst.VType = src.VType;
  switch (src.VType) {
    case vtBoolean: dst.VBoolean = src.VBoolean; break;
    case vtInteger: dst.VInteger = src.VInteger; break;
    case vtFloat: dst.VFloat = src.VFloat; break;
    case vtString: dst.VString = src.VString; break;
    case vtUnicodeString: dst.VUnicodeString = src.VUnicodeString; break;
    case vtDateTime: dst.VDateTime = src.VDateTime; break;
    case vtPointer: dst.VPointer = src.VPointer; break;
    case vtInterface: dst.VInterface = src.VInterface; break;
    case vtNull: break;
  }
}

// Because the copy starts empty and Assign fills one field, stale content in the source's other
// fields is left behind.
TZVariant TZDefaultVariantManager::Clone(const TZVariant& value) const {
  TZVariant copy;
  Assign(value, copy);
  return copy;
}

// The left value sets the kind of the comparison. A null on the left is handled here, but a null
// on the right is converted like any other value, so integer 0 against null compares 0 with 0 and
// gives 0. A pair that Convert refuses raises instead of returning an order.
int TZDefaultVariantManager::Compare(const TZVariant& value1, const TZVariant& value2) const {
  switch (value1.VType) {
    case vtNull: return IsNull(value2) ? 0 : -1;
    case vtBoolean: return Sign(value1.VBoolean, GetAsBoolean(value2));
    // Checked before the general conversion, which under the lenient manager would cut the
    // fraction off and under the strict one would raise. Here integer 1 against float 1.5 gives
    // -1.
    case vtInteger:
      // A fraction is no integer's: 1.5 is not 1.
      if (value2.VType == vtFloat) return CompareNumbers(static_cast<long double>(value1.VInteger), value2.VFloat);
      return Sign(value1.VInteger, GetAsInteger(value2));
    case vtFloat: return CompareNumbers(value1.VFloat, GetAsFloat(value2));
    case vtString: return AnsiCompareStr(value1.VString, GetAsString(value2));
    case vtUnicodeString: return WideCompareStr(value1.VUnicodeString, GetAsUnicodeString(value2));
    case vtDateTime: return Sign(value1.VDateTime, GetAsDateTime(value2));
    case vtPointer: return Sign(PointerToInt64(value1.VPointer), GetAsInteger(value2));
    case vtInterface: return 0;
  }
  // Each kind of the enum has returned above; this serves only a VType outside it.
  return 0;
}

// The getters read the field of the kind they have just asked Convert for, so the right union
// member is active. A null gives False, 0 or an empty value and does not raise; callers that must
// tell null from zero have to ask IsNull first.
bool TZDefaultVariantManager::GetAsBoolean(const TZVariant& value) const {
  return Convert(value, vtBoolean).VBoolean;
}
std::int64_t TZDefaultVariantManager::GetAsInteger(const TZVariant& value) const {
  return Convert(value, vtInteger).VInteger;
}
long double TZDefaultVariantManager::GetAsFloat(const TZVariant& value) const {
  return Convert(value, vtFloat).VFloat;
}
AnsiString TZDefaultVariantManager::GetAsString(const TZVariant& value) const {
  return Convert(value, vtString).VString;
}
WideString TZDefaultVariantManager::GetAsUnicodeString(const TZVariant& value) const {
  return Convert(value, vtUnicodeString).VUnicodeString;
}
TDateTime TZDefaultVariantManager::GetAsDateTime(const TZVariant& value) const {
  return Convert(value, vtDateTime).VDateTime;
}
void* TZDefaultVariantManager::GetAsPointer(const TZVariant& value) const {
  return Convert(value, vtPointer).VPointer;
}
Ref<IZInterface> TZDefaultVariantManager::GetAsInterface(const TZVariant& value) const {
  return Convert(value, vtInterface).VInterface;
}

// The setters replace kind and value together, whatever the variant held before, and no conversion
// takes place.
void TZDefaultVariantManager::SetAsBoolean(TZVariant& value, bool data) const {
  Store(value, vtBoolean, &TZVariant::VBoolean, data);
}
void TZDefaultVariantManager::SetAsInteger(TZVariant& value, std::int64_t data) const {
  Store(value, vtInteger, &TZVariant::VInteger, data);
}
void TZDefaultVariantManager::SetAsFloat(TZVariant& value, long double data) const {
  Store(value, vtFloat, &TZVariant::VFloat, data);
}
void TZDefaultVariantManager::SetAsString(TZVariant& value, const AnsiString& data) const {
  Store(value, vtString, &TZVariant::VString, data);
}
void TZDefaultVariantManager::SetAsUnicodeString(TZVariant& value, const WideString& data) const {
  Store(value, vtUnicodeString, &TZVariant::VUnicodeString, data);
}
void TZDefaultVariantManager::SetAsDateTime(TZVariant& value, TDateTime data) const {
  Store(value, vtDateTime, &TZVariant::VDateTime, data);
}
void TZDefaultVariantManager::SetAsPointer(TZVariant& value, void* data) const {
  Store(value, vtPointer, &TZVariant::VPointer, data);
}
void TZDefaultVariantManager::SetAsInterface(TZVariant& value, const Ref<IZInterface>& data) const {
  Store(value, vtInterface, &TZVariant::VInterface, data);
}

// Written out rather than built on NumericOp because texts and date-times add too: texts are
// joined, and date-times add as day counts, so with the lenient manager a date-time plus integer 1
// is one day later. Null on the right adds 0 or an empty text.
TZVariant TZDefaultVariantManager::OpAdd(const TZVariant& value1, const TZVariant& value2) const {
  switch (value1.VType) {
    case vtNull: return {};
    case vtInteger: {
      std::int64_t sum = 0;
      // The builtin reports whether the exact sum fits in 64 bits, which avoids the undefined
      // behaviour of signed overflow. 9223372036854775807 + 1 raises.
      if (__builtin_add_overflow(value1.VInteger, GetAsInteger(value2), &sum)) RaiseIntOverflow();
      return MakeInteger(sum);
    }
    case vtFloat: return MakeFloat(value1.VFloat + GetAsFloat(value2));
    case vtString: return MakeString(value1.VString + GetAsString(value2));
    case vtUnicodeString: return MakeUnicodeString(value1.VUnicodeString + GetAsUnicodeString(value2));
    case vtDateTime: return MakeDateTime(value1.VDateTime + GetAsDateTime(value2));
    default: RaiseUnsupported();
  }
}

// Only integers and floats subtract. A date-time on the left is refused, although OpAdd accepts
// it.
TZVariant TZDefaultVariantManager::OpSub(const TZVariant& value1, const TZVariant& value2) const {
  return NumericOp(
      *this, value1, value2,
      [](std::int64_t a, std::int64_t b) {
        std::int64_t difference = 0;
        if (__builtin_sub_overflow(a, b, &difference)) RaiseIntOverflow();
        return MakeInteger(difference);
      },
      [](long double a, long double b) { return MakeFloat(a - b); });
}

TZVariant TZDefaultVariantManager::OpMul(const TZVariant& value1, const TZVariant& value2) const {
  return NumericOp(
      *this, value1, value2,
      [](std::int64_t a, std::int64_t b) {
        std::int64_t product = 0;
        // The check covers the full product: 4294967296 * 2147483648 is 2^63, one past the largest
        // value, and raises.
        if (__builtin_mul_overflow(a, b, &product)) RaiseIntOverflow();
        return MakeInteger(product);
      },
      [](long double a, long double b) { return MakeFloat(a * b); });
}

TZVariant TZDefaultVariantManager::OpDiv(const TZVariant& value1, const TZVariant& value2) const {
  return NumericOp(
      *this, value1, value2,
      [](std::int64_t a, std::int64_t b) {
        // Tested after the conversion, so a null divisor, read as 0, raises too. Integer and float
        // division by zero use different exception types.
        if (b == 0) throw EDivByZero(SDivByZero);
        // The one quotient that does not fit: -2^63 / -1 would be 2^63. Other quotients truncate
        // toward zero, so -7 / 2 is -3.
        if (a == std::numeric_limits<std::int64_t>::min() && b == -1) RaiseIntOverflow();
        return MakeInteger(a / b);
      },
      [](long double a, long double b) {
        if (b == 0) throw EZeroDivide(SZeroDivide);
        return MakeFloat(a / b);
      });
}

TZVariant TZDefaultVariantManager::OpMod(const TZVariant& value1, const TZVariant& value2) const {
  if (value1.VType == vtNull) return {};
  // Only integers have a remainder here; floats are refused, which is why NumericOp is not used.
  if (value1.VType != vtInteger) RaiseUnsupported();
  // The remainder takes the sign of the left side: -7 mod 3 is -1.
  const std::int64_t divisor = GetAsInteger(value2);
  if (divisor == 0) throw EDivByZero(SDivByZero);
  // x mod -1 is 0; computing it directly overflows for the smallest value.
  return MakeInteger(divisor == -1 ? 0 : value1.VInteger % divisor);
}

TZVariant TZDefaultVariantManager::OpPow(const TZVariant& value1, const TZVariant& value2) const {
  return NumericOp(
      *this, value1, value2,
      [](std::int64_t a, std::int64_t b) {
        // Integer powers are computed and returned as floats, so 2 to the -1 is 0.5 and 2 to the
        // 64 needs no overflow check. Callers get vtFloat even when both operands are integers.
        return MakeFloat(std::pow(static_cast<long double>(a), static_cast<long double>(b)));
      },
      [](long double a, long double b) { return MakeFloat(std::pow(a, b)); });
}

// The right side of "and" and "or" is converted only when it decides the result.
TZVariant TZDefaultVariantManager::OpAnd(const TZVariant& value1, const TZVariant& value2) const {
  return LogicalOp(
      *this, value1, value2, [](bool a, auto b) { return a && b(); },
      [](std::int64_t a, std::int64_t b) { return a & b; });
}

// True on the left returns without converting the right side, so a right value with no boolean
// form raises only when the left is False. Integers combine bit by bit: 6 or 3 is 7.
TZVariant TZDefaultVariantManager::OpOr(const TZVariant& value1, const TZVariant& value2) const {
  return LogicalOp(
      *this, value1, value2, [](bool a, auto b) { return a || b(); },
      [](std::int64_t a, std::int64_t b) { return a | b; });
}

// Neither left value settles an exclusive or, so the right side is converted in both cases.
TZVariant TZDefaultVariantManager::OpXor(const TZVariant& value1, const TZVariant& value2) const {
  return LogicalOp(
      *this, value1, value2, [](bool a, auto b) { return a != b(); },
      [](std::int64_t a, std::int64_t b) { return a ^ b; });
}

TZVariant TZDefaultVariantManager::OpNot(const TZVariant& value) const {
  switch (value.VType) {
    case vtNull: return {};
    case vtBoolean: return MakeBoolean(!value.VBoolean);
    // The complement of all 64 bits, not a logical not: 0 becomes -1 and 5 becomes -6.
    case vtInteger: return MakeInteger(~value.VInteger);
    default: RaiseUnsupported();
  }
}

TZVariant TZDefaultVariantManager::OpNegative(const TZVariant& value) const {
  switch (value.VType) {
    case vtNull: return {};
    case vtInteger:
      // -2^63 has no positive counterpart in 64 bits, so negating it would overflow.
      if (value.VInteger == std::numeric_limits<std::int64_t>::min()) RaiseIntOverflow();
      return MakeInteger(-value.VInteger);
    case vtFloat: return MakeFloat(-value.VFloat);
    default: RaiseUnsupported();
  }
}

// The six comparisons turn the sign of one Compare call into a boolean, so they share its
// conversions and its exceptions. Null equals null here and the result is True, not null as in
// SQL.
TZVariant TZDefaultVariantManager::OpEqual(const TZVariant& value1, const TZVariant& value2) const {
  return MakeBoolean(Compare(value1, value2) == 0);
}
TZVariant TZDefaultVariantManager::OpNotEqual(const TZVariant& value1, const TZVariant& value2) const {
  return MakeBoolean(Compare(value1, value2) != 0);
}
TZVariant TZDefaultVariantManager::OpMore(const TZVariant& value1, const TZVariant& value2) const {
  return MakeBoolean(Compare(value1, value2) > 0);
}
TZVariant TZDefaultVariantManager::OpLess(const TZVariant& value1, const TZVariant& value2) const {
  return MakeBoolean(Compare(value1, value2) < 0);
}
TZVariant TZDefaultVariantManager::OpMoreEqual(const TZVariant& value1, const TZVariant& value2) const {
  return MakeBoolean(Compare(value1, value2) >= 0);
}
TZVariant TZDefaultVariantManager::OpLessEqual(const TZVariant& value1, const TZVariant& value2) const {
  return MakeBoolean(Compare(value1, value2) <= 0);
}

// --- TZSoftVariantManager ---------------------------------------------------------

namespace {

// Reads both text kinds, as Convert narrows a wide text before calling it. Numbers and dates that
// cannot be read do not raise; only the target kinds without a text form, pointer and interface,
// do.
TZVariant SoftFromString(const AnsiString& text, TZVariantType newType) {
  switch (newType) {
    case vtBoolean: return MakeBoolean(StrToBoolEx(text));
    // Unreadable text, or a number beyond 64 bits, reads as 0.
    case vtInteger: return MakeInteger(StrToInt64Def(text, 0));
    // Takes "." as the decimal separator whatever the locale, so "1.5" reads the same everywhere;
    // unreadable text gives 0.
    case vtFloat: return MakeFloat(SqlStrToFloatDef(text, 0));
    // Reached for wide sources only, since Convert copies a text that is a vtString already.
    case vtString: return MakeString(text);
    case vtUnicodeString: return MakeUnicodeString(AnsiToWide(text));
    case vtDateTime: return MakeDateTime(AnsiSqlDateToDateTime(text));
    default: RaiseTypesMismatch();
  }
}

// Numbers and date-times read as one another, and as texts in SQL form.
TZVariant SoftFromNumber(const TZVariant& value, TZVariantType newType) {
  // The three numeric kinds are brought to one extended value, and each target below is made from
  // it. Texts are the exception: they come from the original field, so an integer prints its own
  // digits and a date-time prints as a date instead of a day number.
  const bool isInteger = value.VType == vtInteger;
  const long double number = isInteger ? static_cast<long double>(value.VInteger)
                             : value.VType == vtFloat ? value.VFloat
                                                      : static_cast<long double>(value.VDateTime);
  // A lambda, so that the formatting work is done only for the two text targets.
  auto text = [&] {
    if (isInteger) return IntToStr(value.VInteger);
    return value.VType == vtFloat ? FloatToSqlStr(value.VFloat) : DateTimeToAnsiSqlDate(value.VDateTime);
  };
  switch (newType) {
    case vtBoolean: return MakeBoolean(number != 0);
    // Only floats and date-times arrive here, since an integer is copied earlier. A date-time of
    // 1.75 gives day 1, and a value outside the 64-bit range raises EInvalidOp, not
    // EZVariantException.
    case vtInteger: return MakeInteger(TruncToInt64(number));
    case vtFloat: return MakeFloat(number);
    case vtString: return MakeString(text());
    case vtUnicodeString: return MakeUnicodeString(AnsiToWide(text()));
    case vtDateTime: return MakeDateTime(static_cast<TDateTime>(number));
    // Only an integer can stand for an address; a float or date-time leaves the switch and raises.
    case vtPointer:
      if (isInteger) return MakePointer(reinterpret_cast<void*>(static_cast<std::intptr_t>(value.VInteger)));
      break;
    default: break;
  }
  RaiseTypesMismatch();
}

TZVariant SoftFromBoolean(bool data, TZVariantType newType) {
  switch (newType) {
    case vtInteger: return MakeInteger(data ? 1 : 0);
    case vtFloat: return MakeFloat(data ? 1 : 0);
    // The two text forms differ in case, upper here and mixed for wide text. StrToBoolEx ignores
    // case and reads both back, but code that compares the texts themselves must know which form
    // it has.
    case vtString: return MakeString(data ? "TRUE" : "FALSE");
    case vtUnicodeString: return MakeUnicodeString(data ? u"True" : u"False");
    default: RaiseTypesMismatch();
  }
}

}  // namespace

// Overriding this one method makes the inherited getters, Compare and operators lenient. The first
// two tests run before the dispatch, so the helpers need not handle a null target or, apart from
// narrowed wide text, a target equal to the source.
TZVariant TZSoftVariantManager::Convert(const TZVariant& value, TZVariantType newType) const {
  if (newType == vtNull) return {};
  if (value.VType == newType) return Clone(value);
  switch (value.VType) {
    case vtNull: return NullOf(newType);
    case vtBoolean: return SoftFromBoolean(value.VBoolean, newType);
    case vtInteger:
    case vtFloat:
    case vtDateTime: return SoftFromNumber(value, newType);
    case vtString: return SoftFromString(value.VString, newType);
    case vtUnicodeString: return SoftFromString(WideToAnsi(value.VUnicodeString), newType);
    // An address converts to an integer and nothing else; an interface converts to no other kind.
    case vtPointer:
      if (newType == vtInteger) return MakeInteger(PointerToInt64(value.VPointer));
      break;
    case vtInterface: break;
  }
  RaiseTypesMismatch();
}

// --- Shared objects -----------------------------------------------------------

const Ref<IZVariantManager>& DefaultVarManager() {
  // A local static is made once on the first call, even if several threads arrive together, and
  // the returned reference stays valid until program exit. The manager methods are const and work
  // on their arguments, so one object serves all callers.
  static const Ref<IZVariantManager> manager = MakeRef<TZDefaultVariantManager>();
  return manager;
}

const Ref<IZVariantManager>& SoftVarManager() {
  static const Ref<IZVariantManager> manager = MakeRef<TZSoftVariantManager>();
  return manager;
}

const TZVariant& NullVariant() {
  // Shared by all callers through a const reference; code that needs a null it can change must
  // copy it.
  static const TZVariant null{};
  return null;
}

// --- TZAnyValue -------------------------------------------------------------------

Ref<TZAnyValue> TZAnyValue::CreateWithString(const AnsiString& value) {
  TZVariant v;
  // The setter writes kind and text together; the box then keeps its own copy of v.
  DefaultVarManager()->SetAsString(v, value);
  return MakeRef<TZAnyValue>(v);
}

// The box keeps the value in its original kind and converts anew on each call, so a boxed text
// "12" gives 12 from GetInteger and "12" from GetString. A conversion the lenient manager lacks
// raises from the getter.
bool TZAnyValue::IsNull() const { return SoftVarManager()->IsNull(value_); }
bool TZAnyValue::GetBoolean() const { return SoftVarManager()->GetAsBoolean(value_); }
std::int64_t TZAnyValue::GetInteger() const { return SoftVarManager()->GetAsInteger(value_); }
long double TZAnyValue::GetFloat() const { return SoftVarManager()->GetAsFloat(value_); }
AnsiString TZAnyValue::GetString() const { return SoftVarManager()->GetAsString(value_); }
WideString TZAnyValue::GetUnicodeString() const { return SoftVarManager()->GetAsUnicodeString(value_); }
TDateTime TZAnyValue::GetDateTime() const { return SoftVarManager()->GetAsDateTime(value_); }

bool TZAnyValue::Equals(const Ref<IZInterface>& value) const {
  // A missing reference equals nothing, not even a boxed null; that one equals another boxed null
  // through Compare.
  if (!value) return false;
  // Any implementation of IZAnyValue is accepted, not just this class. This object's kind decides
  // how the two compare: a boxed text "1" equals a boxed integer 1, as both are compared as texts.
  // Anything that is no any-value is left to the base class.
  if (const auto* other = dynamic_cast<const IZAnyValue*>(value.get()))
    return SoftVarManager()->Compare(value_, other->GetValue()) == 0;
  return TZAbstractObject::Equals(value);
}

// The new box has its own copy of the variant, but an interface value still refers to the same
// object.
Ref<IZInterface> TZAnyValue::Clone() const { return MakeRef<TZAnyValue>(value_); }
