// Option blocks, the status check, type maps and small helpers of the
// Interbase/Firebird driver.

#include "sql/drivers/interbase/interbase_utils.h"

#include <cstddef>
#include <cstdio>
#include <ibase.h>
#include <iterator>
#include <limits>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "platform/rtl/utf8.h"
#include "sql/core/dbc/cached_result_set.h"
#include "sql/core/sql_exception.h"
#include "sql/drivers/interbase/interbase_connection.h"
#include "sql/drivers/interbase/interbase_sqlda.h"

namespace {

// Character set numbers of the server's sets.
constexpr int kCharsetNone = 0;
// ASCII texts are plain bytes below 0x80, the same in Windows-1250, so ColumnTextForm passes them
// through like NONE and WIN1250.
constexpr int kCharsetAscii = 2;
constexpr int kCharsetUnicodeFss = 3;
constexpr int kCharsetUtf8 = 4;
constexpr int kCharsetWin1250 = 51;
constexpr char kForeignConnectionCharset[] =
    "The connection character set %s would give texts the program takes as Windows-1250 bytes they are not: "
    "connect with NONE, WIN1250 or UTF8";
// Starts with a blank because RefuseNonAscii joins it straight onto the name of the value. Both
// refusals take the byte first and the set number second, so one snprintf call serves either of
// them.
constexpr char kForeignColumnText[] =
    " holds the byte 0x%02X of its column's character set (number %d), which a connection of the character set "
    "NONE does not convert to Windows-1250";
constexpr char kForeignParameterText[] =
    " holds the byte 0x%02X, which its column's character set (number %d) would not read as Windows-1250 on a "
    "connection of the character set NONE";
// CheckInterbase6Error puts a blank before each client line, so the text reads "SQL Error:" and
// then two blanks before the first line.
constexpr char kErrorFormat[] = "SQL Error: %s. Error Code: %d. %s";
constexpr char kSqlFormat[] = " The SQL: %s; ";
constexpr char kValueTooLong[] = "The value of %s is longer than 255 bytes";
constexpr char kTableNameTooLong[] = "The table name of %s is longer than 255 bytes";
constexpr char kDpbPrefix[] = "isc_dpb_";
constexpr char kTpbPrefix[] = "isc_tpb_";
// isc_interprete writes up to 1024 bytes and a closing NUL.
constexpr std::size_t kInterpretBufferSize = 1025;
// A short, as isc_sql_interprete takes its buffer length in that type; it stays below
// kInterpretBufferSize because both calls write into the same buffer.
constexpr short kSqlMessageBufferSize = 1024;
constexpr std::size_t kMaxBlockLength = 65535;
constexpr std::size_t kMaxClusterValueLength = 255;

// The option names by code: the database options have codes 1 to 67 in
// this order, "isc_dpb_version1" (code 1 too) is never looked up.
#define VX_DPB_OPTIONS(X)                                                                                        \
  X(cdd_pathname, cdd_pathname) X(allocation, allocation) X(journal, journal) X(page_size, page_size)            \
  X(num_buffers, num_buffers) X(buffer_length, buffer_length) X(debug, debug)                                    \
  X(garbage_collect, garbage_collect) X(verify, verify) X(sweep, sweep) X(enable_journal, enable_journal)       \
  X(disable_journal, disable_journal) X(dbkey_scope, dbkey_scope) X(number_of_users, number_of_users)           \
  X(trace, trace) X(no_garbage_collect, no_garbage_collect) X(damaged, damaged) X(license, license)             \
  X(sys_user_name, sys_user_name) X(encrypt_key, encrypt_key) X(activate_shadow, activate_shadow)               \
  X(sweep_interval, sweep_interval) X(delete_shadow, delete_shadow) X(force_write, force_write)                 \
  X(begin_log, begin_log) X(quit_log, quit_log) X(no_reserve, no_reserve) X(username, user_name)                \
  X(password, password) X(password_enc, password_enc) X(sys_user_name_enc, sys_user_name_enc) X(interp, interp) \
  X(online_dump, online_dump) X(old_file_size, old_file_size) X(old_num_files, old_num_files)                   \
  X(old_file, old_file) X(old_start_page, old_start_page) X(old_start_seqno, old_start_seqno)                   \
  X(old_start_file, old_start_file) X(drop_walfile, drop_walfile) X(old_dump_id, old_dump_id)                   \
  X(wal_backup_dir, wal_backup_dir) X(wal_chkptlen, wal_chkptlen) X(wal_numbufs, wal_numbufs)                   \
  X(wal_bufsize, wal_bufsize) X(wal_grp_cmt_wait, wal_grp_cmt_wait) X(lc_messages, lc_messages)                 \
  X(lc_ctype, lc_ctype) X(cache_manager, cache_manager) X(shutdown, shutdown) X(online, online)                  \
  X(shutdown_delay, shutdown_delay) X(reserved, reserved) X(overwrite, overwrite) X(sec_attach, sec_attach)     \
  X(disable_wal, disable_wal) X(connect_timeout, connect_timeout)                                               \
  X(dummy_packet_interval, dummy_packet_interval) X(gbak_attach, gbak_attach) X(sql_role_name, sql_role_name)   \
  X(set_page_buffers, set_page_buffers) X(working_directory, working_directory) X(sql_dialect, sql_dialect)     \
  X(set_db_readonly, set_db_readonly) X(set_db_sql_dialect, set_db_sql_dialect) X(gfix_attach, gfix_attach)     \
  X(gstat_attach, gstat_attach)

// Names and codes are expanded from one list, so entry i of both arrays is the same option. The
// list's first argument makes the name and the second the ibase.h constant; they differ for
// "isc_dpb_username", which stands for isc_dpb_user_name.
constexpr const char* kDpbNames[] = {
#define VX_DPB_NAME(option, constant) "isc_dpb_" #option,
    VX_DPB_OPTIONS(VX_DPB_NAME)
#undef VX_DPB_NAME
};
constexpr int kDpbCodes[] = {
#define VX_DPB_CODE(option, constant) isc_dpb_##constant,
    VX_DPB_OPTIONS(VX_DPB_CODE)
#undef VX_DPB_CODE
};
static_assert(std::size(kDpbNames) == 67);

// Each option's code is its place in the list: the client's own numbering.
constexpr bool DpbCodesFollowTheList() {
  for (std::size_t i = 0; i < std::size(kDpbCodes); ++i)
    if (kDpbCodes[i] != static_cast<int>(i) + 1) return false;
  return true;
}
// Stops the build when an entry is moved, dropped or doubled, or when ibase.h numbers an option
// otherwise, since a wrong code would send the server another option.
static_assert(DpbCodesFollowTheList());

struct TTpbOption {
  const char* name;
  std::uint16_t code;
};

// Names must be in lower case: the lookup lowers the name it is given and then compares exactly.
constexpr TTpbOption kTpbOptions[] = {
    {"isc_tpb_version3", isc_tpb_version3},        {"isc_tpb_consistency", isc_tpb_consistency},
    {"isc_tpb_concurrency", isc_tpb_concurrency},  {"isc_tpb_exclusive", isc_tpb_exclusive},
    {"isc_tpb_shared", isc_tpb_shared},            {"isc_tpb_protected", isc_tpb_protected},
    {"isc_tpb_wait", isc_tpb_wait},                {"isc_tpb_nowait", isc_tpb_nowait},
    {"isc_tpb_read", isc_tpb_read},                {"isc_tpb_write", isc_tpb_write},
    {"isc_tpb_ignore_limbo", isc_tpb_ignore_limbo}, {"isc_tpb_read_committed", isc_tpb_read_committed},
    {"isc_tpb_rec_version", isc_tpb_rec_version},  {"isc_tpb_no_rec_version", isc_tpb_no_rec_version},
    {"isc_tpb_lock_read", isc_tpb_lock_read},      {"isc_tpb_lock_write", isc_tpb_lock_write},
};

// Called after each addition, so a block passes the limit by one cluster at most before the
// exception ends the building. Exactly 65535 bytes still pass.
void CheckBlockLength(const AnsiString& block) {
  if (block.size() > kMaxBlockLength) throw EIntOverflow(SIntOverflow);
}

// Keeps the low eight bits only, so 300 (0x12C) would go in as 0x2C; callers check the range or
// split the value first.
void AppendByte(AnsiString& block, int value) { block += static_cast<char>(value & 0xFF); }

// Least significant byte first whatever the machine's own order: 1000 becomes E8 03 00 00. The
// unsigned copy makes the shifts well defined for negative values, and -1 becomes four FF bytes.
void AppendInt32(AnsiString& block, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) AppendByte(block, static_cast<int>(bits >> shift));
}

