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
LAST_HALF_MS = (["test_rtl_datetime", "test_interbase"], "LastHalfMillisecond|CutNeverCarried")
# Moments no day number holds: ADO's reads on both ODBC drivers, a DATE's
# dropped time of day on Firebird and the Oracle double.
ADO_MOMENTS = (["test_ado_statements"], "AdoResultSet.MomentsNoDayNumberHolds")
ORACLE_DATE = (["test_oracle", "test_oracle_values"], "APostedFractionOfASecondADateWouldDrop|AFieldPostedWithAFraction")
ORACLE_NUMBER = (["test_oracle"], "ANumberWithoutPrecision|ColumnsMapTypes")
TEXT_NUMBERS = (["test_sqlcore_rows", "test_asa"], "RowConversions|ASADecimalText")
# The round-trip and write oracles over the client doubles: every value read
# by each path, and written by parameters, edits, edits that find the row by
# every column, cached-result updates and inserts, and appends.
ORACLE_VALUES = (["test_oracle_values"], "OracleValueKindsTest")
ASA_VALUES = (["test_asa_values"], "ASAValueKindsTest")
DOUBLE_VALUES = (ORACLE_VALUES[0] + ASA_VALUES[0], ORACLE_VALUES[1] + "|" + ASA_VALUES[1])

# The time stamp reader's kept day, against the general reader.
KEPT_DAY = (["test_sqlcore_base"], "SqlDates")
ORACLE_DEFAULTS = (["test_oracle_values"], "OracleValueKindsTest.EveryValueAsADefault")
ASA_DEFAULTS = (["test_asa_values"], "ASAValueKindsTest.EveryValueAsADefault")
ASA_OUTPUTS = (["test_asa_values"], "ASAValueKindsTest.EveryValueComesBackAsAnOutput")

ADO_OUT = (["test_ado_statements"], "OutputParametersComeBackWhole")
# Byte defaults over the doubles (HEXTORAW, 0x constants), and Firebird's
# refusal of a text that is no UTF-8 by its column and row.
ORACLE_BYTE_DEFAULTS = (["test_oracle", "test_oracle_values"], "OracleValueKindsTest.ByteDefaults|HexToRawIsARaw")
ASA_BYTE_DEFAULTS = (["test_asa", "test_asa_values"], "ASAValueKindsTest.BinaryDefaults|ASABinaryConstant")
FIREBIRD_NOT_UTF8 = (["test_interbase"], "BytesThatAreNoUtf8AreRefusedByColumnAndRow")
# The write sweeps: a test run takes every path of every column, each with a share of the values.
SQLITE_WRITES = (["test_dataset_sqlite_values"], "SQLiteValueKindsTest.EveryValueWritten")
PG_WRITES = (["test_dataset_postgresql_values"], "PostgreSQLValueKindsTest.EveryValueWritten.*Cp1250")
PG_UTF8_WRITES = (["test_dataset_postgresql_values"], "PostgreSQLValueKindsTest.EveryValueWritten.*Utf8")
ADO_WRITES = (["test_ado_values"], "AdoValueKindsTest.EveryValueWritten.*SQLite")
FIREBIRD_ROUNDING = (["test_interbase"], "AValueItsColumnWouldRound")
# Exact numbers handed out as text, in a query and in the cache, on Firebird and the doubles.
DECIMAL_TEXT = (["test_interbase_values", "test_oracle_values", "test_asa_values"],
                "FirebirdDecimalText|ADecimalTextSortsAndConverts|ANumberAsTextSortsAndConverts")
DECIMAL_COMPARE = (["test_sqlcore_base"] + DECIMAL_TEXT[0], "DecimalTextsCompare|" + DECIMAL_TEXT[1])
DBLIB_WRITES = (["test_dblib_values", "test_dblib_parse"], "DBLibValueKindsTest.EveryValueWritten|DBLibLiterals")
ADO_PG_WRITES = (["test_ado_values"], "AdoValueKindsTest.EveryValueWritten.*PostgreSQL")
ADO_SQLITE_LOOKUPS = (["test_ado_values"], "AdoValueKindsTest.EveryValueOfEveryType.*SQLite")
FIREBIRD_WRITES = (["test_interbase_values"], "FirebirdValueKindsTest.EveryValueWritten")
ADO_PG_WRITES = (["test_ado_values"], "AdoValueKindsTest.EveryValueWritten.*PostgreSQL")
# The row-identity oracle: an edit or delete of the row shown, on each driver's peer.
ROW_ORACLE_SQLITE = (["test_sqlite_rows"], "SQLiteRowOracle")
ROW_ORACLE_ADO = (["test_ado_rows"], "AdoRowOracle")
ROW_ORACLE_FIREBIRD = (["test_interbase_rows"], "FirebirdRowOracle")
ROW_ORACLE = (["test_sqlite_rows", "test_postgresql_rows", "test_ado_rows"], "SQLiteRowOracle|PostgreSQLRowOracle|AdoRowOracle")
MSSQL_WRITES = (["test_dblib_values"], "DBLibValueKindsTest.EveryValueWritten.*mssql")
# Every value as an output parameter (and, for Firebird, the row of a
# selectable procedure).
FIREBIRD_DEFAULTS = (["test_interbase_values"], "FirebirdDefaults.EveryDefaultIsStoredAsTheServerStoresIt")
ADO_NOT_UTF8 = (["test_ado_statements"], "AdoResultSet.TextThatIsNoUtf8IsRefusedByName")
FIREBIRD_OUTPUTS = (["test_interbase_values"], "FirebirdValueKindsTest.EveryValueComesBackAsAnOutput")
ADO_OUTPUTS = (["test_ado_values"], "AdoValueKindsTest.EveryValueComesBackAsAnOutput.*PostgreSQL")
DBLIB_OUTPUTS = (["test_dblib_values"], "DBLibValueKindsTest.EveryValueComesBackAsAnOutput")
# The DB-Library oracle over the TDS responder: reads, and every write path
# (they all send their values through the one literal maker).
DBLIB_VALUES = (["test_dblib_values"], "DBLibValueKindsTest.EveryValue(OfEveryType|Written)")
SQLITE_BLOB_DEFAULTS = (["test_dataset_sqlite"], "BlobDefaultsReachANewRowWhole")
SQLITE_LONG_TEXTS = (["test_dataset_sqlite_values", "test_ado_values"],
                     "TextsLongerThanDeclaredAreWrittenWhole")
# Texts longer than their slot in rows and, natively, in SQLite's fields.
ANY_LENGTH = (["test_sqlcore_rows", "test_dataset_sqlite_values"],
              "RowTexts|SQLiteValueKindsTest")
