// Reading, normalising and matching key values.
#include "sql/dataset/key_values.h"

#include "platform/db/typed_fields.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/row_accessor.h"
#include "sql/core/sysutils.h"

namespace {

// A number key matches only the value its field holds (a double): a
// neighbour within any distance is another row. A FLOAT column's value is
// also found by the decimal it shows (1.1 for 1.100000023841858).
bool SameNumber(long double key, IZResultSet* resultSet, int column, TZSQLType type) {
  // The key is narrowed to a double before any comparison, so both sides carry the same precision;
  // digits that only a long double holds would otherwise make equal values differ.
  const double wanted = static_cast<double>(key);
  if (type == stFloat) {
    const float value = resultSet->GetFloat(column);
    return wanted == value || wanted == FloatAsDecimal(value);
  }
  if (type == stDouble) return wanted == resultSet->GetDouble(column);
  // The decimal is narrowed as the key was, so two column values that round to the same double
  // match the same key.
  return wanted == static_cast<double>(resultSet->GetBigDecimal(column));
}

// Whether a key's text is the row's. A number kept as its text (a DECIMAL
// with more digits than a double keeps) matches by its exact value: the
// server writes every decimal place of its column (1.500000), a key holds
// what it was given (1.5).
bool SameKeyText(const AnsiString& key, const AnsiString& row, bool decimalText) {
  // Key "1.5" against row "1.500000" gives order 0 and matches. Where the two texts can't be
  // compared as decimals, order says nothing and plain text equality decides.
  int order = 0;
  if (decimalText && TryCompareDecimalTexts(key, row, order)) return order == 0;
  return key == row;
}

// A master's value as the text a detail's exact number is matched by: a
// number as the shortest decimal that reads back as it, not in the
// locale's form.
AnsiString MasterDecimalText(const TField* master) {
  const TFieldType type = master->DataType();
  return type == ftFloat || type == ftCurrency ? FloatToSqlStr(master->ValueAsFloat()) : master->ValueAsString();
}

// A key as the text an exact number is matched by: a number as the
// shortest decimal that reads back as it.
AnsiString KeyDecimalText(const TZVariant& key) {
  if (key.VType == vtFloat) return FloatToSqlStr(key.VFloat);
  return SoftVarManager()->GetAsString(key);
}

// Whether the first n characters of text equal key (n = the key's length),
// by the locale's comparison.
bool PrefixMatches(const AnsiString& text, const AnsiString& key) {
  // A text shorter than the key is compared whole, since substr stops at its end: "a" does not
  // match key "ab", while "abc" is cut to "ab" and does. An empty key matches whatever the text
  // is.
  return AnsiCompareStr(std::string_view(text).substr(0, key.size()), key) == 0;
}

// The getter follows the field's type, and the small and 64-bit integer kinds end up as one
// integer kind. A value is stored even when isNull comes back true, so the caller has to test the
// flag and discard it.
TZVariant KeyOf(TFieldType type, TZRowAccessor* accessor, int column, bool& isNull) {
  const IZVariantManager* manager = DefaultVarManager().get();
  TZVariant value;
  switch (type) {
    case ftSmallint: case ftInteger: case ftAutoInc: manager->SetAsInteger(value, accessor->GetInt(column, isNull)); break;
    case ftLargeint: manager->SetAsInteger(value, accessor->GetLong(column, isNull)); break;
    case ftBoolean: manager->SetAsBoolean(value, accessor->GetBoolean(column, isNull)); break;
    case ftFloat: manager->SetAsFloat(value, accessor->GetDouble(column, isNull)); break;
    case ftCurrency: manager->SetAsFloat(value, accessor->GetBigDecimal(column, isNull)); break;
    case ftDate: case ftTime: case ftDateTime:
      manager->SetAsDateTime(value, accessor->GetTimestamp(column, isNull));
      break;
    case ftWideString: manager->SetAsUnicodeString(value, accessor->GetUnicodeString(column, isNull)); break;
    default: manager->SetAsString(value, accessor->GetString(column, isNull)); break;
  }
  return value;
}

// A partial key is text whatever the column's type: the integer 12 becomes "12" and so finds 123.
// Upper-casing happens here, once per search, and MatchPartialKey relies on it.
void NormalizePartialKey(TZVariant& key, TZSQLType type, bool caseInsensitive) {
  const IZVariantManager* soft = SoftVarManager().get();
  if (type == stUnicodeString) {
    key = soft->Convert(key, vtUnicodeString);
    if (caseInsensitive) key.VUnicodeString = WideUpperCase(key.VUnicodeString);
    return;
  }
  key = soft->Convert(key, vtString);
  if (caseInsensitive) key.VString = AnsiUpperCase(key.VString);
}

// The kind chosen for each column type has to agree with what MatchWholeKey reads for that type;
// change the two switches together.
void NormalizeWholeKey(TZVariant& key, TZSQLType type, bool caseInsensitive) {
  const IZVariantManager* soft = SoftVarManager().get();
  switch (type) {
    case stBoolean: key = soft->Convert(key, vtBoolean); return;
    case stByte: case stShort: case stInteger: case stLong: key = soft->Convert(key, vtInteger); return;
    case stFloat: case stDouble: case stBigDecimal: key = soft->Convert(key, vtFloat); return;
    case stDate: case stTime: case stTimestamp: key = soft->Convert(key, vtDateTime); return;
    case stUnicodeString:
      if (!caseInsensitive) {
        key = soft->Convert(key, vtUnicodeString);
      } else if (key.VType == vtString) {
        key.VString = UpperCase(key.VString);
        key.VUnicodeString = AnsiToWide(key.VString);
      } else {
        // The text is put in VUnicodeString while VType keeps the key's former kind. That suffices
        // because MatchWholeKey reads VUnicodeString directly for wide columns.
        key.VUnicodeString = WideUpperCase(soft->GetAsUnicodeString(key));
      }
      return;
    default:
      key = soft->Convert(key, vtString);
      if (caseInsensitive) key.VString = AnsiUpperCase(key.VString);
  }
}

bool MatchPartialKey(const TZVariant& key, IZResultSet* resultSet, int column, TZSQLType type,
                     bool caseInsensitive) {
  bool wide = type == stUnicodeString;
  // The key's text is taken from the member NormalizePartialKey filled, chosen by the same test on
  // the column type. Wide texts go through the ANSI form because PrefixMatches compares ANSI
  // texts.
  AnsiString keyText = wide ? WideToAnsi(key.VUnicodeString) : key.VString;
  AnsiString rowText = wide ? WideToAnsi(resultSet->GetUnicodeString(column)) : resultSet->GetString(column);
  // Just the row is upper-cased: the key already was, provided it was normalised with the same
  // caseInsensitive.
  if (caseInsensitive) rowText = AnsiUpperCase(rowText);
  return PrefixMatches(rowText, keyText);
}

bool MatchWholeKey(const TZVariant& key, IZResultSet* resultSet, int column, TZSQLType type,
                   bool caseInsensitive) {
  const IZVariantManager* soft = SoftVarManager().get();
  switch (type) {
    case stBoolean: return soft->GetAsBoolean(key) == resultSet->GetBoolean(column);
    case stByte: case stShort: case stInteger: case stLong:
      // Whatever its integer width, the column is read as 64 bits, so neither side is cut before
      // the comparison.
      return soft->GetAsInteger(key) == resultSet->GetLong(column);
    case stFloat: case stDouble: case stBigDecimal:
      return SameNumber(soft->GetAsFloat(key), resultSet, column, type);
    case stDate: case stTime: case stTimestamp: return soft->GetAsDateTime(key) == resultSet->GetTimestamp(column);
    case stUnicodeString: {
      WideString row = resultSet->GetUnicodeString(column);
      // Whole wide texts must be equal character by character; the locale's comparison serves
      // partial keys.
      return key.VUnicodeString == (caseInsensitive ? WideUpperCase(row) : row);
    }
    default: {
      AnsiString row = resultSet->GetString(column);
      return SameKeyText(key.VString, caseInsensitive ? AnsiUpperCase(row) : row,
                         resultSet->GetMetadata()->IsDecimalText(column));
    }
  }
}

}  // namespace