// A text cluster: code, length byte, the bytes.
void AppendText(AnsiString& block, std::uint16_t code, const AnsiString& name, const AnsiString& value,
                const char* tooLong) {
  // The length byte cannot say more; a longer value would be cut silently.
  if (value.size() > kMaxClusterValueLength) throw EZSQLException(Format(tooLong, {name}));
  // The value "ABC" becomes the code, 3 and the three letters; an empty value gives the code and a
  // zero length.
  AppendByte(block, code);
  AppendByte(block, static_cast<int>(value.size()));
  block += value;
}

// An integer cluster: one value byte while it fits, else four.
void AppendInteger(AnsiString& block, std::uint16_t code, int value) {
  AppendByte(block, code);
  // 255 is written as length 1 and FF, 256 as length 4 and 00 01 00 00. Negative values need the
  // long form, as one byte could not tell -1 from 255.
  if (value >= 0 && value <= 0xFF) {
    AppendByte(block, 1);
    AppendByte(block, value);
  } else {
    AppendByte(block, 4);
    AppendInt32(block, value);
  }
}

// Splits a DPB line at its first separator; false for a line without one.
bool SplitOption(const AnsiString& line, AnsiString& name, AnsiString& value) {
  // Only the first separator counts and the rest is kept untrimmed: "isc_dpb_lc_ctype=A=B" gives
  // the value "A=B". A line that begins with a separator gives an empty name, which the lookup
  // then answers with 0.
  const std::size_t at = line.find_first_of(" =\t\n\r");
  if (at == AnsiString::npos) return false;
  name = line.substr(0, at);
  value = line.substr(at + 1);
  return true;
}

