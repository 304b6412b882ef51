#!/usr/bin/env python3
"""Plants faults in the conversions of the SQL core, the MySQL driver and the
dataset layer one at a time; the tests that must notice each run against the
MariaDB fixture. See tests/support/plant_faults.py.

    python3 tests/sql/plant_faults.py [part of a fault's name]
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import plant_faults  # noqa: E402

READS = (["test_dataset_mysql_values"], "EveryValueOfEveryType.*Cp1250")
APPENDS = (["test_dataset_mysql_values"], "EveryValueAppended")
SETTERS = (["test_mysql_statements"], "MySQLSetterWrites")
NULLS = (["test_dataset_mysql"], "MySQLNullStreams")
DEFAULTS = (["test_dataset_mysql"], "MySQLDefaults")
WIDE = (["test_mysql_statements"], "MySQLSetterWrites.Wide")
# Dates no date value holds, read by the driver and by the core's column readers.
DATES = (["test_sqlcore_base", "test_mysql_statements", "test_dataset_mysql"],
         "ColumnText|MySQLResultSet.Dates|MySQLDatesTest")
# The general reader of date texts, which conversions of texts to dates use.
TEXT_DATES = (["test_sqlcore_base"], "SqlDates|TextHelpers")
DEAD_ENDS = (["test_dataset_mysql"], "MySQLDeadEnds")
# A field's date in the buffer forms the dataset layer converts, read by its
# own tests, by TZQuery and written back by posts.
FIELD_DATES = (["test_db_dataset", "test_dataset_mysql_values"],
               "FieldBuffers|EveryValueOfEveryType.*Cp1250|EveryValueAppended")
PARAMETERS = (["test_dataset_mysql_values"], "EveryValueBoundAsAParameter")
EDITS = (["test_dataset_mysql_values"], "EveryValueEditedIntoARow")
CACHED = (["test_dataset_mysql_values"], "EveryValueUpdatedInACachedResult")
CACHED_INSERTS = (["test_dataset_mysql_values"], "EveryValueInsertedIntoACachedResult")
FOUND_BY_EVERY_COLUMN = (["test_dataset_mysql_values"], "EveryValueEditedIntoARowFoundByEveryColumn")
EXPRESSIONS = (["test_dataset_mysql_values"], "ThroughAnExpression")
VALUE_DEFAULTS = (["test_dataset_mysql_values"], "EveryValueAsADefault")
CODE_PAGE_READS = (["test_mysql_statements"], "MySQLResultSet.ACodePage")
CODE_PAGE_DEFAULTS = (["test_dataset_mysql"], "MySQLDefaultsTest.ADefaultBeyondTheCodePage")
ROWS = (["test_sqlcore_rows"], "RowConversion")
# Values read through the fields of a dataset, whatever the driver.
FIELD_READS = (["test_dataset_sqlite_values"], "SQLiteValueKindsTest.EveryValueOfEveryType")
# The typed getters of a browsed record (which reads itself) and of an edited one.
FIELD_STATES = (["test_dataset_sqlite"], "SQLiteRoundTripTest.EveryGetterReadsTheSameValueBrowsedAndEdited")
# Edits and deletes of one row among rows alike, judged by the client.
ROW_IDENTITY = (["test_dataset_mysql"], "MySQLRowIdentity|MySQLRowOracle")
# A second row made to match by another session between the count and the change.
ROW_RACE = (["test_dataset_mysql"], "MySQLRowIdentityRace")
# A "?" the server sends for bytes with no character in the column's
# character set, read through a dataset and through the getters.
SENT_QUESTION_MARKS = (["test_dataset_mysql", "test_mysql_statements"],
                       "MySQLRowIdentityTest\\.|MySQLResultSet.AQuestionMarkSent")
# A "?" or a FLOAT the server cannot be asked about: a computed column, a
# derived table, a common table expression, a streamed result.
UNTRACED = (["test_mysql_statements", "test_dataset_mysql"],
            "MySQLResultSet.AQuestionMarkThatCannot|MySQLRefusedRowsTest.AStreamed|MySQLRowIdentityTest.ATextOther")
# A FLOAT the server sends rounded to six digits, read and edited.
FLOATS = (["test_mysql_statements", "test_dataset_mysql"],
          "MySQLResultSet.AFloatThe|MySQLRefusedRows|MySQLRowIdentityTest.AnEdit")
# Edits and deletes of one row among generated rows alike, judged by the client.
ROW_ORACLE = (["test_dataset_mysql"], "MySQLRowOracle")
# Every value of every type read and posted back, on both sessions.
EVERY_READ = (["test_dataset_mysql_values"], "MySQLValueKindsTest.EveryValueOfEveryType")
# Wide texts: parameters bound as wide strings, cached results updated by them.
WIDE_WRITES = (["test_dataset_mysql_values"], "EveryValueBoundAsAParameter|EveryValueUpdatedInACachedResult")
# A row holding a value refused by name, kept with its other values.
REFUSED_ROWS = (["test_dataset_mysql", "test_mysql_statements"],
                "MySQLRefusedRows|MySQLResultSet.DatesNoValue|MySQLRowIdentityTest.ATextOther|MySQLDeadEnds.EnumFlags")
# A row holding a refused value beside a twin holding NULL there, judged by the table.
NULL_TWIN = (["test_dataset_mysql"], "MySQLRowIdentityTest.ARefusedValueBesideANullTwin")
# A post of values its row already holds, on a session that counts only changed rows.
ONLY_CHANGED_ROWS = (["test_dataset_mysql"], "MySQLRowIdentityTest.APostOfValuesItsRowHolds")
# A Boolean parameter on a session that is not strict, judged by the table.
LAX_BOOLEANS = (["test_dataset_mysql"], "MySQLDeadEndsTest.ABooleanParameterOnASessionNotStrict")
EXPRESSION_DEFAULTS = (["test_dataset_mysql", "test_dataset_mysql_values"],
                       "MySQLDefaults|ExpressionDefaults|EveryValueAsADefault")

# (what, file, text as it is, text with the fault, (targets, ctest regex that must fail))
FAULTS = [
    ("a read of a NULL blob stores an empty one", "sql/core/dbc/row_accessor_getters.cpp",
     "return blob ? blob : MakeRef<TZAbstractBlob>();", "return blob ? blob : BlobForWriting(columnIndex);", NULLS),
    ("a decimal parameter goes in exponent form", "sql/core/dbc/emulated_prepared_statement.cpp",
     "literal = DecimalLiteral(manager.GetAsFloat(value));",
     "literal = FiniteNumberLiteral(manager.GetAsFloat(value));", SETTERS),
    ("a decimal parameter loses its last digit", "sql/core/dbc/emulated_prepared_statement.cpp",
     "AnsiString text = std::isfinite(value) ? ExtendedToSqlStr(value) : FiniteNumberLiteral(value);\n",
     "AnsiString text = std::isfinite(value) ? ExtendedToSqlStr(value) : FiniteNumberLiteral(value);\n  if (text.size() > 17 && text.find('E') == AnsiString::npos) text.pop_back();\n",
     SETTERS),
    ("a decimal read loses a digit", "sql/core/dbc/column_text.cpp",
     "if (ec == std::errc() && (ptr == end || *ptr == '\\0')) return value;",
     "if (ec == std::errc() && (ptr == end || *ptr == '\\0')) return length > 9 ? std::trunc(value * 10) / 10 : value;",
     READS),
    ("a moment read loses its last microsecond digit", "sql/core/sysutils.cpp",
     "value = WithTimeOfDay(date, hour, minute, seconds);",
     "value = WithTimeOfDay(date, hour, minute, std::floor(seconds * 1e5) / 1e5);",
     (READS[0] + TEXT_DATES[0], f"{READS[1]}|{TEXT_DATES[1]}")),
    # Two steps of a double are over a microsecond from 1900 on: only a
    # comparison to the microsecond tells this fault from rounding.
    ("a moment read is two steps of its double late", "sql/core/sysutils.cpp",
     "seconds) / 86400;\n  return date >= 0 ? date + time : date - time;",
     "seconds) / 86400;\n  return std::nextafter(std::nextafter(date >= 0 ? date + time : date - time, 1e300), 1e300);",
     READS),
    # Year 1 comes after the zero dates, which a cached read refuses: judged
    # only where each value is read on its own.
    ("a date of year 1 read into a cached row is a day early", "sql/core/dbc/cached_result_set.cpp",
     "      dest.SetDate(destIndex, moment);",
     "      dest.SetDate(destIndex, moment < -693000 ? moment - 1 : moment);", READS),
    ("a cached result's third new row is never sent", "sql/core/dbc/cached_result_set.cpp",
     "  AddPendingRow(row);\n  if (!CachedUpdates) {",
     "  AddPendingRow(row);\n  if (!CachedUpdates && row->Index != 3) {", CACHED_INSERTS),
    ("a post of every column leaves one out", "sql/core/dbc/generic_resolver.cpp",
     "    if (UpdateColumns.empty()) FillWritableColumns(UpdateColumns);",
     "    if (UpdateColumns.empty()) FillWritableColumns(UpdateColumns);\n"
     "    if (UpdateColumns.size() > 2) UpdateColumns.erase(UpdateColumns.begin() + 1);", FOUND_BY_EVERY_COLUMN),
    ("a moment written loses its last microsecond digit", "sql/core/sysutils.cpp",
     "  SqlMomentDay(value, timeOfDay);\n  return SqlDateText(value)",
     "  SqlMomentDay(value, timeOfDay);\n  if (timeOfDay.size() == 15) timeOfDay.back() = '0';\n  return SqlDateText(value)",
     APPENDS),
    ("a negative time reads without its sign", "sql/core/sysutils.cpp",
     "  if (negative) span = -span;\n  return true;", "  return true;", READS),
    ("a negative time is written without its sign", "sql/core/sysutils.cpp",
     "negative ? \"-\" : \"\",", "\"\",", APPENDS),
    ("a blob written loses its last zero byte", "sql/drivers/mysql/mysql_statement.cpp",
     "return HexText(BlobText(value), \"X'\", \"'\");",
     "{ AnsiString b = BlobText(value); if (!b.empty() && b.back() == '\\0') b.pop_back(); return HexText(b, \"X'\", \"'\"); }",
     APPENDS),
    ("a moment read in one pass reads the day before on the first of a month", "sql/core/sysutils.cpp",
     "if (!TryEncodeDate(year, month, dayOfMonth, day)) return TryReadPlainSqlMoment(text, value);",
     "if (!TryEncodeDate(year, month, dayOfMonth, day)) return TryReadPlainSqlMoment(text, value);\n"
     "    day -= dayOfMonth == 1;",
     (READS[0] + TEXT_DATES[0], f"{READS[1]}|{TEXT_DATES[1]}")),
    ("a fraction's digit weights are made by multiplying", "sql/core/sysutils.cpp",
     "w = weight, weight /= 10;", "w = weight, weight *= 0.1;", TEXT_DATES),
    ("a moment read in one pass drops its fraction's last digit", "sql/core/sysutils.cpp",
     "for (std::size_t i = 20; i < length; ++i) {", "for (std::size_t i = 20; i + 1 < length; ++i) {", TEXT_DATES),
    ("a date reads the day before on the first of a month", "sql/core/sysutils.cpp",
     "  if (text[10] == '\\0') {\n    value = date;", "  if (text[10] == '\\0') {\n    value = date - (day == 1);", READS),
    ("a DOUBLE column cannot be read at all", "sql/drivers/mysql/mysql_result_set.cpp",
     "    case MYSQL_TYPE_DOUBLE:\n      return stDouble;",
     "    case MYSQL_TYPE_DOUBLE:\n      throw Exception(SZUnknownMySQLDataType);", READS),
    ("a moment with a fraction reads the day before on the first of a month", "sql/core/sysutils.cpp",
     "  value = WithTimeOfDay(date, hour, minute, seconds);",
     "  value = WithTimeOfDay(date - (day == 1), hour, minute, seconds);",
     (READS[0] + TEXT_DATES[0], f"{READS[1]}|{TEXT_DATES[1]}")),
    ("a date of the general reader is a day early", "sql/core/sysutils.cpp",
     "result = EncodedDate(DatePart(text, 1, 4), DatePart(text, 6, 2), DatePart(text, 9, 2));",
     "result = EncodedDate(DatePart(text, 1, 4), DatePart(text, 6, 2), DatePart(text, 9, 2)) - 1;", TEXT_DATES),
    ("a DATE column's reader is a day early", "sql/core/dbc/column_text.cpp",
     "value = std::trunc(value);", "value = std::trunc(value) - 1;", READS),
    ("a compact moment reads a day early", "sql/core/sysutils.cpp",
     "const TDateTime date = EncodedDate(year, parts[0], parts[1]);",
     "const TDateTime date = EncodedDate(year, parts[0], parts[1]) - 1;", TEXT_DATES),
    ("a date field's buffer reads a day early", "platform/db/field_buffers.cpp",
     "stamp = {0, ReadUnaligned<int32_t>(buffer)};", "stamp = {0, ReadUnaligned<int32_t>(buffer) - 1};",
     FIELD_DATES),
    ("a moment field's buffer reads a day early", "platform/db/field_buffers.cpp",
     "stamp = MSecsToTimeStamp(ReadUnaligned<double>(buffer));",
     "stamp = MSecsToTimeStamp(ReadUnaligned<double>(buffer) - 86400000.0);", FIELD_DATES),
    ("an expression default goes as text", "sql/drivers/mysql/mysql_metadata_catalogue.cpp",
     "IsQuotedDefaultType(type) && !expression && ", "IsQuotedDefaultType(type) && ", EXPRESSION_DEFAULTS),
    ("a wide text's Windows-1250 letter is swapped", "sql/drivers/mysql/mysql_statement.cpp",
     ": ExactAnsiText(value.VUnicodeString));",
     ": [&] { WideString w = value.VUnicodeString; for (char16_t& c : w) if (c == 0x017E) c = 0x0161;"
     " return ExactAnsiText(w); }());", WIDE),
    ("a wide text goes through Windows-1250 on a UTF-8 session", "sql/drivers/mysql/mysql_statement.cpp",
     "mysqlConnection_->IsUtf8Session() ? AnsiString(", "false ? AnsiString(", WIDE),
    ("a wide text reads through Windows-1250 on a UTF-8 session", "sql/drivers/mysql/mysql_result_set.cpp",
     "if (utf8_ || convertText_[columnIndex - 1]) {", "if (convertText_[columnIndex - 1]) {", WIDE),
    ("a binary column's default goes unquoted", "sql/drivers/mysql/mysql_metadata_catalogue.cpp",
     "    case stUnicodeString:\n    case stBytes:\n", "    case stUnicodeString:\n", DEFAULTS),
    ("a generated column is written by posts", "sql/drivers/mysql/mysql_metadata_catalogue.cpp",
     "UpdateColumnAccess(*result, UpperCase(extra)", "UpdateColumnAccess(*result, true || UpperCase(extra)",
     (["test_dataset_mysql", "test_dataset_mysql_values"], "MySQLDeadEnds|BesideGenerated")),
    ("a whole unsigned decimal of a result counts a sign digit", "sql/drivers/mysql/mysql_result_set.cpp",
     "- ((flags & kUnsignedFlag) ? 0 : 1);", "- 1;", EXPRESSIONS),
    ("a zero date reads as day 0", "sql/core/dbc/column_text.cpp",
     "  if (!IsCompactMoment(text, length) || IsZeroSqlDate(std::string_view(text, length))) return false;",
     "  if (IsZeroSqlDate(std::string_view(text, length))) return value = 0, true;\n"
     "  if (!IsCompactMoment(text, length)) return false;", DATES),
    ("a moment far from day 0 reads with another fraction", "sql/core/dbc/column_text.cpp",
     "return length <= 19 || MomentKeepsFraction(text, length, value);", "return true;", DATES),
    ("a moment's time of day is taken from its day number", "sql/core/dbc/column_text.cpp",
     "  if (moment) return std::strlen(text) > 11 ? AnsiSqlDateToDateTime(text + 11) : 0;",
     "  if (moment) { TDateTime v = 0; TryColumnTimestamp(text, std::strlen(text), v);"
     " return std::fabs(v - std::trunc(v)); }", READS),
    ("a moment set into a TIME column keeps its rounding", "sql/core/sysutils.cpp",
     "  if (!IsWholeMicrosecond(value)) return std::fabs(value - std::trunc(value));",
     "  return std::fabs(value - std::trunc(value));", DATES),
    ("an ENUM flag's invalid member reads as false", "sql/drivers/mysql/mysql_result_set.cpp",
     "  if (Metadata->GetColumnType(columnIndex) == stBoolean) CheckFlag(columnIndex, text);\n", "", DEAD_ENDS),
    ("ENUM('y','n') becomes a flag", "sql/drivers/mysql/mysql_metadata.cpp",
     "return typeText.substr(4) == \"('Y','N')\"", "return UpperCase(typeText.substr(4)) == \"('Y','N')\"",
     (["test_mysql_parse", "test_dataset_mysql"], "MySQLMetadata|MySQLDeadEnds")),
    ("a SERIAL key of a new row is not read back", "sql/drivers/mysql/mysql_resolver.cpp",
     "type == stLong || type == stString) return i;", "type == stLong) return i;", DEAD_ENDS),
    ("a column listing of a table made again is kept", "sql/core/dbc/result_set_metadata.cpp",
     "if (!LoadColumnsOnce() || !ListingsAreStale(described)) return;", "if (LoadColumnsOnce() || true) return;",
     DEAD_ENDS),
    ("a row ends at 32 KiB", "sql/core/dbc/row_accessor.h",
     "    return const_cast<std::uint8_t*>(buffer->Columns()) + offset;",
     "    if (offset > 32767) throw std::out_of_range(\"Range check error\");\n"
     "    return const_cast<std::uint8_t*>(buffer->Columns()) + offset;",
     (["test_sqlcore_rows", "test_dataset_mysql"], "RowChecks|MySQLDeadEnds")),
    ("a row of more than 256 columns is refused", "sql/drivers/mysql/mysql_plain_driver.cpp",
     "constexpr int kMaxRowColumns = 4096;", "constexpr int kMaxRowColumns = 256;", DEAD_ENDS),
    ("a bytes field of no width keeps its own size", "platform/db/field_defs.cpp",
     "if (size_ > 0 || sizedBytes) field->SetSize(size_);", "if (size_ > 0) field->SetSize(size_);", DEAD_ENDS),
    ("a decimal parameter held as text goes through a double", "sql/dataset/param_binding.cpp",
     "  statement->SetString(index, text);\n}", "  statement->SetBigDecimal(index, param.ValueAsFloat());\n}",
     PARAMETERS),
    ("a wide text parameter goes through the ANSI code page", "sql/dataset/param_binding.cpp",
     "statement->SetUnicodeString(index, param.ValueAsVariant().AsWideString());",
     "statement->SetString(index, param.ValueAsString());", PARAMETERS),
    ("a formatted memo parameter is not bound", "sql/dataset/param_binding.cpp",
     "case ftMemo: case ftFmtMemo: {", "case ftMemo: {", PARAMETERS),
    ("a date parameter is a day early", "sql/dataset/param_binding.cpp",
     "statement->SetDate(index, param.ValueAsDateTime());", "statement->SetDate(index, param.ValueAsDateTime() - 1);",
     PARAMETERS),
    ("a moment parameter loses its fraction of a second", "sql/dataset/param_binding.cpp",
     "statement->SetTimestamp(index, param.ValueAsDateTime());",
     "statement->SetTimestamp(index, static_cast<long long>(param.ValueAsDateTime() * 86400) / 86400.0);",
     PARAMETERS),
    ("an edit that clears a value posts nothing", "sql/core/dbc/generic_resolver.cpp",
     "if (oldRowAccessor->CompareBuffers(oldRowAccessor->RowBuffer(), newRowAccessor->RowBuffer(), {i}, {true}) == 0)",
     "if (newRowAccessor->IsNull(i) || oldRowAccessor->CompareBuffers(oldRowAccessor->RowBuffer(),"
     " newRowAccessor->RowBuffer(), {i}, {true}) == 0)", EDITS),
    ("a wide text updated in a UTF-8 session's cache goes through the ANSI code page",
     "sql/drivers/mysql/mysql_result_set.cpp", "return utf8_ && (type == stString", "return false && (type == stString",
     CACHED),
    ("bytes updated in a cache lose their last byte", "sql/core/dbc/row_accessor_setters.cpp",
     "if (TypeOf(columnIndex) == stBytes) return StoreBytes(columnIndex, value);",
     "if (TypeOf(columnIndex) == stBytes) return StoreBytes(columnIndex, TByteDynArray(value.begin(),"
     " value.end() - (value.empty() ? 0 : 1)));", CACHED),
    ("a time updated in a cache loses its fraction of a second", "sql/core/dbc/row_accessor_setters.cpp",
     "  StoreDateTime(columnIndex, value, stTime);", "  StoreDateTime(columnIndex, std::round(value * 86400) / 86400, stTime);",
     CACHED),
    ("a TEXT default keeps the server's quotes", "sql/drivers/mysql/mysql_metadata_catalogue.cpp",
     "    value = LiteralText(value);", "    value = AnsiString(value);", VALUE_DEFAULTS),
    ("a number default loses its last digit", "sql/drivers/mysql/mysql_metadata_catalogue.cpp",
     "  else\n    result = utf8 ? Utf8ToAnsi(value) : value;",
     "  else\n    result = value.size() > 3 ? value.substr(0, value.size() - 1) : value;",
     VALUE_DEFAULTS),
    ("a character outside Windows-1250 read as ?", "sql/drivers/mysql/mysql_result_text.cpp",
     "AnsiCharFromWide(static_cast<char16_t>(point), '\\0') : '\\0';",
     "AnsiCharFromWide(static_cast<char16_t>(point), '?') : '?';", CODE_PAGE_READS),
    ("the server converts a Windows-1250 session's results itself", "sql/drivers/mysql/mysql_connection.cpp",
     "if (!IsUtf8Session()) ExecuteSessionStatement", "if (false) ExecuteSessionStatement", CODE_PAGE_READS),
    ("a wide read of a Windows-1250 session goes through the code page", "sql/drivers/mysql/mysql_result_set.cpp",
     "if (utf8_ || convertText_[columnIndex - 1]) {", "if (utf8_) {", CODE_PAGE_READS),
    ("a default beyond Windows-1250 is sent as ?", "sql/drivers/mysql/mysql_metadata_catalogue.cpp",
     "result = utf8                                    ? HexText(value, \"_utf8mb4 X'\", \"'\")",
     "result = utf8                                    ? \"'\" + Utf8ToAnsi(value) + \"'\"", CODE_PAGE_DEFAULTS),
    ("a refused wide text names no column", "sql/core/dbc/row_accessor_setters.cpp",
     "ExactAnsiText(value, IntToStr(columnIndex) + \" (\" + columnNames_[columnIndex - 1] + \")\")",
     "ExactAnsiText(value)", ROWS),
    ("slots that follow each other are copied into the record one byte short", "sql/dataset/dataset_utils.cpp",
     "      run->bytes += c.bytes;", "      run->bytes += c.bytes - 1;", READS),
    ("a MySQL moment is cached without its fraction of a second", "sql/drivers/mysql/mysql_result_set.cpp",
     "TryColumnTimestamp(text, length, moment, &step.Day)",
     "TryColumnTimestamp(text, std::min<std::size_t>(length, 19), moment, &step.Day)",
     (["test_mysql_statements"], "MySQLResultSet.CachedRows")),
    ("an ON UPDATE column posted as itself", "sql/core/dbc/generic_resolver.cpp",
     "      if (!IsServerUpdated(param.ColumnIndex)) pairs.push_back(name + \"=\" + name);",
     "      pairs.push_back(name + \"=\" + name);", (["test_dataset_mysql"], "MySQLQueryEditTest.AnOnUpdateColumn")),
    ("a binary default's high byte read through the code page", "sql/drivers/mysql/mysql_metadata_catalogue.cpp",
     "IsBinaryType(typeName) && MayHaveLostBytes(*query, defaultColumn)",
     "false && MayHaveLostBytes(*query, defaultColumn)", (["test_dataset_mysql"], "MySQLDefaultsTest.BinaryDefaults")),
    ("a wide parameter's refusal without its name", "sql/drivers/mysql/mysql_statement.cpp",
     "  } catch (const EZSQLException& e) {\n    // A statement has many parameters",
     "  } catch (const EZSQLException& e) {\n    throw;\n    // A statement has many parameters",
     (["test_mysql_statements"], "MySQLSetterWrites.(Wide|ARefusedParameter)")),
    ("malformed UTF-8 read as U+FFFD", "sql/drivers/mysql/mysql_result_text.cpp",
     "      refusal = {true, static_cast<unsigned char>(utf8[i])};\n      return false;\n    }\n    if (point < 0x10000)",
     "      point = 0xFFFD;\n      ++i;\n    }\n    if (point < 0x10000)", (["test_mysql_parse"], "MySQLResultText")),
    ("a zero byte ends a cached text", "sql/core/dbc/row_accessor.h",
     "return {reinterpret_cast<const char*>(data + kTextCountSize), std::min<std::size_t>(count, room)};",
     "return {reinterpret_cast<const char*>(data + kTextCountSize),"
     " strnlen(reinterpret_cast<const char*>(data + kTextCountSize), std::min<std::size_t>(count, room))};",
     (["test_sqlcore_rows", "test_mysql_statements", "test_dataset_mysql"],
      "RowTexts|RowConversions|OneRow|MySQLResultSet.TextsHoldingNul|MySQLZeroBytes")),
    ("the direct slot store cuts at a zero byte", "sql/drivers/mysql/mysql_result_set.cpp",
     "return TZRowAccessor::StoreFittingText(slot, text, length);",
     "return TZRowAccessor::StoreFittingText(slot, text, strnlen(text, length));",
     (["test_mysql_statements", "test_dataset_mysql"], "MySQLResultSet.TextsHoldingNul|MySQLZeroBytes")),
    ("an edit posts a text cut at its zero byte", "sql/dataset/dataset_utils.cpp",
     "resultSet->UpdateString(column, accessor->GetString(index, isNull));",
     "resultSet->UpdateString(column, accessor->GetString(index, isNull).c_str());",
     (["test_dataset_mysql"], "MySQLZeroBytes")),
    ("fast read: a string field's text read one byte short", "sql/dataset/ro_dataset.cpp",
     "if (rowAccessor_->ReadOwnText(column, value, isNull)) return true;",
     "if (rowAccessor_->ReadOwnText(column, value, isNull)) return value.remove_suffix(!value.empty()), true;",
     FIELD_READS),
    ("fast read: a moment kept as a moment read a microsecond late", "sql/dataset/ro_dataset.cpp",
     "  else if (!rowAccessor_->ReadOwnType(column, stTimestamp, value, isNull)) value",
     "  else if (rowAccessor_->ReadOwnType(column, stTimestamp, value, isNull)) value += 1.0 / 86400e6;\n"
     "  else value", FIELD_STATES),
    ("fast read: an eight-byte field value copied one byte short", "sql/dataset/ro_dataset.cpp",
     "case 8: std::memcpy(buffer, data, 8); break;", "case 8: std::memcpy(buffer, data, 7); break;",
     FIELD_STATES),
    ("fast read: a nine of a short whole number read as zero", "sql/core/dbc/column_text.h",
     "digits = digits * 10 + (text[i] - '0');", "digits = digits * 10 + (text[i] - '0') % 9;",
     (["test_sqlcore_base"], "ColumnText")),
    ("fast read: a deleted row listed as the usual rows", "sql/dataset/ro_dataset.cpp",
     "if (showRecordTypes_ == kUsual && !resultSet_->RowDeleted()) return true;",
     "if (showRecordTypes_ == kUsual) return true;", (["test_dataset_mysql"], "MySQLQueryEditTest.ARowDeleted")),
    ("fast read: a MySQL text stored without its conversion", "sql/drivers/mysql/mysql_result_set.cpp",
     "if (step.Convert && HoldsNonAscii({text, length}))",
     "if (!step.Convert && HoldsNonAscii({text, length}))",
     (["test_mysql_statements"], "MySQLResultSet")),
    ("store plan: a MySQL BIGINT cached as a 32-bit integer", "sql/drivers/mysql/mysql_result_set.cpp",
     "case stLong: step.Kind = TZStoreKind::Long;", "case stLong: step.Kind = TZStoreKind::Integer;",
     (["test_mysql_statements"], "MySQLResultSet.CachedRows")),
    ("store plan: a MySQL double cached through a float", "sql/drivers/mysql/mysql_result_set.cpp",
     "TZRowAccessor::StoreOwnType(slot, static_cast<double>(ColumnFloatOrZero(text, length)));",
     "TZRowAccessor::StoreOwnType(slot, static_cast<double>(static_cast<float>(ColumnFloatOrZero(text, length))));",
     (["test_mysql_statements"], "MySQLResultSet.CachedRows")),
    ("store plan: a MySQL text cached one byte short", "sql/drivers/mysql/mysql_result_set.cpp",
     "return TZRowAccessor::StoreFittingText(slot, text, length);",
     "return TZRowAccessor::StoreFittingText(slot, text, length - (length > 0));",
     (["test_mysql_statements"], "MySQLResultSet.CachedRows")),
    # The judge's own plumbing: a client kept running must not lose what it printed.
    ("the kept client's last line of a script is lost", "tests/fixtures/mariadb/client_session.h",
     "        output.resize(output.size() - last.size());\n",
     "        output.resize(output.size() - last.size());\n"
     "        output.resize(output.size() > 1 ? output.rfind('\\n', output.size() - 2) + 1 : 0);\n",
     (["test_dataset_mysql_values"], "EveryValueOfEveryType.*Cp1250|EveryValueAppendedIs|EveryValueAsADefault")),
    # Fields reading the browsed record's slots themselves.
    ("browsed read: a null whole number read as its slot's bytes", "platform/db/typed_fields.cpp",
     "if (const char* value = BrowsedValue(isNull)) return isNull ? 0 : FromNative(value);",
     "if (const char* value = BrowsedValue(isNull)) return FromNative(value);", FIELD_STATES),
    ("browsed read: a 64-bit whole number read as 32 bits", "platform/db/typed_fields.cpp",
     "return isNull ? 0 : ReadUnaligned<int64_t>(value);",
     "return isNull ? 0 : static_cast<int32_t>(ReadUnaligned<int64_t>(value));", FIELD_READS),
    ("browsed read: a double read through a float", "platform/db/typed_fields.cpp",
     "return isNull ? 0.0 : ReadUnaligned<double>(value);",
     "return isNull ? 0.0 : static_cast<float>(ReadUnaligned<double>(value));", FIELD_READS),
    ("browsed read: a moment read a microsecond late", "platform/db/typed_fields.cpp",
     "return isNull ? 0.0 : ReadUnaligned<double>(browsed);",
     "return isNull ? 0.0 : ReadUnaligned<double>(browsed) + 1.0 / 86400e6;", FIELD_READS),
    ("browsed read: slots offered without the record's header", "sql/dataset/ro_dataset.cpp",
     "SetBrowsedSlot(field, kRowHeaderSize + rowAccessor_->ColumnOffsets()[i]);",
     "SetBrowsedSlot(field, rowAccessor_->ColumnOffsets()[i]);", FIELD_READS),
    ("scroll: the one-record window moves without trading its buffers", "platform/db/dataset_buffers.cpp",
     "std::swap(buffers_[from], buffers_[to]);", "std::swap(buffers_[from], buffers_[from]);",
     (["test_db_dataset", "test_dataset_sqlite_values"], "DataSet|SQLiteValueKindsTest.EveryValueOfEveryType")),
    ("scroll: a dataset's only data source is not told of events", "platform/db/dataset.cpp",
     "if (!dataSources_.empty()) TellDataSources(event, info);",
     "if (dataSources_.size() > 1) TellDataSources(event, info);", (["test_db_dataset"], "DataLinks|MasterLinks")),
    # The cached set's own-type reads: one table entry per column, no second state check.
    ("own-type read: a column read by another type's bits", "sql/core/dbc/row_accessor.h",
     "    return read->Type == type ? read : nullptr;", "    return read;",
     (["test_sqlcore_cached"], "CachedResultSet.OwnTypeReadsKeepEveryGettersRules")),
    ("own-type read: a text held apart read from its slot", "sql/core/dbc/row_accessor.h",
     "read->AnyLength ? HeldText(slot + 1) : nullptr", "nullptr",
     (["test_sqlcore_rows"], "RowTexts")),
    ("own-type read: a text's room one byte short", "sql/core/dbc/row_accessor.cpp",
     "readSlots_.push_back({columnOffsets_[i], length - kTextSlotExtra,",
     "readSlots_.push_back({columnOffsets_[i], length - kTextSlotExtra - 1,",
     (["test_sqlcore_rows"], "RowTexts")),
    ("own-type read: a column's entry at the next column's slot", "sql/core/dbc/row_accessor.cpp",
     "readSlots_.push_back({columnOffsets_[i],", "readSlots_.push_back({columnsSize_,",
     (["test_sqlcore_cached"], "CachedResultSet.OwnTypeReadsKeepEveryGettersRules")),
    ("own-type read: a closed set read without its accessor's check", "sql/core/dbc/cached_result_set.cpp",
     "    if (accessor && accessor->ReadOwnType(columnIndex, SQLType, value, LastWasNull)) return value;",
     "    if (accessor->ReadOwnType(columnIndex, SQLType, value, LastWasNull)) return value;",
     (["test_sqlcore_cached"], "CachedResultSet.OwnTypeReadsKeepEveryGettersRules")),
    # Fresh rows taken as one run of the pool and marked as they are listed;
    # the row list's first part found as its block 0.
    ("row run: a run of rows taken one slot wide", "sql/core/dbc/row_pool.h",
     "    next_ += count * slotSize_;", "    next_ += slotSize_;",
     (["test_sqlcore_rows", "test_sqlite_statements"], "RowPool|LongRunsOfPlainRows|RowsAmongOddOnes")),
    ("row run: rows of a run marked but not listed", "sql/core/dbc/row_accessor.h",
     "          buffers[i] = buffer;\n", "", (["test_sqlite_statements"], "LongRunsOfPlainRows|RowsAmongOddOnes")),
    ("row list: the first part's new memory not made block 0 after a batch", "sql/core/dbc/row_list.cpp",
     "      blocks_.front() = head_.data();\n", "",
     (["test_sqlcore_rows", "test_sqlite_statements"], "RowList|LongRunsOfPlainRows|RowsAmongOddOnes")),
    # The row an edit or delete reaches: the row condition and the count before the change.
    ("a MySQL edit or delete is not counted before it runs", "sql/drivers/mysql/mysql_resolver.h",
     "bool CountsRowsBeforeChange() override { return true; }",
     "bool CountsRowsBeforeChange() override { return false; }", ROW_IDENTITY),
    ("a MySQL edit or delete has no row limit", "sql/drivers/mysql/mysql_resolver.h",
     'AnsiString SingleRowClause() override { return " LIMIT 1"; }',
     "AnsiString SingleRowClause() override { return AnsiString(); }", ROW_IDENTITY),
    ("a MySQL row condition compares a text under its collation", "sql/drivers/mysql/mysql_resolver.cpp",
     "return type == stString || type == stUnicodeString || type == stAsciiStream || type == stUnicodeStream;",
     "return false;", ROW_IDENTITY),
    ("a MySQL row condition leaves TEXT, BLOB and BIT columns out", "sql/drivers/mysql/mysql_resolver.cpp",
     "Metadata->IsSearchable(column) && type != stUnknown && !IsServerUpdated(column);",
     "Metadata->IsSearchable(column) && type != stUnknown && !IsStreamSQLType(type) && !IsServerUpdated(column);",
     ROW_IDENTITY),
    ("a MySQL row condition compares a BIT value as a number", "sql/drivers/mysql/mysql_resolver.cpp",
     '  if (type == stBinaryStream) return "CAST(" + quotedName + " AS BINARY)=?";\n', "", ROW_IDENTITY),
    ("rows that differ in a column the condition leaves out are taken as equal", "sql/core/dbc/generic_resolver.cpp",
     "tableColumns > 0 && static_cast<int>(compared.size()) >= tableColumns;",
     "tableColumns >= 0;", ROW_IDENTITY),
    ("a MySQL row condition compares a FLOAT read rounded as an exact number", "sql/drivers/mysql/mysql_resolver.cpp",
     '  if (Facts(column).roundedText) return "CAST(CAST(" + quotedName + " AS CHAR) AS DOUBLE)=?";\n', "",
     ROW_IDENTITY),
    ("a key of a number read rounded is taken as naming one row", "sql/core/dbc/generic_resolver.cpp",
     "CountsRowsBeforeChange() && (!whereIsKey_ || !ConditionExact());", "CountsRowsBeforeChange() && !whereIsKey_;",
     ROW_IDENTITY),
    ("rows alike in a number read rounded are taken as equal", "sql/core/dbc/generic_resolver.cpp",
     "return ConditionExact() && tableColumns > 0", "return tableColumns > 0", ROW_IDENTITY),
    ("a MySQL row condition compares a BLOB, BIT or spatial value by its first 8 bytes", "sql/drivers/mysql/mysql_resolver.cpp",
     'if (type == stBinaryStream) return "CAST(" + quotedName + " AS BINARY)=?";',
     'if (type == stBinaryStream) return "LEFT(CAST(" + quotedName + " AS BINARY),8)=LEFT(?,8)";', ROW_IDENTITY),
    ("a MySQL row condition leaves DATE, TIME and DATETIME columns out", "sql/drivers/mysql/mysql_resolver.cpp",
     "Metadata->IsSearchable(column) && type != stUnknown && !IsServerUpdated(column);",
     "Metadata->IsSearchable(column) && type != stUnknown && type != stTimestamp && type != stDate &&\n"
     "         type != stTime && !IsServerUpdated(column);", ROW_IDENTITY),
    ("a MySQL row condition compares a TEXT under its collation only", "sql/drivers/mysql/mysql_resolver.cpp",
     "return type == stString || type == stUnicodeString || type == stAsciiStream || type == stUnicodeStream;",
     "return type == stString || type == stUnicodeString;", ROW_IDENTITY),
    ("rows are judged equal by a column listing from before another session altered the table",
     "sql/core/dbc/generic_resolver.cpp", "Ref<IZResultSet> listing = FreshColumnListing(column);\n  int tableColumns",
     "Ref<IZResultSet> listing = DatabaseMetadata->GetColumns(Metadata->GetCatalogName(column),"
     " Metadata->GetSchemaName(column), DatabaseMetadata->AddEscapeCharToWildcards(table), \"\");\n  int tableColumns",
     ROW_IDENTITY),
    ("a query naming its table twice is changed as one table", "sql/core/dbc/generic_resolver.cpp",
     "    if (Metadata->IsTableRepeated(i)) throw EZSQLException(Format(SZTableRepeated, {name}));\n", "", ROW_IDENTITY),
    ("a view's rows alike in its columns are taken as equal rows of its table", "sql/core/dbc/generic_resolver.cpp",
     "  if (IsView(column)) return false;\n", "", ROW_IDENTITY),
    ("the selected part of a composite key taken as the key", "sql/core/dbc/generic_resolver.cpp",
     "      if (!found) {\n        // A key the query does not select cannot identify the row.\n"
     "        WhereColumns.clear();\n        break;\n      }\n",
     "      if (!found) continue;\n", ROW_IDENTITY),
    ("a moment read with the day of the row before in the same month", "sql/core/sysutils.cpp",
     "head == memo->Head && dayAndSpace == memo->DayAndSpace;", "head == memo->Head;", ROW_IDENTITY),
    ("a counted MySQL change keeps its row limit, so a second row matching goes unseen",
     "sql/core/dbc/generic_resolver.cpp", "if (equalRows) sql += SingleRowClause();", "sql += SingleRowClause();",
     ROW_RACE),
    ("a change that reached several rows is kept", "sql/core/dbc/generic_resolver.cpp",
     "if (guarded) CloseRowGuard(!wrongCount);", "if (guarded) CloseRowGuard(true);", ROW_RACE),
    ("a MySQL change runs in a transaction of its own inside the user's", "sql/drivers/mysql/mysql_resolver.cpp",
     "  if (InTransaction())\n", "  if (false)\n", ROW_RACE),
    # Values of a new row: what the user set, NULL included; defaults only for fields never assigned.
    ("a NULL the user set is sent as the column's default", "sql/core/dbc/generic_resolver.cpp",
     "if (withDefaults && !row.IsAssigned(column))", "if (withDefaults)", DEFAULTS),
    ("a NULL the user set is filled with the column's default", "sql/core/dbc/generic_resolver.cpp",
     "if (rowAccessor->IsAssigned(i) || !HasTable(i)) continue;",
     "if (!rowAccessor->IsNull(i) || !HasTable(i)) continue;", DEFAULTS),
    ("a field never assigned is written to the new row as NULL", "sql/dataset/dataset_utils.cpp",
     "  if (!accessor->IsAssigned(index)) return;\n", "", DEFAULTS),
    ("a new row takes the default the table had when the query was described", "sql/core/dbc/generic_resolver.cpp",
     "  DatabaseMetadata->ClearCache();\n  return DatabaseMetadata->GetColumns", "  return DatabaseMetadata->GetColumns",
     DEFAULTS),
    ("a new row takes the default listed in an earlier pass of posts", "sql/core/dbc/cached_result_set.cpp",
     "  if (!InitialRowsList.empty() && Resolver) Resolver->BeginPosts(this);\n", "", DEFAULTS),
    ("the defaults are listed once per new row", "sql/core/dbc/generic_resolver.cpp",
     "  if (passDefaults_) return *passDefaults_;\n", "", DEFAULTS),
    ("a row wider than a record fails by a bare range error", "sql/dataset/ro_dataset.cpp",
     "    CheckRecordFits();\n", "", DEAD_ENDS),
    ("a MySQL narrow getter wraps a number it cannot hold", "sql/drivers/mysql/mysql_result_set.cpp",
     "value < std::numeric_limits<T>::min() ||\n      value > std::numeric_limits<T>::max())",
     "false)",
     (["test_mysql_statements"], "MySQLResultSet.NarrowGetters")),
    ("a MySQL whole-number getter reads a fraction, an exponent or a letter as 0", "sql/drivers/mysql/mysql_result_set.cpp",
     "if (!TryColumnWholeNumber(text, std::strlen(text), value) ||",
     "if (!TryColumnWholeNumber(text, std::strlen(text), value)) return 0;\n  if (",
     (["test_mysql_statements"], "MySQLResultSet.NarrowGetters")),
    ("a \"?\" sent for bytes with no character reads as a real one", "sql/drivers/mysql/mysql_result_set.cpp",
     "  while (lossy.Next()) origin.SentAlike.insert(lossy->GetString(1));\n", "", SENT_QUESTION_MARKS),
    ("a \"?\" of a column holding bytes with no character is refused whatever it stands for",
     "sql/drivers/mysql/mysql_result_set.cpp",
     "  if (origin.State == TState::Lossy && origin.SentAlike.find(text) == origin.SentAlike.end()) return;\n", "",
     SENT_QUESTION_MARKS),
    ("only the first text sent alike of a column listed", "sql/drivers/mysql/mysql_result_set.cpp",
     "charset + \") AS BINARY)\";", "charset + \") AS BINARY) LIMIT 1\";", SENT_QUESTION_MARKS),
    ("bytes with no character looked for as their UTF-8 comes back", "sql/drivers/mysql/mysql_result_set.cpp",
     "CAST(CONVERT(CONVERT(\" + column + \" USING utf8mb4) USING \" +", "CAST(CONVERT(\" + column + \" USING \" +",
     SENT_QUESTION_MARKS),
    ("a column's character set without a character for some bytes taken for one with all",
     "sql/drivers/mysql/mysql_result_set.cpp", '{"utf8mb4", "utf8mb3", "utf8", "ucs2",', '{"cp1250", "big5", "utf8mb4", "utf8mb3", "utf8", "ucs2",',
     SENT_QUESTION_MARKS),
    ("rows stored into a cache skip the check of a sent \"?\"", "sql/drivers/mysql/mysql_result_set.cpp",
     "  if (MaySendAlike(i, {text, length})) CheckSentAlike(i + 1, {text, length});\n", "", SENT_QUESTION_MARKS),
    ("the getters skip the check of a sent \"?\"", "sql/drivers/mysql/mysql_result_set.cpp",
     "  if (MaySendAlike(columnIndex - 1, result)) CheckSentAlike(columnIndex, result);\n", "", SENT_QUESTION_MARKS),
    ("a streamed result made updatable caches a \"?\" it cannot check", "sql/drivers/mysql/mysql_result_set.cpp",
     "    case TState::Streamed:\n", "    case TState::Streamed:\n      return;\n",
     (["test_dataset_mysql"], "MySQLRefusedRows")),
    ("a row holding a refused value is dropped from its cache", "sql/drivers/mysql/mysql_result_set.cpp",
     "      dest.MarkRefused(i + 1);\n", "      throw;\n", REFUSED_ROWS),
    ("a refused value in a cache row reads as NULL", "sql/core/dbc/row_accessor.h",
     "    if (mark == kRefusedByte) RaiseRefused(rowBuffer_, columnIndex);\n", "", REFUSED_ROWS),
    ("a field reads the slot of a refused value as NULL", "platform/db/dataset.h",
     "  if (static_cast<unsigned char>(*slot) > kSlotNullMarks) return nullptr;\n", "", REFUSED_ROWS),
    ("a record stops at a value its result refuses", "sql/dataset/dataset_utils.cpp",
     "    accessor->MarkRefused(c.index);\n", "    throw;\n", REFUSED_ROWS),
    ("a refused value at the start of a run of slots leaves the run uncopied", "sql/dataset/dataset_utils.cpp",
     "    if (!source || c.sourceOffset < 0) {\n",
     "    if (!source || c.sourceOffset < 0 || source->Columns()[c.sourceOffset] == kRefusedByte) {\n", REFUSED_ROWS),
    ("own-type read: the entries without the one for no column", "sql/core/dbc/row_accessor.cpp",
     "  readSlots_.push_back({0, 0, stUnknown, false});\n", "",
     (["test_sqlcore_cached"], "CachedResultSet.OwnTypeReadsKeepEveryGettersRules")),
    # Found by an outside check: each must be caught by the value or row oracle.
    ("typographic quotes folded to plain ones on a session in a code page", "sql/drivers/mysql/mysql_statement.cpp",
     "  const AnsiString escaped = mysqlConnection_->EscapeString(value);\n",
     "  AnsiString folded = value;\n"
     "  if (!mysqlConnection_->IsUtf8Session())\n"
     "    for (char& c : folded) if (c == '\\x84' || c == '\\x93') c = '\"';\n"
     "  const AnsiString escaped = mysqlConnection_->EscapeString(folded);\n", APPENDS),
    ("an empty text on a new row is stored as the column's default", "sql/core/dbc/generic_resolver.cpp",
     "    if (withDefaults && !row.IsAssigned(column)) statement->SetDefaultValue(index, Metadata->GetDefaultValue(column));\n",
     "    if (withDefaults && !row.IsAssigned(column)) statement->SetDefaultValue(index, Metadata->GetDefaultValue(column));\n"
     "    bool blank = false;\n"
     "    if (withDefaults && row.IsAssigned(column) && !row.IsNull(column) && row.GetString(column, blank).empty()) {\n"
     "      statement->SetDefaultValue(index, Metadata->GetDefaultValue(column));\n"
     "      statement->SetNull(index, stString);\n"
     "      continue;\n"
     "    }\n", APPENDS),
    ("a wide text goes to the code page through another one (ů as ű)", "sql/core/dbc/code_page_text.cpp",
     "    const char byte = AnsiCharFromWide(c, '\\0');",
     "    const char byte = c == u'\\u016F' ? '\\xFB' : AnsiCharFromWide(c, '\\0');", WIDE_WRITES),
    ("a zero day reads as the last day of the month before", "sql/core/sysutils.cpp",
     "  if (day < 0 || !TryEncodeDate(century * 100 + year, month, day, date)) return false;\n",
     "  if (day < 0 || !TryEncodeDate(century * 100 + year, month, day == 0 ? 1 : day, date)) return false;\n"
     "  if (day == 0) date -= 1;\n", EVERY_READ),
    ("the row condition drops its last column", "sql/core/dbc/generic_resolver.cpp",
     "      if (CheckKeyColumn(i)) WhereColumns.push_back",
     "      if (CheckKeyColumn(i) && i < Metadata->GetColumnCount()) WhereColumns.push_back", ROW_ORACLE),
    ("the last cached change is not sent", "sql/core/dbc/cached_result_set.cpp",
     "    PostRowUpdates(OldRowAccessor.get(), NewRowAccessor.get());\n",
     "    if (!CachedUpdates || InitialRowsList.size() > 1) PostRowUpdates(OldRowAccessor.get(), NewRowAccessor.get());\n",
     ROW_ORACLE),
    ("a \"?\" of a derived table or a common table expression read as a real one",
     "sql/drivers/mysql/mysql_result_set.cpp",
     "    origin.State = TZValueOrigin::TState::Untraced;\n    return;\n", "    return;\n", UNTRACED),
    ("a \"?\" of a computed column read as a real one", "sql/drivers/mysql/mysql_result_set.cpp",
     "    } else {\n      origin.State = TZValueOrigin::TState::Untraced;\n    }\n", "    }\n", UNTRACED),
    ("a read-only streamed result's getters pass a \"?\" as sent", "sql/drivers/mysql/mysql_result_set.cpp",
     "  if (MaySendAlike(columnIndex - 1, result)) CheckSentAlike(columnIndex, result);\n",
     "  if (origins_[columnIndex - 1].State != TZValueOrigin::TState::Streamed && MaySendAlike(columnIndex - 1, result))\n"
     "    CheckSentAlike(columnIndex, result);\n", UNTRACED),
    ("a FLOAT read as the six digits the server sends", "sql/drivers/mysql/mysql_result_set.cpp",
     "  origin.Float = plainDriver_->GetFieldType(field) == MYSQL_TYPE_FLOAT &&",
     "  origin.Float = false && plainDriver_->GetFieldType(field) == MYSQL_TYPE_FLOAT &&", FLOATS),
    ("a FLOAT's six digits judged as a double, so that 0.1 counts as rounded", "sql/drivers/mysql/mysql_result_set.cpp",
     "\" AS CHAR) AS FLOAT)\";", "\" AS CHAR) AS DOUBLE)\";", FLOATS),
    ("a refused TEXT value reads as NULL in a dataset", "sql/core/dbc/row_accessor.cpp",
     "  if (mark == kRefusedByte) RaiseRefused(buffer, columnIndex);\n  if (mark != 0) return nullptr;\n",
     "  if (mark != 0) return nullptr;\n", REFUSED_ROWS),
    ("a flag's literal default is taken as true when it is the first member", "sql/drivers/mysql/mysql_metadata_catalogue.cpp",
     'result = (value == "y" || value == "Y") ? "1" : "0";',
     'result = value == FirstEnumValue(typeArguments) ? "1" : "0";', DEFAULTS),
    ("a refused value is taken as NULL by the row condition", "sql/core/dbc/generic_resolver.cpp",
     "    if (oldRowAccessor->IsNull(param.ColumnIndex)) {",
     "    if (oldRowAccessor->IsRefused(param.ColumnIndex) || oldRowAccessor->IsNull(param.ColumnIndex)) {", NULL_TWIN),
    ("a session that is not strict is taken as strict for a Boolean parameter", "sql/drivers/mysql/mysql_statement.cpp",
     'if (mode.find("STRICT_") != AnsiString::npos) return sql;',
     'if (mode.find("STRICT_") == AnsiString::npos) return sql;', LAX_BOOLEANS),
    ("a MySQL edit counts the rows it changed, not those it matched", "sql/drivers/mysql/mysql_resolver.cpp",
     '  if (info && std::sscanf(info, "Rows matched: %d", &matched) == 1) return matched;\n', "", ONLY_CHANGED_ROWS),
]


if __name__ == "__main__":
    sys.exit(plant_faults.main(__file__, FAULTS))