ANY_LENGTH_ADO = (["test_ado_values"], "AdoSQLiteTexts|AdoValueKindsTest.EveryValueWrittenIsStoredExactly/SQLite")
# A PostgreSQL default longer than its varchar, which only its INSERT refuses.
ADO_DEFAULT_NOT_HELD = (["test_ado_values"], "AdoPostgreSQLDefaults")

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
     "  return std::strtod(text, nullptr);", SQLITE),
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
    ("ASA: UNSIGNED BIGINT as a 64-bit signed column", "sql/drivers/asa/asa_utils.cpp",
     '{DT_UNSBIGINT, "DT_UNSBIGINT", stBigDecimal}', '{DT_UNSBIGINT, "DT_UNSBIGINT", stLong}', ASA_UNSIGNED),
    ("ASA write: an UNSIGNED BIGINT past 2^53 sent as a double's shortest text", "sql/drivers/asa/asa_sqlda.cpp",
     "UpdateString(index, ExtendedToSqlStr(value));", "UpdateString(index, FloatToSqlStr(value));",
     (["test_asa"], "DecimalParameterTravelsAsItsText")),
    ("ASA: UNSIGNED BIGINT fetched as the client's 64-bit number, a double to the dataset", "sql/drivers/asa/asa_sqlda.cpp",
     "        type = DT_VARCHAR;\n        length = kUnsignedBigintDigits;\n", "",
     (ASA_UNSIGNED[0] + ASA_VALUES[0], ASA_UNSIGNED[1] + "|" + ASA_VALUES[1] + ".EveryValueOfEveryType")),
    ("ASA read: a text's digits read as a number through a double", "sql/drivers/asa/asa_sqlda.cpp",
     "      if (!TrySqlStrToFloat(text, value))\n        RaiseColumnValueNotHeld(text.data(), text.size(), GetFieldName(index), \"a number\");\n      return value;",
     "      return StrToFloat(text, '.');",
     (["test_asa"], ASA_UNSIGNED[1] + "|ASASQLDA.TextsAreRead")),
    ("ASA: UNSIGNED SMALLINT as a 16-bit signed column", "sql/drivers/asa/asa_utils.cpp",
     '{DT_UNSSMALLINT, "DT_UNSSMALLINT", stInteger}', '{DT_UNSSMALLINT, "DT_UNSSMALLINT", stShort}', ASA_UNSIGNED),
    # Moments and texts the drivers share.
    ("the last half millisecond of a day shown as the next day", "platform/rtl/datetime.cpp",
     "  if (time == kMSecsPerDay) ++days, time = 0;", "  if (time == kMSecsPerDay) ++days, time = 0;\n"
     "  if (time == kMSecsPerDay - 1 && exact > time + 0.5) ++days, time = 0;", LAST_HALF_MS),
    ("a shown time carried into the next second", "platform/rtl/datetime.cpp",
     "std::max(kRoundingNoiseMs, 0.75 * step)) --time;", "1e9) --time;", LAST_HALF_MS),
    ("a number handed out as text with decimals read as the whole number 0", "sql/core/dbc/row_accessor_slots.h",
     'if (!TryStrToDecimal(text, value)) throw EZSQLException(Format(SZTextIsNot, {text, AnsiString("a whole number")}));',
     "if (!TryStrToDecimal(text, value)) return 0;", TEXT_NUMBERS),
    # Exact numbers without precision (Oracle, read path and catalogue).
    ("Oracle: a NUMBER without precision read through a double", "sql/drivers/oracle/oracle_utils.cpp",
     "  if (precision == 0) precision = kMaxNumberDigits;\n", "", ORACLE_NUMBER),
    ("Oracle: a NUMBER without precision in the catalogue as a NUMBER(10)", "sql/drivers/oracle/oracle_metadata.cpp",
     "OracleTypeNameToSQLType(typeName, query->GetInt(9), scale)",
     "OracleTypeNameToSQLType(typeName, query->IsNull(9) ? 10 : query->GetInt(9), scale)", ORACLE_NUMBER),
    ("Oracle: a NUMBER without precision read as a text too short for 38 digits",
     "sql/drivers/oracle/oracle_utils.cpp", "constexpr ub2 kAnyNumberTextSize = 64;",
     "constexpr ub2 kAnyNumberTextSize = 22;", ORACLE_NUMBER),
    ("Oracle: a NUMBER(*,s) read and written through a double", "sql/drivers/oracle/oracle_utils.cpp",
     "  if (precision == 0) precision = kMaxNumberDigits;",
     "  if (precision == 0 && scale <= 0) precision = kMaxNumberDigits;", ORACLE_VALUES),
    ("Oracle: an INTEGER of the dictionary a 64-bit whole number", "sql/drivers/oracle/oracle_utils.cpp",
     "  if (precision == 0) precision = kMaxNumberDigits;",
     "  if (precision == 0 && scale == 0) return stLong;\n  if (precision == 0) precision = kMaxNumberDigits;",
     ORACLE_VALUES),
    ("Oracle: GetLong of a number's text cut to a 64-bit whole number", "sql/drivers/oracle/oracle_result_set.cpp",
     "      if (!TryStrToDecimal(text, whole))\n",
     "      if (!TryStrToDecimal(text, whole)) return static_cast<std::int64_t>(SqlStrToFloatDef(text, 0));\n"
     "      if (false)\n", ORACLE_NUMBER),
    ("ADO: a long text Windows-1250 lacks a character of read with '?'", "sql/drivers/ado/ado_utils.cpp",
     "  if (VarType(value) == varOleStr) return ExactAnsiText(value.AsWideString());\n", "",
     (["test_ado_statements"], "TextOutsideTheCodePage")),
    ("Firebird: an exact NUMERIC(18,2) handed out as text read through a double", "sql/core/dbc/column_text.cpp",
     '  return ColumnExactNumber<long double>(text, length, column, "an extended number");',
     '  return static_cast<double>(ColumnExactNumber<long double>(text, length, column, "an extended number"));',
     (["test_interbase"], "AnExactNumericKeeps")),
    ("wide text stored with '?' for what Windows-1250 lacks", "sql/core/dbc/row_accessor_setters.cpp",
     "StoreText(columnIndex, ExactAnsiText(value, IntToStr(columnIndex) + \" (\" + columnNames_[columnIndex - 1] + \")\"));",
     "StoreText(columnIndex, WideToAnsi(value));", TEXT_NUMBERS),
    # Oracle reads, one per value class.
    ("Oracle read: a 64-bit integer read as its low 32 bits", "sql/drivers/oracle/oracle_result_set.cpp",
     "variable->Length == 8 ? ReadBuffer<std::int64_t>(*variable)",
     "variable->Length == 8 ? ReadBuffer<std::int32_t>(*variable)", ORACLE_VALUES),
    ("Oracle read: a NUMBER with decimals read as a whole number", "sql/drivers/oracle/oracle_utils.cpp",
     "if (scale != 0) return precision > kMaxDoubleDigits ? stString : stDouble;",
     "if (scale != 0 && precision > 12) return precision > kMaxDoubleDigits ? stString : stDouble;",
     ORACLE_VALUES),
    ("Oracle read: a number with decimals read through a float", "sql/drivers/oracle/oracle_result_set.cpp",
     "      return FloatToSqlStr(ReadBuffer<double>(*variable));",
     "      return FloatToSqlStr(static_cast<float>(ReadBuffer<double>(*variable)));", ORACLE_VALUES),
    ("Oracle read: a moment's microseconds cut to milliseconds", "sql/drivers/oracle/oracle_result_set.cpp",
     "const double micros = fraction / kNanosecondsPerMicrosecond;",
     "const double micros = fraction / kNanosecondsPerMicrosecond / 1000 * 1000;", ORACLE_VALUES),
    ("Oracle read: a TIMESTAMP(9)'s nanoseconds cut to the microsecond", "sql/drivers/oracle/oracle_result_set.cpp",
     "      if (fraction % kNanosecondsPerMicrosecond != 0)\n", "      if (false)\n",
     (["test_oracle"], "AFractionFinerThanAMicrosecond")),
    ("Oracle read: a long value read in its first piece only", "sql/drivers/oracle/oracle_result_set.cpp",
     "    } while (amount >= kLobPieceSize);", "    } while (false);", ORACLE_VALUES),
    ("Oracle read: bytes cut at their first zero byte", "sql/drivers/oracle/oracle_result_set.cpp",
     "return BufferToStr(variable->Data + 4, static_cast<int>(length));",
     "return BufferToStr(variable->Data + 4, static_cast<int>(strnlen(variable->Data + 4, length)));",
     ORACLE_VALUES),
    ("Oracle read: a text cut at its first blank", "sql/drivers/oracle/oracle_result_set.cpp",
     "      return AnsiString(variable->Data, strnlen(variable->Data, static_cast<std::size_t>(variable->Length)));",
     "      return AnsiString(variable->Data, std::strcspn(variable->Data, \" \"));", ORACLE_VALUES),
    # Oracle writes: every write path binds through the parameter loader.
    ("Oracle write: a 64-bit integer written as its low 32 bits", "sql/drivers/oracle/oracle_sql_vars.cpp",
     "  if (variable.Length == kLongIntegerSize) {\n    std::memcpy(variable.Data, &value, sizeof value);",
     "  if (variable.Length == kLongIntegerSize) {\n    value = static_cast<std::int32_t>(value);\n"
     "    std::memcpy(variable.Data, &value, sizeof value);", ORACLE_VALUES),
    ("Oracle write: a number with decimals written through a float", "sql/drivers/oracle/oracle_sql_vars.cpp",
     "  auto wide = static_cast<double>(value);", "  auto wide = static_cast<double>(static_cast<float>(value));",
     ORACLE_VALUES),
    ("Oracle write: a text written without its trailing blank", "sql/drivers/oracle/oracle_sql_vars.cpp",
     "  std::memcpy(variable.Data, text.c_str(), needed);",
     "  std::memcpy(variable.Data, text.c_str(), needed);\n"
     "  if (needed > 1 && variable.Data[needed - 2] == ' ') variable.Data[needed - 2] = 0;", ORACLE_VALUES),
    ("Oracle write: a moment written without its seconds", "sql/drivers/oracle/oracle_sql_vars.cpp",
     "static_cast<ub1>(parts.minute), static_cast<ub1>(parts.second),",
     "static_cast<ub1>(parts.minute), static_cast<ub1>(0),", ORACLE_VALUES),
    ("Oracle write: a moment's microseconds cut to milliseconds", "sql/drivers/oracle/oracle_sql_vars.cpp",
     "static_cast<ub4>(parts.microsecond) * kNanosecondsPerMicrosecond",
     "static_cast<ub4>(parts.microsecond / 1000 * 1000) * kNanosecondsPerMicrosecond", ORACLE_VALUES),
    ("Oracle write: a long value written in its first piece only", "sql/drivers/oracle/oracle_result_set.cpp",
     "    auto amount = static_cast<ub4>(BlobSize);",
     "    auto amount = static_cast<ub4>(BlobSize > 1024 ? 1024 : BlobSize);", ORACLE_VALUES),
    ("Oracle write: bytes as a parameter refused again", "sql/drivers/oracle/oracle_statement.cpp",
     "    case stBytes:\n", "    case stUnknown:\n", ORACLE_VALUES),
    # ASA reads, one per value class.
    ("ASA read: a BIGINT read as its low 32 bits", "sql/drivers/asa/asa_sqlda.cpp",
     "    case DT_BIGINT: return Read<std::int64_t>(var);", "    case DT_BIGINT: return Read<std::int32_t>(var);",
     ASA_VALUES),
    ("ASA read: a decimal of more than 15 digits read through a double", "sql/drivers/asa/asa_sqlda.cpp",
     "        } else if (precision <= kMaxDoubleDigits) {", "        } else if (precision <= 30) {", ASA_VALUES),
    ("ASA read: a DOUBLE read through a float", "sql/drivers/asa/asa_sqlda.cpp",
     "    case DT_DOUBLE: return Read<double>(var);", "    case DT_DOUBLE: return static_cast<float>(Read<double>(var));",
     ASA_VALUES),
    ("ASA read: a moment's microseconds cut to milliseconds", "sql/drivers/asa/asa_sqlda.cpp",
     "((stamp.hour * 60 + stamp.minute) * 60 + stamp.second + stamp.microsecond / 1e6) / 86400;",
     "((stamp.hour * 60 + stamp.minute) * 60 + stamp.second + stamp.microsecond / 1000 / 1e3) / 86400;",
     ASA_VALUES),
    ("ASA read: a long value read in its first piece only", "sql/drivers/asa/asa_sqlda.cpp",
     "      if ((piece.sqlind && *piece.sqlind == 0) || received >= length) break;",
     "      break;", ASA_VALUES),
    ("ASA read: a short text without its last byte", "sql/drivers/asa/asa_sqlda.cpp",
     "  return AnsiString(static_cast<const char*>(var.sqldata) + 2, length);",
     "  return AnsiString(static_cast<const char*>(var.sqldata) + 2, length > 8 ? length - 1 : length);",
     ASA_VALUES),
    # ASA writes: parameters, the resolver's statements and the cached rows
    # all fill the descriptor area through its setters.
    ("ASA write: a BIGINT written as its low 32 bits", "sql/drivers/asa/asa_sqlda.cpp",
     "  SetFieldType(index, DT_BIGINT + 1, 8, true);\n  Write(area_->sqlvar[index], value);",
     "  SetFieldType(index, DT_BIGINT + 1, 8, true);\n"
     "  Write(area_->sqlvar[index], static_cast<std::int64_t>(static_cast<std::int32_t>(value)));", ASA_VALUES),
    ("ASA write: a DOUBLE written through a float", "sql/drivers/asa/asa_sqlda.cpp",
     "  SetFieldType(index, DT_DOUBLE + 1, 8, true);\n  Write(area_->sqlvar[index], value);",
     "  SetFieldType(index, DT_DOUBLE + 1, 8, true);\n"
     "  Write(area_->sqlvar[index], static_cast<double>(static_cast<float>(value)));", ASA_VALUES),
    ("ASA write: a decimal written through a double", "sql/drivers/asa/asa_statement.cpp",
     "    case stString: area->UpdateString(i, soft.GetAsString(value)); break;",
     "    case stString: area->UpdateString(i, soft.GetAsString(value).find('.') == std::string::npos ? "
     "soft.GetAsString(value) : FloatToSqlStr(static_cast<double>(soft.GetAsFloat(value)))); break;", ASA_VALUES),
    ("ASA write: a moment's microseconds cut to milliseconds", "sql/drivers/asa/asa_sqlda.cpp",
     "static_cast<int>(seconds % 60), static_cast<std::uint32_t>(micros % 1000000)));",
     "static_cast<int>(seconds % 60), static_cast<std::uint32_t>(micros % 1000000 / 1000 * 1000)));", ASA_VALUES),
    ("ASA write: a time of day's microseconds cut to milliseconds", "sql/drivers/asa/asa_sqlda.cpp",
     "micros / 60000000 % 60, micros / 1000000 % 60, micros % 1000000);",
     "micros / 60000000 % 60, micros / 1000000 % 60, micros % 1000000 / 1000 * 1000);", ASA_VALUES),
    ("ASA write: a time of day sent as a timestamp record", "sql/drivers/asa/asa_statement.cpp",
     "    case stTime: area->UpdateTime(i, soft.GetAsDateTime(value)); break;",
     "    case stTime: area->UpdateTimestamp(i, soft.GetAsDateTime(value)); break;", ASA_VALUES),
    ("ASA write: a short text without its trailing blank", "sql/drivers/asa/asa_sqlda.cpp",
     "    Write(var, static_cast<std::uint16_t>(size));",
     "    Write(var, static_cast<std::uint16_t>(size && static_cast<const char*>(data)[size - 1] == ' ' ? "
     "size - 1 : size));", ASA_VALUES),
    ("ASA write: a long value written in its first piece only", "sql/drivers/asa/asa_sqlda.cpp",
     "  header->stored_len = header->untrunc_len = static_cast<std::uint32_t>(size);\n  if (var.sqlind) *var.sqlind = 0;\n}\n\nvoid TZASASQLDA::UpdatePChar",
     "  header->stored_len = header->untrunc_len = static_cast<std::uint32_t>(std::min<std::size_t>(size, 32700));\n"
     "  if (var.sqlind) *var.sqlind = 0;\n}\n\nvoid TZASASQLDA::UpdatePChar", ASA_VALUES),
    ("ASA write: bytes sent as text", "sql/drivers/asa/asa_sqlda.cpp",
     "  StoreBytes(index, value.data(), value.size(), DT_BINARY, DT_LONGBINARY);",
     "  StoreBytes(index, value.data(), value.size(), DT_VARCHAR, DT_LONGVARCHAR);", ASA_VALUES),
    ("ASA write: columns not searchable, a keyless row never found", "sql/drivers/asa/asa_metadata.cpp",
     'result.UpdateBooleanByName("SEARCHABLE", true);', 'result.UpdateBooleanByName("SEARCHABLE", false);',
     ASA_VALUES),
    # Output parameters (ADO) and what a Firebird column would round (write paths).
    ("ADO: a wide output text read in the code page with '?'", "sql/drivers/ado/ado_objects_command.cpp",
     "        Variant text = ado_odbc::TextValue(bytes(), name());",
     "        Variant text = Variant(ado_odbc::FromOdbc(bytes()));", ADO_OUT),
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
     "if (static_cast<long double>(narrow) != value && static_cast<long double>(FloatAsDecimal(narrow)) != value)",
     "if (false)",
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
    ("Firebird: a number an exact numeric's scale would round stored rounded",
     "sql/drivers/interbase/interbase_params_sqlda.cpp",
     "if (FractionDigits(text) > -var.sqlscale) RefuseRounding(index, text);", "(void)text;", FIREBIRD_ROUNDING),
    ("Firebird: a float's digits judged by its binary expansion", "sql/drivers/interbase/interbase_params_sqlda.cpp",
     "single ? ShortestText(static_cast<float>(value)) : DecimalText(value)", "DecimalText(value)",
     FIREBIRD_ROUNDING),
    ("Firebird: a whole number a DOUBLE would round stored rounded", "sql/drivers/interbase/interbase_params_sqlda.cpp",
     "if (static_cast<long double>(wide) != value && ShortestText(wide) != ShortestText(value))", "if (false)",
     FIREBIRD_ROUNDING),
    ("Firebird: a decimal text's exponent not counted", "sql/drivers/interbase/interbase_params_sqlda.cpp",
     "return std::max(static_cast<int>(fraction.size()) - exponent, 0);",
     "return static_cast<int>(fraction.size());", FIREBIRD_ROUNDING),
    # Exact numbers handed out as text.
    ("numeric text sorted as text", "sql/core/dbc/row_accessor.cpp",
     "if (columnDecimals_[column - 1] && TryCompareDecimalTexts(a, b, result)) return result;", "", DECIMAL_TEXT),
    ("the cache forgets that a column holds numeric text", "sql/core/dbc/cached_result_set.cpp",
     "column.DecimalText = metadata->IsDecimalText(i);", "", DECIMAL_TEXT),
    ("numeric text compared without its exponent", "sql/core/sysutils.cpp", "exponent += shift;", "(void)shift;",
     DECIMAL_COMPARE),
    ("AsFloat of numeric text refused", "platform/db/typed_fields.cpp",
     "decimalText_ ? '.' : DecimalSeparator()", "DecimalSeparator()", DECIMAL_TEXT),
    ("float sent to numeric text with a decimal comma", "platform/db/typed_fields.cpp",
     "if (!decimalText_) return SetValueAsString(FloatText(value));", "return SetValueAsString(FloatText(value));",
     DECIMAL_TEXT),
    ("a query's fields not told which columns hold numeric text", "sql/dataset/ro_dataset.cpp",
     "    MarkTextFieldKinds(Fields(), *resultSet_->GetMetadata());\n", "", DECIMAL_TEXT),
    ("Firebird: NUMERIC(18,s) not marked as numeric text", "sql/drivers/interbase/interbase_result_set.cpp",
     "info.DecimalText = info.ColumnType == stString && sqlData_->GetIbSqlType(i) == SQL_INT64;",
     "info.DecimalText = false;", DECIMAL_TEXT),
    ("Oracle: NUMBER as text not marked as numeric text", "sql/drivers/oracle/oracle_result_set.cpp",
     "column.DecimalText = variable.ColType == stString && variable.DataType == SQLT_NUM;",
     "column.DecimalText = false;", DECIMAL_TEXT),
    ("ASA: DECIMAL as text not marked as numeric text", "sql/drivers/asa/asa_result_set.cpp",
     "info.DecimalText = sqlData_->IsDecimalText(i);", "info.DecimalText = false;", DECIMAL_TEXT),
    ("Firebird cached BigDecimal of numeric text through a double", "sql/core/dbc/row_accessor_getters.cpp",
     "    return ColumnExactExtended(text.data(), text.size(), columnNames_[columnIndex - 1]);",
     "    return static_cast<double>(ColumnExactExtended(text.data(), text.size(), columnNames_[columnIndex - 1]));",
     DECIMAL_TEXT),
    # 38-digit numbers over the doubles: their store, their comparison, the drivers' reads and writes.
    ("38 digits: the doubles' store keeps 15 of them", "tests/sql/value_kinds/double_forms.h",
     'return column.type.substr(0, open) + " TEXT" +', 'return column.type.substr(0, open) + "" +', DOUBLE_VALUES),
    ("38 digits: the Oracle double compares exact numbers by their bytes", "tests/fixtures/oracle/oci_double_decimal.cpp",
     "if (!a.number || !b.number) {", "if (true) {", ORACLE_VALUES),
    ("38 digits: the ASA double compares exact numbers by their bytes", "tests/fixtures/asa/dblib_double.cpp",
     "if (!a.number || !b.number) {", "if (true) {", ASA_VALUES),
    ("38 digits: Oracle NUMBER(38,s) read and written through a double", "sql/drivers/oracle/oracle_utils.cpp",
     "if (scale != 0) return precision > kMaxDoubleDigits ? stString : stDouble;",
     "if (scale != 0) return precision > 30 ? stDouble : precision > kMaxDoubleDigits ? stString : stDouble;",
     ORACLE_VALUES),
    ("38 digits: Oracle NUMBER(38) read and written through a double", "sql/drivers/oracle/oracle_utils.cpp",
     "if (precision > kMaxLongDigits) return stString;", "if (precision > kMaxLongDigits) return stDouble;",
     ORACLE_VALUES),
    ("38 digits: ASA NUMERIC(38,s) read and written through a double", "sql/drivers/asa/asa_sqlda.cpp",
     "} else if (precision <= kMaxDoubleDigits) {", "} else if (precision <= 38) {", ASA_VALUES),
    ("cached GetLong of numeric text 12.5 read as 0", "sql/core/dbc/row_accessor_getters.cpp",
     'if (!text.empty() && !TryStrToDecimal(text, value)) RaiseNotHeld(columnIndex, text, "a whole number");',
     "if (!text.empty() && !TryStrToDecimal(text, value)) return 0;", DECIMAL_TEXT),
    # Empty values, and values longer than any read, written whole.
    ("DB-Library: an empty byte value sent as NULL", "sql/drivers/dblib/dblib_utils.cpp",
     'AnsiString HexLiteral(const AnsiString& bytes) { return HexText(bytes, "0x"); }',
     'AnsiString HexLiteral(const AnsiString& bytes) { return bytes.empty() ? AnsiString("NULL") : HexText(bytes, "0x"); }',
     DBLIB_WRITES),
    ("DB-Library: an empty long text sent as NULL", "sql/drivers/dblib/dblib_utils.cpp",
     "return TextLiteral(StreamContent(value));",
     'return StreamContent(value).empty() ? AnsiString("NULL") : TextLiteral(StreamContent(value));',
     DBLIB_WRITES),
    ("ADO: an empty byte value sent as NULL", "sql/drivers/ado/ado_statement.cpp",
     "com = ByteArrayVariant(bytes);", "com = size == 0 ? Null() : ByteArrayVariant(bytes);",
     (["test_ado_values", "test_ado_statements"],
      "AdoValueKindsTest.EveryValueWritten.*SQLite|ParameterValuesRoundTrip")),
    ("ADO: a float parameter to SQLite written as its binary expansion", "sql/drivers/ado/ado_statement.cpp",
     "if (type == stFloat && plain.VType == vtFloat && sqlite &&", "if (false &&", ADO_WRITES),
    ("ADO: a row of SQLite found by a moment's text as the parameter gives it", "sql/drivers/ado/ado_result_set.cpp",
     "  if (!moment || !sqlite) return TZGenericCachedResolver::EqualsParameter(column, quotedName, type);",
     "  if (true) return TZGenericCachedResolver::EqualsParameter(column, quotedName, type);", ADO_SQLITE_LOOKUPS),
    ("ADO: a moment's text without a fraction losing its trailing zeros", "sql/drivers/ado/ado_result_set.cpp",
     "\"CASE WHEN instr(\" + text + \",'.')>0 THEN", "\"CASE WHEN 1 THEN", ADO_SQLITE_LOOKUPS),
    ("ADO: psqlODBC's numeric without precision as a field of 30 characters", "sql/drivers/ado/ado_result_set.cpp",
     "const bool unbounded = postgresql && field->Precision() == kPsqlOdbcNumericDigits;",
     "const bool unbounded = false;", ADO_PG_WRITES),
    ("ADO: psqlODBC's varchar without length as a field of 255 characters", "sql/drivers/ado/ado_result_set.cpp",
     "field->DefinedSize() == kPsqlOdbcVarcharSize;", "field->DefinedSize() < 0;", ADO_PG_WRITES),
    # Defaults: a new row appended without the column gets the column's
    # default, asked of the server through the catalogue.
    ("the defaults of a new row asked of the server as NULL", "sql/core/dbc/generic_resolver.cpp",
     'values.push_back(column.DefaultValue.empty() ? AnsiString("NULL") : column.DefaultValue);',
     'values.push_back(AnsiString("NULL"));', PG_WRITES),
    ("a long text default taken without its outer blanks", "sql/core/dbc/generic_resolver.cpp",
     "rowAccessor->SetString(param.ColumnIndex, result->GetString(c));",
     "rowAccessor->SetString(param.ColumnIndex, Trim(result->GetString(c)));", PG_WRITES),
    ("PostgreSQL: a column's default left out of the catalogue", "sql/drivers/postgresql/postgresql_metadata_catalogue.cpp",
     "if (!query->WasNull()) result->UpdateString(kDefault, defaultValue);",
     "if (false) result->UpdateString(kDefault, defaultValue);", PG_WRITES),
    ("SQLite: a column's default left out of the catalogue", "sql/drivers/sqlite/sqlite_metadata.cpp",
     "if (!Trim(defaultValue).empty()) result->UpdateString(columns::kDefault, defaultValue);",
     "if (false) result->UpdateString(columns::kDefault, defaultValue);", SQLITE_WRITES),
    ("Firebird: a default's DEFAULT keyword kept", "sql/drivers/interbase/interbase_metadata_catalogue.cpp",
     "if (at != AnsiString::npos) text.erase(at, 8);", "if (false) text.erase(at, 8);", FIREBIRD_WRITES),
    ("ADO: a column's default left out of the catalogue", "sql/drivers/ado/ado_metadata.cpp",
     '        if (found != stored.end() && (named || sqlite))\n          to.UpdateStringByName("COLUMN_DEF", found->second);\n'
     '        else if (named && !sqlite)\n          to.UpdateStringByName("COLUMN_DEF", from.GetString(given));\n', "",
     ADO_PG_WRITES),
    ("DB-Library: a column's default left out of the mssql catalogue", "sql/drivers/dblib/dblib_mssql_metadata.cpp",
     '{"REMARKS"}, {"COLUMN_DEF"}, {"SQL_DATA_TYPE"}', '{"REMARKS"}, {"SQL_DATA_TYPE"}', MSSQL_WRITES),
    # Output parameters, one per value class.
    ("Firebird output: a 64-bit integer through 32 bits", "sql/drivers/interbase/interbase_statement.cpp",
     "case stLong: manager.SetAsInteger(value, resultSqlData->GetLong(i)); break;",
     "case stLong: manager.SetAsInteger(value, static_cast<std::int32_t>(resultSqlData->GetLong(i))); break;",
     FIREBIRD_OUTPUTS),
    ("Firebird output: a number with decimals through a float", "sql/drivers/interbase/interbase_statement.cpp",
     "case stBigDecimal: manager.SetAsFloat(value, resultSqlData->GetBigDecimal(i)); break;",
     "case stBigDecimal: manager.SetAsFloat(value, static_cast<float>(resultSqlData->GetBigDecimal(i))); break;",
     FIREBIRD_OUTPUTS),
    ("Firebird output: a moment as its day only", "sql/drivers/interbase/interbase_statement.cpp",
     "case stTimestamp: manager.SetAsDateTime(value, resultSqlData->GetTimestamp(i)); break;",
     "case stTimestamp: manager.SetAsDateTime(value, resultSqlData->GetDate(i)); break;", FIREBIRD_OUTPUTS),
    ("Firebird output: a text or bytes cut to 8 bytes", "sql/drivers/interbase/interbase_statement.cpp",
     "case stBinaryStream: manager.SetAsString(value, resultSqlData->GetString(i)); break;",
     "case stBinaryStream: manager.SetAsString(value, resultSqlData->GetString(i).substr(0, 8)); break;",
     FIREBIRD_OUTPUTS),
    ("ADO output: a 64-bit integer through 32 bits", "sql/drivers/ado/ado_objects_command.cpp",
     "case BindKind::Integer: items[i]->SetValue(Variant(static_cast<std::int64_t>(Load<SQLBIGINT>(buffer)))); break;",
     "case BindKind::Integer: items[i]->SetValue(Variant(static_cast<std::int64_t>("
     "static_cast<std::int32_t>(Load<SQLBIGINT>(buffer))))); break;", ADO_OUTPUTS),
    ("ADO output: a double through a float", "sql/drivers/ado/ado_objects_command.cpp",
     "case BindKind::Float: items[i]->SetValue(Variant(Load<double>(buffer))); break;",
     "case BindKind::Float: items[i]->SetValue(Variant(static_cast<double>(static_cast<float>(Load<double>(buffer))))); "
     "break;", ADO_OUTPUTS),
    ("ADO output: a date as the first of its month", "sql/drivers/ado/ado_objects_command.cpp",
     "EncodeDate(date.year, date.month, date.day)", "EncodeDate(date.year, date.month, 1)", ADO_OUTPUTS),
    ("ADO output: an exact number through a double", "sql/drivers/ado/ado_objects_command.cpp",
     "case BindKind::Exact: items[i]->SetValue(Variant(AnsiString(bytes()))); break;",
     "case BindKind::Exact: items[i]->SetValue(Variant(std::strtod(std::string(bytes()).c_str(), nullptr))); break;",
     ADO_OUTPUTS),
    ("DB-Library output: a bigint through 32 bits", "sql/drivers/dblib/dblib_statement.cpp",
     "case kDBLibInt8: return IntegerVariant(DBLibRead<std::int64_t>(data));",
     "case kDBLibInt8: return IntegerVariant(DBLibRead<DBINT>(data));", DBLIB_OUTPUTS),
    ("DB-Library output: a float through a real", "sql/drivers/dblib/dblib_statement.cpp",
     "case kDBLibFloat: return FloatVariant(DBLibRead<double>(data));",
     "case kDBLibFloat: return FloatVariant(static_cast<float>(DBLibRead<double>(data)));", DBLIB_OUTPUTS),
    ("DB-Library output: a text or bytes cut to 8 bytes", "sql/drivers/dblib/dblib_statement.cpp",
     "AnsiString(reinterpret_cast<const char*>(data), length)",
     "AnsiString(reinterpret_cast<const char*>(data), std::min(length, 8))", DBLIB_OUTPUTS),
    ("DB-Library output: a moment without its time of day", "sql/drivers/dblib/dblib_statement.cpp",
     "DefaultVarManager()->SetAsDateTime(result, DBLibDateTimeToDateTime(data));",
     "DefaultVarManager()->SetAsDateTime(result, static_cast<double>(static_cast<long long>("
     "DBLibDateTimeToDateTime(data))));", DBLIB_OUTPUTS),
    # DB-Library reads and writes, one per value class.
    ("DB-Library read: a bigint through four bytes", "sql/drivers/dblib/dblib_result_set.cpp",
     "    case kDBLibInt8: value = DBLibRead<std::int64_t>(data); break;",
     "    case kDBLibInt8: value = DBLibRead<DBINT>(data); break;", DBLIB_VALUES),
    ("DB-Library read: a float through a real", "sql/drivers/dblib/dblib_result_set.cpp",
     '  ReadAs(columnIndex, kDBLibFloat, &value, sizeof value, "GETDOUBLE");\n  return value;',
     '  ReadAs(columnIndex, kDBLibFloat, &value, sizeof value, "GETDOUBLE");\n  return static_cast<float>(value);',
     DBLIB_VALUES),
    ("DB-Library read: a moment to the minute", "sql/drivers/dblib/dblib_result_set.cpp",
     "  return DBLibDateTimeToDateTime(value);",
     "  return static_cast<double>(static_cast<long long>(DBLibDateTimeToDateTime(value) * 1440)) / 1440;",
     DBLIB_VALUES),
    ("DB-Library read: bytes cut to 8", "sql/drivers/dblib/dblib_result_set.cpp",
     "return data ? TByteDynArray(data, data + length) : TByteDynArray();",
     "return data ? TByteDynArray(data, data + std::min<DBINT>(length, 8)) : TByteDynArray();",
     # The sweeps read binary columns as streams; GetBytes is judged on an image.
     (DBLIB_VALUES[0] + ["test_dblib_server"], DBLIB_VALUES[1] + "|MebibyteTextAndImageComeBackWhole")),
    ("DB-Library read: a text cut to 8 bytes", "sql/drivers/dblib/dblib_result_set.cpp",
     "? AnsiString(text, length)",
     "? AnsiString(text, std::min<DBINT>(length, 8))",
     DBLIB_VALUES),
    ("DB-Library read: an empty value taken as NULL", "sql/drivers/dblib/dblib_result_set.cpp",
     "  LastWasNull = data == nullptr;",
     "  if (length == 0) data = nullptr;\n  LastWasNull = data == nullptr;",
     DBLIB_VALUES),
    ("DB-Library write: a whole number through 32 bits", "sql/drivers/dblib/dblib_utils.cpp",
     "return IntToStr(manager.GetAsInteger(value));",
     "return IntToStr(static_cast<std::int32_t>(manager.GetAsInteger(value)));", DBLIB_VALUES),
    ("DB-Library write: a number through a float", "sql/drivers/dblib/dblib_utils.cpp",
     "return FiniteNumberLiteral(manager.GetAsFloat(value));",
     "return FiniteNumberLiteral(static_cast<float>(manager.GetAsFloat(value)));", DBLIB_VALUES),
    ("DB-Library write: a moment without its time of day", "sql/drivers/dblib/dblib_utils.cpp",
     'return QuotedStr(DBLibDateText(stamp) + " " + DBLibTimeText(stamp));', "return QuotedStr(DBLibDateText(stamp));",
     DBLIB_VALUES),
    ("DB-Library write: a text without its trailing blanks", "sql/drivers/dblib/dblib_utils.cpp",
     "return TextLiteral(CodePageTextOf(value));", "return TextLiteral(TrimRight(CodePageTextOf(value)));", DBLIB_VALUES),
    ("DB-Library write: bytes cut to 8", "sql/drivers/dblib/dblib_utils.cpp",
     "return HexLiteral(manager.GetAsString(value));", "return HexLiteral(manager.GetAsString(value).substr(0, 8));",
     DBLIB_VALUES),
    # SQLite's ODBC driver: defaults asked of the server as the table keeps them.
    ("ADO SQLite default: the ODBC driver's unquoted default kept", "sql/drivers/ado/ado_metadata.cpp",
     '        if (found != stored.end() && (named || sqlite))\n          to.UpdateStringByName("COLUMN_DEF", found->second);\n'
     '        else if (named && !sqlite)\n', "        if (named)\n", ADO_WRITES),
    ("ADO SQLite default: a real through the driver's 15 digits", "sql/drivers/ado/ado_result_set.cpp",
     "WHEN 'real' THEN quote(d) ELSE d END", "WHEN 'real' THEN d ELSE d END", ADO_WRITES),
    ("ADO SQLite default: an integer through the driver's 32 bits", "sql/drivers/ado/ado_columns.cpp",
     "  return narrow.AsInteger() == value ? narrow : Variant::OfInteger(varInt64, value);", "  return narrow;",
     ADO_WRITES),
    ("ADO SQLite default: a moment's text read as day 0", "sql/drivers/ado/ado_result_set.cpp",
     "  if (!IsText(value)) return GetDouble(columnIndex);", "  return GetDouble(columnIndex);", ADO_WRITES),
    # Defaults over the doubles: read from the catalogue, asked of the server and posted with the new row;
    # ASA outputs read from a procedure call's output area.
    ("Oracle default: the dictionary's default ignored", "sql/drivers/oracle/oracle_metadata.cpp",
     "UpdateOptionalString(*result, kDefault, query->GetString(13));",
     "UpdateOptionalString(*result, kDefault, AnsiString());", ORACLE_DEFAULTS),
    ("Oracle default: the default query answers no row", "sql/drivers/oracle/oracle_statement.cpp",
     'return result + " FROM DUAL";', 'return result + " FROM DUAL WHERE 1 = 0";',
     (["test_oracle_values"], "OracleValueKindsTest.(EveryValueAsADefault|ANewRowShowsItsDefault)")),
    ("Oracle default read: a text cut to 20 bytes", "sql/drivers/oracle/oracle_result_set.cpp",
     "return AnsiString(variable->Data, strnlen(variable->Data, static_cast<std::size_t>(variable->Length)));",
     "return AnsiString(variable->Data, strnlen(variable->Data, std::min<std::size_t>(variable->Length, 20)));",
     ORACLE_DEFAULTS),
    ("ASA default: the catalogue's default ignored", "sql/drivers/asa/asa_metadata.cpp",
     '        result.UpdateBooleanByName("SEARCHABLE", true);\n',
     '        result.UpdateBooleanByName("SEARCHABLE", true);\n        result.UpdateNullByName("COLUMN_DEF");\n',
     ASA_DEFAULTS),
    ("Oracle default write: a moment posted without its fraction", "sql/drivers/oracle/oracle_sql_vars.cpp",
     "static_cast<ub4>(parts.microsecond) * kNanosecondsPerMicrosecond, nullptr, 0);", "0, nullptr, 0);",
     ORACLE_DEFAULTS),
    ("Oracle default write: a text posted without its trailing blanks", "sql/drivers/oracle/oracle_sql_vars.cpp",
     ": value.VType == vtUnicodeString ? ExactAnsiText(value.VUnicodeString)\n"
     "                                                   : manager.GetAsString(value));",
     ": [&] { AnsiString t = value.VType == vtUnicodeString ? ExactAnsiText(value.VUnicodeString) "
     ": manager.GetAsString(value); t.erase(t.find_last_not_of(' ') + 1); return t; }());",
     ORACLE_DEFAULTS),
    ("ASA default write: a text posted without its trailing blanks", "sql/drivers/asa/asa_statement.cpp",
     "case stString: area->UpdateString(i, soft.GetAsString(value)); break;",
     "case stString: area->UpdateString(i, TrimRight(soft.GetAsString(value))); break;", ASA_DEFAULTS),
    ("ASA default write: a double posted as a float", "sql/drivers/asa/asa_statement.cpp",
     "case stDouble: area->UpdateDouble(i, static_cast<double>(soft.GetAsFloat(value))); break;",
     "case stDouble: area->UpdateDouble(i, static_cast<float>(soft.GetAsFloat(value))); break;", ASA_DEFAULTS),
    ("ASA output: a bigint through 32 bits", "sql/drivers/asa/asa_statement.cpp",
     "case stLong: manager.SetAsInteger(value, sqlData_->GetLong(i)); break;",
     "case stLong: manager.SetAsInteger(value, static_cast<std::int32_t>(sqlData_->GetLong(i))); break;", ASA_OUTPUTS),
    ("ASA output: a double through a float", "sql/drivers/asa/asa_statement.cpp",
     "case stDouble: manager.SetAsFloat(value, sqlData_->GetDouble(i)); break;",
     "case stDouble: manager.SetAsFloat(value, static_cast<float>(sqlData_->GetDouble(i))); break;", ASA_OUTPUTS),
    ("ASA output: a moment without its fraction", "sql/drivers/asa/asa_statement.cpp",
     "case stTimestamp: manager.SetAsDateTime(value, sqlData_->GetTimestamp(i)); break;",
     "case stTimestamp: manager.SetAsDateTime(value, static_cast<double>(static_cast<long long>(sqlData_->GetTimestamp(i) * 86400)) / 86400); break;",
     ASA_OUTPUTS),
    ("ASA output: a text cut to 8", "sql/drivers/asa/asa_statement.cpp",
     "case stString: manager.SetAsString(value, sqlData_->GetString(i)); break;",
     "case stString: manager.SetAsString(value, sqlData_->GetString(i).substr(0, 8)); break;", ASA_OUTPUTS),
    ("ASA output: bytes cut to 8", "sql/drivers/asa/asa_statement.cpp",
     "case stBytes: manager.SetAsString(value, BytesToStr(sqlData_->GetBytes(i))); break;",
     "case stBytes: manager.SetAsString(value, BytesToStr(sqlData_->GetBytes(i)).substr(0, 8)); break;", ASA_OUTPUTS),
    # Varying texts, zero characters and values without a form on DB-Library;
    # binary outputs over ADO; long and binary defaults.
    # Decimals with every digit, long texts whole, refused parameters by name (DB-Library).
    ("DB-Library write: a decimal literal as a float", "sql/drivers/dblib/dblib_utils.cpp",
     "return DecimalLiteral(manager.GetAsFloat(value));", "return FiniteNumberLiteral(manager.GetAsFloat(value));",
     (["test_dblib_server"], "DecimalsAreSentWithEveryDigit")),
    ("DB-Library call: a decimal sent as a float", "sql/drivers/dblib/dblib_statement.cpp",
     "      case stBigDecimal:\n        data = DecimalLiteral(manager.GetAsFloat(value));",
     "      case stBigDecimal:\n        type = kDBLibFloat; data = Bytes(static_cast<double>(manager.GetAsFloat(value))); "
     "break;\n        data = DecimalLiteral(manager.GetAsFloat(value));",
     (["test_dblib_server"], "DecimalsAreSentWithEveryDigit")),
    ("a decimal literal of a whole number past 2^53 from a double's shortest digits",
     "sql/core/dbc/emulated_prepared_statement.cpp",
     "std::isfinite(value) ? ExtendedToSqlStr(value) : FiniteNumberLiteral(value)", "FiniteNumberLiteral(value)",
     (["test_dblib_server"], "DecimalsAreSentWithEveryDigit")),
    ("DB-Library call: a text past 8,000 bytes sent as a char", "sql/drivers/dblib/dblib_statement.cpp",
     "        if (dataLength > kTextParameterLength) type = kDBLibText;\n", "",
     (["test_dblib_server"], "ATextLongerThanAVarcharIsSentWhole")),
    ("DB-Library call: a parameter the library refused left out", "sql/drivers/dblib/dblib_statement.cpp",
     "  if (result == kDBSucceed) return;", "  return;",
     (["test_dblib_server"], "AParameterTheLibraryRefusesFailsTheCallByName")),
    ("DB-Library call: a refused call's parameters sent with the next", "sql/drivers/dblib/dblib_statement.cpp",
     '    plainDriver->dbrpcinit(handle, "", kDBRpcReset);\n', "",
     (["test_dblib_server"], "AParameterTheLibraryRefusesFailsTheCallByName")),
    ("DB-Library read: a varying text without its trailing blanks", "sql/drivers/dblib/dblib_result_set.cpp",
     "? AnsiString(text, length)", "? WithoutTrailingBlanks(text, length)",
     (["test_dblib_server", "test_dblib_values"], "VaryingTextsKeepTheirTrailingBlanks|" + DBLIB_WRITES[1])),
    ("DB-Library write: a long text's zero characters dropped", "sql/drivers/dblib/dblib_utils.cpp",
     "return TextLiteral(StreamContent(value));",
     "{ AnsiString text = StreamContent(value); std::erase(text, '\\0'); return QuotedStr(text); }",
     (["test_dblib_parse", "test_dblib_server"], "DBLibLiterals|ValuesWithoutAFormAreRefused")),
    ("DB-Library write: a value of a type without a literal sent as NULL", "sql/drivers/dblib/dblib_utils.cpp",
     'throw EZSQLException(Format("A value of type %s has no literal", {GetSQLTypeName(sqlType)}));',
     'return "NULL";', (["test_dblib_parse"], "DBLibLiterals")),
    ("DB-Library call: a value without a form sent as NULL", "sql/drivers/dblib/dblib_statement.cpp",
     "    if (!SentInCall(type))\n", "    if (false)\n",
     (["test_dblib_server"], "ValuesWithoutAFormAreRefused")),
    ("ADO output: bytes read as NULL", "sql/drivers/ado/ado_statement.cpp",
     "if (VarIsArray(value)) DefaultVarManager()", "if (false) DefaultVarManager()", ADO_OUTPUTS),
    ("ADO output: bytes cut to 8", "sql/drivers/ado/ado_statement.cpp",
     "SetAsString(result, VariantBytes(value));", "SetAsString(result, VariantBytes(value).substr(0, 8));",
     ADO_OUTPUTS),
    ("a default's literal as a catalogue text of 255 characters", "sql/core/dbc/catalogue_layouts.cpp",
     '{"COLUMN_DEF", stAsciiStream},', '{"COLUMN_DEF", stString},',
     (["test_interbase_values", "test_dblib_values"], FIREBIRD_WRITES[1] + "|" + DBLIB_WRITES[1])),
    ("a binary default left NULL", "sql/core/dbc/generic_resolver.cpp",
     "else rowAccessor->SetBlob(param.ColumnIndex, blob);", "else (void)blob;",
     (["test_interbase_values", "test_dblib_values"], FIREBIRD_WRITES[1] + "|" + DBLIB_WRITES[1])),
    ("Firebird: a binary default read as a Windows-1250 text", "sql/drivers/interbase/interbase_connection.cpp",
     "    if (columnTypes)\n",
     "    if (columnTypes && column.ColumnType == stBinaryStream)\n"
     "      column.DefaultValue = \"CAST(\" + column.DefaultValue + \" AS VARCHAR(8000) CHARACTER SET WIN1250)\";\n"
     "    else if (columnTypes)\n",
     FIREBIRD_WRITES),
    # Long and byte defaults over psqlODBC; long outputs of an ASA call; long
    # expressions described by the ASA double.
    ("ADO PostgreSQL default: psqlODBC's catalogue text posted", "sql/drivers/ado/ado_metadata.cpp",
     '} else if (SameText(dbms, "PostgreSQL")) {', '} else if (SameText(dbms, "PostgreSQL ODBC")) {',
     (["test_ado_values"], "AdoValueKindsTest.LongTextAndByteDefaults")),
    ("ASA call output: long variables given no room", "sql/drivers/asa/asa_statement.cpp",
     "  sqlData_->MakeRoomForLongValues();\n", "",
     (["test_asa", "test_asa_values"], "LongOutputsComeWhole|" + ASA_OUTPUTS[1])),
    ("ASA call output: a cut long value not refused by name", "sql/drivers/asa/asa_statement.cpp",
     "if (!sqlData_->HoldsWholeLongValue(i))", "if (false)",
     (["test_asa", "test_asa_values"], "LongOutputsComeWhole|" + ASA_OUTPUTS[1])),
    ("ASA call output: a long value left null", "sql/drivers/asa/asa_statement.cpp",
     "manager.SetAsString(value, BytesToStr(sqlData_->ReadBlobToMem(i)));", "(void)sqlData_->ReadBlobToMem(i);",
     (["test_asa", "test_asa_values"], "LongOutputsComeWhole|" + ASA_OUTPUTS[1])),
    ("ASA double: a long expression described as 255 characters", "tests/fixtures/asa/dblib_double.cpp",
     "if (bytes || (storage == SQLITE_TEXT && length > 255))", "if (bytes)",
     (["test_asa_values"], ASA_DEFAULTS[1] + "|ASAValueKindsTest.LongTextDefaults")),
    ("a time stamp on the kept day: the day's last digit not compared", "sql/core/sysutils.cpp",
     "dayAndSpace = WordAt(text + 8) & 0xFFFFFF;", "dayAndSpace = WordAt(text + 8) & 0xFF00FF;", KEPT_DAY),
    ("a time stamp on the kept day: the space after the date not compared", "sql/core/sysutils.cpp",
     "dayAndSpace = WordAt(text + 8) & 0xFFFFFF;", "dayAndSpace = WordAt(text + 8) & 0x00FFFF;", KEPT_DAY),
    ("a time stamp on the kept day: a seconds digit lost", "sql/core/sysutils.cpp",
     "second = PairAt(time, 6);", "second = PairAt(time, 6) & ~1;", KEPT_DAY),
    ("a time stamp on the kept day: the day of the month not compared", "sql/core/sysutils.cpp",
     "head == memo->Head && dayAndSpace == memo->DayAndSpace;", "head == memo->Head;", KEPT_DAY),
    ("a time stamp: zero bytes taken for the kept day of a fresh memo", "sql/core/sysutils.cpp",
     "memo && memo->Key != 0 && head == memo->Head", "memo && head == memo->Head", KEPT_DAY),
    ("a time stamp's milliseconds: the last digit dropped", "sql/core/sysutils.cpp",
     "for (std::size_t k = 0; k < 3; ++k) seconds +=", "for (std::size_t k = 0; k < 2; ++k) seconds +=", KEPT_DAY),
    ("a time stamp's milliseconds: a character past '9' taken as a digit", "sql/core/sysutils.cpp",
     "return (word & 0xF0F0F0) == 0x303030 && ((word + 0x060606) & 0xF0F0F0) == 0x303030;",
     "return (word & 0xF0F0F0) == 0x303030;", KEPT_DAY),
    # Defaults in the column's own type; texts that are no UTF-8.
    ("Firebird default: the literal read in its own type", "sql/drivers/interbase/interbase_connection.cpp",
     "    if (columnTypes)\n", "    if (false)\n", FIREBIRD_DEFAULTS),
    ("Firebird default: a text's default read as a CHAR", "sql/drivers/interbase/interbase_connection.cpp",
     "    if (columnTypes)\n", "    if (columnTypes && column.ColumnType != stString)\n", FIREBIRD_DEFAULTS),
    ("Firebird default: a server before 2.5 asked to cast to a column's type", "sql/drivers/interbase/interbase_metadata.cpp",
     "(major == 2 && minor >= 5)", "(major == 2 && minor >= 1)", (["test_interbase"], "OnlyFirebird25OnCastsToAColumnsType")),
    ("Firebird read: bytes that are no UTF-8 read as U+FFFD", "sql/drivers/interbase/interbase_utils.cpp",
     "if (!DecodeUtf8(utf8, i, c)) {", "if (!DecodeUtf8(utf8, i, c) && (c = 0xFFFD, ++i, false)) {",
     (["test_interbase"], "ProgramTextIsExactOrRefusedByName")),
    ("ADO read: a text that is no UTF-8 read with U+FFFD", "sql/drivers/ado/ado_columns.cpp",
     "  RequireUtf8(utf8, what);\n", "  (void)what;\n", ADO_NOT_UTF8),
    ("ADO read: a refusal naming the wrong row", "sql/drivers/ado/ado_objects_recordset.cpp",
     "ReadValue(handle, number, rowCount_ + 1,", "ReadValue(handle, number, rowCount_,", ADO_NOT_UTF8),
    # SQLite texts longer than their field, natively and over ODBC; binary
    # defaults SQLite hands out untyped.
    ("SQLite default: a binary default handed out as text left NULL", "sql/core/dbc/generic_resolver.cpp",
     "  if (IsStreamSQLType(result.GetMetadata()->GetColumnType(column))) return result.GetBlob(column);\n",
     "  return result.GetBlob(column);\n", SQLITE_BLOB_DEFAULTS),
    ("SQLite default: a NULL column of a new row posted without its default's literal",
     "sql/drivers/sqlite/sqlite_statement.cpp",
     'return InParamDefaultValues[paramIndex].empty() ? AnsiString("NULL") : InParamDefaultValues[paramIndex];',
     'return AnsiString("NULL");',
     (SQLITE_LONG_TEXTS[0], SQLITE_LONG_TEXTS[1] + "|SQLiteValueKindsTest.AnInsertOfItsOwnStoresTheDefaultOfAnEmptyColumn")),
    ("SQLite write: a parameter's text cut to 255 bytes", "sql/drivers/sqlite/sqlite_statement.cpp",
     "return QuoteString(CodePageTextOf(value));", "return QuoteString(CodePageTextOf(value).substr(0, 255));",
     SQLITE_LONG_TEXTS),
    ("a text field cuts a longer value to its size", "platform/db/typed_fields.cpp",
     "  const bool tooLong = value.size() > static_cast<size_t>(Size());",
     "  if (value.size() > static_cast<size_t>(Size())) return SetValueAsString(value.substr(0, Size()));\n"
     "  const bool tooLong = false;", SQLITE_LONG_TEXTS),
    ("a cached row cuts a longer text to its room", "sql/core/dbc/row_accessor_setters.cpp",
     "  CheckFits(columnIndex, length, TextRoom(columnIndex));",
     "  length = std::min(length, TextRoom(columnIndex));", ANY_LENGTH),
    ("ADO: a default the new row cannot hold posted as NULL", "sql/drivers/ado/ado_result_set.h",
     "bool RefusesDefaultNotHeld() override { return true; }",
     "bool RefusesDefaultNotHeld() override { return false; }", ADO_DEFAULT_NOT_HELD),
    ("ADO read: a text wider than the widest fixed text kept as a fixed text", "sql/drivers/ado/ado_result_set.cpp",
     "unsizedVarchar || (text && size > kMaxStringColumnLength);", "unsizedVarchar;", SQLITE_LONG_TEXTS),
    # Byte defaults over the doubles: the doubles' own answers, then the drivers' reads of them.
    ("Oracle double: HEXTORAW's last byte lost", "tests/fixtures/oracle/oci_double_functions.cpp",
     "sqlite3_result_blob(context, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);",
     "sqlite3_result_blob(context, bytes.data(), static_cast<int>(bytes.size()) - 1, SQLITE_TRANSIENT);",
     ORACLE_BYTE_DEFAULTS),
    ("Oracle double: HEXTORAW's RAW described as a VARCHAR2(4000)", "tests/fixtures/oracle/oci_double_values.cpp",
     'type = "RAW(" + std::to_string(sqlite3_column_bytes(first, column)) + ")";', "type = \"\";",
     ORACLE_BYTE_DEFAULTS),
    ("ASA double: a 0x constant left to SQLite, which reads an integer", "tests/fixtures/asa/dblib_double.cpp",
     "LocalNames(BinaryConstants(Text(sql)))", "LocalNames(Text(sql))", ASA_BYTE_DEFAULTS),
    ("ASA double: a short binary constant described as 255 characters", "tests/fixtures/asa/dblib_double.cpp",
     "if (bytes || (storage == SQLITE_TEXT && length > 255))", "if ((storage == SQLITE_TEXT || bytes) && length > 255)",
     ASA_BYTE_DEFAULTS),
    ("Oracle double: an odd count of digits read without its leading zero",
     "tests/fixtures/oracle/oci_double_functions.cpp", "int high = digits.size() % 2 ? 0 : -1;", "int high = -1;",
     ORACLE_BYTE_DEFAULTS),
    ("Oracle double: HEXTORAW('') an empty RAW, which the server keeps as NULL",
     "tests/fixtures/oracle/oci_double_functions.cpp", "  if (digits.empty()) return sqlite3_result_null(context);\n",
     "", ORACLE_BYTE_DEFAULTS),
    ("ASA double: a 0x inside quotes read as a binary constant", "tests/fixtures/asa/dblib_double.cpp",
     "    if (c == '\\'' || c == '\"') {", "    if (false) {", ASA_BYTE_DEFAULTS),
    ("Oracle read: a RAW's bytes without their last", "sql/drivers/oracle/oracle_result_set.cpp",
     "return StrToBytes(GetColumnAsString(columnIndex));",
     "{ AnsiString b = GetColumnAsString(columnIndex); if (!b.empty()) b.pop_back(); return StrToBytes(b); }",
     ORACLE_BYTE_DEFAULTS),
    ("ASA read: a binary value's bytes without their last", "sql/drivers/asa/asa_sqlda.cpp",
     "  return StrToBytes(VarText(var));\n}\n\nTDateTime TZASASQLDA::GetTimestamp",
     "  TByteDynArray bytes = StrToBytes(VarText(var));\n  if (!bytes.empty()) bytes.pop_back();\n  return bytes;\n}\n\nTDateTime TZASASQLDA::GetTimestamp",
     ASA_BYTE_DEFAULTS),
    # Firebird: a text that is no UTF-8 refused by its column and row.
    ("Firebird read: a text blob's refusal names no column or row", "sql/drivers/interbase/interbase_result_set.cpp",
     "return ProgramTextIn(form_, data, what_);", 'return ProgramTextIn(form_, data, "The text");', FIREBIRD_NOT_UTF8),
    ("Firebird read: the result area names no row", "sql/drivers/interbase/interbase_result_set.cpp",
     "  sqlData_->SetRowNumber(RowNo);\n", "", FIREBIRD_NOT_UTF8),
    ("Firebird read: the result area's refusal names no column", "sql/drivers/interbase/interbase_result_sqlda.cpp",
     "return ProgramTextIn(form, bytes, ValueName(index));", 'return ProgramTextIn(form, bytes, "The text");',
     FIREBIRD_NOT_UTF8),
]