// The option's code decides the form of its cluster: text, integer, or a fixed byte that ignores
// the value. The name is passed along only for the message about a text that is too long.
void AppendDatabaseOption(AnsiString& block, std::uint16_t code, const AnsiString& name, const AnsiString& value,
                          std::uint16_t& dialect) {
  switch (code) {
    case isc_dpb_license: case isc_dpb_sys_user_name: case isc_dpb_encrypt_key: case isc_dpb_user_name:
    case isc_dpb_password: case isc_dpb_password_enc: case isc_dpb_lc_messages: case isc_dpb_lc_ctype:
    case isc_dpb_sql_role_name:
      AppendText(block, code, name, value, kValueTooLong);
      break;
    case isc_dpb_num_buffers: case isc_dpb_verify: case isc_dpb_dbkey_scope: case isc_dpb_damaged:
    case isc_dpb_force_write: case isc_dpb_no_reserve:
      // StrToInt raises for a value that is no integer, an empty one included, so such a line ends
      // the whole block instead of being skipped.
      AppendInteger(block, code, StrToInt(value));
      break;
    // The line's value is not read: the cluster carries isc_dpb_records whatever stands after the
    // separator.
    case isc_dpb_sweep:
      AppendByte(block, code);
      AppendByte(block, 1);
      AppendByte(block, isc_dpb_records);
      break;
    // Four bytes even for a small number, unlike AppendInteger: 100 is written as length 4 and 64
    // 00 00 00.
    case isc_dpb_sweep_interval:
      AppendByte(block, code);
      AppendByte(block, 4);
      AppendInt32(block, StrToInt(value));
      break;
    // These carry one zero byte; the line's value is ignored.
    case isc_dpb_activate_shadow: case isc_dpb_delete_shadow: case isc_dpb_begin_log: case isc_dpb_quit_log:
      AppendByte(block, code);
      AppendByte(block, 1);
      AppendByte(block, 0);
      break;
    case isc_dpb_set_db_sql_dialect: {
      // An unreadable value counts as 0 here and does not raise, unlike the integer options above.
      // The range check comes before the cast, which would otherwise turn 65537 into 1. With
      // several such lines the last one wins.
      const int read = StrToIntDef(value, 0);
      if (read < 0 || read > std::numeric_limits<std::uint16_t>::max()) throw ERangeError(SRangeError);
      dialect = static_cast<std::uint16_t>(read);
      break;
    }
    // A name can be known to the lookup and still have no case here, such as isc_dpb_page_size;
    // its line adds nothing to the block.
    default:
      break;
  }
}