// The result has one entry per field in the same order, -1 for a field the table lacks.
// ReadKeyValuesFromRowAccessor uses the entries as columns without testing them, so the fields
// passed on to it have to be in the table.
std::vector<int> FieldLookupIndices(const TZFieldLookupTable& table, const std::vector<TField*>& fields) {
  std::vector<int> indices;
  for (const TField* field : fields) indices.push_back(FieldLookupIndex(table, field));
  return indices;
}

void ReadKeyValuesFromRowAccessor(const std::vector<TField*>& fields, const std::vector<int>& columns,
                                  TZRowAccessor* rowAccessor, TZVariantDynArray& values) {
  values.resize(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    bool isNull = false;
    values[i] = KeyOf(fields[i]->DataType(), rowAccessor, columns[i], isNull);
    // KeyOf stored whatever the getter returned; replacing it keeps a null apart from a real 0 or
    // empty text.
    if (isNull) values[i] = NullVariant();
  }
}

void NormalizeKeyValues(const std::vector<TField*>& fields, TZVariantDynArray& keys, IZResultSet* resultSet,
                        bool partialKey, bool caseInsensitive) {
  Ref<IZResultSetMetadata> metadata = resultSet->GetMetadata();
  for (std::size_t i = 0; i < fields.size() && i < keys.size(); ++i) {
    // A null key stays null, because MatchKeyValuesInResultSet recognises it by its kind and then
    // asks the column IsNull.
    if (keys[i].VType == vtNull) continue;
    // The type is that of the result set's column, not of the field, and the matching looks it up
    // the same way. Keys are therefore prepared for this result set and these two flags.
    TZSQLType type = metadata->GetColumnType(fields[i]->FieldNo());
    if (partialKey) NormalizePartialKey(keys[i], type, caseInsensitive);
    else NormalizeWholeKey(keys[i], type, caseInsensitive);
  }
}