# The SQLite cache's one-pass read by a per-column plan: each value that does
# not follow the plan must go the general way. Later rows among odd ones, a
# zero byte in a later text, values of another storage class.
SQLITE_PLAN = (["test_sqlite_statements"], "RowsAmongOddOnes|ValuesOfAnotherStorageClass")
SQLITE_ZERO = (["test_sqlite_statements"], "AZeroByteAnywhereInALaterText")
FAULTS += [
    ('SQLite plan: a whole number beyond an int column stored cut', "sql/drivers/sqlite/sqlite_result_set.cpp",
     '        if (number < INT_MIN || number > INT_MAX) return false;\n', '', SQLITE),
    ('SQLite plan: a REAL stored into a whole-number column', "sql/drivers/sqlite/sqlite_result_set.cpp",
     '        if (storage != SQLITE_INTEGER_STORAGE) return false;\n        const std::int64_t number',
     '        if (storage == SQLITE_FLOAT_STORAGE) {\n          TZRowAccessor::StoreOwnType(area + column->Offset, calls.real(value));\n'
     '          continue;\n        }\n        if (storage != SQLITE_INTEGER_STORAGE) return false;\n        const std::int64_t number',
     SQLITE),
    ('SQLite plan: a whole number stored into a double column as its bits', "sql/drivers/sqlite/sqlite_result_set.cpp",
     'TZRowAccessor::StoreOwnType(area + column->Offset, static_cast<double>(calls.integer(value)));',
     'TZRowAccessor::StoreOwnType(area + column->Offset, calls.integer(value));', SQLITE_PLAN),
    ('SQLite plan: a text holding a zero byte kept as a fixed text', "sql/drivers/sqlite/sqlite_result_set.cpp",
     'if (!text || length > column->Room || HoldsZeroByte(text, length)) return false;',
     'if (!text || length > column->Room) return false;', SQLITE_ZERO),
    ("SQLite plan: a text longer than the column's longest stored without widening it", "sql/drivers/sqlite/sqlite_result_set.cpp",
     'column.Room = std::min(watched->Room, static_cast<std::size_t>(lengths[i] - TZRowAccessor::kTextSlotExtra));',
     'column.Room = static_cast<std::size_t>(lengths[i] - TZRowAccessor::kTextSlotExtra);', SQLITE_PLAN),
    ('SQLite plan: a time stamp of another form stored as midnight of day 0', "sql/drivers/sqlite/sqlite_result_set.cpp",
     '        TDateTime stamp;\n        if (!text || !TryReadPlainSqlMoment(text, length, stamp, &days[column->Index]) ||\n'
     '            !KeptFraction(text, length, stamp))\n          return false;',
     '        TDateTime stamp = 0;\n        if (!text) return false;\n'
     '        TryReadPlainSqlMoment(text, length, stamp, &days[column->Index]);', SQLITE_PLAN),
    ('SQLite plan: the row that stopped the plan stepped over', "sql/drivers/sqlite/sqlite_result_set.cpp",
     'case TZPlannedStop::Read: FetchNativeRow([] { return true; }); break;',
     'case TZPlannedStop::Read: Fetch(); break;', SQLITE_PLAN),
    ("SQLite plan: the plan kept after the cache's layout changed", "sql/drivers/sqlite/sqlite_result_set.cpp",
     '  plan_ = native_->PlanRows(*RowAccessor);\n',
     '  if (plan_.empty()) plan_ = native_->PlanRows(*RowAccessor);\n', SQLITE_PLAN),
    # Texts of any length held apart from their row slot (native SQLite).
    ("any-length text: a row copy shares a held text without holding it", "sql/core/dbc/row_accessor.cpp",
     "if (TZHeldText* held = HeldText(Data(buffer, i + 1))) held->References.fetch_add(1);",
     "if (TZHeldText* held = HeldText(Data(buffer, i + 1))) (void)held;", ANY_LENGTH),
    ("any-length text: a text longer than the slot held cut to its room", "sql/core/dbc/row_accessor_setters.cpp",
     "if (held) held->Text.assign(text, length);", "if (held) held->Text.assign(text, TextRoom(columnIndex));",
     ANY_LENGTH),
    ("any-length text: rows compare a held text's pointer", "sql/core/dbc/row_accessor.cpp",
     "case stString: return CompareTexts(column, ColumnText(a, column), ColumnText(b, column));",
     "case stString: return CompareTexts(column, SlotText(a, TextRoom(column)), SlotText(b, TextRoom(column)));",
     ANY_LENGTH),
    ("any-length text: SQLite's text columns not marked", "sql/drivers/sqlite/sqlite_result_set.cpp",
     "column.TextOfAnyLength = column.ColumnType == stString;", "column.TextOfAnyLength = false;", ANY_LENGTH),
    ("any-length text: a query's fields not told", "sql/dataset/dataset_utils.cpp",
     "text->SetAnyLength(ofResult && field->DataType() == ftString && metadata.IsTextOfAnyLength(column));",
     "text->SetAnyLength(false);", ANY_LENGTH),
    ("any-length text: a record's slot copied from the cached row as bytes", "sql/dataset/dataset_utils.cpp",
     "    if (c.anyLength) rowAccessor->CopyTextSlot(source->Columns() + c.sourceOffset, c.index);\n    else if",
     "    if",
     ANY_LENGTH),
    ("any-length text: a slot copied from another row shares its held text without holding it",
     "sql/core/dbc/row_accessor.cpp", "if (TZHeldText* held = HeldText(slot + 1)) held->References.fetch_add(1);",
     "(void)HeldText(slot + 1);", ANY_LENGTH),
    ("any-length text: rows take no held text for one", "sql/core/dbc/row_accessor.h",
     "bool MayHoldTexts() const { return hasHeldTexts_ && liveHeldTexts_.load(std::memory_order_relaxed) != 0; }",
     "bool MayHoldTexts() const { return false; }", ANY_LENGTH),
    ("any-length text: SQLite's texts over ODBC not marked", "sql/drivers/ado/ado_result_set.cpp",
     "column.TextOfAnyLength = sqlite && column.ColumnType == stString;", "column.TextOfAnyLength = false;",
     ANY_LENGTH_ADO),
]


# The SQLite cache's planned rows taken, stored and listed a batch at a time,
# and the row pool, row list and fresh rows behind it.
SQLITE_BATCH = (["test_sqlite_statements"], "LongRunsOfPlainRows|RowsAmongOddOnes")
BATCH_ROWS = (["test_sqlcore_rows"], "RowPool|RowList|RowBuffers")
FAULTS += [
    ("rows in batches: a full batch's last step taken for the row that stopped it",
     "sql/drivers/sqlite/sqlite_result_set.cpp", "  for (; row != end; ++row) {\n    const int step = calls.step(vm);",
     "  for (; row + 1 != end; ++row) {\n    const int step = calls.step(vm);", SQLITE_BATCH),
    ("rows in batches: the cursor's count of steps short after a run", "sql/drivers/sqlite/sqlite_result_set.cpp",
     "row_ += static_cast<std::uint64_t>(stored) + (stored < count);", "row_ += static_cast<std::uint64_t>(stored);",
     SQLITE_BATCH),
    ("rows in batches: rows past the first list written at the start of their block", "sql/core/dbc/row_list.cpp",
     "std::copy_n(rows, taken, blocks_.back() + at);", "std::copy_n(rows, taken, blocks_.back());", BATCH_ROWS),
    ("rows in batches: given-back rows passed over", "sql/core/dbc/row_pool.cpp",
     "      if (!kMarksMemory && !freeList_) {\n        // The current block's room",
     "      if (!kMarksMemory) {\n        // The current block's room", BATCH_ROWS),
    ("rows in batches: a fresh row of 9 to 16 bytes marked null past its end", "sql/core/dbc/row_accessor.h",
     "    std::memcpy(area + size - sizeof kMarks, &kMarks, sizeof kMarks);",
     "    std::memcpy(area + sizeof kMarks, &kMarks, sizeof kMarks);", BATCH_ROWS),
    ("rows in batches: a fresh row of 5 to 7 bytes with bytes left unmarked", "sql/core/dbc/row_accessor.h",
     "if (size >= 4 && size < 8) return InitAreas<std::uint32_t>(rows, count, firstIndex, size);",
     "if (size >= 4 && size < 8) return InitAreas<std::uint16_t>(rows, count, firstIndex, size);", BATCH_ROWS),
]
# The row blocks kept between queries: up to 128, a large result's whole.
SPARES = (["test_sqlcore_rows"], "RowPool.SpareBlocksServeALargeResultAgainWhole")
FAULTS += [
    ("spare blocks: the cap of a million narrow rows", "sql/core/dbc/row_pool.cpp",
     "static constexpr std::size_t kMaxBlocks = 128;", "static constexpr std::size_t kMaxBlocks = 32;", SPARES),
    ("spare blocks: no cap", "sql/core/dbc/row_pool.cpp",
     "      if (marked_.size() == kMaxBlocks - kReadyBlocks) return false;\n", "", SPARES),
]
# The spare blocks and their holders: every full-size block back whole, to
# one taker at a time, never a smaller block nor one listed twice.
POOL_AUDIT = (["test_sqlcore_rows"], "RowPool|RowList|BlobRowsReleases")
FAULTS += [
    ("s148 pool audit: a pool's small block kept as a spare", "sql/core/dbc/row_pool.cpp",
     "  if (FullSize(bytes)) GiveRowBlock(memory);", "  if (bytes > kSmallBlockBytes / 2) GiveRowBlock(memory);",
     POOL_AUDIT),
    ("s148 pool audit: a spare block handed out and still listed", "sql/core/dbc/row_pool.cpp",
     "    void* block = from.back();\n    from.pop_back();\n", "    void* block = from.back();\n",
     POOL_AUDIT),
    ("s148 pool audit: spares taken without the lock", "sql/core/dbc/row_pool.cpp",
     "    std::lock_guard lock(mutex_);\n    std::vector<void*>& from", "    std::vector<void*>& from", POOL_AUDIT),
    ("s148 pool audit: a row list's first block not given back", "sql/core/dbc/row_list.cpp",
     "  if (headInBlock_) GiveRowBlock(blocks_.front());\n", "", POOL_AUDIT),
    ("s148 pool audit: a row list's first block given back twice", "sql/core/dbc/row_list.cpp",
     "for (std::size_t i = 1; i < blocks_.size(); ++i) GiveRowBlock(blocks_[i]);",
     "for (std::size_t i = headInBlock_ ? 0 : 1; i < blocks_.size(); ++i) GiveRowBlock(blocks_[i]);", POOL_AUDIT),
    ("s148 pool audit: a blob run's full-size block freed to the C library", "sql/core/dbc/blobs.cpp",
     "  if (bytes == kRowBlockBytes) GiveRowBlock(this);", "  if (bytes == 0) GiveRowBlock(this);", POOL_AUDIT),
    ("s148 pool audit: a dying pool frees its full-size blocks", "sql/core/dbc/row_pool.cpp",
     "    FreeBlock(block.memory, block.bytes);", "    std::free(block.memory);", POOL_AUDIT),
    ("s148 pool audit: a pool's small block recorded as full-size", "sql/core/dbc/row_pool.cpp",
     "      blocks_.push_back({memory, bytes});",
     "      blocks_.push_back({memory, std::max(bytes, kBlockBytes / 2 + 1)});", POOL_AUDIT),
    ("s148 pool audit: a kept block freed as well", "sql/core/dbc/row_pool.cpp",
     "  if (block && !Spares().Keep(block)) std::free(block);",
     "  if (block && Spares().Keep(block)) std::free(block);", POOL_AUDIT),
]
# The spare blocks past the first 32 marked free to the system, the
# unmarked taken first.
SPARES_MARKED = (["test_sqlcore_rows"], "RowPool.SparesPastTheFirst32AreMarkedFreeAndTakenLast")
FAULTS += [
    ("spare blocks: every kept block marked free", "sql/core/dbc/row_pool.cpp",
     "kReadyBlocks = 32;", "kReadyBlocks = 0;", SPARES_MARKED),
    ("spare blocks: none marked free", "sql/core/dbc/row_pool.cpp",
     "      madvise(block, kBlockBytes, MADV_FREE);\n", "", SPARES_MARKED),
    ("spare blocks: the marked ones taken first", "sql/core/dbc/row_pool.cpp",
     "ready_.empty() ? marked_ : ready_;", "marked_.empty() ? ready_ : marked_;", SPARES_MARKED),
]
# The spare blocks' two lists, each block on one of them, and the pools of
# rows too wide for a full-size block.
FAULTS += [
    ("s149 pool audit: a marked spare listed as unmarked too", "sql/core/dbc/row_pool.cpp",
     "    to->push_back(block);\n", "    to->push_back(block);\n    if (to == &marked_) ready_.push_back(block);\n",
     POOL_AUDIT),
    ("s149 pool audit: the cap counted on the marked spares alone", "sql/core/dbc/row_pool.cpp",
     "if (marked_.size() == kMaxBlocks - kReadyBlocks) return false;", "if (marked_.size() == kMaxBlocks) return false;",
     POOL_AUDIT),
    ("s149 pool audit: one unmarked spare more", "sql/core/dbc/row_pool.cpp",
     "    if (ready_.size() == kReadyBlocks) {\n", "    if (ready_.size() == kReadyBlocks + 1) {\n", POOL_AUDIT),
    ("s149 pool audit: one unmarked spare fewer", "sql/core/dbc/row_pool.cpp",
     "    if (ready_.size() == kReadyBlocks) {\n", "    if (ready_.size() == kReadyBlocks - 1) {\n", POOL_AUDIT),
    ("s149 pool audit: the count of spares forgets the marked ones", "sql/core/dbc/row_pool.cpp",
     "return ready_.size() + marked_.size();", "return ready_.size();", POOL_AUDIT),
    ("s149 pool audit: the unmarked spares marked too", "sql/core/dbc/row_pool.cpp",
     "    std::vector<void*>* to = &ready_;\n",
     "    std::vector<void*>* to = &ready_;\n    madvise(block, kBlockBytes, MADV_FREE);\n", POOL_AUDIT),
    ("s149 pool audit: spares kept without the lock", "sql/core/dbc/row_pool.cpp",
     "  bool Keep(void* block) {\n    std::lock_guard lock(mutex_);\n", "  bool Keep(void* block) {\n", POOL_AUDIT),
    ("s149 pool audit: once a spare is marked, every one kept after is", "sql/core/dbc/row_pool.cpp",
     "    if (ready_.size() == kReadyBlocks) {\n", "    if (ready_.size() == kReadyBlocks || !marked_.empty()) {\n",
     POOL_AUDIT),
    ("s149 pool audit: a block of rows wider than a quarter block taken from the spares", "sql/core/dbc/row_pool.cpp",
     "return bytes > kBlockBytes / 2 && bytes <= kBlockBytes;", "return bytes > kBlockBytes / 2;", POOL_AUDIT),
]

# The planned store by column kind: each column read from its own value and
# every column stored up to the plan's end mark.
FAULTS += [
    ("kind first: every column read from the row's first value", "sql/drivers/sqlite/sqlite_result_set.cpp",
     "TZPlannedColumn column{TZPlannedKind::Integer, i, offsets[i], 0};",
     "TZPlannedColumn column{TZPlannedKind::Integer, 0, offsets[i], 0};", SQLITE_PLAN),
    ("kind first: the plan's end mark right after its first column", "sql/drivers/sqlite/sqlite_result_set.cpp",
     "  plan.push_back({TZPlannedKind::End, 0, 0, 0});",
     "  plan.insert(plan.begin() + (plan.size() > 1), {TZPlannedKind::End, 0, 0, 0});", SQLITE_PLAN),
]

# Values whatever the session's settings, at the edges of a day and of the
# day numbers, through getters that cannot hold them, and commits with
# nothing to end: exact or refused by name.
PG_SESSION = (["test_postgresql_driver"], "PostgreSQLSessionSettings")
PG_EDGES = (["test_postgresql_driver"], "PostgreSQLValueEdges")
WHOLE_NUMBERS = (["test_postgresql_driver", "test_ado_statements"],
                 "PostgreSQLValueEdges.AGetterRefuses|AdoResultSetInMemory.WholeNumbers")
FAULTS += [
    ("exact values: PostgreSQL reads dates in the role's date style", "sql/drivers/postgresql/postgresql_connection.cpp",
     '  ExecuteControl("SET DateStyle = \'ISO, YMD\'");\n', "", PG_SESSION),
    ("exact values: PostgreSQL reads doubles with the role's float digits",
     "sql/drivers/postgresql/postgresql_connection.cpp",
     '  ExecuteControl(version >= 900 ? "SET extra_float_digits = 3" : "SET extra_float_digits = 2");\n', "",
     PG_SESSION),
    ("exact values: PostgreSQL reads intervals in the role's style", "sql/drivers/postgresql/postgresql_connection.cpp",
     '  if (version >= 804) ExecuteControl("SET IntervalStyle = \'postgres\'");\n', "", PG_SESSION),
    ("exact values: PostgreSQL money of 1,000 or more read as 0", "sql/drivers/postgresql/postgresql_result_set.cpp",
     "if (*c != '$' && *c != ',') number += *c;", "if (*c != '$') number += *c;", PG_EDGES),
    ("exact values: PostgreSQL 9999-12-31 23:59:59.999999 read as the next day",
     "sql/drivers/postgresql/postgresql_dates.cpp",
     "  return TryColumnTimestamp(plain.c_str(), plain.size(), value);",
     "  return TryReadPlainSqlMoment(plain.c_str(), plain.size(), value);", PG_EDGES),
    ("exact values: PostgreSQL infinity read as day 0", "sql/drivers/postgresql/postgresql_result_set.cpp",
     "  RaiseColumnValueNotHeld(text, static_cast<std::size_t>(length), Metadata->GetColumnLabel(columnIndex), what);\n}",
     "  return value;\n}", PG_EDGES),
    ("exact values: PostgreSQL time 24:00:00 read as midnight", "sql/drivers/postgresql/postgresql_dates.cpp",
     "  return value >= 0 && value <= 1;", "  value = value - std::trunc(value);\n  return value >= 0 && value <= 1;",
     PG_EDGES),
    ("exact values: PostgreSQL reads a text that is no number as 0", "sql/drivers/postgresql/postgresql_result_set.cpp",
     "(resultType == stBigDecimal ? TryReadExtended(text, length, number) : TryReadDouble(text, length, number, column)))",
     "(resultType == stBigDecimal ? TryReadExtended(text, length, number) : TryReadDouble(text, length, number, column)) && false)",
     PG_EDGES),
    ("exact values: PostgreSQL reads a text that is no flag as false", "sql/drivers/postgresql/postgresql_result_set.cpp",
     "  if (!TryColumnFlag(text, static_cast<std::size_t>(length), value))",
     "  if (!TryColumnFlag(text, static_cast<std::size_t>(length), value) && false)", PG_EDGES),
    ("exact values: a whole-number getter cuts a fraction", "sql/core/dbc/column_text.cpp",
     "      if (*c != '0') return false;", "      if (*c != '0') break;", WHOLE_NUMBERS),
    ("exact values: a 32-bit getter keeps a bigint's low bits", "sql/core/dbc/column_text.cpp",
     "  if (!TryColumnWholeNumber(text, length, value) || value > limit || value < -limit - 1)\n",
     "  if (!TryColumnWholeNumber(text, length, value))\n", WHOLE_NUMBERS),
    ("exact values: ADO reads a text that is no number as 0", "sql/drivers/ado/ado_result_set.cpp",
     "  } catch (const Exception&) {\n    const AnsiString text = GetString(columnIndex);",
     "  } catch (const Exception&) {\n    return T{};\n    const AnsiString text = GetString(columnIndex);",
     (["test_ado_statements"], "AdoResultSetInMemory")),
    ("exact values: ADO rounds a double for a whole-number getter", "sql/drivers/ado/ado_result_set.cpp",
     "    if (number != std::trunc(number) || !(number >= -kLimit && number < kLimit))",
     "    if (!(number >= -kLimit && number < kLimit))", (["test_ado_statements"], "AdoResultSetInMemory")),
    ("exact values: SQLite BOOLEAN 1.5 read as false", "sql/drivers/sqlite/sqlite_result_set.cpp",
     "  if (!TryColumnBoolean(text, length, value))", "  if (true) return StrToBoolEx(text);\n  if (!TryColumnBoolean(text, length, value))",
     SQLITE),
    ("exact values: SQLite BOOLEAN 2 or 9007199254740993 read as true", "sql/drivers/sqlite/sqlite_result_set.cpp",
     "  if (!TryColumnBoolean(text, length, value)) RefuseValue",
     "  if (!TryColumnFlag(text, length, value)) RefuseValue", SQLITE),
    ("exact values: SQLite 9999-12-31 23:59:59.999999 read as the next day", "sql/drivers/sqlite/sqlite_utils.cpp",
     "         (form.size() <= 19 || MomentKeepsFraction(form.c_str(), form.size(), value));",
     "         true;", SQLITE),
    ("exact values: SQLite's cached rows read 9999-12-31 23:59:59.999999 as the next day",
     "sql/drivers/sqlite/sqlite_result_set.cpp",
     "  return length <= 19 || MomentKeepsFraction(text, length, stamp);", "  return true;", SQLITE),
    ("exact values: SQLite commit in auto-commit reported as done", "sql/drivers/sqlite/sqlite_connection.cpp",
     "  if (GetAutoCommit()) throw EZSQLException(SZCommitInAutoCommit);", "  if (GetAutoCommit()) return;",
     (["test_sqlite_driver"], "SQLiteConnection.RollbackWithoutAutoCommit")),
    ("exact values: PostgreSQL rollback in auto-commit reported as done",
     "sql/drivers/postgresql/postgresql_connection.cpp",
     "  if (GetAutoCommit()) throw EZSQLException(SZRollbackInAutoCommit);", "  if (GetAutoCommit()) return;",
     (["test_postgresql_driver"], "PostgreSQLTransactions.WithoutIsolation")),
    ("moments: ADO reads 9999-12-31 23:59:59.999999 of an ODBC structure as the next day",
     "sql/drivers/ado/ado_columns.cpp", "  if (value.fraction % 1000 != 0 || !MomentKeepsFraction(",
     "  if (false && !MomentKeepsFraction(",
     (ADO_MOMENTS[0], ADO_MOMENTS[1] + "|AdoStatement.OutputParametersComeBackWhole")),
    ("moments: ADO reads PostgreSQL's infinity and years past 9999 from the ODBC structure",
     "sql/drivers/ado/ado_objects_recordset.cpp", "      columns_.back().momentsAsText = serverText;",
     "      columns_.back().momentsAsText = false;", ADO_MOMENTS),
    ("moments: ADO reads psqlODBC's time stamp infinity as 9999-12-31 23:59:59", "sql/drivers/ado/ado_columns.cpp",
     "  if (!date && text == kPsqlOdbcInfinity)", "  if (false)", ADO_MOMENTS),
    ("exact values: ADO reads psqlODBC's intervals in the role's style", "sql/drivers/ado/ado_objects_connection.cpp",
     '  if (SameText(dbmsName_, "PostgreSQL")) {', "  if (false) {",
     (["test_ado_statements"], "AdoPostgreSQLSession.MomentsAndIntervals")),
    ("moments: Firebird DATE parameter drops a time of day", "sql/drivers/interbase/interbase_params_sqlda.cpp",
     "  if ((Var(index).sqltype & ~1) == SQL_TYPE_DATE && !NullState(index) && value != std::trunc(value))",
     "  if (false)", FIREBIRD_ROUNDING),
    ("moments: the Oracle double keeps a DATE's fraction of a second",
     "tests/fixtures/oracle/oci_double_statement.cpp", "  return KeepDatesToTheSecond(db, written);",
     "  return true;", ORACLE_DATE),
    ("moments: Oracle DATE posted with a fraction of a second", "sql/core/dbc/generic_resolver.h",
     "return KeepsWholeSeconds(column) ? 0 : 6;", "return 6;", ORACLE_DATE),
]