// The table name that a lock option line "isc_tpb_lock_...=T" carries.
bool SplitLockOption(const AnsiString& line, AnsiString& name, AnsiString& table) {
  // Only "=" separates here, not the blanks and tabs that SplitOption accepts, and the table name
  // is kept exactly as written, surrounding blanks included.
  const std::size_t at = line.find('=');
  if (at == AnsiString::npos) return false;
  name = line.substr(0, at);
  table = line.substr(at + 1);
  return true;
}

}  // namespace

// Zero can mean "not found" because the codes start at 1. The comparison takes the whole name, so
// the caller has to cut off the separator and value first.
std::uint16_t GetInterbase6DatabaseParamNumber(const AnsiString& value) {
  const AnsiString name = LowerCase(value);
  if (name.rfind(kDpbPrefix, 0) != 0) return 0;
  for (std::size_t i = 0; i < std::size(kDpbNames); ++i)
    if (name == kDpbNames[i]) return static_cast<std::uint16_t>(kDpbCodes[i]);
  return 0;
}

// A lock line with its "=T" still attached matches no entry and gives 0; GenerateTPB relies on
// this to tell reservations from plain options.
std::uint16_t GetInterbase6TransactionParamNumber(const AnsiString& value) {
  const AnsiString name = LowerCase(value);
  if (name.rfind(kTpbPrefix, 0) != 0) return 0;
  for (const TTpbOption& option : kTpbOptions)
    if (name == option.name) return option.code;
  return 0;
}

AnsiString GenerateDPB(TStrings* params, std::uint16_t& dialect) {
  // The version byte is there even when no line adds a cluster, so the result is never empty.
  AnsiString block(1, static_cast<char>(isc_dpb_version1));
  for (int i = 0; i < params->Count(); ++i) {
    AnsiString name, value;
    // A line without a separator is dropped even when its option needs no value: "isc_dpb_sweep"
    // alone adds nothing, while "isc_dpb_sweep=" adds its cluster.
    if (!SplitOption(params->Strings(i), name, value)) continue;
    const std::uint16_t code = GetInterbase6DatabaseParamNumber(name);
    if (code == 0) continue;
    AppendDatabaseOption(block, code, name, value, dialect);
    CheckBlockLength(block);
  }
  return block;
}

// The block points into tpb_'s own buffer, so tpb_ must be declared, and thereby initialised,
// before teb_, and a copy would point at the other object's bytes. The handle's address is only
// kept, not owned. An empty parameter text is passed as length 0 and a null pointer.
TZTransactionBlock::TZTransactionBlock(isc_db_handle* db, AnsiString tpb)
    : tpb_(std::move(tpb)),
      teb_{db, static_cast<int>(tpb_.size()), tpb_.empty() ? nullptr : tpb_.c_str()} {}