bool MatchKeyValuesInResultSet(const std::vector<TField*>& fields, const TZVariantDynArray& keys,
                               IZResultSet* resultSet, bool partialKey, bool caseInsensitive) {
  Ref<IZResultSetMetadata> metadata = resultSet->GetMetadata();
  // The keys set the count: fields needs at least as many entries, and with no keys the row
  // matches.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    int column = fields[i]->FieldNo();
    if (keys[i].VType == vtNull) {
      if (!resultSet->IsNull(column)) return false;
      continue;
    }
    TZSQLType type = metadata->GetColumnType(column);
    bool matches = partialKey ? MatchPartialKey(keys[i], resultSet, column, type, caseInsensitive)
                              : MatchWholeKey(keys[i], resultSet, column, type, caseInsensitive);
    // A null column can read as a default such as 0 and equal the key, so WasNull is asked after
    // the match. It concerns the last column read, so no other column may be read in between.
    if (!matches || resultSet->WasNull()) return false;
  }
  return true;
}

std::vector<bool> DecimalTextFields(const std::vector<TField*>& fields) {
  std::vector<bool> decimals;
  for (const TField* field : fields) {
    // Fields that are not string fields give a null cast and so false, which keeps the entries
    // aligned with the fields.
    const auto* text = dynamic_cast<const TStringField*>(field);
    decimals.push_back(text && text->DecimalText());
  }
  return decimals;
}

