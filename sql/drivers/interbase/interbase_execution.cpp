// Preparing, describing, binding, row counts, blobs and the version text of
// the Interbase/Firebird driver's dynamic SQL.

#include "sql/drivers/interbase/interbase_execution.h"

#include <algorithm>
#include <ibase.h>
#include <memory>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/code_page_text.h"
#include "sql/core/dbc/interfaces.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/drivers/interbase/interbase_utils.h"

namespace {

// Exactly one cluster with a 4-byte value and the end mark: 1 item byte + 2 length bytes + 4 value
// bytes + 1 = 8.
constexpr short kTypeReplySize = 8;
constexpr short kRecordsReplySize = 256;
constexpr short kBlobReplySize = 100;
constexpr short kVersionReplySize = 1024;
// Empty segments in a row after which a blob read gives up.
constexpr int kMaxEmptySegments = 100;

// Reads the clusters of a client's information reply: an item byte, a
// 16-bit length, then that many value bytes.
struct TReplyReader {
  // Both pointers are borrowed for the length of one call. The size is the buffer's capacity, not
  // the length of the answer, so callers stop at isc_info_end or at a cluster that does not fit.
  IZInterbasePlainDriver* plain;
  const char* reply;
  int size;

  // The value length at pos (the item byte), -1 when the cluster does not
  // fit the reply.
  int Length(int pos) const {
    // The header takes 3 bytes. In an 8-byte reply a cluster at 0 with length 4 ends at 7 and
    // fits; with length 6 it would end at 9, so it gives -1. Callers must test for -1 before
    // calling Value, which checks no bounds itself.
    if (pos + 3 > size) return -1;
    const int length = plain->isc_vax_integer(reply + pos + 1, 2);
    return length < 0 || pos + 3 + length > size ? -1 : length;
  }
  // Values shorter than 4 bytes are unsigned: a 16-bit segment size of
  // 40000 is not negative.
  std::int64_t Value(int pos, int length) const {
    if (length == 0) return 0;
    // At most the four low bytes are read, as the client's function returns a 32-bit number.
    const int width = std::min(length, 4);
    const std::int64_t value = plain->isc_vax_integer(reply + pos + 3, static_cast<short>(width));
    // The mask undoes the sign extension of short values: 40000 in two bytes may come back as
    // -25536, and with 0xFFFF it is 40000 again. Four-byte values keep their sign, so a length
    // past 2147483647 shows up as negative.
    return width == 4 ? value : value & ((std::int64_t{1} << (8 * width)) - 1);
  }
};

// An open blob that is cancelled unless it was closed: a failure must not
// leave it open in the transaction.
class TOpenBlob {
public:
  // The plain driver is borrowed and must outlive this object. The handle is public because the
  // client's open and create calls write into it; while it is 0 there is nothing to cancel.
  explicit TOpenBlob(IZInterbasePlainDriver* plain) : plain_(plain) {}
  ~TOpenBlob() {
    if (handle == 0) return;
    // The result of the cancel is ignored: the destructor may be running because of another
    // exception, which must stay the one the caller sees.
    ISC_STATUS_VECTOR status = {};
    plain_->isc_cancel_blob(status, &handle);
  }
  // A copy would cancel or close the same handle a second time.
  TOpenBlob(const TOpenBlob&) = delete;
  TOpenBlob& operator=(const TOpenBlob&) = delete;

  isc_blob_handle handle = 0;