// The lines "isc_tpb_concurrency" and "isc_tpb_nowait" give the version byte and the two option
// bytes in that order. "isc_tpb_nowait" alone gives an empty parameter text, as no isolation was
// named.
std::unique_ptr<TZTransactionBlock> GenerateTPB(TStrings* params, isc_db_handle* db) {
  AnsiString tpb;
  bool hasIsolation = false;
  for (int i = 0; i < params->Count(); ++i) {
    const AnsiString line = params->Strings(i);
    AnsiString name, table;
    // The whole line is looked up first; only when that finds nothing is it tried as a lock option
    // with a table.
    std::uint16_t code = GetInterbase6TransactionParamNumber(line);
    // The version goes first whatever the lines say (below); a reservation
    // without a table is no reservation.
    if (code == isc_tpb_version3 || code == isc_tpb_lock_read || code == isc_tpb_lock_write) continue;
    if (code == 0 && SplitLockOption(line, name, table)) {
      code = GetInterbase6TransactionParamNumber(name);
      // Only the two lock options may carry a value, so a line such as "isc_tpb_wait=1" is skipped
      // and not read as isc_tpb_wait.
      if (code != isc_tpb_lock_read && code != isc_tpb_lock_write) continue;
      // A reservation is the lock code, the length of the table name and the name: for table T the
      // code, 1 and "T".
      AppendText(tpb, code, name, table, kTableNameTooLong);
    } else if (code != 0) {
      AppendByte(tpb, code);
    } else {
      continue;
    }
    CheckBlockLength(tpb);
    // A lock reservation does not count as isolation, so reservations without one of these three
    // options are dropped with the rest.
    if (code == isc_tpb_consistency || code == isc_tpb_concurrency || code == isc_tpb_read_committed)
      hasIsolation = true;
  }
  // The client reads the first byte as the block's version: without one the
  // first option would be taken for it.
  tpb = hasIsolation ? static_cast<char>(isc_tpb_version3) + tpb : AnsiString();
  return std::make_unique<TZTransactionBlock>(db, std::move(tpb));
}

// Returns only when the vector shows no failure. The order matters: the client's lines are
// collected, then the code and its text, then the failure is logged, and the exception comes last.
void CheckInterbase6Error(IZInterbasePlainDriver* plainDriver, const ISC_STATUS* status,
                          TZLoggingCategory loggingCategory, const AnsiString& sql) {
  if (status[0] != 1 || status[1] <= 0) return;
  AnsiString message;
  char buffer[kInterpretBufferSize] = {};
  // isc_interprete moves this pointer on through the vector with each call and returns 0 at its
  // end. The copy leaves status at the start, where isc_sqlcode needs it.
  const ISC_STATUS* cursor = status;
  while (plainDriver->isc_interprete(buffer, &cursor) > 0) {
    message += ' ';
    message += buffer;
  }
  const ISC_LONG code = plainDriver->isc_sqlcode(status);
  // isc_sql_interprete takes the code as a short; without the check a larger code would be cut and
  // fetch the text of another error.
  if (code < std::numeric_limits<short>::min() || code > std::numeric_limits<short>::max())
    throw ERangeError(SRangeError);
  const int errorCode = static_cast<int>(code);
  // The buffer still holds text from the loop; emptied, it cannot pass for the code's text if the
  // next call writes nothing.
  buffer[0] = '\0';
  plainDriver->isc_sql_interprete(static_cast<short>(errorCode), buffer, kSqlMessageBufferSize);
  const AnsiString sqlMessage(buffer);
  const AnsiString sqlText = sql.empty() ? AnsiString() : Format(kSqlFormat, {sql});
  // A failure the client cannot put into words is still a failure.
  DriverManager()->LogError(loggingCategory, plainDriver->GetProtocol(), message, errorCode, sqlMessage + sqlText);
  // The statement's text is joined on after formatting, so percent signs in it are not read as
  // placeholders of kErrorFormat.
  throw EZSQLException(errorCode, Format(kErrorFormat, {message, errorCode, sqlMessage}) + sqlText);
}

// Case and surrounding blanks do not matter, so " utf8 " gives Utf8. A name not listed here gives
// Other and raises nothing; refusing it is left to RefuseConnectionCharset.
TZIbConnectionCharset ConnectionCharset(const AnsiString& name) {
  const AnsiString upper = UpperCase(Trim(name));
  if (upper.empty() || upper == "NONE") return TZIbConnectionCharset::None;
  if (upper == "WIN1250" || upper == "WIN_1250") return TZIbConnectionCharset::Win1250;
  for (const char* utf8 : {"UTF8", "UTF-8", "UNICODE_FSS", "UTF_FSS", "SQL_TEXT"})
    if (upper == utf8) return TZIbConnectionCharset::Utf8;
  return TZIbConnectionCharset::Other;
}

void RefuseConnectionCharset(const AnsiString& name) {
  throw EZSQLException(Format(kForeignConnectionCharset, {Trim(name)}));
}