bool MatchKeyValues(const TZVariantDynArray& keys, const TZVariantDynArray& rowValues, bool partialKey,
                    bool caseInsensitive, const std::vector<bool>& decimalTexts) {
  const IZVariantManager* soft = SoftVarManager().get();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // A missing entry counts as false, so the list may be empty or short. A null on either side
    // leaves this path and is handled by the general comparisons below.
    const bool decimal = i < decimalTexts.size() && decimalTexts[i] && keys[i].VType != vtNull &&
                         rowValues[i].VType == vtString;
    if (decimal && !partialKey) {
      // caseInsensitive plays no part here, as numbers are compared by value. With partialKey set,
      // the decimal is matched as text by its prefix instead.
      if (!SameKeyText(KeyDecimalText(keys[i]), rowValues[i].VString, true)) return false;
      continue;
    }
    if (!caseInsensitive && !partialKey) {
      // A number is compared as its field holds it, with no tolerance.
      const bool number =
          rowValues[i].VType == vtFloat && (keys[i].VType == vtFloat || keys[i].VType == vtInteger);
      // An integer key is rounded as a double field would hold it: 9007199254740993 compares as
      // 9007199254740992. Pairs of other kinds, nulls included, go to the manager's Compare.
      if (number ? static_cast<double>(soft->GetAsFloat(keys[i])) != static_cast<double>(rowValues[i].VFloat)
                 : soft->Compare(keys[i], rowValues[i]) != 0)
        return false;
      continue;
    }
    // From here both sides are texts, numbers included. Both are upper-cased below, so these keys
    // need no earlier normalising, unlike those of MatchKeyValuesInResultSet.
    AnsiString key = soft->GetAsString(keys[i]);
    AnsiString row = soft->GetAsString(rowValues[i]);
    if (caseInsensitive) {
      key = AnsiUpperCase(key);
      row = AnsiUpperCase(row);
    }
    if (partialKey ? !PrefixMatches(row, key) : key != row) return false;
  }
  return true;
}

bool MasterFieldMatches(const TField* detail, IZResultSet* resultSet, const TField* master) {
  int column = detail->FieldNo();
  // Column numbers start at 1, so a field with a lower FieldNo has no column to read and matches
  // no master.
  if (column < 1) return false;
  switch (detail->DataType()) {
    case ftSmallint: case ftInteger: case ftAutoInc: return resultSet->GetInt(column) == master->ValueAsInteger();
    case ftBoolean: return resultSet->GetBoolean(column) == master->ValueAsBoolean();
    case ftFloat: case ftCurrency:
      // The column's own type is passed because a float field may lie over a stFloat column, where
      // SameNumber also accepts the shown decimal.
      return SameNumber(master->ValueAsFloat(), resultSet, column, resultSet->GetMetadata()->GetColumnType(column));
    case ftDate: return resultSet->GetDate(column) == master->ValueAsDateTime();
    case ftTime: return resultSet->GetTime(column) == master->ValueAsDateTime();
    case ftDateTime: return resultSet->GetTimestamp(column) == master->ValueAsDateTime();
    case ftWideString: {
      Variant value = master->ValueAsVariant();
      // A null or empty master value matches no row here, not even one whose wide text is null or
      // empty.
      return !VarIsNull(value) && !VarIsEmpty(value) && value.AsWideString() == resultSet->GetUnicodeString(column);
    }
    case ftLargeint:
      // With a 64-bit master both sides keep all their bits, so 4294967301 stays distinct from 5.
      if (dynamic_cast<const TLargeintField*>(master)) return resultSet->GetLong(column) == master->ValueAsLargeInt();
      return resultSet->GetInt(column) == master->ValueAsInteger();
    default:
      // An exact number is matched by value, so a master's 1.5 finds the detail text "1.500000";
      // other texts have to be equal as they stand.
      if (resultSet->GetMetadata()->IsDecimalText(column))
        return SameKeyText(MasterDecimalText(master), resultSet->GetString(column), true);
      return resultSet->GetString(column) == master->ValueAsString();
  }
}