  void Close() {
    ISC_STATUS_VECTOR status = {};
    plain_->isc_close_blob(status, &handle);
    // Checked before the handle is cleared: if closing fails, the exception leaves a handle that
    // is still set for the destructor to cancel.
    CheckInterbase6Error(plain_, status, lcOther);
    handle = 0;
  }

private:
  IZInterbasePlainDriver* plain_;
};

// Both bounds are allowed values. Used ahead of narrowing casts, so that a number outside the
// target type raises an error instead of wrapping.
std::int64_t CheckedRange(std::int64_t value, std::int64_t low, std::int64_t high) {
  if (value < low || value > high) throw ERangeError(SRangeError);
  return value;
}

// Describes into area with describe, grows it once the client reports more
// variables than it holds and describes again.
template <class Describe>
void DescribeInto(IZInterbasePlainDriver* plain, const AnsiString& sql, IZSQLDA* area, Describe describe) {
  ISC_STATUS_VECTOR status = {};
  describe(status, area->GetData());
  CheckInterbase6Error(plain, status, lcExecute, sql);
  // sqln is the room in the area, sqld the number of variables the statement has. With room for 1
  // and 5 columns, the first call fills in only sqld = 5, and the columns are described by the
  // second call. GetData is asked again after growing because the area may have moved.
  if (area->GetData()->sqld <= area->GetData()->sqln) return;
  area->AllocateSQLDA();
  describe(status, area->GetData());
  CheckInterbase6Error(plain, status, lcExecute, sql);
}

void BindBlob(IZParamsSQLDA* area, int index, const TZVariant& value) {
  Ref<IZBlob> blob = Query<IZBlob>(DefaultVarManager()->GetAsInterface(value));
  if (!blob) throw EZSQLException(SZWrongTypeForBlobParameter);
  if (blob->IsEmpty()) return;
  // The stream is owned here and freed on return, so WriteBlob has to finish reading it during the
  // call.
  std::unique_ptr<TStream> stream = blob->GetStream();
  area->WriteBlob(index, stream.get());
}

// The declared type, not the kind of the value, picks the Update call; the soft manager converts
// the value to what that call takes. Nulls do not get here: PrepareParameters marks them and skips
// the binding.
void BindParameter(IZParamsSQLDA* area, int index, TZSQLType type, const TZVariant& value) {
  const IZVariantManager& soft = *SoftVarManager();
  switch (type) {
    case stBoolean: return area->UpdateBoolean(index, soft.GetAsBoolean(value));
    case stByte: return area->UpdateByte(index, static_cast<std::int8_t>(soft.GetAsInteger(value)));
    case stShort: return area->UpdateShort(index, static_cast<std::int16_t>(soft.GetAsInteger(value)));
    case stInteger: return area->UpdateInt(index, static_cast<std::int32_t>(soft.GetAsInteger(value)));
    case stLong: return area->UpdateLong(index, soft.GetAsInteger(value));
    case stFloat: return area->UpdateFloat(index, static_cast<float>(soft.GetAsFloat(value)));
    case stDouble: return area->UpdateDouble(index, static_cast<double>(soft.GetAsFloat(value)));
    case stBigDecimal: return area->UpdateBigDecimal(index, soft.GetAsFloat(value));
    case stString: return area->UpdateString(index, soft.GetAsString(value));
    // The program's texts are Windows-1250: a character it lacks is refused
    // by name, never sent as "?".
    case stUnicodeString: return area->UpdateString(index, ExactAnsiText(soft.GetAsUnicodeString(value)));
    case stBytes: return area->UpdateBytes(index, StrToBytes(soft.GetAsString(value)));
    case stDate: return area->UpdateDate(index, soft.GetAsDateTime(value));
    case stTime: return area->UpdateTime(index, soft.GetAsDateTime(value));
    case stTimestamp: return area->UpdateTimestamp(index, soft.GetAsDateTime(value));
    case stAsciiStream: case stUnicodeStream: case stBinaryStream: return BindBlob(area, index, value);
    default: throw EZIBConvertError(SZUnsupportedParameterType);
  }
}

}  // namespace

// Allocates a handle, prepares the text on it and returns the statement's type, which
// GetAffectedRows later needs. After a normal return the caller owns the handle and must pass it
// to FreeStatement.
int PrepareStatement(IZInterbasePlainDriver* plainDriver, isc_db_handle* dbHandle, isc_tr_handle* trHandle,
                     std::uint16_t dialect, const AnsiString& sql, isc_stmt_handle& stmtHandle, bool utf8Text) {
  ISC_STATUS_VECTOR status = {};
  plainDriver->isc_dsql_alloc_statement2(status, dbHandle, &stmtHandle);
  CheckInterbase6Error(plainDriver, status, lcExecute, sql);
  // Only the text sent is converted; errors are reported with sql in the program's own encoding.
  // The length 0 passed to the prepare call means that the text ends at its zero byte.
  const std::string text = utf8Text ? AnsiToUtf8(sql) : std::string(sql);
  plainDriver->isc_dsql_prepare(status, trHandle, &stmtHandle, 0, text.c_str(), dialect, nullptr);
  try {
    CheckInterbase6Error(plainDriver, status, lcExecute, sql);
  } catch (...) {
    // The statement was allocated before the prepare failed, so it is dropped here; the caller
    // gets the exception and a handle of 0.
    FreeStatement(plainDriver, stmtHandle);
    throw;
  }
  const int type = GetStatementType(plainDriver, stmtHandle);
  // Type 0 means that the server named none. The transaction is started through the client's own
  // call by the connection, which keeps its handle, so one started by SQL text is refused.
  if (type == 0 || type == kStmtGetSegment || type == kStmtPutSegment || type == kStmtStartTransaction) {
    FreeStatement(plainDriver, stmtHandle);
    throw EZSQLException(SZStatementIsNotAllowed);
  }
  return type;
}