bool IsUtf8CharacterSetId(int id) { return id == kCharsetUnicodeFss || id == kCharsetUtf8; }

TZIbTextForm ColumnTextForm(int charset) {
  if (IsUtf8CharacterSetId(charset)) return {TZIbTextForm::Utf8};
  switch (charset) {
    // OCTETS are bytes without characters, and NONE names no set to convert from, so both pass
    // unchanged together with the two sets whose bytes already agree with Windows-1250.
    case kCharsetNone: case kIbCharsetOctets: case kCharsetAscii: case kCharsetWin1250:
      return {TZIbTextForm::Bytes};
    default:
      // The number is kept only for the refusal message, so the other forms leave it at 0.
      return {TZIbTextForm::Foreign, charset};
  }
}

namespace {

// Bytes beyond ASCII are another character set's characters, which the
// program's Windows-1250 text would show otherwise: refused as what.
void RefuseNonAscii(std::string_view text, const char* refusal, int charset, const AnsiString& what) {
  for (char c : text) {
    // The cast matters where char is signed: 0xE9 would be negative there, compare below 0x80 and
    // slip through.
    if (static_cast<unsigned char>(c) < 0x80) continue;
    char message[200];
    std::snprintf(message, sizeof message, refusal, static_cast<unsigned>(static_cast<unsigned char>(c)), charset);
    // The value's name is joined on outside the fixed buffer, so its length does not matter.
    throw EZIBConvertError(what + message);
  }
}

}  // namespace

// Foreign text that passes the check is pure ASCII and leaves by the same return as Bytes,
// unchanged.
AnsiString ProgramTextIn(const TZIbTextForm& form, std::string_view bytes, const AnsiString& what) {
  switch (form.kind) {
    case TZIbTextForm::Utf8: return ProgramText(bytes, what);
    case TZIbTextForm::Foreign: RefuseNonAscii(bytes, kForeignColumnText, form.charset, what); break;
    case TZIbTextForm::Bytes: break;
  }
  return AnsiString(bytes);
}

// The reverse of ProgramTextIn: the same form must be used in both directions, or a value written
// would not read back as the same text.
AnsiString ClientTextIn(const TZIbTextForm& form, const AnsiString& text, const AnsiString& what) {
  switch (form.kind) {
    case TZIbTextForm::Utf8: return AnsiToUtf8(text);
    case TZIbTextForm::Foreign: RefuseNonAscii(text, kForeignParameterText, form.charset, what); break;
    case TZIbTextForm::Bytes: break;
  }
  return text;
}

AnsiString ProgramText(std::string_view utf8, const AnsiString& what) {
  AnsiString text;
  // Each character takes at least one UTF-8 byte and yields exactly one Windows-1250 byte, so the
  // text never outgrows this.
  text.reserve(utf8.size());
  char message[80];
  for (std::size_t i = 0; i < utf8.size();) {
    // DecodeUtf8 moves i on, so the start of the sequence is kept for the message.
    const std::size_t at = i;
    char32_t c = 0;
    // A character guessed for bytes that are no UTF-8 would be a value
    // never stored.
    if (!DecodeUtf8(utf8, i, c)) {
      std::snprintf(message, sizeof message, " holds the byte 0x%02X, which is no UTF-8",
                    static_cast<unsigned>(static_cast<unsigned char>(utf8[at])));
      throw EZIBConvertError(what + message);
    }
    // Checked before the cast to 16 bits, which would turn U+10041 into U+0041 and store an "A"
    // that was never there.
    const char ansi = c < 0x10000 ? AnsiCharFromWide(static_cast<char16_t>(c), '\0') : '\0';
    // The zero byte doubles as the mark for "no form", so a real U+0000 is told apart by the
    // character itself and is kept as a zero byte.
    if (ansi == '\0' && c != U'\0') {
      std::snprintf(message, sizeof message, " holds the character U+%04X, which has no Windows-1250 form",
                    static_cast<unsigned>(c));
      throw EZIBConvertError(what + message);
    }
    text += ansi;
  }
  return text;
}