# The value oracles on a role's own session settings, and parameters given
# values their type does not carry as they stand.
PG_ROLE_ORACLE = (["test_dataset_postgresql_values"], "PostgreSQLValueKindsTest.*Role(German|SqlDmy)")
PG_STRING_RULES = (["test_postgresql_driver"], "PostgreSQLSessionSettings.TextsKeepBackslashesAndQuotesWhateverTheStringRule")
PARAMETER_WIDTHS = (["test_dataset_sqlite", "test_dataset_postgresql", "test_ado_values"],
                    "ParametersAreStoredExactlyOrRefusedByName|AdoParameters")
FAULTS += [
    ("exact values: PostgreSQL reads dates in the role's date style (value oracle)",
     "sql/drivers/postgresql/postgresql_connection.cpp",
     '  ExecuteControl("SET DateStyle = \'ISO, YMD\'");\n', "", PG_ROLE_ORACLE),
    ("exact values: PostgreSQL writes literals under the role's string rules",
     "sql/drivers/postgresql/postgresql_connection.cpp",
     '  if (stringRule && version >= 802) ExecuteControl("SET standard_conforming_strings = on");\n', "",
     PG_STRING_RULES),
    ("exact values: a text parameter given wide text stores '?'", "sql/dataset/param_binding.cpp",
     "  if (VarType(value) != varOleStr) return std::nullopt;", "  return std::nullopt;", PARAMETER_WIDTHS),
    ("exact values: an integer parameter keeps a 64-bit number's low bits", "sql/dataset/param_binding.cpp",
     "  if (value < low || value > high) DatabaseErrorFmt(", "  if (false) DatabaseErrorFmt(", PARAMETER_WIDTHS),
]

# The oracles judge what the unit tests alone caught: a value's storage
# class, and bytes written by every path.
FAULTS += [
    ("ADO output: a wide text read in the code page with '?'", "sql/core/dbc/abstract_statement.cpp",
     "  return CodePageTextOf(value);", "  return SoftVarManager()->GetAsString(value);", ADO_OUT),
    ("oracle: an SQLite BLOB stored as TEXT", "sql/drivers/sqlite/sqlite_statement.cpp",
     "  return type == stBinaryStream ? EncodeSQLiteBlob(blob->GetString())",
     '  return type == stBinaryStream ? "CAST(" + EncodeSQLiteBlob(blob->GetString()) + " AS TEXT)"', SQLITE_WRITES),
    ("oracle: a PostgreSQL bytes parameter without its last byte", "sql/drivers/postgresql/postgresql_statement.cpp",
     "  const AnsiString bytes = blob ? blob->GetString() : manager.GetAsString(value);",
     "  AnsiString bytes = blob ? blob->GetString() : manager.GetAsString(value);\n"
     "  if (!bytes.empty()) bytes.pop_back();", PG_WRITES),
    # Decimals and money over DB-Library, and the responder that judges them.
    ("TDS responder: a decimal or money column kept as a float", "tests/fixtures/tds/tds_sql.py",
     "EXACT_TYPE.sub(r'\\1 text\\2 collate vx_decimal', code)", "EXACT_TYPE.sub(r'\\1\\2', code)", DBLIB_VALUES),
    ("TDS responder: a decimal sent through a float", "tests/fixtures/tds/tds_wire.py",
     "units = decimal_units(value, precision, scale)", "units = decimal_units(float(value), precision, scale)",
     DBLIB_VALUES),
    ("DB-Library read: a decimal or money through a double", "sql/drivers/dblib/dblib_result_set.cpp",
     "    if (IsDBLibExactType(type)) {", "    if (false) {", DBLIB_VALUES),
    ("DB-Library read: money to the cent", "sql/drivers/dblib/dblib_utils.cpp",
     "static_cast<unsigned long long>(magnitude % 10000)",
     "static_cast<unsigned long long>(magnitude % 10000 / 100 * 100)", DBLIB_VALUES),
    ("DB-Library output: a decimal or money through a double", "sql/drivers/dblib/dblib_statement.cpp",
     "DefaultVarManager()->SetAsString(result, DBLibExactText(*plainDriver, handle, type, data, length));",
     "result = FloatVariant(std::strtod(DBLibExactText(*plainDriver, handle, type, data, length).c_str(), nullptr));",
     DBLIB_OUTPUTS),
    ("DB-Library write: a moment's milliseconds dropped", "sql/drivers/dblib/dblib_utils.cpp",
     'millis / 1000 % 60, millis % 1000);', 'millis / 1000 % 60, 0LL);',
     DBLIB_VALUES),
    ("DB-Library read: a moment's fraction of a second dropped", "sql/drivers/dblib/dblib_result_set.cpp",
     "  // Before TDateTime's day 0 the time of day counts away from zero.\n",
     "  time = time / 300 * 300;\n", DBLIB_VALUES),
]

# PostgreSQL's own types in its value oracle, and a post of a row changed
# meanwhile (found by no WHERE), which the oracles must see refused.
PG_READS = (["test_dataset_postgresql_values"], "PostgreSQLValueKindsTest.EveryValueOfEveryType.*Cp1250")
PG_UTF8_FULL_WRITES = (["test_dataset_postgresql_values"], "PostgreSQLValueKindsTest.EveryValueWritten.*Utf8")
SQLITE_STALE = (["test_dataset_sqlite_values"], "SQLiteValueKindsTest.EveryValueOfEveryType")
ADO_STALE = (["test_ado_values"], "AdoValueKindsTest.EveryValueOfEveryType.*(SQLite|PostgreSQL)_Numbers")
FAULTS += [
    ("oracle: an inverted PostgreSQL Boolean", "sql/drivers/postgresql/postgresql_result_set.cpp",
     "  if (!TryColumnFlag(text, static_cast<std::size_t>(length), value))",
     "  if (!TryColumnFlag(text, static_cast<std::size_t>(length), value) || (value = !value, false))", PG_READS),
    ("oracle: SQLite reports an update that found no row as done", "sql/drivers/sqlite/sqlite_statement.cpp",
     "  LastUpdateCount = plainDriver_->Changes(handle);",
     "  LastUpdateCount = std::max(plainDriver_->Changes(handle), 1);", SQLITE_STALE),
    ("oracle: ADO reports an update that found no row as done", "sql/drivers/ado/ado_statement.cpp",
     "    LastUpdateCount = updateCount;", "    LastUpdateCount = updateCount == 0 ? 1 : updateCount;", ADO_STALE),
    ("PostgreSQL money: read as text with its symbol and separators", "sql/drivers/postgresql/postgresql_result_set.cpp",
     "  const char* text = NumberText(columnIndex, stString, length);",
     "  const char* text = CheckedText(columnIndex, stString, length);", PG_READS),
    ("PostgreSQL money: cents a double cannot keep read rounded", "sql/drivers/postgresql/postgresql_result_set.cpp",
     "type == kMoneyOid && !HoldsCents(number, resultType == stBigDecimal, text, length))",
     "type == kMoneyOid && false)", PG_READS),
    ("PostgreSQL money: compared with a number in a WHERE", "sql/drivers/postgresql/postgresql_metadata_catalogue.cpp",
     '    if (typeName == "money" || typeName == "json") result->UpdateBoolean(kSearchable, false);\n', "",
     PG_READS),
    ("PostgreSQL uuid and json: no field by the table's columns", "sql/drivers/postgresql/postgresql_types.cpp",
     '      {"uuid", stString},      {"json", stAsciiStream},    {"jsonb", stAsciiStream},\n', "", PG_READS),
    ("PostgreSQL interval: a field of 32 characters", "sql/drivers/postgresql/postgresql_types.cpp",
     "  if (typeOid == kIntervalOid) columnInfo.Precision = 67;",
     "  if (typeOid == kIntervalOid) columnInfo.Precision = 32;", PG_UTF8_FULL_WRITES),
]

# Values at their edges: ADO's money and intervals over psqlODBC, an output
# GUID, and decimals kept as text read by GetBigDecimal.
ADO_MONEY = (["test_ado_statements", "test_ado_values"],
             "AdoPostgreSQLMoney|AdoValueKindsTest.EveryValueOfEveryType.*PostgreSQL_Decimals")
ADO_PG_TEXT_WRITES = (["test_ado_values"], "AdoValueKindsTest.EveryValueWrittenIsStoredExactly/PostgreSQL_Texts")
ADO_PG_TEXT_OUTPUTS = (["test_ado_values"], "AdoValueKindsTest.EveryValueComesBackAsAnOutput/PostgreSQL_Texts")
BIG_DECIMALS = (["test_dblib_server"], "BigDecimalsAreExactOrRefusedByName")
FAULTS += [
    ("ADO money: the largest amounts read rounded to a double", "sql/drivers/ado/ado_columns.cpp",
     '    if (column.kind == AdoValueKind::Float && name == "money") column.kind = AdoValueKind::Money;\n', "",
     ADO_MONEY),
    ("ADO money: an amount's text read without its cents check", "sql/drivers/ado/ado_columns.cpp",
     "end != plain.data() + plain.size() || plain != cents)", "end != plain.data() + plain.size())", ADO_MONEY),
    ("ADO interval: a new row's field of the 32 characters psqlODBC describes", "sql/drivers/ado/ado_columns.cpp",
     "column.definedSize = std::max(column.definedSize, kLongestIntervalText);", ";", ADO_PG_TEXT_WRITES),
    ("ADO output: a GUID without the braces a column's has", "sql/drivers/ado/ado_objects_command.cpp",
     "if (items[i]->Type() == adGUID && VarType(text) == varString)", "if (false)", ADO_PG_TEXT_OUTPUTS),
    ("DB-Library read: GetBigDecimal of a decimal through a double", "sql/drivers/dblib/dblib_result_set.cpp",
     "  if (!IsDBLibExactType(type) && !IsTextType(type)) return GetDouble(columnIndex);",
     "  if (true) return GetDouble(columnIndex);", BIG_DECIMALS),
    ("cached rows: GetBigDecimal of a decimal kept as text read as its nearest long double",
     "sql/core/dbc/row_accessor_getters.cpp", "  if (TypeOf(columnIndex) == stString) {\n    const AnsiString text = ReadString(columnIndex);\n    if (text.empty()) return 0;",
     "  if (false) {\n    const AnsiString text = ReadString(columnIndex);\n    if (text.empty()) return 0;", BIG_DECIMALS),
    ("a decimal's text as a long double that does not give it back", "sql/core/dbc/column_text.cpp",
     "      order != 0)\n", "      false)\n", BIG_DECIMALS),
    ("ASA read: GetBigDecimal of a decimal's digits as their nearest long double", "sql/drivers/asa/asa_sqlda.cpp",
     "  if (IsDecimalText(index)) {\n", "  if (false) {\n", (["test_asa"], "ASADecimalText|ASAUnsigned")),
]

# Getters at the edges of what they hold, on SQLite, Firebird, ASA, Oracle,
# ADO and the shared readers: exact or refused by name.
SQLITE_GETTERS = (["test_sqlite_statements"], "SQLiteTest\\.(AValueOfNoDeclaredType|ATimeColumnGives|WholeNumbersAreRefused|AValueItsColumnCannotHold)")
FIREBIRD_GETTERS = (["test_interbase"], "InterbaseStatement.WholeNumberGettersRefuseAFraction")
ASA_GETTERS = (["test_asa"], "ASASQLDA.WholeNumberGettersRefuseAFraction")
ORACLE_GETTERS = (["test_oracle"], "OracleResultSet.GettersRefuseTheFirstValueBeyondThem")
ADO_GETTERS = (["test_ado_statements"], "AdoResultSetInMemory.GettersRefuseTheFirstValueBeyondThem")
FLOAT_GETTERS = (ORACLE_GETTERS[0] + ADO_GETTERS[0], ORACLE_GETTERS[1] + "|" + ADO_GETTERS[1])
COLUMN_TEXT_EDGES = (["test_sqlcore_base"], "ColumnText.WholeNumbersEndAtTheGettersEdges")
FAULTS += [
    ("getter edge: a text of a whole number beyond 0 and 1 read as a Boolean", "sql/core/dbc/column_text.cpp",
     "  return TryColumnFlag(text, length, value) &&\n"
     "         (!TryColumnWholeNumber(text, length, number) || number == 0 || number == 1);",
     "  return TryColumnFlag(text, length, value) && number == 0;", SQLITE_GETTERS),
    ("getter edge: a text that is no moment read as day 0", "sql/core/dbc/row_accessor_getters.cpp",
     "  if (!TryColumnDateTime(text, spanAsMoment, value)) RaiseNotHeld(columnIndex, text, what);\n",
     "  if (!TryColumnDateTime(text, spanAsMoment, value)) return 0;\n", SQLITE_GETTERS),
    ("getter edge: a time of a day or more shown as a clock time", "sql/core/dbc/column_text.cpp",
     "  if (type == stTime) return SqlTimeText(value);", "  if (type == stTime) return SqlTimeText(value - std::trunc(value));",
     SQLITE_GETTERS),
    ("getter edge: SQLite fails the whole result for one value its column cannot hold",
     "sql/drivers/sqlite/sqlite_result_set.cpp",
     "      dest.MarkRefused(column);\n      refusals.Add(dest.RowBuffer()->Index, column, refusal.Message());",
     "      throw;", SQLITE_GETTERS),
    ("getter edge: SQLite's time of a moment before day 0 taken from the day number", "sql/drivers/sqlite/sqlite_utils.cpp",
     "  value = SqlTimeOfDay(value);", "  value = value - std::trunc(value);", SQLITE_GETTERS),
    ("getter edge: the shared reader takes one past a narrow getter's top", "sql/core/dbc/column_text.h",
     "bits >= 64 ? std::numeric_limits<long long>::max() : (1LL << (bits - 1)) - 1;",
     "bits >= 64 ? std::numeric_limits<long long>::max() : (1LL << (bits - 1));", COLUMN_TEXT_EDGES),
    ("getter edge: Firebird cuts a scaled number's fraction", "sql/drivers/interbase/interbase_result_sqlda.cpp",
     "      whole = number.integer % factor == 0;", "      whole = true;", FIREBIRD_GETTERS),
    ("getter edge: Firebird cuts a double's fraction", "sql/drivers/interbase/interbase_result_sqlda.cpp",
     "      whole = std::trunc(number.real) == number.real && number.real",
     "      whole = number.real", FIREBIRD_GETTERS),
    ("getter edge: Firebird takes one past a narrow getter's top", "sql/drivers/interbase/interbase_result_sqlda.cpp",
     "  const std::int64_t limit = GreatestWhole(bits);", "  const std::int64_t limit = GreatestWhole(bits) + 1;",
     FIREBIRD_GETTERS),
    ("getter edge: ASA cuts a double's fraction", "sql/drivers/asa/asa_sqlda.cpp",
     "      if (std::trunc(value) != value) {", "      if (false) {", ASA_GETTERS),
    ("getter edge: Oracle GetShort without its range check", "sql/drivers/oracle/oracle_result_set.cpp",
     "  return Narrow<std::int16_t>(columnIndex);",
     "  return static_cast<std::int16_t>(GetColumnAsInteger(columnIndex));", ORACLE_GETTERS),
    ("getter edge: GetFloat hands out an infinity", "sql/core/dbc/column_text.cpp",
     "  if (!std::isfinite(value) || narrowed == judged) return narrowed;",
     "  if (!std::isfinite(value) || narrowed == judged || std::isinf(narrowed)) return narrowed;", FLOAT_GETTERS),
    ("getter edge: ADO reads a fraction as a Boolean", "sql/drivers/ado/ado_result_set.cpp",
     "WholeOf(value, 64) != 0;", "value.AsFloat() != 0;", ADO_GETTERS),
]

# Getters at the edges of what they hold, on a forward-only and a cached
# PostgreSQL result, and zoned moments and times under a role's zone.
PG_EDGES = (["test_postgresql_driver"], "PostgreSQLValueEdges")
FAULTS += [
    ("PostgreSQL edges: a cached whole-number getter cuts a double's fraction", "sql/core/dbc/row_accessor_getters.cpp",
     "if (std::trunc(value) != value || !(value >= -9223372036854775808.0L && value < 9223372036854775808.0L))",
     "if (!(value >= -9223372036854775808.0L && value < 9223372036854775808.0L))", PG_EDGES),
    ("PostgreSQL edges: a cached date getter reads text that is no moment as day 0",
     "sql/core/dbc/row_accessor_getters.cpp",
     "  if (!TryColumnDateTime(text, spanAsMoment, value)) RaiseNotHeld(columnIndex, text, what);\n",
     "  if (!TryColumnDateTime(text, spanAsMoment, value) && false) RaiseNotHeld(columnIndex, text, what);\n",
     PG_EDGES),
    ("PostgreSQL edges: a cached Boolean getter reads text that is no flag as false",
     "sql/core/dbc/row_accessor_getters.cpp",
     "      if (!TryColumnBoolean(text.data(), text.size(), value)) RaiseNotHeld(columnIndex, text, \"a Boolean\");",
     "      if (!TryColumnBoolean(text.data(), text.size(), value)) return false;",
     PG_EDGES),
    ("PostgreSQL edges: a cached narrow getter takes one past its top", "sql/core/dbc/row_accessor_getters.cpp",
     "  if (!std::in_range<T>(value))\n    RaiseNotHeld(",
     "  if (!std::in_range<T>(value) && value != std::numeric_limits<T>::max() + 1LL)\n    RaiseNotHeld(", PG_EDGES),
    ("PostgreSQL edges: a narrow getter takes one past its top", "sql/core/dbc/column_text.h",
     "(1LL << (bits - 1)) - 1;", "(1LL << (bits - 1));", PG_EDGES),
    ("PostgreSQL edges: GetFloat of a double beyond a float gives infinity",
     "sql/drivers/postgresql/postgresql_result_set.cpp",
     "  return ColumnFloat(Number(columnIndex, stFloat), Metadata->GetColumnLabel(columnIndex));",
     "  return static_cast<float>(Number(columnIndex, stFloat));", PG_EDGES),
    ("PostgreSQL edges: a time's own offset dropped", "sql/drivers/postgresql/postgresql_dates.cpp",
     '  if (whole.substr(plain.size()).find_first_not_of("+-0:") != std::string_view::npos) return false;\n', "",
     PG_EDGES),
    ("PostgreSQL edges: the session keeps the role's time zone", "sql/drivers/postgresql/postgresql_connection.cpp",
     "  ExecuteControl(\"SET TimeZone = 'UTC'\");\n", "", PG_EDGES),
]

# Values the drivers still changed in silence beside the mended ones: an
# Oracle number's fraction, flags that are neither 0 nor 1, and the largest
# PostgreSQL money amounts in a cached result.
ASA_FLAGS = (["test_asa"], "ASASQLDA.GettersConvert|ASADecimalText")
FAULTS += [
    ("open values: Oracle whole-number getters cut a number's fraction", "sql/drivers/oracle/oracle_result_set.cpp",
     "      if (std::trunc(value) != value) {", "      value = std::trunc(value);\n      if (false) {",
     ORACLE_GETTERS),
    ("open values: Oracle reads a number's fraction as a flag", "sql/drivers/oracle/oracle_result_set.cpp",
     "  if (variable->TypeCode == SQLT_INT || variable->TypeCode == SQLT_FLT) return GetColumnAsInteger(columnIndex) != 0;",
     "  if (variable->TypeCode == SQLT_INT || variable->TypeCode == SQLT_FLT) return GetColumnAsDouble(columnIndex) != 0;",
     ORACLE_GETTERS),
    ("open values: Oracle reads the text 2 as a flag", "sql/drivers/oracle/oracle_result_set.cpp",
     "  if (!TryColumnBoolean(text.data(), text.size(), value))\n    RaiseColumnValueNotHeld",
     "  if (!TryColumnFlag(text.data(), text.size(), value))\n    RaiseColumnValueNotHeld",
     ORACLE_GETTERS),
    ("open values: ASA reads the text 2 as a flag", "sql/drivers/asa/asa_sqlda.cpp",
     "(number != 0 && number != 1))", "false)", ASA_FLAGS),
    ("open values: ASA describes a decimal's precision as its scale", "sql/drivers/asa/asa_sqlda.cpp",
     "declared.sqlLen >> 8 : 0;", "declared.sqlLen & 0xFF : 0;", ASA_FLAGS),
    ("open values: a PostgreSQL money amount a double cannot keep fails the cached result's Next",
     "sql/drivers/postgresql/postgresql_statement.cpp",
     "MakeRef<TZPostgreSQLCachedResultSet>(nativeResultSet, sql, resolver);",
     "MakeRef<TZCachedResultSet>(nativeResultSet, sql, resolver);", PG_EDGES),
]

# Streams, dates and times stored straight from the library's values, by plan
# and the general way; the row list's first part moved into a block.
SQLITE_ODD = (["test_sqlite_statements"], "RowsAmongOddOnes")
FAULTS += [
    ("streams: a stream value cut to half its bytes", "sql/drivers/sqlite/sqlite_result_set.cpp",
     "  return TZPackedBlob::Create(bytes, length);", "  return TZPackedBlob::Create(bytes, length / 2);", SQLITE_ODD),
    ("planned times: a time not made a time of day as the setter makes it", "sql/drivers/sqlite/sqlite_result_set.cpp",
     "          moment = SqlTimeValue(moment);", "          moment = SqlTimeValue(moment) + 1e-9;", SQLITE_ODD),
    ("a text column's stream stored one byte short", "sql/drivers/sqlite/sqlite_result_set.cpp",
     "dest.SetBlob(column, StreamValue(text, value.Length));",
     "dest.SetBlob(column, StreamValue(text, value.Length - 1));", SQLITE_ODD),
    ("a binary column's stream stored without its first byte", "sql/drivers/sqlite/sqlite_result_set.cpp",
     "dest.SetBlob(column, StreamValue(value.Text, value.Length));",
     "dest.SetBlob(column, StreamValue(value.Text + 1, value.Length - 1));", SQLITE_ODD),
    ("row list: half the first part's rows moved into its block", "sql/core/dbc/row_list.cpp",
     "std::copy_n(blocks_.front(), size_, block);", "std::copy_n(blocks_.front(), size_ / 2, block);", BATCH_ROWS),
]

# Values one step beside the mended ones: 64-bit integers over ADO-SQLite,
# SQLite dates with a zero part and times with an offset, currency and
# fraction parameters, wide text of every forward-only result, floats too
# small for a float.
ADO_SQLITE_INTEGERS = (["test_ado_statements"], "AdoSQLiteIntegers")
SQLITE_ZERO_DATES = (["test_sqlite_statements"], "SQLiteTest.ADateWithAZeroPart")
SQLITE_TIMES = (["test_sqlite_statements"], "SQLiteTest.ATimeColumnGives")
PARAMETER_WIDTHS = (["test_dataset_sqlite"], "SQLiteRoundTripTest.ParametersAreStored")
WIDE_TEXT = (["test_interbase", "test_oracle", "test_asa"],
             "InterbaseRoundTrip|OracleResultSet.ValuesConvertFromTheirBuffers|ASAUnsigned")
FAULTS += [
    ("beside: ADO cuts a SQLite integer to its described 32 bits", "sql/drivers/ado/ado_columns.cpp",
     "  return narrow.AsInteger() == value ? narrow : Variant::OfInteger(varInt64, value);",
     "  return narrow;", ADO_SQLITE_INTEGERS),
    ("beside: ADO's cached rows hold a SQLite INTEGER in 32 bits", "sql/drivers/ado/ado_result_set.cpp",
     "    if (sqlite && type == adInteger) column.ColumnType = stLong;\n", "", ADO_SQLITE_INTEGERS),
    ("beside: SQLite reads a date with a zero part as null", "sql/drivers/sqlite/sqlite_result_set.cpp",
     '  RefuseValue(columnIndex, text, type == stTime ? "a time" : type == stDate ? "a date" : "a moment");',
     "  if (type != stTime && IsZeroSqlDate(std::string_view(text, length))) {\n    LastWasNull = true;\n"
     "    return 0;\n  }\n"
     '  RefuseValue(columnIndex, text, type == stTime ? "a time" : type == stDate ? "a date" : "a moment");',
     SQLITE_ZERO_DATES),
    ("beside: SQLite drops a time's offset and rounds its eighth digit", "sql/drivers/sqlite/sqlite_utils.cpp",
     "  if (IsPlainTime(form)) return TryReadSqlTime(form, value);",
     "  if (TryReadSqlTime(form, value)) return true;", SQLITE_TIMES),
    ("beside: a currency parameter rounds to the ten-thousandth", "platform/db/params.cpp",
     "    if (amount.AsFloat() == value) return Store(ftCurrency, std::move(amount));",
     "    return Store(ftCurrency, std::move(amount));", PARAMETER_WIDTHS),
    ("beside: a whole-number parameter rounds a fraction", "sql/dataset/param_binding.cpp",
     "    if (std::trunc(number) != number || number < low", "    if (number < low",
     PARAMETER_WIDTHS),
    ("beside: a forward-only result gives no wide text", "sql/core/dbc/abstract_result_set.cpp",
     "  return AnsiToWide(GetString(columnIndex));", "  return WideString();", WIDE_TEXT),
    ("beside: GetFloat gives 0 for a double too small for a float", "sql/core/dbc/column_text.cpp",
     "  if (!std::isfinite(value) || narrowed == judged) return narrowed;",
     "  if (!std::isfinite(value) || narrowed == judged || narrowed == 0) return narrowed;", ADO_GETTERS),
    ("beside: ADO reads a moment's text past the day number's reach as the next day",
     "sql/drivers/ado/ado_result_set.cpp",
     "      (text.size() <= 19 || MomentKeepsFraction(text.data(), text.size(), moment)))", "      true)",
     (["test_ado_statements"], "AdoResultSet.MomentsGivenAsText")),
    ("beside: SQLite reads a BOOLEAN of -1 as true", "sql/drivers/sqlite/sqlite_result_set.cpp",
     "  if (!TryColumnBoolean(text, length, value)) RefuseValue(",
     "  if (!TryColumnBoolean(text, length, value) && *text != '-') RefuseValue(", SQLITE_GETTERS),
]