// Asks the client for one item and decodes the cluster. A reply of the item, the length bytes 4
// and 0, then 1, 0, 0, 0 gives type 1. A reply with another item or a cluster that does not fit
// gives 0, which PrepareStatement refuses.
int GetStatementType(IZInterbasePlainDriver* plainDriver, isc_stmt_handle& stmtHandle) {
  ISC_STATUS_VECTOR status = {};
  const char item = isc_info_sql_stmt_type;
  char reply[kTypeReplySize] = {};
  plainDriver->isc_dsql_sql_info(status, &stmtHandle, 1, &item, sizeof reply, reply);
  CheckInterbase6Error(plainDriver, status, lcOther);
  if (reply[0] != isc_info_sql_stmt_type) return 0;
  const TReplyReader reader{plainDriver, reply, kTypeReplySize};
  const int length = reader.Length(0);
  if (length < 0) return 0;
  return static_cast<std::uint8_t>(reader.Value(0, length));
}

// Call after PrepareStatement and before fetching. The fields are set up only once the columns are
// described, since they depend on that description. The blob cache is emptied last, so that blobs
// of an earlier result in the same area are not taken for this one's.
void PrepareResultSqlData(IZInterbasePlainDriver* plainDriver, std::uint16_t dialect, const AnsiString& sql,
                          isc_stmt_handle& stmtHandle, IZResultSQLDA* sqlData) {
  DescribeInto(plainDriver, sql, sqlData, [&](ISC_STATUS* status, TZIbXSQLDA* area) {
    plainDriver->isc_dsql_describe(status, &stmtHandle, dialect, area);
  });
  sqlData->InitFields(false);
  sqlData->ClearBlobCache();
}

// Describes the statement's markers, checks the counts, then binds the values in marker order. The
// check comes before any binding: 2 markers with a count of 3 raise the error with nothing
// written. Arrays longer than the count are accepted and their extra entries ignored.
void PrepareParameters(IZInterbasePlainDriver* plainDriver, const AnsiString& sql,
                       const TZVariantDynArray& inParamValues, const TZSQLTypeArray& inParamTypes,
                       int inParamCount, std::uint16_t dialect, isc_stmt_handle& stmtHandle,
                       IZParamsSQLDA* paramSqlData) {
  DescribeInto(plainDriver, sql, paramSqlData, [&](ISC_STATUS* status, TZIbXSQLDA* area) {
    plainDriver->isc_dsql_describe_bind(status, &stmtHandle, dialect, area);
  });
  paramSqlData->InitFields(true);
  // The arrays must hold a value and a type for each marker.
  if (paramSqlData->GetFieldCount() != inParamCount || static_cast<int>(inParamValues.size()) < inParamCount ||
      static_cast<int>(inParamTypes.size()) < inParamCount)
    throw EZSQLException(SZInvalidInputParameterCount);
  for (int i = 0; i < inParamCount; ++i) {
    const bool isNull = DefaultVarManager()->IsNull(inParamValues[i]);
    // Set for values as well as nulls, and before the binding, so that a null mark from an earlier
    // run does not stay on a parameter that now has a value.
    paramSqlData->UpdateNull(i, isNull);
    if (!isNull) BindParameter(paramSqlData, i, inParamTypes[i], inParamValues[i]);
  }
}

