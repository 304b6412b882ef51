// Typed access to every field buffer format: the bytes a column holds and
// what the field makes of them, what it writes for a value, and the range
// and conversion errors of the integer fields.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/db/field_buffers.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/streams.h"
#include "test_dataset.h"

namespace {

// Copies the value's memory as it stands, so the bytes come in the machine's own order and T must
// be trivially copyable. Callers name T explicitly because it fixes the column width:
// Bytes<int16_t>(-2) gives two bytes, where a deduced int would give a wider image that no longer
// matches the column.
template <class T>
std::string Bytes(T value) {
  std::string bytes(sizeof value, '\0');
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

// Builds the ten-byte image that the ftCurrency cases use. The string is sized to 10 first because
// DoubleToExtended writes straight into its storage.
std::string Extended(long double value) {
  std::string bytes(10, '\0');
  DoubleToExtended(value, bytes.data());
  return bytes;
}

// Takes two bytes per code unit and adds no terminator. A case that expects the padded column
// appends the zeros itself: "č" in a field of size 2 is 2 bytes of text plus 4 zero bytes, which
// makes (2 + 1) * 2 = 6.
std::string Utf16(const WideString& text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

// Each typed reader's answer, or "ERR" when it raises.
template <class Read>
std::string Try(Read read) {
  try {
    // The reader runs inside the try block, so a raise is turned into text here. Only the
    // library's Exception family is caught; anything else escapes and fails the test.
    return read();
  } catch (const Exception&) {
    return "ERR";
  }
}

// Each reader has its own Try, so one that raises still leaves the other four answers in the line.
// The string answer uses the field's own formatting and the numeric ones use FloatToStrGeneral,
// which is why an ftFloat holding 2.5 reads "2,5" in the first place and "2.5" in the third.
std::string Describe(TField* f) {
  return Try([&] { return f->ValueAsString(); }) + " | " +
         Try([&] { return std::to_string(f->ValueAsInteger()); }) + " | " +
         Try([&] { return FloatToStrGeneral(f->ValueAsFloat()); }) + " | " +
         Try([&] { return std::string(f->ValueAsBoolean() ? "true" : "false"); }) + " | " +
         Try([&] { return FloatToStrGeneral(f->ValueAsDateTime()); });
}

// One column, the raw bytes its single row holds, and the line Describe must produce from them.
struct BufferCase {
  TestColumn column;
  std::string bytes;
  const char* expected;  // string | integer | float | boolean | date-time
};

}  // namespace

TEST(FieldBuffers, TypedReadsOfEveryBufferFormat) {
  // Dates count days with 693594 as day 0, so 693596 reads as 2, which is 1.1.1900. Times count
  // milliseconds: 43200000 / 86400000 = 0.5. A date-time joins both in one double: 693595 days
  // plus 21600000 ms gives 1 + 0.25. Strings with embedded zeros pass their length explicitly, or
  // they would end at the first zero. The ftVarBytes literal is split after \x00 because the
  // letters a and b would otherwise be read as further hex digits; its first two bytes are the
  // length, low byte first.
  const BufferCase cases[] = {
      {{"F", ftSmallint}, Bytes<int16_t>(-2), "-2 | -2 | -2 | true | ERR"},
      {{"F", ftWord}, Bytes<uint16_t>(65535), "65535 | 65535 | 65535 | true | ERR"},
      {{"F", ftInteger}, Bytes<int32_t>(123456), "123456 | 123456 | 123456 | true | ERR"},
      {{"F", ftAutoInc}, Bytes<int32_t>(0), "0 | 0 | 0 | false | ERR"},
      {{"F", ftLargeint}, Bytes<int64_t>(5000000000), "5000000000 | ERR | 5000000000 | ERR | ERR"},
      {{"F", ftBoolean}, Bytes<int16_t>(1), "True | 1 | ERR | true | ERR"},
      {{"F", ftBoolean}, Bytes<int16_t>(0), "False | 0 | ERR | false | ERR"},
      {{"F", ftFloat}, Bytes<double>(2.5), "2,5 | 2 | 2.5 | ERR | ERR"},
      {{"F", ftCurrency}, Extended(12.25L), "12,25 | 12 | 12.25 | ERR | ERR"},
      {{"F", ftDate}, Bytes<int32_t>(693596), "1.1.1900 | ERR | 2 | ERR | 2"},
      {{"F", ftTime}, Bytes<int32_t>(43200000), "12:00:00 | ERR | 0.5 | ERR | 0.5"},
      {{"F", ftDateTime}, Bytes<double>(693595.0 * 86400000 + 21600000),
       "31.12.1899 6:00:00 | ERR | 1.25 | ERR | 1.25"},
      {{"F", ftDateTime}, Bytes<double>(0), "ERR | ERR | ERR | ERR | ERR"},
      {{"F", ftString, 5}, std::string("abc\0\0\0", 6), "abc | ERR | ERR | false | ERR"},
      {{"F", ftString, 5}, std::string("42\0", 3), "42 | 42 | 42 | false | ERR"},
      {{"F", ftWideString, 4}, Utf16(u"Ř\u0161"), "Řš | ERR | ERR | false | ERR"},
      {{"F", ftBytes, 3}, std::string("\x01\x02\x03", 3), "\x01\x02\x03 | ERR | ERR | ERR | ERR"},
      {{"F", ftVarBytes, 4}, std::string("\x02\x00" "ab", 4), "ab | ERR | ERR | ERR | ERR"},
  };
  // Each case gets its own dataset with one column. The row is added before Open, which makes it
  // the current record. EXPECT rather than ASSERT lets the loop go on to Free and to the remaining
  // cases after a mismatch.
  for (const auto& c : cases) {
    TTestDataSet* ds = new TTestDataSet(nullptr, {c.column});
    ds->AddRawRow({c.bytes});
    ds->Open();
    EXPECT_EQ(Describe(ds->FieldNamed("F")), c.expected) << FieldTypeName(c.column.type);
    ds->Free();
  }
}

// Past 53 bits a double names a neighbour of most whole numbers: a 64-bit
// field read as a float gives its number exactly or refuses it by name.
TEST(FieldBuffers, ALargeintReadAsAFloatIsExactOrRefused) {
  // 9007199254740992 is 2^53 and the lowest 64-bit value is -2^63, so both are exact as doubles.
  // 2^53 + 1 needs 54 significant bits, and 2^63 - 1 would round up to 2^63. The lowest value is
  // written as a subtraction because its positive counterpart does not fit a signed 64-bit
  // literal.
  const struct {
    int64_t value;
    const char* refusal;  // empty where the double is the number
  } cases[] = {
      {9007199254740992, ""},
      {-9223372036854775807 - 1, ""},
      {9007199254740993, "'9007199254740993' of field 'F' is held by no floating point value exactly"},
      {-9007199254740993, "'-9007199254740993' of field 'F' is held by no floating point value exactly"},
      {9223372036854775807, "'9223372036854775807' of field 'F' is held by no floating point value exactly"},
  };
  for (const auto& c : cases) {
    TTestDataSet* ds = new TTestDataSet(nullptr, {{"F", ftLargeint}});
    ds->AddRawRow({Bytes<int64_t>(c.value)});
    ds->Open();
    TField* field = ds->FieldNamed("F");
    try {
      EXPECT_EQ(field->ValueAsFloat(), static_cast<double>(c.value)) << c.value;
      EXPECT_EQ(field->ValueAsCurrency(), static_cast<double>(c.value)) << c.value;
      // Reached only when both reads returned, so a value with a refusal text fails here if
      // nothing was raised. The opposite mistake fails in the handler, where the message is
      // compared with an empty refusal.
      EXPECT_STREQ(c.refusal, "") << c.value;
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message(), c.refusal) << c.value;
    }
    ds->Free();
  }
}

// A double beyond a whole-number getter, or a NaN, is refused by the
// field's name, never read as the cast's garbage.
TEST(FieldBuffers, AFloatBeyondAWholeNumberGetterIsRefused) {
  using Read = int64_t (*)(TField*);
  // The return type is spelled out because a lambda converts to a function pointer only when the
  // return types match exactly. This widens the integer getter's result to the type both readers
  // share.
  const Read integer = [](TField* f) -> int64_t { return f->ValueAsInteger(); };
  const Read large = [](TField* f) { return f->ValueAsLargeInt(); };
  // 3e9 is above 2147483647, the top of a 32-bit integer, and 1e19 is beyond the 64-bit limit of
  // about 9.22e18 on either side. NaN is tried with both getters because it compares false with
  // every bound, so a plain range comparison can miss it.
  const struct {
    double value;
    Read read;
  } cases[] = {{3e9, integer}, {std::nan(""), integer}, {1e19, large}, {-1e19, large}, {std::nan(""), large}};
  for (const auto& c : cases) {
    TTestDataSet* ds = new TTestDataSet(nullptr, {{"F", ftFloat}});
    ds->AddRawRow({Bytes<double>(c.value)});
    ds->Open();
    try {
      // The failure is recorded only once its whole message has been built. The read is part of
      // that message, so a getter that raises leaves for the handler before anything is reported.
      ADD_FAILURE() << c.value << " read as " << c.read(ds->FieldNamed("F"));
    } catch (const EDatabaseError& e) {
      EXPECT_NE(e.Message().find("for field 'F'"), AnsiString::npos) << e.Message();
    }
    ds->Free();
  }
}

TEST(FieldBuffers, NullValuesReadAsEmpty) {
  TTestDataSet* ds = new TTestDataSet(nullptr, {{"I", ftInteger}, {"S", ftString, 4}});
  // std::nullopt stores a NULL in the column, as opposed to a zero or an empty text. The integer
  // field must therefore read as "" and not as "0".
  ds->AddRawRow({std::nullopt, std::nullopt});
  ds->Open();
  for (const char* name : {"I", "S"}) {
    TField* f = ds->FieldNamed(name);
    EXPECT_TRUE(f->IsNull());
    EXPECT_EQ(f->ValueAsString(), "");
    EXPECT_TRUE(VarIsNull(f->ValueAsVariant()));
  }
  ds->Free();
}

// What the typed setters write into the column, byte for byte.
TEST(FieldBuffers, TypedWritesProduceTheBufferBytes) {
  struct Case {
    TestColumn column;
    void (*write)(TField*);
    std::string bytes;
  };
  // Day 0 is again 693594. A date of 2.0 is stored as 693596, and a time of 2.75 loses its days:
  // 0.75 * 86400000 = 64800000. In -1.25 the fraction counts forward from the day, so it becomes
  // day -1 at 6:00, stored as 693593 days plus 21600000 ms. True is written as -1, although the
  // read cases also take 1 as true. Text columns hold one more unit than their size for the
  // terminator, and ftVarBytes has two length bytes in front, so size 3 fills 5 bytes.
  const Case cases[] = {
      {{"F", ftSmallint}, [](TField* f) { f->SetValueAsInteger(-7); }, Bytes<int16_t>(-7)},
      {{"F", ftWord}, [](TField* f) { f->SetValueAsString("65535"); }, Bytes<uint16_t>(65535)},
      {{"F", ftInteger}, [](TField* f) { f->SetValueAsFloat(3.0); }, Bytes<int32_t>(3)},
      {{"F", ftLargeint}, [](TField* f) { f->SetValueAsVariant(Variant(-0x1p62)); }, Bytes<int64_t>(-(1LL << 62))},
      {{"F", ftLargeint}, [](TField* f) { f->SetValueAsString("-9000000000"); }, Bytes<int64_t>(-9000000000)},
      {{"F", ftBoolean}, [](TField* f) { f->SetValueAsBoolean(true); }, Bytes<int16_t>(-1)},
      {{"F", ftBoolean}, [](TField* f) { f->SetValueAsString("f"); }, Bytes<int16_t>(0)},
      {{"F", ftFloat}, [](TField* f) { f->SetValueAsString("12,5"); }, Bytes<double>(12.5)},
      {{"F", ftCurrency}, [](TField* f) { f->SetValueAsFloat(0.75); }, Extended(0.75L)},
      {{"F", ftDate}, [](TField* f) { f->SetValueAsDateTime(2.0); }, Bytes<int32_t>(693596)},
      {{"F", ftTime}, [](TField* f) { f->SetValueAsDateTime(2.75); }, Bytes<int32_t>(64800000)},
      {{"F", ftDateTime}, [](TField* f) { f->SetValueAsDateTime(-1.25); },
       Bytes<double>(693593.0 * 86400000 + 21600000)},
      {{"F", ftString, 4}, [](TField* f) { f->SetValueAsString("abcd"); }, std::string("abcd\0", 5)},
      // wider than the field's buffer on the stack
      {{"F", ftString, 300}, [](TField* f) { f->SetValueAsString(std::string(300, 'w')); },
       std::string(300, 'w') + '\0'},
      {{"F", ftWideString, 2}, [](TField* f) { f->SetValueAsString("č"); }, Utf16(u"č") + std::string(4, '\0')},
      {{"F", ftBytes, 3}, [](TField* f) { f->SetValueAsString("xy"); }, std::string("xy\0", 3)},
      {{"F", ftVarBytes, 3}, [](TField* f) { f->SetValueAsVariant(Variant("z")); }, std::string("\x01\x00z\0\0", 5)},
  };
  for (const auto& c : cases) {
    TTestDataSet* ds = new TTestDataSet(nullptr, {c.column});
    // The row starts as NULL, so the bytes found afterwards can only come from the setter.
    ds->AddRawRow({std::nullopt});
    ds->Open();
    // The setters raise unless the dataset is in edit or insert mode. Post must then come before
    // the comparison, because StoredValue reads the stored row and not the record being edited.
    ds->Edit();
    c.write(ds->FieldNamed("F"));
    ds->Post();
    EXPECT_EQ(ds->StoredValue(0, 0), c.bytes) << FieldTypeName(c.column.type);
    ds->Free();
  }
}

TEST(FieldBuffers, OutOfRangeAndMalformedValuesRaise) {
  struct Case {
    TestColumn column;
    void (*write)(TField*);
    const char* message;
  };
  // The expected texts pin the whole message, including the comma as decimal separator; that is
  // also why "1.5" is refused as a float. The variant route is stricter than SetValueAsString: the
  // text "255" is refused as a variant for an ftLargeint, while the write cases above convert
  // "-9000000000" given as a string. 1.0000000000000002 is the next double after 1, so even the
  // smallest fraction counts. A date of -1.5 is day -1 at noon, hence 29.12.1899 12:00. The text
  // with a zero in the middle needs its explicit length of 3.
  const Case cases[] = {
      {{"S", ftSmallint}, [](TField* f) { f->SetValueAsInteger(40000); },
       "40000 is not a valid value for field 'S'. The allowed range is -32768 to 32767"},
      {{"S", ftSmallint}, [](TField* f) { f->SetValueAsVariant(Variant(-40000)); },
       "-40000 is not a valid value for field 'S'. The allowed range is -32768 to 32767"},
      {{"S", ftWord}, [](TField* f) { f->SetValueAsInteger(-1); },
       "-1 is not a valid value for field 'S'. The allowed range is 0 to 65535"},
      {{"S", ftInteger}, [](TField* f) { f->SetValueAsLargeInt(3000000000); },
       "3000000000 is not a valid value for field 'S'. The allowed range is -2147483648 to 2147483647"},
      // A double beyond a 64-bit integer, and a NaN, are no whole number it
      // could be rounded to.
      {{"S", ftLargeint}, [](TField* f) { f->SetValueAsFloat(1e19); },
       "1E19 is not a valid value for field 'S'. The allowed range is -9223372036854775808 to 9223372036854775807"},
      {{"S", ftLargeint}, [](TField* f) { f->SetValueAsFloat(-0x1p64); },
       "-1,84467440737096E19 is not a valid value for field 'S'. The allowed range is -9223372036854775808 to "
       "9223372036854775807"},
      {{"S", ftInteger}, [](TField* f) { f->SetValueAsFloat(std::nan("")); },
       "NAN is not a valid value for field 'S'. The allowed range is -2147483648 to 2147483647"},
      // A fraction is no whole number: refused, never rounded, in as many
      // digits as it needs.
      {{"S", ftInteger}, [](TField* f) { f->SetValueAsFloat(2.6); }, "'2,6' is not a valid integer value for field 'S'"},
      {{"S", ftWord}, [](TField* f) { f->SetValueAsFloat(-0.25); }, "'-0,25' is not a valid integer value for field 'S'"},
      {{"S", ftLargeint}, [](TField* f) { f->SetValueAsFloat(1.0000000000000002); },
       "'1,0000000000000002' is not a valid integer value for field 'S'"},
      {{"S", ftSmallint}, [](TField* f) { f->SetValueAsVariant(Variant(2.5)); },
       "'2,5' is not a valid integer value for field 'S'"},
      {{"S", ftLargeint}, [](TField* f) { f->SetValueAsVariant(Variant::OfFloat(varCurrency, 0.0001)); },
       "'0,0001' is not a valid integer value for field 'S'"},
      // A date keeps no time of day, before day 0 either.
      {{"S", ftDate}, [](TField* f) { f->SetValueAsDateTime(2.75); },
       "The value 1.1.1900 18:00:00.000 of field 'S' has a time of day, which a date drops"},
      {{"S", ftDate}, [](TField* f) { f->SetValueAsVariant(Variant::OfFloat(varDate, -1.5)); },
       "The value 29.12.1899 12:00:00.000 of field 'S' has a time of day, which a date drops"},
      {{"S", ftInteger}, [](TField* f) { f->SetValueAsString("12a"); },
       "'12a' is not a valid integer value for field 'S'"},
      {{"S", ftFloat}, [](TField* f) { f->SetValueAsString("1.5"); },
       "'1.5' is not a valid floating point value for field 'S'"},
      {{"S", ftBoolean}, [](TField* f) { f->SetValueAsString("ano"); },
       "'ano' is not a valid boolean value for field 'S'"},
      {{"S", ftBoolean}, [](TField* f) { f->SetValueAsDateTime(1); },
       "Cannot access field 'S' as type DateTime"},
      // A text variant into a field that takes no text names the field and the value.
      {{"S", ftSmallint}, [](TField* f) { f->SetValueAsVariant(Variant("2024")); },
       "'2024' is not a valid integer value for field 'S'"},
      {{"S", ftLargeint}, [](TField* f) { f->SetValueAsVariant(Variant("255")); },
       "'255' is not a valid integer value for field 'S'"},
      {{"S", ftFloat}, [](TField* f) { f->SetValueAsVariant(Variant("1.5")); },
       "'1.5' is not a valid floating point value for field 'S'"},
      {{"S", ftBoolean}, [](TField* f) { f->SetValueAsVariant(Variant("True")); },
       "'True' is not a valid boolean value for field 'S'"},
      {{"S", ftDate}, [](TField* f) { f->SetValueAsVariant(Variant("1000-01-01")); },
       "'1000-01-01' is not a valid date and time value for field 'S'"},
      {{"S", ftTime}, [](TField* f) { f->SetValueAsVariant(Variant("-838:59:59")); },
       "'-838:59:59' is not a valid date and time value for field 'S'"},
      {{"S", ftDateTime}, [](TField* f) { f->SetValueAsVariant(Variant("2024-02-29 23:59:59")); },
       "'2024-02-29 23:59:59' is not a valid date and time value for field 'S'"},
      {{"S", ftString, 4}, [](TField* f) { f->SetValueAsString("abcdef"); },
       "Value of 6 characters is too long for field 'S' of size 4"},
      {{"S", ftString, 4}, [](TField* f) { f->SetValueAsString(AnsiString("a\0b", 3)); },
       "Value for field 'S' holds a zero character, which ends a text"},
  };
  for (const auto& c : cases) {
    TTestDataSet* ds = new TTestDataSet(nullptr, {c.column});
    ds->AddRawRow({std::nullopt});
    ds->Open();
    ds->Edit();
    try {
      c.write(ds->FieldNamed("S"));
      // Reached only when the setter accepted the value. An exception other than EDatabaseError is
      // not caught below, so a raw conversion error without the field's name would also fail the
      // test.
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // The dataset is still in edit mode here, so this reads the record being edited: the refusal
    // must come before the buffer is touched, not merely before Post.
    EXPECT_TRUE(ds->FieldNamed("S")->IsNull()) << "a refused value must not be stored";
    ds->Free();
  }
}

TEST(FieldBuffers, ValidationSeesTheNewValueBeforeItIsStored) {
  TTestDataSet* ds = new TTestDataSet(nullptr, {{"I", ftInteger}});
  ds->AddIds({1});
  ds->Open();
  TField* f = ds->FieldNamed("I");
  // The handler reads the new value through the ordinary getter. During validation the field must
  // therefore answer with the candidate, -5, while the record still holds 1. Raising here stops
  // the store, so the getter returns 1 again afterwards.
  f->OnValidate = [](TField* field) {
    if (field->ValueAsInteger() < 0) DatabaseError("negative");
  };
  ds->Edit();
  EXPECT_THROW(f->SetValueAsInteger(-5), EDatabaseError);
  EXPECT_EQ(f->ValueAsInteger(), 1);
  f->SetValueAsInteger(5);
  EXPECT_EQ(f->ValueAsInteger(), 5);
  ds->Free();
}

TEST(FieldBuffers, DateTimeBufferConversionsAroundDayZero) {
  char buffer[8];
  // The fraction is kept as a time of day without a sign. With a whole part of zero there is
  // nothing left to carry the minus, so -0.25 comes back as 0.25. For -1.25 the day part is -1 and
  // keeps it, so the value survives the round trip.
  DateTimeToNative(ftDateTime, -0.25, buffer);
  EXPECT_DOUBLE_EQ(NativeToDateTime(ftDateTime, buffer), 0.25);
  DateTimeToNative(ftDateTime, -1.25, buffer);
  EXPECT_DOUBLE_EQ(NativeToDateTime(ftDateTime, buffer), -1.25);
  // An ftDate uses only the first four bytes of the buffer. These functions get no field, so the
  // error is an EConvertError that names the value alone, unlike the field errors tested above.
  WriteUnaligned<int32_t>(buffer, 0);
  try {
    NativeToDateTime(ftDate, buffer);
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'0.0' is not a valid timestamp");
  }
}

TEST(FieldValues, BlobsGoThroughTheDatasetsStreams) {
  TTestDataSet* ds = new TTestDataSet(nullptr, {{"M", ftMemo}, {"B", ftBlob}});
  ds->AddRawRow({std::nullopt, std::nullopt});
  ds->Open();
  TField* memo = ds->FieldNamed("M");
  EXPECT_TRUE(memo->IsBlob());
  EXPECT_TRUE(memo->IsNull());
  EXPECT_EQ(memo->ValueAsString(), "");
  ds->Edit();
  memo->SetValueAsString("Záloha databáze");
  // The explicit length keeps the leading zero byte, which would otherwise end the literal at once
  // and leave an empty stream. The same length is needed in the comparison at the end.
  TStringStream data(std::string("\0\x01\x02", 3));
  // FieldNamed returns the base field type, while the stream methods are reached through
  // TBlobField. The static_cast checks nothing at run time, so the column has to be declared as a
  // blob type.
  static_cast<TBlobField*>(ds->FieldNamed("B"))->LoadFromStream(data);
  ds->Post();
  EXPECT_EQ(memo->ValueAsString(), "Záloha databáze");
  EXPECT_EQ(VarType(memo->ValueAsVariant()), varString);
  TStringStream copy;
  static_cast<TBlobField*>(ds->FieldNamed("B"))->SaveToStream(copy);
  EXPECT_EQ(copy.DataString(), std::string("\0\x01\x02", 3));
  ds->Free();
}

TEST(FieldValues, VariantsAndFieldValueNamed) {
  TTestDataSet* ds = new TTestDataSet(nullptr, {{"I", ftSmallint}, {"S", ftString, 8}, {"B", ftBytes, 2}});
  ds->AddRawRow({Bytes<int16_t>(3), std::string("ab\0", 3), std::string("\x05\x06", 2)});
  ds->Open();
  EXPECT_EQ(VarType(ds->FieldValueNamed("I")), varSmallint);
  // The lookup ignores case: "s" finds the column declared as "S".
  EXPECT_EQ(ds->FieldValueNamed("s").AsString(), "ab");
  Variant bytes = ds->FieldValueNamed("B");
  // ASSERT stops the test here because the next call reads an element and needs an array. Elements
  // count from 0, so index 1 is the second byte, 6.
  ASSERT_TRUE(VarIsArray(bytes));
  EXPECT_EQ(VarArrayGet(bytes, 1).AsInteger(), 6);
  // Names joined by semicolons give an array with one element per field in the order listed, so
  // two names have a high bound of 1 and "ab" stands at index 1.
  Variant both = ds->FieldValueNamed("I;S");
  EXPECT_EQ(VarArrayHighBound(both, 1), 1);
  EXPECT_EQ(VarArrayGet(both, 1).AsString(), "ab");
  ds->Edit();
  // Assigning a null variant clears the field instead of storing a zero. It needs the edit mode
  // entered just before, like any other write.
  ds->SetFieldValueNamed("I", Null());
  EXPECT_TRUE(ds->FieldNamed("I")->IsNull());
  ds->Free();
}