# The last audit's missed faults, GetFloat on every driver and the cached
# rows' named refusals, texts that keep a fraction of a second, an era and a
# sign, a time's own offset, and a date parameter's time of day.
FIREBIRD_GETTERS_ALL = (["test_interbase"], "InterbaseStatement.WholeNumberGettersRefuseAFraction")
SQLITE_FLOATS = (["test_sqlite_statements"], "SQLiteTest.(FloatsAndTheTexts|WholeNumbersAreRefused)")
DBLIB_FLOATS = (["test_dblib_server"], "ResultSetTest.FloatsAndTheTextOfAMoment")
PG_VALUES = (["test_postgresql_driver"], "PostgreSQLValueEdges|PostgreSQLValues")
ROW_TEXTS = (["test_sqlcore_rows", "test_sqlcore_base"] + PG_VALUES[0], "RowConversions|TextHelpers|" + PG_VALUES[1])
DATE_PARAMETERS = (["test_sqlite_statements", "test_postgresql_driver"], "ADateParameterWithATimeOfDay")
FAULTS += [
    ("audit: Firebird takes a double of 2^63 for a 64-bit whole number", "sql/drivers/interbase/interbase_result_sqlda.cpp",
     "number.real >= -0x1p63L && number.real < 0x1p63L;", "number.real >= -0x1p63L && number.real <= 0x1p63L;",
     FIREBIRD_GETTERS_ALL),
    ("audit: PostgreSQL commit in auto-commit reported as done", "sql/drivers/postgresql/postgresql_connection.cpp",
     "  if (GetAutoCommit()) throw EZSQLException(SZCommitInAutoCommit);", "  if (GetAutoCommit()) return;",
     (["test_postgresql_driver"], "PostgreSQLTransactions.WithoutIsolation")),
    ("audit: PostgreSQL sends a -Infinity parameter as Infinity", "sql/drivers/postgresql/postgresql_statement.cpp",
     "literal = number > 0 ? \"'Infinity'\" : \"'-Infinity'\";", "literal = \"'Infinity'\";",
     (["test_postgresql_driver"], "PostgreSQLValues.NotANumber")),
    ("floats: Firebird GetFloat hands out an infinity", "sql/drivers/interbase/interbase_result_sqlda.cpp",
     "return ColumnFloat(Real(index), GetFieldAliasName(index));", "return static_cast<float>(Real(index));",
     FIREBIRD_GETTERS_ALL),
    ("floats: DB-Library GetFloat converted by the library", "sql/drivers/dblib/dblib_result_set.cpp",
     "  return ColumnFloat(GetDouble(columnIndex), Metadata->GetColumnLabel(columnIndex));",
     "  float value;\n  ReadAs(columnIndex, kDBLibReal, &value, sizeof value, \"GETFLOAT\");\n  return value;",
     DBLIB_FLOATS),
    ("floats: ASA GetFloat hands out an infinity", "sql/drivers/asa/asa_sqlda.cpp",
     "return ColumnFloat(ReadFloat(index, var), GetFieldName(index));", "return static_cast<float>(ReadFloat(index, var));",
     (["test_asa"], "ASASQLDA.GetFloatRefuses")),
    ("floats: the cached rows give 0 for a double too small for a float", "sql/core/dbc/row_accessor_getters.cpp",
     "  if constexpr (std::is_same_v<T, float>) return ColumnFloat(value, column);",
     "  if constexpr (std::is_same_v<T, float>) return static_cast<float>(value) == 0 ? 0.0f : ColumnFloat(value, column);",
     SQLITE_FLOATS),
    ("floats: the cached rows' narrow getters refuse naming no column", "sql/core/dbc/row_accessor_getters.cpp",
     "    RaiseNotHeld(columnIndex, ReadString(columnIndex), IntegerTypeText(static_cast<int>(8 * sizeof(T))).c_str());",
     "    RaiseRangeError();",
     (SQLITE_FLOATS[0] + ["test_interbase"], SQLITE_FLOATS[1] + "|" + FIREBIRD_GETTERS_ALL[1])),
    ("texts: the cached rows' moment drops its fraction", "sql/core/dbc/column_text.cpp",
     "  AnsiString text = EraDateText(SqlMomentDay(value, time));\n",
     "  AnsiString text = EraDateText(SqlMomentDay(value, time));\n  time = time.substr(0, 8);\n",
     (SQLITE_FLOATS[0] + ROW_TEXTS[0], SQLITE_FLOATS[1] + "|" + ROW_TEXTS[1])),
    ("texts: the cached rows' time drops its fraction", "sql/core/dbc/column_text.cpp",
     "  if (type == stTime) return SqlTimeText(value);", "  if (type == stTime) return SqlTimeText(value).substr(0, 8);",
     (SQLITE_FLOATS[0] + ROW_TEXTS[0], SQLITE_FLOATS[1] + "|" + ROW_TEXTS[1])),
    ("texts: a moment before year 1 without its era", "sql/core/dbc/column_text.cpp",
     "text.insert(era, \" \" + time);", "text.substr(0, era) + \" \" + time;", ROW_TEXTS),
    ("texts: ADO's moment in the clock's form", "sql/drivers/ado/ado_result_set.cpp",
     "    case varDate: return ColumnMomentText(value.AsDateTime(), GetMetadata()->GetColumnType(columnIndex));",
     "    case varDate: return FormatDateTime(\"yyyy-mm-dd hh:nn:ss\", value.AsDateTime());",
     (["test_ado_statements"], "AdoResultSetInMemory.TheTextOfAMoment")),
    ("texts: DB-Library's moment in the library's text", "sql/drivers/dblib/dblib_result_set.cpp",
     "    } else if (type == kDBLibDateTime || type == kDBLibDateTime4) {", "    } else if (false) {", DBLIB_FLOATS),
    ("texts: a negative zero written as 0", "sql/core/sysutils.cpp",
     "  if (value == 0 && std::signbit(value)) return \"-0\";\n", "", ROW_TEXTS),
    ("texts: PostgreSQL sends a negative zero as the integer 0", "sql/drivers/postgresql/postgresql_statement.cpp",
     "  else if (number == 0 && std::signbit(number)) literal = \"'-0'\";\n", "",
     (["test_postgresql_driver"], "PostgreSQLValues.NotANumber")),
    ("texts: a time's own offset dropped when read from a text", "sql/core/sysutils.cpp",
     "  return (after.empty() || zeroOffset) && TryReadSpan(text, value);", "  return TryReadSpan(text, value);",
     ROW_TEXTS),
    ("dates: SQLite drops a date parameter's time of day", "sql/drivers/sqlite/sqlite_statement.cpp",
     "  CheckDateParameter(type, value, paramIndex);\n", "", DATE_PARAMETERS),
    ("dates: PostgreSQL drops a date parameter's time of day", "sql/drivers/postgresql/postgresql_statement.cpp",
     "      CheckDateParameter(stDate, value, paramIndex);\n", "", DATE_PARAMETERS),
    ("dates: ASA reads 9999-12-31 23:59:59.999999 as the next day", "sql/drivers/asa/asa_sqlda.cpp",
     "  if (!MomentKeepsFraction(whole, static_cast<std::size_t>(length), value)) {", "  if (false) {",
     (["test_asa"], "ASAMoments")),
    ("dates: the Oracle double reads a literal's short fraction as nanoseconds", "tests/fixtures/oracle/oci_double_values.cpp",
     "  for (; digits < 9; ++digits) fraction *= 10;\n", "", (["test_oracle"], "AFractionFinerThanAMicrosecond")),
]

# An outside audit's findings beside the mended values: a UTF-8 session's
# wide text, a character value's own tab, a decimal's digits on the native
# cursor, whole numbers a double cannot keep in SQLite's NUMERIC columns, and
# Oracle texts that hold no number or moment.
PG_WIDE = (["test_postgresql_driver"], "PostgreSQLValues.AUtf8SessionsTextIsWidenedWhole")
PG_KINDS = (["test_postgresql_driver"], "PostgreSQLValueEdges.BothResultKindsGiveAValueOrRefuseItAlike")
SQLITE_WHOLE = (["test_sqlite_statements"], "SQLiteTest.AWholeNumberADoubleCannotKeepIsRefusedByName")
ORACLE_TEXTS = (["test_oracle"], "OracleResultSet.ATextNoValueHoldsIsRefusedByNameOnBothResultKinds")
FAULTS += [
    ("audit: PostgreSQL widens a UTF-8 session's text through the code page",
     "sql/drivers/postgresql/postgresql_result_set.cpp",
     "connection && connection->GetCharactersetCode() == csUTF8 ? Utf8ToWide(text) : AnsiToWide(text);",
     "AnsiToWide(text);", PG_WIDE),
    ("audit: PostgreSQL's cache widens a UTF-8 session's text through the code page",
     "sql/drivers/postgresql/postgresql_result_set.cpp",
     "  if (Utf8Session()) return Utf8ToWide(GetString(columnIndex));",
     "  if (Utf8Session()) return AnsiToWide(GetString(columnIndex));", PG_WIDE),
    ("audit: PostgreSQL's cache keeps a wide text in the code page on a UTF-8 session",
     "sql/drivers/postgresql/postgresql_result_set.cpp",
     "  UpdateString(columnIndex, WideToUtf8(value));", "  UpdateString(columnIndex, WideToAnsi(value));", PG_WIDE),
    ("audit: PostgreSQL cuts a character value's own tab or line break",
     "sql/drivers/postgresql/postgresql_result_set.cpp",
     "    while (length > 0 && text[length - 1] == ' ') --length;",
     "    while (length > 0 && static_cast<unsigned char>(text[length - 1]) <= ' ') --length;", PG_KINDS),
    ("audit: PostgreSQL's native GetBigDecimal rounds a decimal of 38 digits",
     "sql/drivers/postgresql/postgresql_result_set.cpp",
     "    return ColumnExactExtended(text, size, column);", "    return number;", PG_KINDS),
    ("audit: SQLite reads a NUMERIC's whole number past 2^53 through a double",
     "sql/drivers/sqlite/sqlite_result_set.cpp",
     "              if (!DoubleHoldsWhole(number))\n", "              if (false)\n", SQLITE_WHOLE),
    ("audit: SQLite's plan stores a NUMERIC's whole number past 2^53 as a double",
     "sql/drivers/sqlite/sqlite_result_set.cpp",
     "storage == SQLITE_INTEGER_STORAGE && DoubleHoldsWhole(calls.integer(value))",
     "storage == SQLITE_INTEGER_STORAGE", SQLITE_WHOLE),
    ("audit: Oracle's native cursor reads a text that is no number as 0", "sql/drivers/oracle/oracle_result_set.cpp",
     "      if (!TrySqlStrToFloat(text, value))\n", "      if (!TrySqlStrToFloat(text, value) && false)\n",
     ORACLE_TEXTS),
    ("audit: Oracle's native cursor reads a text that is no moment as day 0", "sql/drivers/oracle/oracle_result_set.cpp",
     "    if (!TryColumnTimestamp(text.data(), text.size(), value) && !TryReadSqlTime(text, value))\n",
     "    if (false)\n", ORACLE_TEXTS),
    ("audit: Oracle's native GetBigDecimal rounds a number of 38 digits", "sql/drivers/oracle/oracle_result_set.cpp",
     "  return ColumnExactExtended(text.data(), text.size(), Metadata->GetColumnLabel(columnIndex));\n}",
     "  return GetColumnAsDouble(columnIndex);\n}", ORACLE_TEXTS),
]

DBLIB_INT_PARAMETERS = (["test_dblib_server"], "StatementTest.IntegerParametersArriveWholeOrAreRefusedByName")
DBLIB_NATIVE_GETTERS = (["test_dblib_server"], "ResultSetTest.GettersGiveAValueExactlyOrRefuseItOnBothResultKinds")
ASA_TIME_PARAMETER = (["test_asa"], "ASAPreparedStatement.ATimeParameterKeepsItsMicrosecond")
ASA_NARROW_GETTERS = (["test_asa"], "ASASQLDA.")
ASA_KEPT_ROW = (["test_asa"], "ASAMoments")
ADO_VARYING_TEXT = (["test_ado_statements"], "AdoResultSet")
FAULTS += [
    ("audit: DB-Library sends a bigint parameter below -2^31 in four bytes", "sql/drivers/dblib/dblib_statement.cpp",
     "const bool fits = number == static_cast<DBINT>(number);", "const bool fits = number <= 0x7FFFFFFF;",
     DBLIB_INT_PARAMETERS),
    ("audit: DB-Library sends a tinyint parameter cut to its byte", "sql/drivers/dblib/dblib_statement.cpp",
     'data = Bytes(IntegerParameter<BYTE>(i, manager.GetAsInteger(value), "a tinyint"));',
     "data = Bytes(static_cast<BYTE>(manager.GetAsInteger(value)));", DBLIB_INT_PARAMETERS),
    ("audit: DB-Library's native cursor cuts a float's fraction", "sql/drivers/dblib/dblib_result_set.cpp",
     "whole = std::trunc(number) == number && number >= -0x1p63 && number < 0x1p63;",
     "whole = number >= -0x1p63 && number < 0x1p63;", DBLIB_NATIVE_GETTERS),
    ("audit: DB-Library's native cursor cuts a decimal's fraction", "sql/drivers/dblib/dblib_result_set.cpp",
     "whole = TryColumnWholeNumber(text.data(), text.size(), value);",
     "whole = TryColumnWholeNumber(text.data(), std::min(text.size(), text.find('.')), value);",
     DBLIB_NATIVE_GETTERS),
    ("audit: DB-Library's native GetByte reads a tinyint of 200 as -56", "sql/drivers/dblib/dblib_result_set.cpp",
     'WholeNumber(columnIndex, 8, "an 8-bit integer")', 'WholeNumber(columnIndex, 16, "an 8-bit integer")',
     DBLIB_NATIVE_GETTERS),
    ("audit: DB-Library's native GetDouble rounds a decimal of 38 digits", "sql/drivers/dblib/dblib_result_set.cpp",
     "return LastWasNull ? 0 : ColumnExactDouble(text.data(), text.size(), Metadata->GetColumnLabel(columnIndex));",
     "return LastWasNull ? 0 : static_cast<double>(ColumnFloatOrZero(text.data(), text.size()));",
     DBLIB_NATIVE_GETTERS),
    ("audit: ASA truncates a TIME parameter's microseconds", "sql/drivers/asa/asa_sqlda.cpp",
     "std::llround(std::fabs(value - whole) * kMicrosPerDay), kMicrosPerDay - 1);\n  char text[24];",
     "static_cast<long long>(std::fabs(value - whole) * kMicrosPerDay), kMicrosPerDay - 1);\n  char text[24];",
     ASA_TIME_PARAMETER),
    ("audit: ASA's narrow getters refuse a number with a bare range error", "sql/drivers/asa/asa_sqlda.cpp",
     "RaiseNotInteger(index, IntToStr(value), bits);", "throw ERangeError(SRangeError);", ASA_NARROW_GETTERS),
    ("audit: ASA's cache fails the whole fetch for one refused value", "sql/drivers/asa/asa_result_set.cpp",
     "      if (IsStreamSQLType(type)) throw;\n", "      throw;\n", ASA_KEPT_ROW),
    ("audit: ADO cuts the trailing blanks of a varchar too", "sql/drivers/ado/ado_result_set.cpp",
     "padded_.push_back(type == adChar || type == adWChar);",
     "padded_.push_back(type == adChar || type == adWChar || type == adVarChar);", ADO_VARYING_TEXT),
]

# SQLite values of another program's file: an INTEGER's 64 bits, a number's
# text with anything after it, a DATE holding a time of day. PostgreSQL's two
# result kinds reading a value alike, and the shortest texts of floats and
# of doubles below the normal range in the cached rows.
SQLITE_INTEGER = (["test_sqlite_statements", "test_sqlite_parse"],
                  "SQLiteTest.AnIntegerColumnKeepsItsSixtyFourBits|SQLiteTypes")
SQLITE_NUMBER_TEXT = (["test_sqlite_statements"], "SQLiteTest.ANumberTextWithAnythingAfterItIsRefusedByName")
SQLITE_DATE_TIME = (["test_sqlite_statements"], "SQLiteTest.ADateColumnHoldingATimeOfDayIsRefusedByName")
SUBNORMAL_TEXT = (["test_sqlcore_base", "test_sqlite_statements", "test_postgresql_driver"],
                  "SysUtils|SQLiteTest.FloatsAndTheTextsOfMoments|" + PG_KINDS[1])
FAULTS += [
    ("SQLite reads an INTEGER as a 32-bit field", "sql/drivers/sqlite/sqlite_utils.cpp",
     'if (name == "INTEGER" || name == "BIGINT" ||', 'if (name == "BIGINT" ||', SQLITE_INTEGER),
    ("SQLite reads a number's text with anything after it as its prefix", "sql/drivers/sqlite/sqlite_utils.cpp",
     "  const auto [ptr, ec] = std::from_chars(text, end, number);\n  if (ec != std::errc() || ptr != end) return false;",
     "  const auto [ptr, ec] = std::from_chars(text, end, number);\n  if (ec != std::errc()) return false;",
     SQLITE_NUMBER_TEXT),
    ("SQLite reads a DATE holding a time of day as its day", "sql/drivers/sqlite/sqlite_result_set.cpp",
     "Metadata->GetColumnType(columnIndex) == stDate &&", "Metadata->GetColumnType(columnIndex) == stUnknown &&",
     SQLITE_DATE_TIME),
    ("SQLite's plan stores a DATE holding a time of day as its day", "sql/drivers/sqlite/sqlite_result_set.cpp",
     "              moment != std::trunc(moment))\n", "              false)\n", SQLITE_DATE_TIME),
    ("PostgreSQL's native cursor reads a real as the double of its text", "sql/drivers/postgresql/postgresql_result_set.cpp",
     "  if (type == kFloat4Oid) number = static_cast<float>(number);", "", PG_KINDS),
    ("PostgreSQL's native cursor refuses a float's whole number with an exponent",
     "sql/drivers/postgresql/postgresql_result_set.cpp",
     "if (!(IsBinaryFloat(type) || type == kMoneyOid) ||", "if (!(false) ||", PG_KINDS),
    ("PostgreSQL's native cursor refuses a flag as a whole number", "sql/drivers/postgresql/postgresql_result_set.cpp",
     "  if (type == kBoolOid && length == 1 && (*text == 't' || *text == 'f')) return *text == 't';",
     "  if (false && length == 1 && (*text == 't' || *text == 'f')) return *text == 't';", PG_KINDS),
    ("PostgreSQL's native cursor refuses an interval of hours as a time", "sql/drivers/postgresql/postgresql_result_set.cpp",
     "  if (TryReadSqlTime(AnsiString(text, static_cast<std::size_t>(length)), value)) return SqlTimeValue(value);", "",
     PG_KINDS),
    ("PostgreSQL's native cursor refuses a time as a moment", "sql/drivers/postgresql/postgresql_result_set.cpp",
     "  if (TryParseServerTime(text, length, value)) return value;\n"
     "  if (TryReadSqlTime(AnsiString(text, static_cast<std::size_t>(length)), value)) return SqlSpanMoment(value);\n",
     "", PG_KINDS),
    ("PostgreSQL's native GetString gives a bytea's escaped text", "sql/drivers/postgresql/postgresql_result_set.cpp",
     "== kByteaOid ? UnescapeByteaText(value) : value;", "== kByteaOid ? value : value;", PG_KINDS),
    ("PostgreSQL's native cursor reads a text 'inf' as an infinity", "sql/drivers/postgresql/postgresql_result_set.cpp",
     "if (!std::isfinite(number) && !IsBinaryFloat(type) && type != kNumericOid)", "if (false)", PG_KINDS),
    ("PostgreSQL keeps an oid in a 32-bit field", "sql/drivers/postgresql/postgresql_types.cpp",
     "return connection->IsOidAsBlob() ? stBinaryStream : stLong;",
     "return connection->IsOidAsBlob() ? stBinaryStream : stInteger;", PG_KINDS),
    ("the cached rows give a float's text as the double it widens to", "sql/core/dbc/row_accessor_getters.cpp",
     "    case stFloat: return FloatToSqlStr(FloatAsDecimal(Load<float>(data)));",
     "    case stFloat: return FloatToSqlStr(Load<float>(data));", PG_KINDS),
    ("a double below the normal range shows 15 digits", "sql/core/sysutils.cpp",
     "subnormal ? ShortestDigits(asDouble) : 15", "15", SUBNORMAL_TEXT),
]

DBLIB_MOMENT_TEXT = (["test_dblib_parse"], "DBLibLiterals.MomentsGoToTheMillisecondOrAreRefusedByName")
ASA_DOUBLES = (["test_asa"], "ASADecimalText.GetDoubleGivesADecimal|ASAFloats.TextOfADouble")
FAULTS += [
    ("audit 2: DB-Library cuts a moment's microseconds in its text", "sql/drivers/dblib/dblib_utils.cpp",
     "  if (!MillisecondMoment(value, day, millis))\n    throw",
     "  if (!MillisecondMoment(value, day, millis) && false)\n    throw", DBLIB_MOMENT_TEXT),
    ("audit 2: DB-Library's last millisecond of a day read as the next day's", "sql/drivers/dblib/dblib_utils.cpp",
     "  millis = std::llround(exact);", "  millis = std::llround(exact / 10) * 10;", DBLIB_MOMENT_TEXT),
    ("audit 2: ASA's native GetDouble rounds a decimal of 18 digits", "sql/drivers/asa/asa_sqlda.cpp",
     "  if (!IsDecimalText(index)) return ColumnDouble(ReadFloat(index, var), GetFieldName(index));",
     "  if (true) return ColumnDouble(ReadFloat(index, var), GetFieldName(index));", ASA_DOUBLES),
    ("audit 2: ADO's GetBoolean of a whole number true only for 1", "sql/drivers/ado/ado_result_set.cpp",
     "value.AsBoolean() : WholeOf(value, 64) != 0;", "value.AsBoolean() : WholeOf(value, 64) == 1;",
     (["test_ado_statements"], "AdoResultSetInMemory.GettersRefuseTheFirstValueBeyondThem")),
    ("audit 2: DB-Library's native GetBoolean of a text takes any whole number", "sql/drivers/dblib/dblib_result_set.cpp",
     "if (!LastWasNull && !TryColumnBoolean(text.data(), text.size(), value))",
     "if (!LastWasNull && !TryColumnFlag(text.data(), text.size(), value))", DBLIB_NATIVE_GETTERS),
    ("audit 2: ASA's native text of a double keeps 15 digits", "sql/drivers/asa/asa_sqlda.cpp",
     "    case DT_FLOAT: case DT_DOUBLE: return FloatToSqlStr(ReadFloat(index, var));",
     "    case DT_FLOAT: case DT_DOUBLE: return FloatToStrGeneral(static_cast<double>(ReadFloat(index, var)));",
     ASA_DOUBLES),
]

FIREBIRD_PARAMS = (["test_interbase"], "InterbaseUtf8.AParameterThatCannotArriveAsGivenIsRefusedByName")
FIREBIRD_READS = (["test_interbase"], "InterbaseUtf8.BothResultKindsGiveAValueOrRefuseItAlike|InterbaseSqlda.Getters")
ORACLE_NARROW = (["test_oracle"], "OracleResultSet.GettersRefuseTheFirstValueBeyondThem|OracleResultSet.LobsOfEverySize")
FAULTS += [
    ("audit 3: Firebird's SetDate drops a time of day without a word", "sql/drivers/interbase/interbase_params_sqlda.cpp",
     "  if (value != std::trunc(value))\n    throw EZIBConvertError(Format(SZDateParameterHasTime",
     "  if (false)\n    throw EZIBConvertError(Format(SZDateParameterHasTime", FIREBIRD_PARAMS),
    ("audit 3: Firebird stores a wide parameter's character Windows-1250 lacks as ?", "sql/drivers/interbase/interbase_execution.cpp",
     "area->UpdateString(index, ExactAnsiText(soft.GetAsUnicodeString(value)))",
     "area->UpdateString(index, WideToAnsi(soft.GetAsUnicodeString(value)))", FIREBIRD_PARAMS),
    ("audit 3: the Oracle driver stores a wide parameter's character the code page lacks as ?", "sql/drivers/oracle/oracle_sql_vars.cpp",
     ": value.VType == vtUnicodeString ? ExactAnsiText(value.VUnicodeString)",
     ": value.VType == vtUnicodeString ? manager.GetAsString(value)",
     (["test_oracle"], "OracleStatement.AWideTextTheCodePageCannotCarryIsRefusedByName")),
    ("audit 3: the Oracle cursor's text of a moment drops its fraction", "sql/drivers/oracle/oracle_result_set.cpp",
     "return ColumnMomentText(GetColumnAsDateTime(columnIndex), variable->ColType);",
     "return DateTimeToAnsiSqlDate(GetColumnAsDateTime(columnIndex));",
     (["test_oracle"], "OracleResultSet.AMomentsTextKeepsItsFractionOnBothResultKinds")),
    ("audit 3: the Oracle cursor's narrow getters refuse without naming value or column", "sql/drivers/oracle/oracle_result_set.cpp",
     "  if (!std::in_range<T>(value)) {\n    const AnsiString text = IntToStr(value);",
     "  if (!std::in_range<T>(value)) {\n    throw ERangeError(SRangeError);\n    const AnsiString text = IntToStr(value);",
     ORACLE_NARROW),
    ("audit 3: Firebird's native GetBytes gives nothing", "sql/drivers/interbase/interbase_result_sqlda.cpp",
     "  return StrToBytes(GetString(index));\n}", "  return {};\n}", FIREBIRD_READS),
    ("audit 3: Firebird's native GetDouble rounds a decimal of 18 digits", "sql/drivers/interbase/interbase_result_sqlda.cpp",
     "    return ColumnExactDouble(text.data(), text.size(), GetFieldAliasName(index));",
     "    return ColumnDouble(Real(index), GetFieldAliasName(index));", FIREBIRD_READS),
    ("audit 3: Firebird's native GetTimestamp reads a text as a day number", "sql/drivers/interbase/interbase_result_sqlda.cpp",
     "  if (!HeldAsText(index)) return static_cast<TDateTime>(Real(index));",
     "  return static_cast<TDateTime>(Real(index));", FIREBIRD_READS),
    ("audit 3: Firebird's native cursor reads a text that is no number as 0", "sql/drivers/interbase/interbase_result_sqlda.cpp",
     "      if (!TrySqlStrToFloat(number.text, value))\n", "      if (!TrySqlStrToFloat(number.text, value) && false)\n",
     FIREBIRD_READS),
    ("audit 3: Firebird cuts the blanks off the end of bytes", "sql/drivers/interbase/interbase_result_sqlda.cpp",
     "  if ((var.sqlsubtype & 0xFF) == kIbCharsetOctets) return text;\n", "", FIREBIRD_READS),
    ("audit 3: Firebird's native cursor gives no text of a moment", "sql/drivers/interbase/interbase_result_sqlda.cpp",
     "  if (type == SQL_TIMESTAMP || type == SQL_TYPE_DATE || type == SQL_TYPE_TIME) return MomentText(index, type);",
     "  if (false) return MomentText(index, type);", FIREBIRD_READS),
    ("audit 3: Firebird stores a float beyond 64 bits as the least integer", "sql/drivers/interbase/interbase_params_sqlda.cpp",
     "      if (!(scaled >= -0x1p63L && scaled < 0x1p63L))\n", "      if (false)\n", FIREBIRD_PARAMS),
    ("audit 3: the Oracle cursor reads 9999-12-31 23:59:59.999999 as year 10000", "sql/drivers/oracle/oracle_result_set.cpp",
     "        if (!MomentKeepsFraction(text.data(), text.size(), result))\n", "        if (false)\n",
     (["test_oracle"], "OracleResultSet.AMomentADayNumberCannotGiveBackIsRefusedByName")),
    ("audit 3: the Oracle cursor's GetDouble rounds a NUMBER of 38 digits", "sql/drivers/oracle/oracle_result_set.cpp",
     "  if (ColumnsInfo[columnIndex - 1].DecimalText) {\n    const AnsiString text = GetColumnAsString(columnIndex);\n    if (LastWasNull)",
     "  if (false) {\n    const AnsiString text = GetColumnAsString(columnIndex);\n    if (LastWasNull)",
     (["test_oracle"], "OracleResultSet.ATextNoValueHoldsIsRefusedByNameOnBothResultKinds")),
    ("audit 3: the Oracle driver sends a moment outside years 1-9999 (0000-00-00, year 10000)", "sql/drivers/oracle/oracle_sql_vars.cpp",
     "  if (parts.year < 1 || parts.year > kLastYear)\n", "  if (false)\n",
     (["test_oracle"], "OracleStatement.AMomentTheServerCannotHoldAsGivenIsRefusedByName")),
    ("audit 3: the Oracle driver's SetDate keeps a time of day", "sql/drivers/oracle/oracle_sql_vars.cpp",
     "        CheckDateParameter(variable.ColType, value, i - 1);\n", "",
     (["test_oracle"], "OracleStatement.AMomentTheServerCannotHoldAsGivenIsRefusedByName")),
    ("audit 3: Firebird refuses a character Windows-1250 lacks without naming the value", "sql/drivers/interbase/interbase_utils.cpp",
     "                    static_cast<unsigned>(c));\n      throw EZIBConvertError(what + message);",
     "                    static_cast<unsigned>(c));\n      throw EZIBConvertError(AnsiString(message + 1));",
     (["test_interbase"], "InterbaseUtf8.ACharacterWithoutAWindows1250FormIsRefusedByName|InterbaseTypes.ProgramText")),
]

DBLIB_EMPTY_TEXT = (["test_dblib_server"], "StatementTest.AnEmptyTextParameterIsRefusedByName")
ADO_EXACT = (["test_ado_statements"], "AdoPostgreSQLNumbers")
ASA_SETTERS = (["test_asa"], "ASASQLDA.|ASAResultSet.ASetterRefuses|ASAPreparedStatement.BadParameters")
DATASET_WIDTHS = (["test_dataset_components", "test_dataset_sqlite"],
                  "ProviderTest.ParametersBindAtTheirFullWidth|SQLiteRoundTripTest.ParametersAreStored")
FAULTS += [
    ("left items: DB-Library's native GetDouble of a text through the library's conversion",
     "sql/drivers/dblib/dblib_result_set.cpp",
     "  if (IsTextType(type)) return ColumnDouble(TextNumber(columnIndex), Metadata->GetColumnLabel(columnIndex));\n", "",
     DBLIB_NATIVE_GETTERS),
    ("left items: DB-Library's native GetTimestamp of a text through the library's conversion",
     "sql/drivers/dblib/dblib_result_set.cpp",
     "  if (IsTextType(ColumnType(columnIndex))) {\n    const AnsiString text = GetString(columnIndex);\n    TDateTime",
     "  if (false) {\n    const AnsiString text = GetString(columnIndex);\n    TDateTime", DBLIB_NATIVE_GETTERS),
    ("left items: a number's text too small for a double read as 0", "sql/core/sysutils.cpp",
     "  if (parsed == 0 && text.substr(", "  if (false && text.substr(",
     (["test_dblib_server", "test_asa"], "GettersGiveAValueExactlyOrRefuseItOnBothResultKinds|"
      "ASASQLDA.TextsAreReadAsNumbers")),
    ("left items: DB-Library sends the empty text to a procedure", "sql/drivers/dblib/dblib_statement.cpp",
     "    if (type == stString && SoftVarManager()->GetAsString(InParamValues[i]).empty())\n",
     "    if (false)\n", DBLIB_EMPTY_TEXT),
    ("left items: DB-Library cuts a smallint procedure parameter to its two bytes", "sql/drivers/dblib/dblib_statement.cpp",
     'data = Bytes(IntegerParameter<std::int16_t>(i, manager.GetAsInteger(value), "a smallint"));',
     "data = Bytes(static_cast<std::int16_t>(manager.GetAsInteger(value)));", DBLIB_INT_PARAMETERS),
    ("left items: the TDS responder takes a number beyond a procedure parameter's type", "tests/fixtures/tds/tds_sql.py",
     "        if limits and not limits[0] <= number <= limits[1]:\n", "        if False:\n", DBLIB_INT_PARAMETERS),
    ("left items: a dataset's integer parameter beyond its type refused without its name", "sql/dataset/param_binding.cpp",
     "  if (value < low || value > high) DatabaseErrorFmt(SParamValueNotHeld, {IntToStr(value), param.Name(), what});",
     "  if (value < low || value > high) throw ERangeError(SRangeError);", DATASET_WIDTHS),
    ("left items: ADO's native GetDouble rounds a numeric of 19 digits", "sql/drivers/ado/ado_result_set.cpp",
     "  if (LastWasNull || !IsText(value) || !Metadata->IsDecimalText(columnIndex)) return",
     "  if (true) return", ADO_EXACT),
    ("left items: ADO's numeric of more digits than a double not marked as decimal text",
     "sql/drivers/ado/ado_result_set.cpp", "      column.DecimalText = true;\n", "", ADO_EXACT),
    ("left items: ADO's native GetBoolean of a text takes any whole number", "sql/drivers/ado/ado_result_set.cpp",
     "if (!TryColumnBoolean(text.data(), text.size(), flag)) throw",
     "if (!TryColumnFlag(text.data(), text.size(), flag)) throw", ADO_EXACT),
    ("left items: ASA's UpdateByte(-1) refused with a bare range error", "sql/drivers/asa/asa_sqlda.cpp",
     'if (!std::in_range<std::uint8_t>(value)) RaiseBeyond(index, value, "a tinyint");',
     "if (!std::in_range<std::uint8_t>(value)) throw ERangeError(SRangeError);", ASA_SETTERS),
    ("left items: ASA's text longer than a variable refused with a bare range error", "sql/drivers/asa/asa_sqlda.cpp",
     "if (size > static_cast<std::size_t>(kLongRoom)) RaiseTooLong(index, static_cast<std::int64_t>(size));",
     "if (size > static_cast<std::size_t>(kLongRoom)) throw ERangeError(SRangeError);", ASA_SETTERS),
    ("left items: ASA reads a decimal's digits by StrToInt64", "sql/drivers/asa/asa_sqlda.cpp",
     "      if (!TryColumnWholeNumber(text.data(), text.size(), whole))\n        RaiseColumnValueNotHeld",
     "      whole = StrToInt64(text);\n      if (false)\n        RaiseColumnValueNotHeld", ASA_SETTERS),
    ("left items: ASA's result refusals name no column", "sql/drivers/asa/asa_result_set.cpp",
     "    area->sqlvar[i].sqlname = sqlData_->GetData()->sqlvar[i].sqlname;\n", "    break;\n", ASA_SETTERS),
    ("left items: ASA cuts a smallint parameter to its two bytes", "sql/drivers/asa/asa_statement.cpp",
     'area->UpdateShort(i, IntegerParameter<std::int16_t>(i, soft.GetAsInteger(value), "a smallint"));',
     "area->UpdateShort(i, static_cast<std::int16_t>(soft.GetAsInteger(value)));", ASA_SETTERS),
]

