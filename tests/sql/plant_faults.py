#!/usr/bin/env python3
"""Plants faults in the conversions of the SQL core, the MySQL driver and the
dataset layer one at a time, rebuilds the test that should catch each and runs
it against the MariaDB fixture: every fault must make it fail. A fault no test
catches is a hole in the value oracle. Not run in CI (each fault is a
rebuild); its last result, with each fault's count of failed checks, is kept
in plant_faults.last beside it.

    python3 tests/sql/plant_faults.py [BUILD_DIR]   (default: build)
"""
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build").resolve()

READS = ("test_dataset_mysql_values", "EveryValueOfEveryType.*Cp1250")
APPENDS = ("test_dataset_mysql_values", "EveryValueAppended")
SETTERS = ("test_mysql_statements", "MySQLSetterWrites")
NULLS = ("test_dataset_mysql", "MySQLNullStreams")
DEFAULTS = ("test_dataset_mysql", "MySQLDefaults")
WIDE = ("test_mysql_statements", "MySQLSetterWrites.Wide")

# (what, file, text as it is, text with the fault, suite)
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
    ("a whole-second moment reads the day before on the first of a month", "sql/core/sysutils.cpp",
     "value = WithTimeOfDay(day, hour, minute, second);",
     "value = WithTimeOfDay(day - (dayOfMonth == 1), hour, minute, second);", READS),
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


def run(command, **kw):
    return subprocess.run(command, cwd=BUILD, capture_output=True, text=True, **kw)


def plant(file, old, new, suite):
    path = ROOT / file
    original = path.read_text()
    if original.count(old) != 1:
        return f"NOT PLANTED ({original.count(old)} matches in {file})"
    path.write_text(original.replace(old, new))
    try:
        target, pattern = suite
        if run(["cmake", "--build", ".", "-j", "3", "--target", target]).returncode != 0:
            return "does not build"
        result = run(["ctest", "-R", pattern, "--output-on-failure"], timeout=1800)
        ran = re.search(r"tests passed, (\d+) tests failed out of (\d+)", result.stdout)
        if not ran or int(ran.group(2)) <= 2:  # the server's start and stop alone
            return "no test ran"
        checks = len(re.findall(r"^(?:\S+:\d+|unknown file): Failure$", result.stdout, re.M))
        return f"caught ({checks} failed checks in {ran.group(1)} tests)" if result.returncode != 0 else "MISSED"
    finally:
        path.write_text(original)


def main():
    lines = []
    for number, (what, file, old, new, suite) in enumerate(FAULTS, 1):
        line = f"{number:2}. {what} ({file}): {plant(file, old, new, suite)}"
        print(line, flush=True)
        lines.append(line)
    # Leave the build as the sources are.
    run(["cmake", "--build", ".", "-j", "3", "--target", *sorted({f[4][0] for f in FAULTS})])
    missed = [l for l in lines if "caught" not in l]
    summary = f"{len(lines) - len(missed)} of {len(lines)} planted faults caught"
    print(summary)
    (pathlib.Path(__file__).with_name("plant_faults.last")).write_text("\n".join(lines + [summary]) + "\n")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