// The numbers are the catalogue's field types, not the descriptor codes that GetNameSqlType takes.
// For type 8 the sub types 0, 1 and 2 give stInteger, stDouble and stBigDecimal; a pair not listed
// gives stUnknown.
TZSQLType ConvertInterbase6ToSqlType(int sqlType, int sqlSubType) {
  switch (sqlType) {
    case 7:
      // Sub type 2 gives stDouble here, while types 8 and 16 map it to stBigDecimal.
      return sqlSubType == 0 ? stShort : (sqlSubType == 1 || sqlSubType == 2) ? stDouble : stUnknown;
    case 8:
      return sqlSubType == 0 ? stInteger : sqlSubType == 1 ? stDouble : sqlSubType == 2 ? stBigDecimal : stUnknown;
    case 16:
      return sqlSubType == 0 ? stLong : sqlSubType == 1 ? stDouble : sqlSubType == 2 ? stBigDecimal : stUnknown;
    case 14: case 15:
      // Other sub types fall back to stString and not to stUnknown, unlike the numeric types
      // above.
      return sqlSubType == 1 ? stBytes : sqlSubType == 3 ? stUnicodeString : stString;
    case 261:
      switch (sqlSubType) {
        case 0: case 2: return stBinaryStream;
        case 1: case 3: case 5: case 6: return stAsciiStream;
        default: return stUnknown;
      }
    case 9: case 45: return stLong;
    case 10: case 11: case 27: return stDouble;
    case 12: return stDate;
    case 13: return stTime;
    // 17 is the old boolean, 23 the BOOLEAN of Firebird 3.
    case 17: case 23: return stBoolean;
    case 35: return stTimestamp;
    case 37: case 38: case 40: case 41: return stString;
    default: return stUnknown;
  }
}

// Descriptors mark a nullable column by setting the lowest bit of the code, and such an odd code
// gives "Unknown"; the caller has to clear the bit first.
AnsiString GetNameSqlType(std::uint16_t value) {
  switch (value) {
    case SQL_VARYING: return "SQL_VARYING";
    case SQL_TEXT: return "SQL_TEXT";
    case SQL_DOUBLE: return "SQL_DOUBLE";
    case SQL_FLOAT: return "SQL_FLOAT";
    case SQL_LONG: return "SQL_LONG";
    case SQL_SHORT: return "SQL_SHORT";
    case SQL_TIMESTAMP: return "SQL_TIMESTAMP";
    case SQL_BLOB: return "SQL_BLOB";
    case SQL_D_FLOAT: return "SQL_D_FLOAT";
    case SQL_ARRAY: return "SQL_ARRAY";
    case SQL_QUAD: return "SQL_QUAD";
    case SQL_TYPE_TIME: return "SQL_TYPE_TIME";
    case SQL_TYPE_DATE: return "SQL_TYPE_DATE";
    case SQL_INT64: return "SQL_INT64";
    // Interbase 7's boolean and Firebird 3's BOOLEAN.
    case kSqlBoolean7: case SQL_BOOLEAN: return "SQL_BOOLEAN";
    default: return "Unknown";
  }
}

int XSQLDALength(int n) {
  // The area's structure already holds one variable, so n = 1 gives just its size and n = 3 adds
  // two more. The sum is made in 64 bits so that the range check sees the true length before the
  // cast to int.
  const std::int64_t length = static_cast<std::int64_t>(n - std::int64_t{1}) * std::int64_t{sizeof(TZIbXSQLVar)} +
                              std::int64_t{sizeof(TZIbXSQLDA)};
  if (length < std::numeric_limits<int>::min() || length > std::numeric_limits<int>::max())
    throw EIntOverflow(SIntOverflow);
  return static_cast<int>(length);
}

Ref<IZResultSet> GetCachedResultSet(const AnsiString& sql, const Ref<IZStatement>& statement,
                                    const Ref<IZResultSet>& nativeResultSet) {
  // The resolver is given as a type, so the choice between the native and the cached result set is
  // made in the shared template and only the Interbase part is named here.
  return CachedUnlessForwardReadOnly<TZInterbase6CachedResolver>(sql, statement, nativeResultSet);
}