# PostgreSQL's NaN and infinities on both result kinds and written back, a
# decimal past a narrow getter named in the cache, and SQLite's names of
# 8-byte integers.
PG_SPECIALS = (["test_postgresql_driver"],
               PG_KINDS[1] + "|PostgreSQLValueEdges.NaNAndTheInfinitiesTravelBackExactly")
SQLITE_EIGHT_BYTES = (["test_sqlite_statements", "test_sqlite_parse", "test_dataset_sqlite"],
                      "SQLiteTest.EveryEightByteIntegerNameKeepsItsSixtyFourBits|SQLiteTypes|"
                      "SQLiteRoundTripTest.FractionsAndExactNumbersComeBackAsWritten")
FAULTS += [
    ("PostgreSQL's native GetBigDecimal gives a NaN or an infinity", "sql/drivers/postgresql/postgresql_result_set.cpp",
     "  if (resultType == stBigDecimal && !std::isfinite(number))\n", "  if (false)\n", PG_SPECIALS),
    # The cache reads a numeric kept as its text by the shared decimal reader.
    ("PostgreSQL's cache refuses a numeric's NaN text as no number", "sql/core/dbc/column_text.cpp",
     "  if (double number = 0; TryNonFiniteText(text, length, number)) return number;\n", "", PG_SPECIALS),
    ("PostgreSQL's cache spells a float's infinity as no server does", "sql/drivers/postgresql/postgresql_result_set.cpp",
     "  if (NonFinite(columnIndex, value)) return NonFiniteText(value);\n", "", PG_SPECIALS),
    ("PostgreSQL's cache gives a NaN or an infinity to GetBigDecimal", "sql/drivers/postgresql/postgresql_result_set.cpp",
     "  if (!NonFinite(columnIndex, value)) return TZNativeCachedResultSet::GetBigDecimal(columnIndex);",
     "  if (true) return TZNativeCachedResultSet::GetBigDecimal(columnIndex);", PG_SPECIALS),
    ("the cache refuses a decimal text past 32 bits without its column", "sql/core/dbc/row_accessor_getters.cpp",
     "  const std::int64_t value = ReadInteger(columnIndex);\n",
     "  const std::int64_t value = ReadInteger(columnIndex);\n  if (!std::in_range<int>(value)) RaiseIntegerOutOfRange(value, 32);\n",
     (["test_postgresql_driver", "test_sqlcore_rows"], PG_KINDS[1] + "|RowConversions")),
    ("PostgreSQL cuts a statement written before connecting by backslash escapes",
     "sql/drivers/postgresql/postgresql_driver.cpp",
     "  if (!Tokenizer) Tokenizer = MakeRef<TZPostgreSQLTokenizer>(true);",
     "  if (!Tokenizer) Tokenizer = MakeRef<TZPostgreSQLTokenizer>(false);",
     (["test_dataset_postgresql"], "PostgreSQLRoundTripTest.ParametersAfterABackslashLiteralAsTheStandardReadsIt")),
    ("SQLite reads an INT8 as a 32-bit field", "sql/drivers/sqlite/sqlite_utils.cpp",
     ' || name == "INT8" || name == "INT64" || name == "UNSIGNED BIG INT")', ")", SQLITE_EIGHT_BYTES),
]

# A 64-bit integer parameter given a float: a fraction or a value at 2^63 is
# refused by name, never rounded or wrapped to the least integer.
EVERY_STORE_WIDTHS = (["test_dataset_sqlite", "test_dataset_postgresql", "test_ado_values"],
                      "ParametersAreStoredExactlyOrRefusedByName|AdoParameters")
FAULTS += [
    ("audit 4: a 64-bit integer parameter rounds a fraction and wraps 2^63", "sql/dataset/param_binding.cpp",
     '      statement->SetLong(index, WholeNumberWithin(param, INT64_MIN, INT64_MAX, "a 64-bit integer"));',
     "      statement->SetLong(index, param.ValueAsLargeInt());", EVERY_STORE_WIDTHS),
    ("audit 4: an integer parameter takes a float that reaches 2^63", "sql/dataset/param_binding.cpp",
     "number >= static_cast<double>(high) + 1)", "number > high)", EVERY_STORE_WIDTHS),
    ("audit 4: a double parameter given a 64-bit integer stores a neighbouring double", "sql/dataset/param_binding.cpp",
     "    case ftFloat: statement->SetDouble(index, ExactDouble(param)); break;",
     "    case ftFloat: statement->SetDouble(index, param.ValueAsFloat()); break;", EVERY_STORE_WIDTHS),
]

# The other edges of the mended refusals: a number below an integer
# parameter's type, the least 64-bit integer and the last year a server
# holds, which are stored, and the wide text of a float's NaN in the cache.
FAULTS += [
    ("audit 4: an integer parameter below its type keeps its low bits", "sql/dataset/param_binding.cpp",
     "  if (value < low || value > high) DatabaseErrorFmt(", "  if (value > high) DatabaseErrorFmt(",
     EVERY_STORE_WIDTHS),
    ("audit 4: Firebird refuses the least 64-bit integer given as a double",
     "sql/drivers/interbase/interbase_params_sqlda.cpp", "scaled >= -0x1p63L", "scaled > -0x1p63L",
     (["test_interbase"], "InterbaseUtf8.AParameterThatCannotArriveAsGivenIsRefusedByName")),
    ("audit 4: the Oracle driver refuses a moment of year 9999", "sql/drivers/oracle/oracle_sql_vars.cpp",
     "parts.year > kLastYear", "parts.year >= kLastYear",
     (["test_oracle"], "OracleStatement.AMomentTheServerCannotHoldAsGivenIsRefusedByName")),
    ("audit 4: PostgreSQL's cache gives a float's NaN as NAN to a wide getter",
     "sql/drivers/postgresql/postgresql_result_set.cpp",
     "  if (KindOf(columnIndex) == kBinaryNumber) return AnsiToWide(GetString(columnIndex));\n", "",
     (["test_postgresql_driver"], "PostgreSQLValueEdges.BothResultKindsGiveAValueOrRefuseItAlike")),
]

# Firebird's connection character sets: a session of NONE meets each
# column's text in the column's own set, a set the program would misread is
# refused at connect; a TIME given a moment with a day, and setters that
# named neither the value nor the parameter.
FIREBIRD_NONE_TEXTS = (["test_interbase"], "InterbaseNoneSession")
FIREBIRD_CONNECT_SETS = (["test_interbase"], "OnlyCharacterSetsTheProgramReadsExactlyAttach")
FIREBIRD_DAY_IN_TIME = (["test_interbase", "test_interbase_values"],
                        "AValueItsColumnWouldRound|ATimeTakesATimeOfDayAndRefusesAMomentWithADay")
FIREBIRD_SETTER_NAMES = (["test_interbase"], "SetterRefusalsNameTheValueAndTheParameter|SetterShapesInTheArea|"
                                             "RefusedValuesLeaveTheAreaAndTheTableAlone")
FAULTS += [
    ("Firebird: a session of NONE takes every column's text as Windows-1250 bytes",
     "sql/drivers/interbase/interbase_sqlda.cpp",
     "    case TZIbConnectionCharset::None: return ColumnTextForm(charset);\n", "", FIREBIRD_NONE_TEXTS),
    ("Firebird: a text blob's character set read from its sub type", "sql/drivers/interbase/interbase_sqlda.cpp",
     "const int charset = blob ? var.sqlscale : var.sqlsubtype & 0xFF;", "const int charset = var.sqlsubtype & 0xFF;",
     FIREBIRD_NONE_TEXTS),
    ("Firebird: another set's bytes read as Windows-1250 on a session of NONE", "sql/drivers/interbase/interbase_utils.cpp",
     "    case TZIbTextForm::Foreign: RefuseNonAscii(bytes, kForeignColumnText, form.charset, what); break;\n",
     "    case TZIbTextForm::Foreign: break;\n", FIREBIRD_NONE_TEXTS),
    ("Firebird: Windows-1250 bytes written into another set's column on a session of NONE",
     "sql/drivers/interbase/interbase_utils.cpp",
     "    case TZIbTextForm::Foreign: RefuseNonAscii(text, kForeignParameterText, form.charset, what); break;\n",
     "    case TZIbTextForm::Foreign: break;\n", FIREBIRD_NONE_TEXTS),
    ("Firebird: a connection character set the program misreads attaches", "sql/drivers/interbase/interbase_connection.cpp",
     "  if (charset_ == TZIbConnectionCharset::Other) RefuseConnectionCharset(", "  if (false) RefuseConnectionCharset(",
     FIREBIRD_CONNECT_SETS),
    ("Firebird: the server's other name of UTF8 not known", "sql/drivers/interbase/interbase_utils.cpp",
     '{"UTF8", "UTF-8", "UNICODE_FSS", "UTF_FSS", "SQL_TEXT"}', '{"UTF8", "UNICODE_FSS", "UTF_FSS", "SQL_TEXT"}',
     FIREBIRD_CONNECT_SETS),
    ("Firebird: a moment given to a TIME cut to its time of day", "sql/drivers/interbase/interbase_params_sqlda.cpp",
     "  RefuseTimeOfDayInDate(index, value);\n  RefuseDayInTime(index, value);\n",
     "  RefuseTimeOfDayInDate(index, value);\n", FIREBIRD_DAY_IN_TIME),
    ("Firebird: a time given to a TIMESTAMP takes the server's date", "sql/drivers/interbase/interbase_params_sqlda.cpp",
     "  if ((Var(index).sqltype & ~1) == SQL_TIMESTAMP && !NullState(index))\n",
     "  if (false)\n", FIREBIRD_DAY_IN_TIME),
    ("Firebird: a TIME takes a day before 1899-12-30", "sql/drivers/interbase/interbase_params_sqlda.cpp",
     "!NullState(index) && std::trunc(value) != 0)", "!NullState(index) && std::trunc(value) > 0)",
     FIREBIRD_DAY_IN_TIME),
    ("Firebird: a text setter's refusal names no value", "sql/drivers/interbase/interbase_params_sqlda.cpp",
     "      throw EZIBConvertError(Format(kNoTextOfType, {ShownText(value), index + 1,\n"
     "                                                     GetNameSqlType(static_cast<std::uint16_t>(type))}));\n",
     "      throw EZIBConvertError(SZConvertionError);\n",
     FIREBIRD_SETTER_NAMES),
    ("Firebird: a text too long for its parameter refused with no name", "sql/drivers/interbase/interbase_params_sqlda.cpp",
     "  if (value.size() > maxLength) RefuseLongText(index, given, maxLength);",
     "  if (value.size() > maxLength) throw EZIBConvertError(SZConvertionError);", FIREBIRD_SETTER_NAMES),
]

# Values at the edges of a getter, read alike by both result kinds: unsigned
# SQLite integers, a cached refusal's column, a PostgreSQL numeric's text,
# ADO's singles, 64-bit decimals and a decimal's NaN.
SQLITE_UNSIGNED = (["test_sqlite_statements"], "AnUnsignedIntegerColumn")
CACHE_REFUSALS = (["test_sqlcore_rows", "test_postgresql_driver", "test_sqlite_statements"],
                  "RowConversions|BothResultKindsGiveAValueOrRefuseItAlike|"
                  "WholeNumbersAreRefusedFromTheFirstValueBeyondTheGetter")
PG_EDGES = (["test_postgresql_driver"], "NumericWithoutPrecisionKeepsEveryDigit|BothResultKindsGiveAValueOrRefuseItAlike")
ADO_WIDTHS = (["test_sqlcore_rows", "test_ado_statements"], "NarrowAndWideNumbers")
FAULTS += [
    ("SQLite reads an INTEGER UNSIGNED as a 32-bit field", "sql/drivers/sqlite/sqlite_utils.cpp",
     "  if (unsignedInteger) name.resize(name.size() - (sizeof kUnsigned - 1));\n", "", SQLITE_UNSIGNED),
    ("SQLite reads an INT UNSIGNED as a 32-bit field", "sql/drivers/sqlite/sqlite_utils.cpp",
     "  if (unsignedInteger) result = WidenedForUnsigned(result);\n", "", SQLITE_UNSIGNED),
    ("SQLite's cache refuses a SMALLINT's number without its column", "sql/drivers/sqlite/sqlite_result_set.cpp",
     "dest.SetShort(column, HeldInteger<std::int16_t>(column, number));",
     "dest.SetShort(column, IntegerInRange<std::int16_t>(number));",
     (["test_sqlite_statements"],
      "AValueItsColumnCannotHoldIsRefusedAtItsGetterOnly|WholeNumbersAreRefusedFromTheFirstValueBeyondTheGetter")),
    ("the cache refuses a text that is no whole number without its column", "sql/core/dbc/row_accessor_getters.cpp",
     'RaiseNotHeld(columnIndex, text, "a whole number");',
     'throw EZSQLException(Format(SZTextIsNot, {text, AnsiString("a whole number")}));', CACHE_REFUSALS),
    ("PostgreSQL refuses a number beyond a double without its column",
     "sql/drivers/postgresql/postgresql_result_set.cpp",
     '    RaiseColumnValueNotHeld(text, static_cast<std::size_t>(length), column, "a double");',
     '    throw EZSQLException(Format(SZNumberOutOfRange, {AnsiString(text, static_cast<std::size_t>(length)), '
     '"a double"}));', PG_EDGES),
    ("PostgreSQL's cache gives numeric 12.00 as 12", "sql/drivers/postgresql/postgresql_result_set.cpp",
     "    scales_.push_back(kinds_.back() == kBinaryNumber ? resultSet->NumericScale(i) : -1);",
     "    scales_.push_back(-1);", PG_EDGES),
    ("PostgreSQL's cache cuts a numeric's places at 64 characters", "sql/drivers/postgresql/postgresql_result_set.cpp",
     "  char text[1024 + 32];", "  char text[64];", PG_EDGES),
    ("PostgreSQL reads a numeric's negative scale as places", "sql/drivers/postgresql/postgresql_types.cpp",
     "  return bits >= 0x400 ? bits - 0x800 : bits;", "  return bits >= 0x400 ? 60 : bits;", PG_EDGES),
    ("ADO reads a decimal by GetFloat as a neighbouring single", "sql/drivers/ado/ado_result_set.cpp",
     "  if (!Metadata->IsDecimalText(columnIndex) && Metadata->GetColumnType(columnIndex) != stBigDecimal)\n",
     "  if (Metadata->GetColumnType(columnIndex) != stBigDecimal + 100)\n", ADO_WIDTHS),
    ("the cache reads a decimal by GetFloat as a neighbouring single", "sql/core/dbc/row_accessor_getters.cpp",
     "  if (type == stBigDecimal || (type == stString && columnDecimals_[columnIndex - 1])) {",
     "  if (type == stString && type == stBigDecimal) {", ADO_WIDTHS),
    ("ADO reads a whole number by GetBigDecimal through a double", "sql/drivers/ado/ado_result_set.cpp",
     "IsWholeNumber(v) ? static_cast<long double>(v.AsInteger()) : v.AsFloat();",
     "IsWholeNumber(v) ? v.AsFloat() : v.AsFloat();", ADO_WIDTHS),
    ("a decimal's NaN over psqlODBC refused as a double", "sql/core/dbc/column_text.cpp",
     "  if (double number = 0; TryNonFiniteText(text, length, number)) return number;\n", "",
     (["test_ado_statements"], "NaNReadsAsTheDoubleNaN")),
    ("audit 5: ASA reports a commit or rollback in auto-commit as done", "sql/drivers/asa/asa_connection.cpp",
     "  if (GetAutoCommit()) throw EZSQLException(commit ? SZCommitInAutoCommit : SZRollbackInAutoCommit);\n"
     "  if (IsClosed() || !handle_) return;",
     "  if (IsClosed() || GetAutoCommit() || !handle_) return;",
     (["test_asa"], "ASAConnection.OpenSendsTheConnectStringAndTheOptions")),
    ("audit 5: a moment's text with a digit past the microseconds is rounded to them", "sql/core/dbc/column_text.cpp",
     "      if (text[i] != '0') return false;\n  if (std::fabs(value)",
     "      if (text[i] != '0') break;\n  if (std::fabs(value)",
     (["test_sqlite_statements"], "FloatsAndTheTextsOfMomentsAreExactOrRefusedByName")),
    ("audit 5: DB-Library writes a decimal parameter's literal through a double", "sql/drivers/dblib/dblib_utils.cpp",
     "      return DecimalLiteral(manager.GetAsFloat(value));",
     "      return DecimalLiteral(static_cast<double>(manager.GetAsFloat(value)));",
     (["test_dblib_server"], "StatementTest.DecimalsAreSentWithEveryDigit")),
]

# After the audit's: a new row's default, narrow cached columns, Firebird's last year.
FAULTS += [
    ("a new row's default found only under the name's very capitals", "sql/core/dbc/generic_resolver.cpp",
     "    if (AnsiUpperCase(listed) == wanted) return &value;", "    if (listed == name) return &value;",
     (["test_oracle_values"], "ANewRowShowsItsDefaultWhateverCapitals|EveryValueAsADefault")),
    ("the cache refuses a whole number beyond its narrow column without the column", "sql/core/dbc/column_text.h",
     "  if (!std::in_range<T>(value)) RaiseColumnValueNotHeld(text, length, column, IntegerTypeText(8 * sizeof(T)).c_str());",
     "  if (!std::in_range<T>(value)) RaiseIntegerOutOfRange(value, 8 * sizeof(T));",
     (["test_sqlcore_rows"], "RowConversions")),
    ("Firebird sends a moment past the year 9999 for the server to refuse in its own words",
     "sql/drivers/interbase/interbase_params_sqlda.cpp", "  if (year > kLastYear) throw", "  if (year > 2 * kLastYear) throw",
     (["test_interbase"], "SetterRefusalsNameTheValueAndTheParameter")),
    # The row-identity oracle over every driver that posts through TZQuery.
    ("a post undone for reaching several rows is refused by its count, not by name", "sql/core/dbc/generic_resolver.cpp",
     "  const bool several = (counted || guarded) && !equalRows && count > 1;",
     "  const bool several = counted && !equalRows && count > 1;", ROW_ORACLE),
    ("SQLite finds a row read as text by the storage class of the text bound", "sql/drivers/sqlite/sqlite_resolver.cpp",
     '  if (type == stString) return "CAST(" + quotedName + " AS TEXT)=?";\n', "", ROW_ORACLE_SQLITE),
    ("ADO over SQLite finds a row read as text by the storage class of the text bound",
     "sql/drivers/ado/ado_result_set.cpp",
     '  if (sqlite && textOrWhole) return "CAST(" + quotedName + " AS TEXT)=CAST(? AS TEXT)";\n', "", ROW_ORACLE_ADO),
    ("Firebird posts a row in auto-commit without holding the commit", "sql/drivers/interbase/interbase_connection.h",
     "  bool GuardsByHeldCommit() override { return true; }", "", ROW_ORACLE_FIREBIRD),
    # The row-identity oracle over DB-Library and the Oracle and ASA doubles.
    ("Oracle posts a row in auto-commit without holding the commit", "sql/drivers/oracle/oracle_statement.h",
     "  bool GuardsByHeldCommit() override { return true; }\n", "",
     (["test_oracle_rows"], "OracleRowOracle.AnEditOrDelete")),
    ("Oracle posts a row in the user's transaction without a savepoint", "sql/drivers/oracle/oracle_statement.h",
     '    return {"SAVEPOINT VX_POSTED_ROW", "", "ROLLBACK TO SAVEPOINT VX_POSTED_ROW"};', "    return {};",
     (["test_oracle_rows"], "OracleRowOracle.InATransaction")),
    ("ASA posts a row in auto-commit without holding the commit", "sql/drivers/asa/asa_statement.h",
     "  bool GuardsByHeldCommit() override { return true; }\n", "",
     (["test_asa_rows"], "ASARowOracle.AnEditOrDelete")),
    ("ASA undoes a post in the user's transaction by rolling the whole transaction back",
     "sql/drivers/asa/asa_statement.h", '"ROLLBACK TO SAVEPOINT vx_posted_row"};', '"ROLLBACK"};',
     (["test_asa_rows"], "ASARowOracle.InATransaction")),
]

# Audit 6: SQLite values of another storage class over its ODBC driver, and a
# 64-bit whole number given to a decimal parameter.
FAULTS += [
    ("audit 6: ADO reads a SQLite value by its ODBC driver's conversion ('12abc' as 12, 'abc' as NULL)",
     "sql/drivers/ado/ado_objects_recordset.cpp", "      columns_.back().valuesAsText = storedText;\n", "",
     (["test_ado_statements"], "AdoSQLiteValues.ValuesOfAnotherStorageClassAreExactOrRefusedByName")),
    ("audit 6: a decimal parameter given a 64-bit whole number sends it through a double",
     "sql/dataset/param_binding.cpp", "  if (type == varInt64) {\n    statement->SetLong(",
     "  if (false) {\n    statement->SetLong(",
     (["test_dataset_components"], "ProviderTest.ParametersBindAtTheirFullWidthAndTextTypesAsText")),
]

# Values read alike by both result kinds, commits in auto-commit, a post that found no row.
FAULTS += [
    ("the cache reads a number text past a double's range as no number", "sql/core/dbc/column_text.cpp",
     "  if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value))",
     "  if (true)",
     (["test_postgresql_driver"], "PostgreSQLValueEdges.BothResultKindsGiveAValueOrRefuseItAlike")),
    ("a negative span read as a moment keeps the day number's sign", "sql/core/sysutils.cpp",
     "  if (span >= 0) return span;", "  if (span >= -1) return span;",
     (["test_sqlcore_base", "test_postgresql_driver"], "TextHelpers.EdgeCases|PostgreSQLValueEdges.BothResultKinds")),
    ("the cache reads a negative span as a moment by its bare day number", "sql/core/dbc/column_text.cpp",
     "  if (spanAsMoment) value = SqlSpanMoment(value);\n", "",
     (["test_postgresql_driver"], "PostgreSQLValueEdges.BothResultKindsGiveAValueOrRefuseItAlike")),
    ("Firebird reports a commit or rollback in auto-commit as done", "sql/drivers/interbase/interbase_connection.cpp",
     "  if (GetAutoCommit()) throw EZSQLException(SZRollbackInAutoCommit);\n", "",
     (["test_interbase"], "InterbaseConnection.CommitAndRollbackInAutoCommitAreRefusedByName")),
    ("Oracle reports a commit or rollback in auto-commit as done", "sql/drivers/oracle/oracle_connection.cpp",
     "  if (GetAutoCommit()) throw EZSQLException(SZCommitInAutoCommit);\n", "",
     (["test_oracle"], "OracleConnection.CommitAndRollbackInAutoCommitAreRefusedByName")),
    ("a post that reached no row is refused without its table and columns", "sql/core/dbc/generic_resolver.cpp",
     "  return Format(SZUpdateRecordCount, {0}) + Format(SZRowNotFound, {formedTable_, WhereColumnNames()}) +",
     "  return Format(SZUpdateRecordCount, {0}) +",
     (["test_sqlite_statements", "test_ado_statements"],
      "SQLiteStatements.APostThatFindsNoRowNamesItsTableAndColumns|AdoSQLiteRows")),
    ("the TDS responder stores a long binary literal without its last byte", "tests/fixtures/tds/tds_session.py",
     "            bound[name] = bytes.fromhex(m.group(1))\n", "            bound[name] = bytes.fromhex(m.group(1))[:-1]\n",
     (["test_dblib_server"], "DBLibRoundTrip")),
]

# A SQLite flag stored as sqlite3 writes it, a table made again under an open connection, a time that is no time.
FAULTS += [
    ("SQLite looks a flag's row up by the parameter's text ('Y'), not by the flag its stored value reads as",
     "sql/drivers/sqlite/sqlite_resolver.cpp", '  if (type == stBoolean) return FlagOf(quotedName) + "=?";\n', "",
     (["test_sqlite_rows"], "SQLiteRowOracle")),
    ("SQLite keeps the catalogue's listings of a table made again under the open connection",
     "sql/drivers/sqlite/sqlite_metadata.cpp", "  if (version == schemaVersion_) return false;",
     "  if (true) return false;", (["test_sqlite_rows"], "SQLiteRowOracle.ATableMadeAgain")),
    ("SQLite forgets the column listings of a table made again but keeps its old key",
     "sql/drivers/sqlite/sqlite_metadata.cpp", "  schemaVersion_ = version;\n  ClearCache();\n",
     "  schemaVersion_ = version;\n", (["test_sqlite_rows"], "SQLiteRowOracle.ATableMadeAgain")),
    ("ADO refuses a SQLite TIME that is no time without its value and column", "sql/drivers/ado/ado_columns.cpp",
     '                        Format(kAdoValueNotOfType, {AnsiString(buffer.data(), length), what(), AnsiString("a time")}));',
     "                        kAdoDateOverflow);",
     (["test_ado_statements"], "AdoSQLiteValues.ATimeThatIsNoTime")),
]

# ADO over psqlODBC whatever the session's zone and string rule; SQLite's
# NUMERIC past 2^53 and its greatest doubles over that driver.
ADO_SQLITE_VALUES = (["test_ado_statements"], "AdoSQLiteValues.ValuesOfAnotherStorageClassAreExactOrRefusedByName")
ADO_PG_NAMES = (["test_ado_statements"], "AdoPostgreSQLMetadata.AwkwardNamesFindTheirOwnTablesWhateverTheStringRule")
FAULTS += [
    ("ADO over psqlODBC reads a time stamp with a zone as the clock of a role's or PGOPTIONS' zone",
     "sql/drivers/ado/ado_objects_connection.cpp", "\"SET TimeZone = 'UTC'\",", "",
     (["test_ado_statements"], "AdoPostgreSQLSession.MomentsAndIntervalsAreTheSameWhateverTheSessionsZoneAndStyle")),
    ("ADO over psqlODBC keeps a role's old string rule, under which a name's backslash in a literal is an escape",
     "sql/drivers/ado/ado_objects_connection.cpp", "\"SET standard_conforming_strings = on\"",
     "\"SET IntervalStyle = 'postgres'\"", ADO_PG_NAMES),
    ("ADO gives psqlODBC's catalogue names as patterns, which find d_x for d\\_x",
     "sql/drivers/ado/ado_objects_schema.cpp",
     "  const bool asIdentifiers = def->patternMask != 0 && SameText(dbmsName_, \"PostgreSQL\");",
     "  const bool asIdentifiers = false;", ADO_PG_NAMES),
    ("ADO reads a SQLite NUMERIC's whole number past 2^53 through a double", "sql/drivers/ado/ado_columns.cpp",
     "&& !DoubleKeepsWhole(whole))", "&& !DoubleKeepsWhole(whole) && false)", ADO_SQLITE_VALUES),
    ("ADO reads SQLite's greatest double, given in 15 digits, as infinity", "sql/drivers/ado/ado_columns.cpp",
     "        throw EAdoError(kAdoStateNumberNotHeld, Format(kAdoBeyondDouble, {AnsiString(text), what}));",
     "        value = std::strtod(std::string(text).c_str(), nullptr);",
     (["test_ado_statements", "test_ado_values"],
      "AdoSQLiteValues.ValuesOfAnotherStorageClass|AdoValueKindsTest.EveryValueOfEveryType.*SQLite_Numbers")),
    ("ADO's GetDouble of a double column rounds a whole number past 2^53", "sql/drivers/ado/ado_result_set.cpp",
     "  return ColumnDouble(Number(columnIndex), Metadata->GetColumnLabel(columnIndex));",
     "  return static_cast<double>(Number(columnIndex));",
     ADO_SQLITE_VALUES),
]

