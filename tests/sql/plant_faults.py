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
DATES = (["test_sqlcore_base"], "SqlDates")

# (what, file, text as it is, text with the fault, (targets, ctest regex that must fail))
FAULTS = [
    ("a read of a NULL blob stores an empty one", "sql/core/dbc/row_accessor_getters.cpp",
     "return blob ? blob : MakeRef<TZAbstractBlob>();", "return blob ? blob : BlobForWriting(columnIndex);", NULLS),
    ("a decimal parameter goes in exponent form", "sql/core/dbc/emulated_prepared_statement.cpp",
     "literal = DecimalLiteral(manager.GetAsFloat(value));",
     "literal = FiniteNumberLiteral(manager.GetAsFloat(value));", SETTERS),
    ("a decimal parameter loses its last digit", "sql/core/dbc/emulated_prepared_statement.cpp",
     "AnsiString text = FiniteNumberLiteral(value);\n",
     "AnsiString text = FiniteNumberLiteral(value);\n  if (text.size() > 17 && text.find('E') == AnsiString::npos) text.pop_back();\n",
     SETTERS),
    ("a decimal read loses a digit", "sql/core/dbc/column_text.cpp",
     "if (ec == std::errc() && (ptr == end || *ptr == '\\0')) return value;",
     "if (ec == std::errc() && (ptr == end || *ptr == '\\0')) return length > 9 ? std::trunc(value * 10) / 10 : value;",
     READS),
    ("a moment read loses its last microsecond digit", "sql/core/sysutils.cpp",
     "value = WithTimeOfDay(date, hour, minute, seconds);",
     "value = WithTimeOfDay(date, hour, minute, std::floor(seconds * 1e5) / 1e5);", READS),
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
     "value = WithTimeOfDay(day, hour, minute, seconds);",
     "value = WithTimeOfDay(day - (dayOfMonth == 1), hour, minute, seconds);",
     (READS[0] + DATES[0], f"{READS[1]}|{DATES[1]}")),
    ("a fraction's digit weights are made by multiplying", "sql/core/sysutils.cpp",
     "w = weight, weight /= 10;", "w = weight, weight *= 0.1;", DATES),
    ("a moment read in one pass drops its fraction's last digit", "sql/core/sysutils.cpp",
     "for (std::size_t i = 20; i < length; ++i) {", "for (std::size_t i = 20; i + 1 < length; ++i) {", DATES),
    ("a date reads the day before on the first of a month", "sql/core/sysutils.cpp",
     "  if (text[10] == '\\0') {\n    value = date;", "  if (text[10] == '\\0') {\n    value = date - (day == 1);", READS),
    ("a DOUBLE column cannot be read at all", "sql/drivers/mysql/mysql_result_set.cpp",
     "    case MYSQL_TYPE_DOUBLE:\n      return stDouble;",
     "    case MYSQL_TYPE_DOUBLE:\n      throw Exception(SZUnknownMySQLDataType);", READS),
    ("a moment with a fraction reads the day before on the first of a month", "sql/core/sysutils.cpp",
     "  value = WithTimeOfDay(date, hour, minute, seconds);",
     "  value = WithTimeOfDay(date - (day == 1), hour, minute, seconds);", READS),
    ("a date of the general reader is a day early", "sql/core/sysutils.cpp",
     "result = EncodedDate(DatePart(text, 1, 4), DatePart(text, 6, 2), DatePart(text, 9, 2));",
     "result = EncodedDate(DatePart(text, 1, 4), DatePart(text, 6, 2), DatePart(text, 9, 2)) - 1;", READS),
    ("an expression default goes as text", "sql/drivers/mysql/mysql_metadata_catalogue.cpp",
     "IsQuotedDefaultType(type) && !expression && ", "IsQuotedDefaultType(type) && ", DEFAULTS),
    ("a wide text's Windows-1250 letter is swapped", "sql/drivers/mysql/mysql_statement.cpp",
     ": ExactAnsiText(value.VUnicodeString));",
     ": [&] { WideString w = value.VUnicodeString; for (char16_t& c : w) if (c == 0x017E) c = 0x0161;"
     " return ExactAnsiText(w); }());", WIDE),
    ("a wide text goes through Windows-1250 on a UTF-8 session", "sql/drivers/mysql/mysql_statement.cpp",
     "mysqlConnection_->IsUtf8Session() ? AnsiString(", "false ? AnsiString(", WIDE),
    ("a wide text reads through Windows-1250 on a UTF-8 session", "sql/drivers/mysql/mysql_result_set.cpp",
     "return utf8_ ? Utf8ToWide(", "return false ? Utf8ToWide(", WIDE),
    ("a binary column's default goes unquoted", "sql/drivers/mysql/mysql_metadata_catalogue.cpp",
     "    case stUnicodeString:\n    case stBytes:\n", "    case stUnicodeString:\n", DEFAULTS),
    ("a generated column is written by posts", "sql/drivers/mysql/mysql_metadata_catalogue.cpp",
     "UpdateColumnAccess(*result, UpperCase(extra)", "UpdateColumnAccess(*result, true || UpperCase(extra)",
     ("test_dataset_mysql", "MySQLDeadEnds")),
]


if __name__ == "__main__":
    sys.exit(plant_faults.main(__file__, FAULTS))
