#!/usr/bin/env python3
"""Plants faults in the drivers other than MySQL (and the row cache they share)
one at a time; the tests that must notice each run against their peers
(sqlite3, psql, the ODBC drivers, Firebird, the client doubles). See
tests/support/plant_faults.py.

    python3 tests/sql/drivers/plant_faults.py [part of a fault's name]
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "support"))
import plant_faults  # noqa: E402

SQLITE = (["test_sqlite_statements"], "ValuesOfAnotherStorageClass")
SQLITE_TX = (["test_sqlite_statements"], "AutoCommitWritesSurvive")
PG_TX = (["test_postgresql_driver"], "AutoCommitOffWithoutIsolation")
ADO_TX = (["test_ado_driver"], "ChangingTheLevelCommits")
ASA_UNSIGNED = (["test_asa"], "ASAUnsigned|ASATypes")
LAST_HALF_MS = (["test_rtl_datetime", "test_interbase"], "LastHalfMillisecond")
ORACLE_NUMBER = (["test_oracle"], "ANumberWithoutPrecision|ColumnsMapTypes")
TEXT_NUMBERS = (["test_sqlcore_rows", "test_asa"], "RowConversions|ASADecimalText")

ADO_OUT = (["test_ado_statements"], "OutputParametersComeBackWhole")
# The write sweeps; planted with VX_FULL_WRITE_SWEEP=1, as a test run takes one path per column.
SQLITE_WRITES = (["test_dataset_sqlite_values"], "SQLiteValueKindsTest.EveryValueWritten")
PG_WRITES = (["test_dataset_postgresql_values"], "PostgreSQLValueKindsTest.EveryValueWritten.*Cp1250")
PG_UTF8_WRITES = (["test_dataset_postgresql_values"], "PostgreSQLValueKindsTest.EveryValueWritten.*Utf8")
ADO_WRITES = (["test_ado_values"], "AdoValueKindsTest.EveryValueWritten.*SQLite")
FIREBIRD_ROUNDING = (["test_interbase"], "AValueItsColumnWouldRound")

# (what, file, text as it is, text with the fault, (targets, ctest regex that must fail))
FAULTS = [
    # Reads of values of another storage class (SQLite).
    ("SQLite: a BLOB in a text column cut at its first zero byte", "sql/drivers/sqlite/sqlite_result_set.cpp",
     "  if (value.Storage == SQLITE_BLOB_STORAGE && typedRows_) return static_cast<std::size_t>(value.Length);\n",
     "", SQLITE),
    ("SQLite: a text that is no whole number read as 0", "sql/drivers/sqlite/sqlite_result_set.cpp",
     'RefuseValue(columnIndex, text, "a whole number");', "return 0;", SQLITE),
    ("SQLite: a text that is no number read as 0", "sql/drivers/sqlite/sqlite_result_set.cpp",
     'RefuseValue(columnIndex, text, "a number");', "return 0;", SQLITE),
    ("SQLite: a moment without seconds read as midnight", "sql/drivers/sqlite/sqlite_utils.cpp",
     '  if (form.size() == timeAt + 5 && form[timeAt + 2] == \':\') form += ":00";\n', "", SQLITE),
    ("SQLite: a unix time in a DATETIME read as a day number", "sql/drivers/sqlite/sqlite_result_set.cpp",
     '  RefuseValue(columnIndex, text, type == stTime ? "a time" : type == stDate ? "a date" : "a moment");',
     "  return ColumnTimestamp(text, LastWasNull);", SQLITE),
    ("SQLite: a moment with \"T\" refused", "sql/drivers/sqlite/sqlite_utils.cpp",
     "form[timeAt - 1] == 'T'", "form[timeAt - 1] == 'X'", SQLITE),
    # Transactions without an isolation level (write paths).
    ("SQLite: auto-commit off under tiNone commits each statement", "sql/drivers/sqlite/sqlite_connection.cpp",
     "bool TZSQLiteConnection::InExplicitTransaction() { return !GetAutoCommit(); }",
     "bool TZSQLiteConnection::InExplicitTransaction() {\n"
     "  return GetTransactIsolationLevel() != tiNone && !GetAutoCommit();\n}", SQLITE_TX),
    ("PostgreSQL: auto-commit off under tiNone commits each statement",
     "sql/drivers/postgresql/postgresql_connection.h",
     "return GetTransactIsolationLevel() != tiNone || !GetAutoCommit();",
     "return GetTransactIsolationLevel() != tiNone;", PG_TX),
    ("ADO: auto-commit off under tiNone begins no transaction", "sql/drivers/ado/ado_connection.cpp",
     "  if (!IsClosed() && !GetAutoCommit()) BeginTransaction();",
     "  if (!IsClosed() && !GetAutoCommit() && GetTransactIsolationLevel() != tiNone) BeginTransaction();", ADO_TX),
    # Unsigned reads (ASA).
    ("ASA: UNSIGNED BIGINT read as signed", "sql/drivers/asa/asa_sqlda.cpp",
     "case DT_UNSBIGINT: return std::to_string(Read<std::uint64_t>(var));",
     "case DT_UNSBIGINT: return std::to_string(Read<std::int64_t>(var));", ASA_UNSIGNED),
    ("ASA: UNSIGNED BIGINT as a 64-bit signed column", "sql/drivers/asa/asa_utils.cpp",
     '{DT_UNSBIGINT, "DT_UNSBIGINT", stBigDecimal}', '{DT_UNSBIGINT, "DT_UNSBIGINT", stLong}', ASA_UNSIGNED),
    ("ASA: UNSIGNED SMALLINT as a 16-bit signed column", "sql/drivers/asa/asa_utils.cpp",
     '{DT_UNSSMALLINT, "DT_UNSSMALLINT", stInteger}', '{DT_UNSSMALLINT, "DT_UNSSMALLINT", stShort}', ASA_UNSIGNED),
    # Moments and texts the drivers share.
    ("the last half millisecond of a day shown as the next day", "platform/rtl/datetime.cpp",
     "static_cast<double>(magnitude) - exact > kBeforeMidnightMs) --magnitude;",
     "static_cast<double>(magnitude) - exact > 1e9) --magnitude;", LAST_HALF_MS),
    ("a number handed out as text with decimals read as the whole number 0", "sql/core/dbc/row_accessor_slots.h",
     'if (!TryStrToDecimal(text, value)) throw EZSQLException(Format(SZTextIsNot, {text, AnsiString("a whole number")}));',
     "if (!TryStrToDecimal(text, value)) return 0;", TEXT_NUMBERS),
    # Exact numbers without precision (Oracle, read path and catalogue).
    ("Oracle: a NUMBER without precision read through a double", "sql/drivers/oracle/oracle_utils.cpp",
     "variable.Precision == 0 && variable.Scale != kOracleAnyScale", "variable.Precision == 0", ORACLE_NUMBER),
    ("Oracle: a NUMBER without precision in the catalogue as a whole number", "sql/drivers/oracle/oracle_metadata.cpp",
     "query->IsNull(10) ? kOracleAnyScale : query->GetInt(10)", "query->GetInt(10)", ORACLE_NUMBER),
    ("Oracle: a NUMBER without precision read as a text too short for 38 digits",
     "sql/drivers/oracle/oracle_utils.cpp", "constexpr ub2 kAnyNumberTextSize = 64;",
     "constexpr ub2 kAnyNumberTextSize = 22;", ORACLE_NUMBER),
    ("ADO: a long text Windows-1250 lacks a character of read with '?'", "sql/drivers/ado/ado_utils.cpp",
     "  if (VarType(value) == varOleStr) return ExactAnsiText(value.AsWideString());\n", "",
     (["test_ado_statements"], "TextOutsideTheCodePage")),
    ("Firebird: an exact NUMERIC(18,2) handed out as text read through a double", "sql/core/sysutils.cpp",
     "if (plain && digits > 15) {", "if (plain && digits > 15 && text.find('.') == std::string_view::npos) {",
     (["test_interbase"], "AnExactNumericKeeps")),
    ("wide text stored with '?' for what Windows-1250 lacks", "sql/core/dbc/row_accessor_setters.cpp",
     "StoreText(columnIndex, ExactAnsiText(value));", "StoreText(columnIndex, WideToAnsi(value));", TEXT_NUMBERS),
    # Output parameters (ADO) and what a Firebird column would round (write paths).
    ("ADO: a wide output text read in the code page with '?'", "sql/drivers/ado/ado_objects_command.cpp",
     "case BindKind::Text: items[i]->SetValue(ado_odbc::TextValue(bytes())); break;",
     "case BindKind::Text: items[i]->SetValue(Variant(ado_odbc::FromOdbc(bytes()))); break;", ADO_OUT),
    ("ADO: a wide output value handed on in the code page", "sql/drivers/ado/ado_statement.cpp",
     "case varOleStr: DefaultVarManager()->SetAsUnicodeString(result, value.AsWideString()); break;",
     "case varOleStr: DefaultVarManager()->SetAsString(result, value.AsString()); break;", ADO_OUT),
    ("ADO: a moment before 1899-12-30 with its time of day added", "sql/drivers/ado/ado_columns.cpp",
     "return date < 0 ? date - time : date + time;", "return date + time;", ADO_OUT),
    ("ADO: an exact output number through a double", "sql/drivers/ado/ado_objects_command.cpp",
     "case adVarNumeric: return {BindKind::Exact, SQL_C_CHAR, SQL_NUMERIC};",
     "case adVarNumeric: return {BindKind::Float, SQL_C_DOUBLE, SQL_DOUBLE};", ADO_OUT),
    ("ADO: an output value longer than its room cut to it", "sql/drivers/ado/ado_objects_command.cpp",
     "  if (indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) > room)\n"
     "    throw EAdoError(kAdoStateTruncated, Format(kAdoOutputTooLong, {parameter.Name(), IntToStr(int(room))}));\n",
     "  indicator = std::min<SQLLEN>(indicator, SQLLEN(room));\n", ADO_OUT),
    ("Firebird: a number a FLOAT rounds stored rounded", "sql/drivers/interbase/interbase_params_sqlda.cpp",
     "if ((Var(index).sqltype & ~1) != SQL_FLOAT || NullState(index)", "if (true || NullState(index)",
     FIREBIRD_ROUNDING),
    ("Firebird: a fraction of a tick rounded", "sql/drivers/interbase/interbase_params_sqlda.cpp",
     "SqlMomentParts(value).microsecond % kMicrosPerTick != 0", "SqlMomentParts(value).microsecond % 1 != 0",
     FIREBIRD_ROUNDING),
    ("Firebird: a decimal text beyond the scale rounded", "sql/drivers/interbase/interbase_params_sqlda.cpp",
     "if (exact && FractionDigits(Trim(value)) > -var.sqlscale)", "if (exact && FractionDigits(Trim(value)) > 18)",
     FIREBIRD_ROUNDING),
    # Writes judged by each peer's client (the write sweeps).
    ("a float given to a cached double column stored as its binary expansion",
     "sql/core/dbc/row_accessor_setters.cpp",
     "StoreFloat(columnIndex, TypeOf(columnIndex) == stDouble ? FloatAsDecimal(value) : value);",
     "StoreFloat(columnIndex, value);", SQLITE_WRITES),
    ("SQLite: a float parameter written as its binary expansion", "sql/drivers/sqlite/sqlite_statement.cpp",
     "if (type == stFloat && static_cast<long double>(static_cast<float>(number)) == number)",
     "if (false)", SQLITE_WRITES),
    ("the largest float's text refused as an overflow", "sql/core/dbc/row_accessor_slots.h",
     "if (std::isfinite(value) && std::isinf(narrowed)) throw EOverflow(SOverflow);",
     "if (std::isfinite(value) && std::fabs(value) > static_cast<long double>(std::numeric_limits<T>::max()))\n"
     "    throw EOverflow(SOverflow);", PG_WRITES),
    ("PostgreSQL: a varchar(n) field of n bytes on a UTF-8 session", "sql/drivers/postgresql/postgresql_types.cpp",
     "case csJOHAB: case csUTF8: case csMULE_INTERNAL:", "case csJOHAB: case csMULE_INTERNAL:", PG_UTF8_WRITES),
    ("ADO: a timestamp parameter sent as ODBC's structure (milliseconds over SQLite ODBC)",
     "sql/drivers/ado/ado_objects_command.cpp", "} else if (input && binding.io == SQL_PARAM_INPUT) {",
     "} else if (false) {", ADO_WRITES),
    ("Firebird: a decimal text's exponent not counted", "sql/drivers/interbase/interbase_params_sqlda.cpp",
     "return std::max(static_cast<int>(fraction.size()) - exponent, 0);",
     "return static_cast<int>(fraction.size());", FIREBIRD_ROUNDING),
]


if __name__ == "__main__":
    sys.exit(plant_faults.main(__file__, FAULTS))