# Audit 7: the planned store of SQLite's cache, PostgreSQL numerics handed out
# as text, and ADO's wide and moment getters of a value that is no text.
FAULTS += [
    ("audit 7: SQLite's cache fetched at once keeps an INT below its 32 bits (-2147483649 as 2147483647)",
     "sql/drivers/sqlite/sqlite_result_set.cpp", "        if (number < INT_MIN || number > INT_MAX) return false;",
     "        if (number > INT_MAX) return false;",
     (["test_sqlite_statements"], "SQLiteTest.WholeNumbersAreRefusedFromTheFirstValueBeyondTheGetter")),
    ("audit 7: a PostgreSQL numeric of more digits than a double keeps reads as a neighbouring double",
     "sql/drivers/postgresql/postgresql_types.cpp", "      column.DecimalText = true;\n", "",
     (["test_postgresql_driver"], "PostgreSQLValueEdges.BothResultKindsGiveAValueOrRefuseItAlike")),
    ("audit 7: ADO's forward-only wide getter refuses a number, date or flag without a name",
     "sql/drivers/ado/ado_result_set.cpp", "  if (!IsText(value)) return AnsiToWide(GetString(columnIndex));\n", "",
     (["test_ado_statements"], "AdoResultSet.ValuesKeepTheirDigitsAndReadAsText")),
    ("audit 7: ADO's forward-only moment getters read a number or a flag as a day number",
     "sql/drivers/ado/ado_result_set.cpp", "  CheckColumnConversion(columnIndex, stTimestamp);\n", "",
     (["test_ado_statements"], "AdoResultSet.ValuesKeepTheirDigitsAndReadAsText")),
]

# Bytes and currency parameters given values their type does not carry as
# they stand, and DB-Library's transaction under the server's default level.
FAULTS += [
    ("exact values: a bytes parameter given wide text sends '?' for what the code page lacks",
     "sql/dataset/param_binding.cpp", "  if (VarType(value) == varOleStr)\n", "  if (false)\n", PARAMETER_WIDTHS),
    ("exact values: a currency parameter given text or a 64-bit number goes through a double",
     "sql/dataset/param_binding.cpp", "    case ftCurrency: BindCurrency(statement, index, param); break;",
     "    case ftCurrency: statement->SetBigDecimal(index, param.ValueAsCurrency()); break;", PARAMETER_WIDTHS),
    ("DB-Library: auto-commit off under tiNone begins no transaction", "sql/drivers/dblib/dblib_connection.cpp",
     "  if (!IsClosed() && !GetAutoCommit()) InternalExecuteStatement(kBeginTransaction);",
     "  if (!IsClosed() && !GetAutoCommit() && GetTransactIsolationLevel() != tiNone)\n"
     "    InternalExecuteStatement(kBeginTransaction);",
     (["test_dblib_server"], "ConnectionTest.ManualCommitIsWhatTheStoreSees")),
]

# The session's encoding without a "codepage", and the value forms kept after the caller's SET, RESET or DISCARD.
PG_ENCODING = (["test_postgresql_driver"], "PostgreSQLSessionEncoding|PostgreSQLSessionSettings.TheCallersSet")
PG_KEPT_FORMS = (["test_postgresql_driver"], "PostgreSQLSessionSettings.TheCallersSet")
FAULTS += [
    ("PostgreSQL without a codepage reads text in the system code page whatever the session's encoding",
     "sql/drivers/postgresql/postgresql_connection.cpp", "  charsetCode_ = FindCharsetCode(sessionEncoding_);",
     "  charsetCode_ = FindCharsetCode(clientCodePage_);", PG_ENCODING),
    ("PostgreSQL keeps a session encoding it cannot read (LATIN2)", "sql/drivers/postgresql/postgresql_connection.cpp",
     "    if (code != csUTF8 && code != csWIN1250 && code != csSQL_ASCII) {", "    if (false) {", PG_ENCODING),
    ("PostgreSQL keeps the value forms only where the server reports a change, not after the caller's SET",
     "sql/drivers/postgresql/postgresql_connection.cpp",
     "formsMarked_ = formsMarked_ || ChangesSessionSettings(sql) || ReportedFormsChanged();",
     "formsMarked_ = formsMarked_ || ReportedFormsChanged();", PG_KEPT_FORMS),
    ("PostgreSQL keeps the value forms after the caller's SET but misses a reported change",
     "sql/drivers/postgresql/postgresql_connection.cpp",
     "formsMarked_ = formsMarked_ || ChangesSessionSettings(sql) || ReportedFormsChanged();",
     "formsMarked_ = formsMarked_ || ChangesSessionSettings(sql);", PG_KEPT_FORMS),
    ("PostgreSQL restores the value forms but not the session's encoding",
     "sql/drivers/postgresql/postgresql_connection.cpp",
     "  if (!sessionEncoding_.empty() && Reported(\"client_encoding\") != reportedForms_.front())",
     "  if (false)", PG_KEPT_FORMS),
]

# ADO's two result kinds: a refused value kept with its value in the cached
# rows, the date of a moment or a time, bytes and singles as text.
ADO_KINDS = (["test_ado_statements"], "AdoResultKinds|AdoResultSet.TextThatIsNoUtf8")
FAULTS += [
    ("ADO's cached rows fail the fetch of a row that holds a refused value", "sql/drivers/ado/ado_statement.cpp",
     "MakeRef<TZNativeCachedResultSet<TZAdoResultSet>>(native, SQL, resolver)",
     "MakeRef<TZCachedResultSet>(native, SQL, resolver)", ADO_KINDS),
    ("ADO's forward-only date getter keeps a moment's time of day", "sql/drivers/ado/ado_result_set.cpp",
     "  return std::trunc(MomentOf(columnIndex, false));", "  return MomentOf(columnIndex, false);", ADO_KINDS),
    ("ADO's forward-only date getter reads a time as a moment on day 0", "sql/drivers/ado/ado_result_set.cpp",
     "  CheckColumnConversion(columnIndex, stDate);\n", "", ADO_KINDS),
    ("ADO's forward-only text getter refuses bytes without a name", "sql/drivers/ado/ado_result_set.cpp",
     "      if (VarIsArray(value)) return VariantBytes(value);\n", "", ADO_KINDS),
    ("ADO reads a single as the double of its binary value (0.1 as 0.10000000149011612)",
     "sql/drivers/ado/ado_result_set.cpp",
     "    if (VarType(v) == varSingle) return FloatAsDecimal(static_cast<float>(v.AsFloat()));\n", "", ADO_KINDS),
]

# Exact defaults in the DB-Library value oracle: the responder's table made
# again by its session, and the responder refusing an exact number that a
# table it did not make has turned into a float.
FAULTS += [
    ("TDS value oracle: a decimal or money default made by the sqlite3 tool, which keeps it as a float",
     "tests/sql/drivers/dblib/dblib_value_kinds_test.cpp",
     "    if (column.kind != Kind::kExact) return SQLitePeer::MakeDefault(table, column, value);",
     "    return SQLitePeer::MakeDefault(table, column, value);", DBLIB_WRITES),
    ("TDS responder: keeps a decimal as a float in a table it did not make", "tests/fixtures/tds/tds_session.py",
     "                if kind in ('integer', 'real'):", "                if False:",
     (["test_dblib_server"], "StatementTest.TheResponderKeepsNoExactNumberInATableItDidNotMake")),
]

# A flag read as text from an output and a native cursor, as its cached rows read it; a text
# default asked for on a Firebird session without a character set.
FAULTS += [
    ("a Boolean output read by GetString spells TRUE or FALSE, unlike its result column and the wide getter",
     "sql/core/dbc/abstract_statement.cpp",
     "  if (value.VType == vtBoolean) return BoolToStrEx(value.VBoolean);\n", "",
     (["test_ado_statements"], "AdoStatement.StoredFunctionReturnsItsBoolean")),
    ("Firebird on a session without a character set asks for a text default as an unmarked literal (a UTF8 "
     "column refuses the program's bytes as malformed)", "sql/drivers/interbase/interbase_connection.cpp",
     "connection->GetTextCharset() == TZIbConnectionCharset::None;",
     "connection->GetTextCharset() == TZIbConnectionCharset::Other;",
     (["test_interbase_values"], "FirebirdDefaults.TextDefaultsReachColumnsOfEverySetOnASessionWithoutOne")),
    ("PostgreSQL's native cursor gives a flag's text as the server's t or f, unlike its cached rows",
     "sql/drivers/postgresql/postgresql_result_set.cpp",
     "  if (type == kBoolOid && length == 1 && (*text == 't' || *text == 'f')) return BoolToStrEx(*text == 't');\n",
     "", (["test_postgresql_driver"], "PostgreSQLValueEdges.BothResultKindsGiveAValueOrRefuseItAlike")),
]

# ASA outputs the client hands out as text (an UNSIGNED BIGINT's or a wide
# decimal's digits) read by the number getters, and the double's store of
# unsigned 64-bit digits given as text (its write faults planted with
# VX_FULL_WRITE_SWEEP=1).
ASA_TEXT_OUTPUTS = (["test_asa", "test_asa_values"],
                    "ASACallable.TextOutputs|ASAValueKindsTest.EveryValueComesBackAsAnOutput")
FAULTS += [
    ("ASA's call reads an UNSIGNED BIGINT output beyond 2^63 - 1 by GetLong as 0", "sql/core/dbc/abstract_statement.cpp",
     "      return ColumnWholeNumber(text.data(), text.size(), OutParamName(parameterIndex), bits);",
     "      return SoftVarManager()->GetAsInteger(GetOutParam(parameterIndex));", ASA_TEXT_OUTPUTS),
    ("ASA's call reads an UNSIGNED BIGINT output by GetDouble as a neighbouring double",
     "sql/core/dbc/abstract_statement.cpp",
     "    return ColumnExactDouble(text.data(), text.size(), OutParamName(parameterIndex));",
     "    return static_cast<double>(ColumnTextNumber(text, OutParamName(parameterIndex)));", ASA_TEXT_OUTPUTS),
    ("the ASA double stores 19 digits of an UNSIGNED BIGINT beyond 2^63 - 1 given as text as a double",
     "tests/fixtures/asa/dblib_double.cpp",
     '((digits.size() == 19 && digits > "9223372036854775807") ||\n'
     '                             (digits.size() == 20 && digits <= "18446744073709551615"))',
     '(digits.size() == 20 || (digits.size() == 19 && digits > "9223372036854775807")) &&\n'
     '                            digits <= "18446744073709551615"', ASA_VALUES),
    ("the ASA double binds digits beyond 2^63 - 1 as bytes whatever the column (a NUMERIC(19,0) row not found)",
     "tests/fixtures/asa/dblib_double.cpp",
     'beyondSigned && MarkerColumnType(stmt, at).rfind("UNSIGNED BIGINT", 0) == 0', "beyondSigned", ASA_VALUES),
    ("ASA's native GetFloat reads an UNSIGNED BIGINT's digits through a double", "sql/drivers/asa/asa_sqlda.cpp",
     "  return ColumnExactFloat(text.data(), text.size(), GetFieldName(index));",
     "  return ColumnFloat(static_cast<double>(ColumnExactExtended(text.data(), text.size(), GetFieldName(index))),\n"
     "                     GetFieldName(index));",
     (["test_asa"], "ASAUnsigned")),
    ("ASA's call reads an UNSIGNED BIGINT output by GetFloat as a neighbouring single",
     "sql/core/dbc/abstract_statement.cpp",
     "    return ColumnExactFloat(text.data(), text.size(), OutParamName(parameterIndex));",
     "    return static_cast<float>(ColumnTextNumber(text, OutParamName(parameterIndex)));", ASA_TEXT_OUTPUTS),
]

# A decimal of 18 digits, which the cached rows hold as its text, read by the
# Firebird native cursor's moment and flag getters; the date texts psqlODBC
# writes for what it cannot (an infinity, a day past 9999), named by ADO.
FB_HELD_AS_TEXT = (["test_interbase"], "InterbaseUtf8.BothResultKindsGiveAValueOrRefuseItAlike")
ADO_DATE_NAMES = (["test_ado_statements"],
                  "AdoResultSet.MomentsNoDayNumberHolds|AdoResultKinds.GiveAValueOrRefuseItAlike")
FAULTS += [
    ("Firebird's native GetBoolean reads a NUMERIC(18,3) 2 as true where the cached rows refuse it",
     "sql/drivers/interbase/interbase_result_sqlda.cpp",
     '  if (!HeldAsText(index)) return Whole(index, 64, "a Boolean") != 0;',
     '  if (Number(index).kind != TNumber::Text) return Whole(index, 64, "a Boolean") != 0;', FB_HELD_AS_TEXT),
    ("Firebird's native moment getters read a NUMERIC(18,3) as a day number where the cached rows refuse it",
     "sql/drivers/interbase/interbase_result_sqlda.cpp",
     "  if (!HeldAsText(index)) return static_cast<TDateTime>(Real(index));",
     "  if (Number(index).kind != TNumber::Text) return static_cast<TDateTime>(Real(index));", FB_HELD_AS_TEXT),
    ("ADO names a PostgreSQL date's infinity by psqlODBC's '0000-00-00'", "sql/drivers/ado/ado_columns.cpp",
     '  if (date && text.size() == 10 && text.substr(4) == "-00-00")',
     '  if (date && text.size() == 10 && text.substr(4) == "-00-00" && !text.starts_with("0000"))', ADO_DATE_NAMES),
]

# SQLite's ODBC driver describes an INTEGER as 32 bits: both result kinds read its 64.
FAULTS += [
    ("ADO SQLite: an INTEGER read through the driver's 32 bits", "sql/drivers/ado/ado_columns.cpp",
     "  return narrow.AsInteger() == value ? narrow : Variant::OfInteger(varInt64, value);", "  return narrow;",
     (["test_ado_statements"], "AdoSQLiteIntegers")),
]

# A call's output read by every getter exactly or refused naming the value and
# the output, in the shared callable and on DB-Library's and Firebird's calls.
CALL_OUTPUTS = (["test_sqlcore_statements", "test_dblib_server", "test_interbase"],
                "Statement(Test)?.OutputGettersGiveTheValueExactlyOrRefuseItByName|"
                "StatementTest.ProcedureOutputsAreReadExactlyOrRefusedByName")
FAULTS += [
    ("a call's output of a number with a fraction read by a whole-number getter cut to its whole part",
     "sql/core/dbc/abstract_statement.cpp",
     "      if (std::trunc(value.VFloat) == value.VFloat && value.VFloat <= static_cast<long double>(limit) &&",
     "      if (value.VFloat <= static_cast<long double>(limit) &&", CALL_OUTPUTS),
    ("a call's output text that is no moment read by the moment getters as day 0",
     "sql/core/dbc/abstract_statement.cpp",
     "      if (TryColumnDateTime(GetString(parameterIndex), spanAsMoment, moment)) return moment;\n      break;",
     "      TryColumnDateTime(GetString(parameterIndex), spanAsMoment, moment);\n      return moment;", CALL_OUTPUTS),
    ("DB-Library's call marks no decimal or money output as digits (38 digits read as a neighbouring number)",
     "sql/drivers/dblib/dblib_statement.cpp",
     "    OutParamDigits[i] = IsDBLibExactType(plainDriver->dbrettype(handle, retNum));\n", "", CALL_OUTPUTS),
    ("Firebird's call reads a NUMERIC output through a long double (a neighbouring double for 18 digits)",
     "sql/drivers/interbase/interbase_statement.cpp",
     "(type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64) && resultSqlData->GetFieldScale(i) > 0;",
     "false;", CALL_OUTPUTS),
]

# A caller's text that may change the session's value forms, in any of its
# statements: the PostgreSQL driver and ADO over psqlODBC set them again.
PG_SETTING_TEXTS = (["test_postgresql_driver"], "PostgreSQLSessionSettings.TheCallersSet")
ADO_SETTING_TEXTS = (["test_ado_statements"], "AdoPostgreSQLSession.TheCallersOwnSettings")
FAULTS += [
    ("PostgreSQL setting changes: only a text's first statement is looked at",
     "sql/core/dbc/postgresql_setting_changes.cpp", "    statementStart = c == ';';", "    statementStart = false;",
     PG_SETTING_TEXTS),
    ("PostgreSQL setting changes: set_config or pg_settings named in a query not seen",
     "sql/core/dbc/postgresql_setting_changes.cpp",
     "if ((statementStart && OpensSettingStatement(word)) || NamesSettings(word, false)) return true;",
     "if (statementStart && OpensSettingStatement(word)) return true;", PG_SETTING_TEXTS),
    ("PostgreSQL setting changes: a '...' read by the standard string rule only",
     "sql/core/dbc/postgresql_setting_changes.cpp", "{ return Scan(sql, false) || Scan(sql, true); }",
     "{ return Scan(sql, false); }", PG_SETTING_TEXTS),
    ("PostgreSQL setting changes: a dollar-quoted body read as SQL", "sql/core/dbc/postgresql_setting_changes.cpp",
     "c == '$' ? SkipDollarQuoted(sql, at) : std::string_view::npos", "std::string_view::npos", PG_SETTING_TEXTS),
    ("ADO over psqlODBC sets no value forms again after a caller's SET", "sql/drivers/ado/ado_objects_connection.cpp",
     'formsMarked_ = formsMarked_ || (SameText(dbmsName_, "PostgreSQL") && ChangesSessionSettings(text));',
     "formsMarked_ = formsMarked_;", ADO_SETTING_TEXTS),
    ("ADO over psqlODBC sets the value forms again without the float digits",
     "sql/drivers/ado/ado_objects_connection.cpp",
     'from90 ? "SET extra_float_digits = 3" : "SET extra_float_digits = 2",', "", ADO_SETTING_TEXTS),
]

# A number a double or a float does not hold, read by GetDouble or GetFloat:
# refused by name on every driver, never a neighbour.
NARROW_FLOATS = (["test_sqlite_statements", "test_interbase", "test_postgresql_driver", "test_dblib_server"],
                 "ANumberADoubleOrFloatDoesNotHold")
FAULTS += [
    ("GetFloat and GetDouble refuse only an infinity or 0, handing out a neighbour", "sql/core/dbc/column_text.cpp",
     "  if (!std::isfinite(value) || narrowed == judged) return narrowed;",
     "  if (!std::isfinite(value) || (std::isfinite(narrowed) && (narrowed != 0 || judged == 0))) return narrowed;",
     NARROW_FLOATS),
    ("PostgreSQL's GetDouble of a bigint through a double", "sql/drivers/postgresql/postgresql_result_set.cpp",
     "DecimalText || type == kInt8Oid;", "DecimalText;",
     (["test_postgresql_driver"], "PostgreSQLValues.ANumberADoubleOrFloatDoesNotHold")),
    ("DB-Library's GetDouble of a bigint through the library's double", "sql/drivers/dblib/dblib_result_set.cpp",
     "  if (type == kDBLibInt8)\n    return ColumnDouble(", "  if (false)\n    return ColumnDouble(",
     (["test_dblib_server"], "ResultSetTest.ANumberADoubleOrFloatDoesNotHold")),
]

# A FLOAT the server sends in six digits is a single shown with those digits.
FAULTS += [
    ("a single's least subnormal sent as 1.4013e-45 refused, its shortest text being 1e-45",
     "sql/core/dbc/column_text.cpp", "  if (ShowsText(narrowed, text)) return narrowed;\n", "",
     (["test_mysql_statements"], "MySQLResultSet.AFloatTheServerSendsRoundedIsRefusedByName")),
]

# Session 135: the outside audits' plants and their findings' mends.
FAULTS += [
    ('audit B: the float rule judges whole numbers past 2^53 as their nearest double', 'sql/core/dbc/column_text.cpp',
     'std::fabs(value) < 0x1p64L;',
     'std::fabs(value) < 0x1p53L;',
     'ResultSetTest.ANumberADoubleOrFloatDoesNotHoldIsRefusedByName|InterbaseStatement.ANumberADoubleOrFloatDoesNotHoldIsRefusedByName'),
    ("audit B: Firebird's native GetFloat of a NUMERIC reads it through the float rule of its long double", 'sql/drivers/interbase/interbase_result_sqlda.cpp',
     '  // A decimal is the single that shows it or none, as in the cached rows.\n  if (number.kind == TNumber::Integer && number.scale < 0) {',
     '  // A decimal is the single that shows it or none, as in the cached rows.\n  if (false) {',
     'InterbaseStatement.GetFloatOfADecimalAndGetDateOfAMomentGiveTheValueOrRefuseIt'),
    ("audit B: a call's whole-number getter takes an output below its type's least value (low bits)", 'sql/core/dbc/abstract_statement.cpp',
     '      if (value.VInteger <= limit && value.VInteger >= -limit - 1) return value.VInteger;',
     '      if (value.VInteger <= limit) return value.VInteger;',
     'StatementTest.OutputParametersAreRegisteredInAscendingOrder'),
    ("audit B: Firebird's native GetDate of a moment after noon reads the next day", 'sql/drivers/interbase/interbase_result_sqlda.cpp',
     '  return std::trunc(IsMomentType(index) ? GetTimestamp(index) : OtherMoment(index, "a date", true));',
     '  return std::round(IsMomentType(index) ? GetTimestamp(index) : OtherMoment(index, "a date", true));',
     'InterbaseStatement.GetFloatOfADecimalAndGetDateOfAMomentGiveTheValueOrRefuseIt'),
    ("audit B: Firebird's native text of a moment writes a fraction under 0.1 s with three digits", 'sql/drivers/interbase/interbase_result_sqlda.cpp',
     '".%04lld", fraction);',
     '".%03lld", fraction);',
     'InterbaseUtf8.BothResultKindsGiveAValueOrRefuseItAlike'),
    ('audit B: DB-Library reads a moment before 1899-12-30 with its time of day counted forward', 'sql/drivers/dblib/dblib_result_set.cpp',
     '  return date < 0 ? date - time / kTicksPerDay : date + time / kTicksPerDay;',
     '  return date + time / kTicksPerDay;',
     'DBLibDateTimes.LibraryValuesReadAsTheirMomentOnEitherSideOfDayZero|DBLibValueKindsTest.EveryValueOfEveryTypeComesBackUnchanged'),
    ('audit B: DB-Library reads a negative smallmoney as a large positive amount', 'sql/drivers/dblib/dblib_utils.cpp',
     '    units = small;',
     '    units = static_cast<std::uint32_t>(small);',
     'ResultSetTest.ValuesAreReadFromTheLibrarysLayouts|DBLibValueKindsTest.EveryValueOfEveryTypeComesBackUnchanged'),
    ('audit B: ASA reads an UNSIGNED INT past 2^31 as a negative number', 'sql/drivers/asa/asa_sqlda.cpp',
     '    case DT_UNSINT: return Read<std::uint32_t>(var);',
     '    case DT_UNSINT: return Read<std::int32_t>(var);',
     'ASAUnsigned.EveryValueOfAnUnsignedColumnReadsAsItIs|ASASQLDA.RangeErrors|ASAValueKindsTest'),
    ("audit B: Oracle's native GetFloat narrows a number without the float rule", 'sql/drivers/oracle/oracle_result_set.cpp',
     '  return ColumnFloat(GetColumnAsDouble(columnIndex), Metadata->GetColumnLabel(columnIndex));',
     '  return static_cast<float>(GetColumnAsDouble(columnIndex));',
     'OracleResultSet.GetFloatOfABinaryNumberNoSingleHoldsIsRefusedByName'),
    ("audit B: a call's refusal names the output by its position, not its name", 'sql/core/dbc/abstract_statement.cpp',
     '  return at < OutParamNames.size() && !OutParamNames[at].empty() ? OutParamNames[at] : IntToStr(parameterIndex);',
     '  return IntToStr(parameterIndex);',
     'StatementTest.OutputGettersGiveTheValueExactlyOrRefuseItByName|StatementTest.ProcedureOutputsAreReadExactlyOrRefusedByName|InterbaseStatement.OutputGettersGiveTheValueExactlyOrRefuseItByName'),
    ('audit A: the setting scan sees set_config and pg_settings only in lower case', 'sql/core/dbc/postgresql_setting_changes.cpp',
     '  return SameText(name, "set_config") || SameText(name, "pg_settings");',
     '  return name == "set_config" || name == "pg_settings";',
     (['test_postgresql_driver', 'test_ado_statements'], 'PostgreSQLSessionSettings\\.TheCallersSetResetOrDiscard|AdoPostgreSQLSession\\.TheCallersOwnSettings')),
    ("audit A: the setting scan takes a comment for the end of a statement's start", 'sql/core/dbc/postgresql_setting_changes.cpp',
     '      at = SkipComment(sql, at);\n      continue;',
     '      at = SkipComment(sql, at);\n      statementStart = false;\n      continue;',
     (['test_postgresql_driver', 'test_ado_statements'], 'PostgreSQLSessionSettings\\.TheCallersSetResetOrDiscard|AdoPostgreSQLSession\\.TheCallersOwnSettings')),
    ("audit A: ADO's prepared command leaves the forms a text changed", 'sql/drivers/ado/ado_objects_command.cpp',
     '  target.OpenResult(connection_, statement_, recordsAffected);\n  connection_->KeepSessionForms();\n',
     '  target.OpenResult(connection_, statement_, recordsAffected);\n',
     (['test_ado_statements'], 'AdoPostgreSQLSession\\.TheCallersOwnSettings')),
    ('audit A: moments up to 2437 taken without checking their fraction', 'sql/core/dbc/column_text.cpp',
     '  if (std::fabs(value) < kDaysExactToTheMicrosecond) return true;',
     '  if (std::fabs(value) < 3 * kDaysExactToTheMicrosecond) return true;',
     (['test_sqlite_statements'], 'SQLiteTest\\.FloatsAndTheTextsOfMomentsAreExact')),
    ('audit A: a PostgreSQL moment parameter of 10000-01-01 00:00 sent', 'sql/drivers/postgresql/postgresql_statement.cpp',
     '  if (type != stTime && value >= kDayAfterYear9999)',
     '  if (type != stTime && value > kDayAfterYear9999)',
     (['test_postgresql_driver'], 'PostgreSQLValueEdges\\.TheFirstDayPastYear9999')),
    ("audit A: GetFloat takes a single whose text at the value's digits matches, past the digits every single gives back", 'sql/core/dbc/column_text.cpp',
     '  const auto written = digits <= std::numeric_limits<T>::digits10\n',
     '  const auto written = true\n',
     (['test_sqlite_statements', 'test_postgresql_driver', 'test_ado_statements'], 'ANumberADoubleOrFloatDoesNotHoldIsRefusedByName')),
    ("a call's double output with a fraction read as a flag", 'sql/core/dbc/abstract_statement.cpp',
     '  if (value.VType == vtFloat && std::trunc(value.VFloat) != value.VFloat)\n    RaiseOutputNotHeld(parameterIndex, "a Boolean");\n',
     '',
     (['test_sqlcore_statements'], 'StatementTest\\.OutputGetters')),
    ("a call's text output that is no flag word read as a flag by the soft rule", 'sql/core/dbc/abstract_statement.cpp',
     '  if (value.VType == vtString || value.VType == vtUnicodeString || IsDigitsOutput(parameterIndex, value)) {',
     '  if (IsDigitsOutput(parameterIndex, value)) {',
     (['test_sqlcore_statements'], 'StatementTest\\.OutputGetters')),
    ("a call's moment output read as a date keeps its time of day", 'sql/core/dbc/abstract_statement.cpp',
     '  return std::trunc(MomentOutput(parameterIndex, "a date", true));',
     '  return MomentOutput(parameterIndex, "a date", true);',
     (['test_sqlcore_statements'], 'StatementTest\\.OutputGetters')),
    ("a call's moment output read as a time keeps its day", 'sql/core/dbc/abstract_statement.cpp',
     '  return timeAlone ? SqlTimeValue(value) : SqlTimeOfDay(value);',
     '  return value;',
     (['test_sqlcore_statements'], 'StatementTest\\.OutputGetters')),
    ("a call's moment output read as text loses its fraction of a second", 'sql/core/dbc/abstract_statement.cpp',
     '  if (value.VType == vtDateTime) {',
     '  if (false) {',
     (['test_interbase'], 'InterbaseStatement\\.MomentOutputsReadAsText')),
    ("Firebird's call keeps no output's type, so a date output reads as a moment's text", 'sql/drivers/interbase/interbase_statement.cpp',
     '    OutParamTypes[at] = resultSqlData->GetFieldSqlType(i);\n',
     '',
     (['test_interbase'], 'InterbaseStatement\\.MomentOutputsReadAsText')),
    ('DB-Library sends a date parameter with a time of day as its day alone', 'sql/drivers/dblib/dblib_statement.cpp',
     '  CheckDateParameter(InParamTypes[paramIndex], InParamValues[paramIndex], paramIndex);\n',
     '',
     (['test_dblib_server'], 'StatementTest\\.ADateParameterWithATimeOfDay')),
    ("DB-Library's call sends a date parameter with a time of day as its day alone", 'sql/drivers/dblib/dblib_statement.cpp',
     '        CheckDateParameter(kind, value, i);\n',
     '',
     (['test_dblib_server'], 'StatementTest\\.ADateParameterWithATimeOfDay')),
    ('DB-Library reads a bit output as NULL', 'sql/drivers/dblib/dblib_statement.cpp',
     '    case kDBLibBit: {\n      TZVariant result;\n      DefaultVarManager()->SetAsBoolean(result, *data != 0);\n      return result;\n    }\n',
     '',
     (['test_dblib_server'], 'StatementTest\\.ABitOutputIsReadAsItsFlag')),
]
FAULTS += [
    ("the native driver leaves the forms of a text that fails after changing a setting as the text left them",
     "sql/drivers/postgresql/postgresql_statement.cpp",
     "  } catch (...) {\n    try {\n      pgConnection_->KeepSessionForms();\n    } catch (...) {\n"
     "      // The caller's error is the one to report; the forms stay marked.\n    }\n    throw;\n",
     "  } catch (...) {\n    throw;\n",
     (["test_postgresql_driver"], r"PostgreSQLSessionSettings\.ATextThatFails")),
    ("ADO leaves the forms of a text that fails after changing a setting as the text left them",
     "sql/drivers/ado/ado_objects_connection.cpp",
     "    try {\n      KeepSessionForms();\n    } catch (...) {\n"
     "      // In a failed transaction block; the forms stay marked.\n    }\n    throw;\n",
     "    throw;\n",
     (["test_ado_statements"], r"AdoPostgreSQLSession\.ATextThatFails")),
    ("the native driver sets the forms in a block only, and its rollback undoes them",
     "sql/drivers/postgresql/postgresql_connection.cpp",
     "  formsAtEnd_ = inBlock;\n", "  formsAtEnd_ = false;\n",
     (["test_postgresql_driver"], r"PostgreSQLSessionSettings\.ATextThatFails")),
    ("ADO sets the forms in a transaction only, and its rollback undoes them",
     "sql/drivers/ado/ado_objects_connection.cpp",
     "  formsAtEnd_ = inTransaction_;\n", "  formsAtEnd_ = false;\n",
     (["test_ado_statements"], r"AdoPostgreSQLSession\.ATextThatFails")),
    ("the setting scan takes EXECUTE of a prepared statement as changing nothing",
     "sql/core/dbc/postgresql_setting_changes.cpp",
     'SameText(word, "DO") ||\n         SameText(word, "EXECUTE");', 'SameText(word, "DO");',
     (["test_postgresql_driver", "test_ado_statements"],
      r"PostgreSQLSessionSettings\.TheCallersSetResetOrDiscard|AdoPostgreSQLSession\.TheCallersOwnSettings")),
    ("ADO refuses a date of month 00 under another date style as a day past 9999",
     "sql/drivers/ado/ado_columns.cpp",
     "    if (text[0] != '0')\n", "    if (true)\n",
     (["test_ado_statements"], r"AdoPostgreSQLSession\.ADateInAStyle")),
]
FAULTS += [
    ('DB-Library reads an output of a type without a case of its own (a uniqueidentifier) as NULL',
     'sql/drivers/dblib/dblib_statement.cpp',
     '      std::optional<AnsiString> text = DBLibConvertedText(*plainDriver, handle, type, data, length);\n'
     '      if (!text) RaiseUnreadOutput(handle, retNum, type);\n',
     '      std::optional<AnsiString> text;\n'
     '      if (!text) return TZVariant();\n',
     (['test_dblib_server'], 'StatementTest\\.AUniqueidentifierOutputIsReadAsItsText')),
]
FAULTS += [
    ("a call's text output of a whole number past 2^53 read by GetDouble as its neighbour",
     "sql/core/dbc/abstract_statement.cpp",
     "    return ColumnDouble(number, OutParamName(parameterIndex));", "    return static_cast<double>(number);",
     (["test_sqlcore_statements"], r"StatementTest\.OutputGetters")),
]
# Session 139:
# The one-pass readers of a plain time and of a date alone (with its month
# remembered), against the general readers and the SQLite getters.
PLAIN_TIMES = (["test_sqlcore_base", "test_sqlite_statements"],
               "SqlDates.PlainTimes|RowsAmongOddOnes|ATimeColumnGives|ATimeAmongPlainOnes")