void FreeStatement(IZInterbasePlainDriver* plainDriver, isc_stmt_handle& stmtHandle) {
  if (stmtHandle == 0) return;
  ISC_STATUS_VECTOR status = {};
  plainDriver->isc_dsql_free_statement(status, &stmtHandle, DSQL_drop);
  // Cleared before the check: even when the drop fails, a later call finds 0 and does nothing.
  stmtHandle = 0;
  CheckInterbase6Error(plainDriver, status, lcOther);
}

// Must be asked after the statement has run and before its handle is freed. -1 means that no count
// is known, as for a statement of another kind; 0 is a real count of no rows.
int GetAffectedRows(IZInterbasePlainDriver* plainDriver, isc_stmt_handle& stmtHandle, int statementType) {
  int countItem;
  switch (statementType) {
    case kStmtUpdate: countItem = isc_info_req_update_count; break;
    case kStmtDelete: countItem = isc_info_req_delete_count; break;
    case kStmtInsert: countItem = isc_info_req_insert_count; break;
    default: return -1;
  }
  ISC_STATUS_VECTOR status = {};
  const char item = isc_info_sql_records;
  char reply[kRecordsReplySize] = {};
  if (plainDriver->isc_dsql_sql_info(status, &stmtHandle, 1, &item, sizeof reply, reply) > 0) return -1;
  CheckInterbase6Error(plainDriver, status, lcOther);
  if (reply[0] != isc_info_sql_records) return -1;
  // The counts follow the 3-byte header as clusters of their own; the one
  // of the statement's kind is taken by its item, wherever the server put it.
  const TReplyReader reader{plainDriver, reply, kRecordsReplySize};
  // The first count cluster starts at 3. With a 4-byte value it takes 7 bytes, so the next item is
  // looked for at 10.
  for (int pos = 3; pos < kRecordsReplySize && reply[pos] != isc_info_end;) {
    const int length = reader.Length(pos);
    if (length < 0) break;
    if (reply[pos] == countItem) return static_cast<int>(reader.Value(pos, length));
    pos += 3 + length;
  }
  return -1;
}

// Fills blobInfo from whichever clusters the server sends, in their order. A field whose item is
// missing from the reply keeps the value it had before the call.
void GetBlobInfo(IZInterbasePlainDriver* plainDriver, isc_blob_handle& blobHandle, TZBlobInfo& blobInfo) {
  ISC_STATUS_VECTOR status = {};
  const char items[] = {isc_info_blob_num_segments, isc_info_blob_max_segment, isc_info_blob_total_length,
                        isc_info_blob_type};
  char reply[kBlobReplySize] = {};
  if (plainDriver->isc_blob_info(status, &blobHandle, sizeof items, items, sizeof reply, reply) > 0)
    CheckInterbase6Error(plainDriver, status, lcOther);
  const TReplyReader reader{plainDriver, reply, kBlobReplySize};
  for (int pos = 0; pos < kBlobReplySize && reply[pos] != isc_info_end;) {
    const int length = reader.Length(pos);
    if (length < 0) break;
    const std::int64_t value = reader.Value(pos, length);
    switch (reply[pos]) {
      case isc_info_blob_num_segments:
        blobInfo.NumSegments = static_cast<std::int32_t>(value);
        break;
      case isc_info_blob_max_segment:
        // ReadBlobBuffer uses this as its request size, and the client takes that as an unsigned
        // 16-bit number.
        blobInfo.MaxSegmentSize = static_cast<std::uint16_t>(CheckedRange(value, 0, 65535));
        break;
      case isc_info_blob_type:
        blobInfo.BlobType = static_cast<std::int16_t>(CheckedRange(value, -32768, 32767));
        break;
      case isc_info_blob_total_length:
        blobInfo.TotalSize = static_cast<std::int32_t>(value);
        break;
      default:
        break;
    }
    pos += 3 + length;
  }
}