PLAIN_DATES = (["test_sqlcore_base", "test_sqlite_statements"], "SqlDates.EveryPlainDate|RowsAmongOddOnes")
FAULTS += [
    ("a plain time's fraction digits weighed a place too far", "sql/core/sysutils.cpp",
     "    AddFractionDigit(seconds, weight, i - 9, text[i]);", "    AddFractionDigit(seconds, weight, i - 8, text[i]);",
     PLAIN_TIMES),
    ("a plain time takes minute 60", "sql/core/plain_sql_time.h",
     "  if (minutes > 59 || wholeSeconds > 59) return false;", "  if (wholeSeconds > 59) return false;", PLAIN_TIMES),
    ("a plain time takes seven decimals, which no time here keeps", "sql/core/plain_sql_time.h",
     "(text[8] != '.' || length > 15)", "(text[8] != '.' || length > 16)", PLAIN_TIMES),
    ("a date's remembered month takes a 31st day in every month", "sql/core/sysutils.cpp",
     "dayOfMonth >= 1 && dayOfMonth <= -memo->Key)", "dayOfMonth >= 1 && dayOfMonth <= 31)", PLAIN_DATES),
    ("a date's remembered month starts a day late", "sql/core/sysutils.cpp",
     "value - dayOfMonth, head, 0};", "value - dayOfMonth + 1, head, 0};", PLAIN_DATES),
    ("the cache's GetInt of a 64-bit column wraps a number beyond an int", "sql/core/dbc/cached_result_set.cpp",
     "LastWasNull) && std::in_range<int>(whole))", "LastWasNull))",
     (["test_sqlite_statements"], "WholeNumbersAreRefusedFromTheFirstValueBeyondTheGetter")),
    ("bytes copied from a text lose their last byte", "sql/core/sysutils.cpp",
     "  return TByteDynArray(bytes, bytes + value.size());",
     "  return TByteDynArray(bytes, bytes + value.size() - (value.size() > 1));",
     # A SQLite stream's bytes come from its packed blob, not through this copy.
     (["test_sqlcore_base", "test_sqlcore_rows"], "Bytes.EmptyStaysEmptyAndBytesRoundTrip|RowConversions.StoredTypeByOperation")),
]
# Session 140:
# The packed blob a SQLite stream value is kept in, the fresh rows that leave wide text slots' tails
# unmarked, and a LOB's bytes read before anything else read it.
STREAM_VALUES = (["test_sqlite_statements"], "RowsAmongOddOnesReadAsEachRowAlone")
PACKED_BLOBS = (["test_sqlcore_statements"], "AbstractBlob")
FAULTS += [
    ("a packed blob's text loses its last byte", "sql/core/dbc/blobs.cpp",
     "  return AnsiString(Packed(), static_cast<std::size_t>(BlobSize));",
     "  return AnsiString(Packed(), static_cast<std::size_t>(BlobSize - (BlobSize > 0)));", STREAM_VALUES),
    ("a packed blob's bytes read from the ordinary storage, which it leaves empty", "sql/core/dbc/blobs.cpp",
     "  if (!packed_) return TZAbstractBlob::GetBytes();\n", "  return TZAbstractBlob::GetBytes();\n",
     STREAM_VALUES),
    ("a packed blob keeps reading its first bytes once changed", "sql/core/dbc/blobs.cpp",
     "  packed_ = false;\n  TZAbstractBlob::Clear();", "  TZAbstractBlob::Clear();", PACKED_BLOBS),
    ("a fresh row leaves the null byte of a wide text column unmarked", "sql/core/dbc/row_accessor.cpp",
     "const auto head = static_cast<std::size_t>(columnOffsets_[i]) + kKeptHead;",
     "const auto head = static_cast<std::size_t>(columnOffsets_[i]);", STREAM_VALUES),
    ("a LOB's bytes asked for before anything read it come back empty", "sql/drivers/oracle/oracle_result_set.cpp",
     "TByteDynArray TZOracleBlob::GetBytes() {\n  ReadBlob();\n", "TByteDynArray TZOracleBlob::GetBytes() {\n",
     (["test_oracle"], "OracleStatement.PreparedParametersRoundTrip")),
    # Session 140: audit.
    ("s140 audit: a fresh row leaves the null byte of the column after a wide text unmarked", "sql/core/dbc/row_accessor.cpp",
     "from = static_cast<std::size_t>(columnOffsets_[i]) + 1 + static_cast<std::size_t>(columnLengths_[i]);",
     "from = static_cast<std::size_t>(columnOffsets_[i]) + 2 + static_cast<std::size_t>(columnLengths_[i]);",
     (["test_sqlite_statements", "test_sqlcore_rows"], "SQLite|RowAccessor")),
    ("s140 audit: a refused stream value read as null", "sql/core/dbc/row_accessor_getters.cpp",
     "  if (*null == kRefusedByte) RaiseRefused(rowBuffer_, columnIndex);\n  IZBlob* blob = *null == 0",
     "  IZBlob* blob = *null == 0",
     (["test_sqlcore_rows", "test_sqlcore_cached", "test_dataset_mysql"], "RowAccessor|Refus|Cached")),
    ("s140 audit: a clone of a changed packed blob has its first bytes", "sql/core/dbc/blobs.cpp",
     "  if (!packed_) return TZAbstractBlob::Clone();\n  return CreateWithData(Packed()",
     "  return CreateWithData(Packed()",
     (["test_sqlcore_statements", "test_sqlite_statements"], "AbstractBlob|SQLite")),
    ("s140 audit: a one-byte packed blob keeps no byte", "sql/core/dbc/blobs.cpp",
     "  if (length != 0) std::memcpy(static_cast<void*>(blob + 1), data, length);", "  if (length > 1) std::memcpy(static_cast<void*>(blob + 1), data, length);",
     (["test_sqlcore_statements", "test_sqlite_statements"], "AbstractBlob|SQLite")),
]
# Session 141:
# The client library loaded early in a thread of its own at a program's start.
PRELOAD = (["test_mysql_driver"], "MySQLBinding.APreload")
FAULTS += [
    ("s141: the client library's preload tries only the first name", "sql/drivers/mysql/mysql_binding.cpp",
     "      if (LoadLibrary(name)) return;", "      if (LoadLibrary(name) || true) return;", PRELOAD),
    ("s141: a program ended during the client library's preload does not wait for it", "sql/drivers/mysql/mysql_binding.cpp",
     "    if (thread.joinable()) thread.join();\n  }\n};", "  }\n};", PRELOAD),
]

# Session 141: empty text and binary values share one blob.
SHARED_EMPTY = (["test_sqlcore_rows", "test_sqlite_statements"],
                "BlobRows|SQLiteTest.EmptyStreamsStayEmpty|SQLiteTest.BinaryValues|SQLiteTest.LaterRows")
FAULTS += [
    ("a row hands out the shared empty blob itself", "sql/core/dbc/row_accessor.cpp",
     "  if (blob == TZSharedEmptyBlob::Instance()) {\n    blob = blob->Clone().Detach();",
     "  if (false) {\n    blob = blob->Clone().Detach();", SHARED_EMPTY),
    ("the shared empty blob takes a change", "sql/core/dbc/blobs.cpp",
     "void TZSharedEmptyBlob::Clear() { RefuseChange(); }",
     "void TZSharedEmptyBlob::Clear() { TZAbstractBlob::Clear(); }", SHARED_EMPTY),
    ("a row stores an empty stream value as none", "sql/drivers/sqlite/sqlite_result_set.cpp",
     "  if (length == 0) return Ref<IZBlob>(TZSharedEmptyBlob::Instance());", "  if (length == 0) return nullptr;",
     SHARED_EMPTY),
]

# Session 141 audit:
AUDIT_EMPTY = (["test_sqlcore_rows", "test_sqlite_statements", "test_dataset_components"], "BlobRows|SQLite|Dataset|Query")
FAULTS += [
    ("s141 audit: the shared empty blob's own copy is the shared blob itself", "sql/core/dbc/blobs.h",
     "  Ref<IZBlob> Clone() override { return CreateWithData(nullptr, 0); }",
     "  Ref<IZBlob> Clone() override { return Ref<IZBlob>(Instance()); }", AUDIT_EMPTY),
    ("s141 audit: a row hands out a blob of its own but keeps the shared one", "sql/core/dbc/row_accessor.cpp",
     "    StoreBlob(Data(buffer, columnIndex), blob);\n", "", AUDIT_EMPTY),
    ("s141 audit: a row takes a one-byte value for empty", "sql/drivers/sqlite/sqlite_result_set.cpp",
     "  if (length == 0) return Ref<IZBlob>(TZSharedEmptyBlob::Instance());",
     "  if (length <= 1) return Ref<IZBlob>(TZSharedEmptyBlob::Instance());", AUDIT_EMPTY),
    ("s141 audit: the client library's preload asked twice starts a second thread over the first",
     "sql/drivers/mysql/mysql_binding.cpp", "  if (preload.thread.joinable()) return;\n", "", PRELOAD),
]


# Session 142: short stream values of a fetch kept side by side in blocks.
SHORT_STREAMS = (["test_sqlite_statements"], "ShortStreamValuesOfManyRows|RowsAmongOddOnes|EmptyStreams")
FAULTS += [
    ("s142: a block's blob not counted when a row or a caller takes it", "sql/core/dbc/blobs.cpp",
     "  block_->References.fetch_add(1, std::memory_order_relaxed);\n", "",
     (["test_sqlite_statements", "test_sqlcore_rows"], SHORT_STREAMS[1] + "|BlobRowsReleases")),
    ("s142: a block's blobs laid out over the next one's bytes", "sql/core/dbc/blobs.cpp",
     "return (sizeof(TZPackedBlob) + static_cast<std::size_t>(size) + align - 1) / align * align;",
     "return (sizeof(TZPackedBlob) + static_cast<std::size_t>(size) / 2 + align - 1) / align * align;", SHORT_STREAMS),
    ("s142: a run lets go of its block one reference too many", "sql/core/dbc/blobs.cpp",
     "const std::int64_t unused = TZBlobBlock::kHold - std::exchange(handed_, 0);",
     "const std::int64_t unused = TZBlobBlock::kHold - std::exchange(handed_, 0) + 1;", SHORT_STREAMS),
    ("s142: a block's blob keeps its value without the last byte", "sql/core/dbc/blobs.cpp",
     "CopyValue(blob + 1, data, static_cast<std::size_t>(size)))",
     "CopyValue(blob + 1, data, static_cast<std::size_t>(size) - 1))", SHORT_STREAMS),
]

# Session 142 audit:
FAULTS += [
    ("s142 audit: a planned stream value stored without the reference it holds", "sql/drivers/sqlite/sqlite_result_set.cpp",
     "blob = StreamValue(bytes, length, run).Detach();", "blob = StreamValue(bytes, length, run).get();",
     (["test_sqlite_statements", "test_sqlcore_rows"], "SQLite|BlobRows")),
]

# Session 143: a fetch's short stream values read without a virtual call, let go of a block at once.
PEEKED = (["test_sqlite_statements", "test_sqlcore_rows"], "SQLite|BlobRows")
FAULTS += [
    ("s143: a reader takes a changed packed blob's first bytes", "sql/core/dbc/blobs.h",
     "    if (!packed->packed_) return false;", "    (void)packed->packed_;", PEEKED),
    ("s143: a reader reads a packed blob one byte short", "sql/core/dbc/blobs.h",
     "bytes = std::string_view(packed->Packed(), static_cast<std::size_t>(packed->size_));",
     "bytes = std::string_view(packed->Packed(), static_cast<std::size_t>(packed->size_) - 1);", PEEKED),
    ("s143: a null stream column read as its slot's blob", "sql/core/dbc/row_accessor.h",
     "    value = std::string_view();\n    if (isNull) return true;\n", "    value = std::string_view();\n", PEEKED),
    ("s143: a block's references held back let go of one too many", "sql/core/dbc/blobs.cpp",
     "std::exchange(block_, nullptr)->Release(std::exchange(count_, 0));",
     "std::exchange(block_, nullptr)->Release(std::exchange(count_, 0) + 1);", PEEKED),
    ("s143: a release held back goes to the next block", "sql/core/dbc/blobs.h",
     "      Flush();\n      block_ = packed->block_;\n", "      block_ = packed->block_;\n", PEEKED),
]

# Session 145: a block's values copied by their length, released with the offsets read once.
EVERY_LENGTH = (["test_sqlite_statements"], "StreamValuesOfEveryLength|ShortStreamValuesOfManyRows")
FAULTS += [
    ("s145: a block's value of 17 to 32 bytes copied as 8 bytes of head and tail", "sql/core/dbc/blobs.cpp",
     "  if (size >= 16) CopyHeadAndTail<16>(target, source, size);",
     "  if (size >= 16) CopyHeadAndTail<8>(target, source, size);", EVERY_LENGTH),
    ("s145: a block's value of 2 or 3 bytes copied as its first byte", "sql/core/dbc/blobs.cpp",
     "  else if (size >= 2) CopyHeadAndTail<2>(target, source, size);\n", "", EVERY_LENGTH),
    ("s145: a block's value longer than 32 bytes copied one byte short", "sql/core/dbc/blobs.cpp",
     "  if (size > 32) return CopyLongValue(to, from, size);",
     "  if (size > 32) return CopyLongValue(to, from, size - 1);",
     EVERY_LENGTH),
    ("s145: a closing cache lets go of each row's blobs but its first stream column's", "sql/core/dbc/row_accessor.h",
     "for (const int* offset = firstOffset; offset != endOffset; ++offset)",
     "for (const int* offset = firstOffset + 1; offset < endOffset; ++offset)",
     (["test_sqlite_statements", "test_sqlcore_rows"], "SQLite|BlobRows")),
]

# Session 145 audit3: a block's copy at its length boundaries, and what a closing cache lets go of.
AUDIT3 = (["test_sqlite_statements", "test_sqlcore_rows", "test_sqlcore_cached"], "SQLite|BlobRows|Cached|RowAccessor")
FAULTS += [
    ("s145 audit3: a value of 33 bytes copied as head and tail of 16, its middle byte lost", "sql/core/dbc/blobs.cpp",
     "  if (size > 32) return CopyLongValue(to, from, size);", "  if (size > 33) return CopyLongValue(to, from, size);",
     AUDIT3),
    ("s145 audit3: a one-byte value's byte not copied into its block", "sql/core/dbc/blobs.cpp",
     "  else *target = *source;", "  else (void)target, (void)source;", AUDIT3),
    ("s145 audit3: a head-and-tail copy's tail read from just past its head", "sql/core/dbc/blobs.cpp",
     "  std::memcpy(tail, from + size - Word, Word);", "  std::memcpy(tail, from + Word, Word);", AUDIT3),
    ("s145 audit3: a blob outside any block (a long or changed value) kept at a cache's close", "sql/core/dbc/blobs.h",
     "      if (&typeid(blob) != &typeid(TZSharedEmptyBlob)) blob.Release();",
     "      if (&typeid(blob) != &typeid(TZSharedEmptyBlob) && packed) blob.Release();", AUDIT3),
    ("s145 audit3: a closing cache with held texts lets go of no first row", "sql/core/dbc/row_accessor.h",
     "      for (std::size_t i = 0; i < count; ++i)\n        if (TZRowBuffer* buffer = rows(i)) ReleaseBlobs",
     "      for (std::size_t i = 1; i < count; ++i)\n        if (TZRowBuffer* buffer = rows(i)) ReleaseBlobs", AUDIT3),
    ("s145 audit3: a closing cache lets go of no first row's blobs", "sql/core/dbc/row_accessor.h",
     "    for (std::size_t i = 0; i < count; ++i)\n      if (TZRowBuffer* buffer = rows(i))\n        for",
     "    for (std::size_t i = 1; i < count; ++i)\n      if (TZRowBuffer* buffer = rows(i))\n        for", AUDIT3),
    ("s145 audit3: a closing cache lets go of no last row's blobs", "sql/core/dbc/row_accessor.h",
     "    for (std::size_t i = 0; i < count; ++i)\n      if (TZRowBuffer* buffer = rows(i))\n        for",
     "    for (std::size_t i = 0; i + 1 < count; ++i)\n      if (TZRowBuffer* buffer = rows(i))\n        for", AUDIT3),
    ("s145 audit3: a row being edited keeps its values' blobs when its result closes", "sql/core/dbc/cached_result_set.cpp",
     "    RowAccessor->ClearBuffer(UpdatedRow, releases);\n", "", AUDIT3),
]

# Session 146: a block's blob found again from its copy's answer, placed with
# no call kept over; a reader asking for the packed blob before the shared empty one.
FAULTS += [
    ("s146: a block's blob placed but not counted as handed out", "sql/core/dbc/blobs.cpp",
     "  ++handed_;\n  return static_cast", "  return static_cast", AUDIT3),
    ("s146: a long value's copy answers its source, not its target", "sql/core/dbc/blobs.cpp",
     "  return std::memcpy(to, from, size);",
     "  std::memcpy(to, from, size);\n  return const_cast<void*>(from);", AUDIT3),
    ("s146: a short value's copy answers the byte past its value", "sql/core/dbc/blobs.cpp",
     "  else *target = *source;\n  return to;", "  else *target = *source;\n  return target + size;", AUDIT3),
    ("s146: a reader takes any blob that is not packed for the shared empty one", "sql/core/dbc/blobs.h",
     "  if (&typeid(blob) != &typeid(TZSharedEmptyBlob)) return false;\n  bytes = std::string_view();",
     "  bytes = std::string_view();", AUDIT3),
]

# Session 146 audit2: a block's bounds and counts, the blocks' release, and the reader's order.
AUDIT_BLOCKS = AUDIT3
FAULTS += [
    ("s146 audit2: a value placed past its block's end when only its head fits", "sql/core/dbc/blobs.cpp",
     "  if (!block || block->Used + entry > block->Room()) [[unlikely]]",
     "  if (!block || block->Used + sizeof(TZPackedBlob) > block->Room()) [[unlikely]]", AUDIT_BLOCKS),
    ("s146 audit2: a value one word past its block's room put in that block", "sql/core/dbc/blobs.cpp",
     "  if (!block || block->Used + entry > block->Room()) [[unlikely]]",
     "  if (!block || block->Used + entry > block->Room() + alignof(TZPackedBlob)) [[unlikely]]", AUDIT_BLOCKS),
    ("s146 audit2: a value longer than the next block made in a block of the usual size", "sql/core/dbc/blobs.cpp",
     "  const std::size_t bytes = std::max(nextBytes_, TZBlobBlock::Head() + entry);",
     "  const std::size_t bytes = nextBytes_;", AUDIT_BLOCKS),
    ("s146 audit2: a full block never retired when the next is made", "sql/core/dbc/blobs.cpp",
     "  Retire();\n  // The blocks grow", "  // The blocks grow", AUDIT_BLOCKS),
    ("s146 audit2: a block's blob counted twice as handed out", "sql/core/dbc/blobs.cpp",
     "  ++handed_;\n  return static_cast", "  handed_ += 2;\n  return static_cast", AUDIT_BLOCKS),
    ("s146 audit2: the count handed out from one block carried to the next", "sql/core/dbc/blobs.cpp",
     "TZBlobBlock::kHold - std::exchange(handed_, 0);", "TZBlobBlock::kHold - handed_;", AUDIT_BLOCKS),
    ("s146 audit2: a block whose blobs all went before it was retired is never freed", "sql/core/dbc/blobs.cpp",
     "  if (block->References.fetch_sub(unused, std::memory_order_acq_rel) == unused) block->Free();",
     "  block->References.fetch_sub(unused, std::memory_order_acq_rel);", AUDIT_BLOCKS),
    ("s146 audit2: a changed block's blobs walked by their present length", "sql/core/dbc/blobs.cpp",
     "      at += Entry(blob->size_);", "      at += Entry(blob->BlobSize);", AUDIT_BLOCKS),
    ("s146 audit2: a changed blob in a block lets go of nothing it took", "sql/core/dbc/blobs.cpp",
     "  if (block_) block_->Changed.store(true, std::memory_order_relaxed);\n", "", AUDIT_BLOCKS),
    ("s146 audit2: a block's blob made without its block, counting itself", "sql/core/dbc/blobs.cpp",
     "new (block->Entries() + block->Used) TZPackedBlob(size, block);",
     "new (block->Entries() + block->Used) TZPackedBlob(size);", AUDIT_BLOCKS),
    ("s146 audit2: a reader takes a packed blob changed to null or empty for ''", "sql/core/dbc/blobs.h",
     "    if (!packed->packed_) return false;", "    if (!packed->packed_) return packed->BlobSize <= 0;",
     AUDIT_BLOCKS),
]

# Session 147: a plain time's common form read inline, its fraction apart.
FAULTS += [
    ("s147: a plain time without a fraction divided as whole numbers", "sql/core/plain_sql_time.h",
     "    value = static_cast<double>(wholeMinutes + wholeSeconds) / 86400;",
     "    value = static_cast<double>((wholeMinutes + wholeSeconds) / 86400);", PLAIN_TIMES),
    ("s147: a plain time's fraction taken whatever its bytes", "sql/core/plain_sql_time.h",
     "  if (!AddPlainTimeFraction(text, length, seconds)) return false;",
     "  AddPlainTimeFraction(text, length, seconds);", PLAIN_TIMES),
    ("s147: a plain time with a fraction read as its whole seconds", "sql/core/plain_sql_time.h",
     "  if (length == 8) {", "  if (length >= 8) {", PLAIN_TIMES),
]

# Session 147 audit: the plain time reader and its callers, and the cached
# result's step onto a fetched row.
CACHED_NEXT = (["test_sqlcore_cached", "test_sqlite_statements"], "CachedResultSet|ReadersNeedACurrentRow")
FAULTS += [
    ("s147 audit: characters just past '9' read as digits", "sql/core/plain_sql_time.h",
     "  if ((text & kHigh) != kZeros || ((text + 0x0606060606060606) & kHigh) != kZeros) return false;",
     "  if ((text & kHigh) != kZeros) return false;", PLAIN_TIMES),
    ("s147 audit: a comma before a plain time's fraction taken as its point", "sql/core/plain_sql_time.h",
     "(length > 8 && (text[8] != '.' || length > 15))",
     "(length > 8 && ((text[8] != '.' && text[8] != ',') || length > 15))", PLAIN_TIMES),
    ("s147 audit: a whole plain time multiplied by a rounded reciprocal", "sql/core/plain_sql_time.h",
     "    value = static_cast<double>(wholeMinutes + wholeSeconds) / 86400;",
     "    value = static_cast<double>(wholeMinutes + wholeSeconds) * (1.0 / 86400);", PLAIN_TIMES),
    ("s147 audit: a plain time's fraction divided apart from its minutes", "sql/core/plain_sql_time.h",
     "  value = (static_cast<double>(wholeMinutes) + seconds) / 86400;",
     "  value = static_cast<double>(wholeMinutes) / 86400 + seconds / 86400;", PLAIN_TIMES),
    ("s147 audit: a plain time's hours past a day wrapped", "sql/core/plain_sql_time.h",
     "  const int hours = PairAt(pairs, 0), minutes", "  const int hours = PairAt(pairs, 0) % 24, minutes",
     PLAIN_TIMES),
    ("s147 audit: a plain time's fraction cut at its first non-digit", "sql/core/sysutils.cpp",
     "    if (!IsDigit(text[i])) return false;\n    AddFractionDigit(seconds, weight, i - 9, text[i]);",
     "    if (!IsDigit(text[i])) break;\n    AddFractionDigit(seconds, weight, i - 9, text[i]);", PLAIN_TIMES),
    ("s147 audit: a plain time takes second 60", "sql/core/plain_sql_time.h",
     "  if (minutes > 59 || wholeSeconds > 59) return false;",
     "  if (minutes > 59 || wholeSeconds > 60) return false;", PLAIN_TIMES),
    ("s147 audit: the row cache's time read to its first zero byte", "sql/drivers/sqlite/sqlite_result_set.cpp",
     "        } else if (!TryReadPlainSqlTime(text, length, moment)) {",
     "        } else if (!TryReadPlainSqlTime(text, std::strlen(text), moment)) {", PLAIN_TIMES),
    ("s147 audit: the getters' time read to its first zero byte", "sql/drivers/sqlite/sqlite_utils.cpp",
     "  if (TryReadPlainSqlTime(text, length, value)) return true;",
     "  if (TryReadPlainSqlTime(text, std::strlen(text), value)) return true;", PLAIN_TIMES),
    ("s147 audit: a cached result's step past its end stays on the last row", "sql/core/dbc/cached_result_set.cpp",
     "  if (!Fetch()) return TZAbstractCachedResultSet::MoveAbsolute(RowNo + 1);",
     "  if (!Fetch()) return false;", CACHED_NEXT),
    ("s147 audit: a cached result's fetched row not stepped onto", "sql/core/dbc/cached_result_set.cpp",
     "  if (!Fetch()) return TZAbstractCachedResultSet::MoveAbsolute(RowNo + 1);\n  return TZAbstractCachedResultSet::Next();",
     "  if (!Fetch()) return TZAbstractCachedResultSet::MoveAbsolute(RowNo + 1);\n  return true;", CACHED_NEXT),
]

if __name__ == "__main__":
    sys.exit(plant_faults.main(__file__, FAULTS))