// Reads the whole blob into one buffer sized from the blob's own information. The bytes come back
// as stored, zero bytes included, with no character set conversion.
AnsiString ReadBlobBuffer(IZInterbasePlainDriver* plainDriver, isc_db_handle* dbHandle, isc_tr_handle* trHandle,
                          const ISC_QUAD& blobId) {
  ISC_STATUS_VECTOR status = {};
  TOpenBlob blob(plainDriver);
  // The client takes the identifier through a pointer that is not const, so it gets a copy.
  ISC_QUAD id = blobId;
  plainDriver->isc_open_blob2(status, dbHandle, trHandle, &blob.handle, &id, 0, nullptr);
  CheckInterbase6Error(plainDriver, status, lcOther);
  TZBlobInfo info;
  GetBlobInfo(plainDriver, blob.handle, info);
  // A negative size cast to size_t would ask for an enormous buffer. A size of 0 passes: the loop
  // is skipped and the result is empty.
  if (info.TotalSize < 0) throw ERangeError(SRangeError);
  AnsiString buffer(static_cast<std::size_t>(info.TotalSize), '\0');
  const int size = info.TotalSize;
  int read = 0;
  int emptyRounds = 0;
  while (read < size) {
    // A blob of 100000 bytes with segments of up to 40000 is asked for as 40000, 40000 and 20000,
    // so a request never reaches past the buffer.
    const int segmentLength = std::min<int>(info.MaxSegmentSize, size - read);
    unsigned short actual = 0;
    const ISC_STATUS result = plainDriver->isc_get_segment(status, &blob.handle, &actual,
                                                           static_cast<unsigned short>(segmentLength),
                                                           buffer.data() + read);
    // A partial segment is no failure.
    if (result != 0 && result != isc_segment) CheckInterbase6Error(plainDriver, status, lcOther);
    // The client never says more than it was asked for; a client that does
    // is not believed past the buffer.
    read += std::min<int>(actual, segmentLength);
    // Only empty reads in a row count; one byte read starts the count again. This also ends the
    // loop when the maximum segment size is 0 and each request is for nothing.
    emptyRounds = actual == 0 ? emptyRounds + 1 : 0;
    if (emptyRounds >= kMaxEmptySegments) throw EZSQLException(SZCouldNotCompleteBlobRead);
  }
  // Closed by hand rather than left to the destructor, so that a failure is reported.
  blob.Close();
  return buffer;
}

// Creates a blob in the given transaction and returns the identifier to store in a row. Empty data
// writes no segment but still creates a blob, so the identifier is that of an empty one.
ISC_QUAD WriteBlobBuffer(IZInterbasePlainDriver* plainDriver, isc_db_handle* dbHandle, isc_tr_handle* trHandle,
                         const AnsiString& data) {
  ISC_STATUS_VECTOR status = {};
  TOpenBlob blob(plainDriver);
  ISC_QUAD id = {};
  plainDriver->isc_create_blob2(status, dbHandle, trHandle, &blob.handle, &id, 0, nullptr);
  CheckInterbase6Error(plainDriver, status, lcOther);
  // Each segment but the last is full; the last takes the remainder. The segment size must fit the
  // unsigned 16-bit length the client takes.
  for (std::size_t written = 0; written < data.size(); written += kBlobSegmentSize) {
    const auto length = static_cast<unsigned short>(std::min<std::size_t>(kBlobSegmentSize, data.size() - written));
    if (plainDriver->isc_put_segment(status, &blob.handle, length, data.data() + written) > 0)
      CheckInterbase6Error(plainDriver, status, lcOther);
  }
  // The blob is complete only once closed, so its identifier is not returned before that.
  blob.Close();
  return id;
}

AnsiString GetDatabaseVersionString(IZInterbasePlainDriver* plainDriver, isc_db_handle* dbHandle) {
  ISC_STATUS_VECTOR status = {};
  const char item = isc_info_version;
  char reply[kVersionReplySize] = {};
  plainDriver->isc_database_info(status, dbHandle, 1, &item, sizeof reply, reply);
  CheckInterbase6Error(plainDriver, status, lcOther);
  // Item, 16-bit length, a count of texts, then the first text with its
  // length byte.
  const int length = static_cast<std::uint8_t>(reply[4]);
  // The length byte is read as unsigned, so 200 does not turn negative. The text starts at 5: with
  // a length byte of 12 it takes bytes 5 to 16. The buffer starts out zeroed, so a reply without a
  // text gives an empty string.
  return AnsiString(reply + 5, static_cast<std::size_t>(std::min(length, kVersionReplySize - 5)));
}
