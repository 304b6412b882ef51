// The contract between database drivers and everything above them: drivers,
// connections, statements, result sets, their metadata, blobs and sequences.
// The interfaces refer to one another, so they are declared together here;
// the base classes implement them and each driver derives from those bases.
// Column, parameter and row numbers are 1-based throughout.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/datetime.h"
#include "sql/core/sql_types.h"
#include "sql/core/sysutils.h"
#include "sql/core/variant.h"

// Forward declarations are enough for the pointers and return types below, but code that receives
// a std::unique_ptr to TStream or TStrings needs the full class, because destroying the pointer
// deletes the object.
class TStream;
class TStrings;
class IZTokenizer;
class IZStatementAnalyser;
class IZIdentifierConvertor;

// Declared ahead because the references run both ways: IZDriver::Connect yields a connection, and
// IZConnection::GetDriver leads back to a driver.
class IZDriver;
class IZConnection;
class IZStatement;
class IZPreparedStatement;
class IZCallableStatement;
class IZResultSet;
class IZResultSetMetadata;
class IZDatabaseMetadata;
class IZBlob;
class IZSequence;

// A chain of server warnings. No driver of this system reports warnings, so
// every GetWarnings answers none; the type exists for the interface's shape.
class EZSQLWarning;

using TZStringDynArray = std::vector<AnsiString>;
using TZIntegerDynArray = std::vector<int>;
using TZBooleanDynArray = std::vector<bool>;
// Post and locate modes of updatable results: stored and passed on, read only
// by the resolvers.
using TZUpdatesMode = std::uint8_t;

// A registered driver: answers for the protocols it lists and opens connections.
class IZDriver : public virtual IZInterface {
public:
  virtual TZStringDynArray GetSupportedProtocols() = 0;
  // properties may be null; the driver copies what it needs.
  virtual Ref<IZConnection> Connect(const AnsiString& url, TStrings* properties) = 0;
  // Packed major * 1000000 + minor * 1000 + sub; 0 when unknown.
  virtual int GetClientVersion(const AnsiString& url) = 0;
  // Needs the url only, so a driver can be chosen before the property list for Connect is put
  // together.
  virtual bool AcceptsURL(const AnsiString& url) = 0;
  // The returned list belongs to the caller; info is a plain pointer, so the signature moves no
  // ownership of it.
  virtual std::unique_ptr<TStrings> GetPropertyInfo(const AnsiString& url, TStrings* info) = 0;
  // The driver's own version, one part per call, whereas GetClientVersion packs its parts into one
  // number: 5.1.40 becomes 5001040 there.
  virtual int GetMajorVersion() = 0;
  virtual int GetMinorVersion() = 0;
  virtual int GetSubVersion() = 0;
  // This tokenizer knows nothing of a particular session. To read SQL for an open connection use
  // IZConnection::GetTokenizer, which can follow a change of the session's literal rules.
  virtual Ref<IZTokenizer> GetTokenizer() = 0;
  virtual Ref<IZStatementAnalyser> GetStatementAnalyser() = 0;
};

// An open (or openable) session with a server.
class IZConnection : public virtual IZInterface {
public:
  // A plain statement gets its SQL at each execution; the prepared and callable kinds get it here
  // and are then run through the methods whose names end in Prepared.
  virtual Ref<IZStatement> CreateStatement() = 0;
  virtual Ref<IZPreparedStatement> PrepareStatement(const AnsiString& sql) = 0;
  virtual Ref<IZCallableStatement> PrepareCall(const AnsiString& sql) = 0;
  // The three WithProperties forms differ from those above only in the list of settings for the
  // one statement being created.
  virtual Ref<IZStatement> CreateStatementWithProperties(TStrings* info) = 0;
  virtual Ref<IZPreparedStatement> PrepareStatementWithProperties(const AnsiString& sql, TStrings* info) = 0;
  virtual Ref<IZCallableStatement> PrepareCallWithProperties(const AnsiString& sql, TStrings* info) = 0;
  // The result is typed as the root interface, so the caller has to convert it to the interface it
  // expects before it can use it.
  virtual Ref<IZInterface> CreateNamedObject(const AnsiString& name) = 0;
  // The block size given here is not final; IZSequence::SetBlockSize can change it later.
  virtual Ref<IZSequence> CreateSequence(const AnsiString& name, int blockSize) = 0;

  virtual AnsiString NativeSQL(const AnsiString& sql) = 0;
  // With auto-commit on, each statement is a transaction of its own; Commit and Rollback group
  // several statements only while it is off.
  virtual void SetAutoCommit(bool value) = 0;
  virtual bool GetAutoCommit() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  // First phase of a two-phase commit. The same transactionId must later go to CommitPrepared or
  // RollbackPrepared, because a prepared transaction stays pending on the server until one of them
  // settles it.
  virtual void PrepareTransaction(const AnsiString& transactionId) = 0;
  virtual void CommitPrepared(const AnsiString& transactionId) = 0;
  virtual void RollbackPrepared(const AnsiString& transactionId) = 0;
  // 0 when the server answers.
  virtual int PingServer() = 0;
  // Asked of the connection rather than of a shared helper, since the rules for literals can
  // depend on the session.
  virtual AnsiString EscapeString(const AnsiString& value) = 0;

  // Opening is a step apart from IZDriver::Connect, so a connection just received may not be open
  // yet; IsClosed tells.
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual bool IsClosed() = 0;

  virtual Ref<IZDriver> GetDriver() = 0;
  // The tokenizer that reads SQL text as this session does now (the
  // driver's, unless the session's literal rules can change).
  virtual Ref<IZTokenizer> GetTokenizer() = 0;
  // Whoever keeps this reference can keep the connection alive as well, as
  // TZDefaultIdentifierConvertor does. Dropping one's own connection reference therefore need not
  // end the session; Close does that explicitly.
  virtual Ref<IZDatabaseMetadata> GetMetadata() = 0;
  // The live list: changes are seen by later readers.
  virtual TStrings* GetProperties() = 0;
  // The client library and the server have separate versions that can differ, so a test for a
  // feature must ask for the side that provides it.
  virtual int GetClientVersion() = 0;
  virtual int GetServerVersion() = 0;

  virtual void SetReadOnly(bool value) = 0;
  virtual bool IsReadOnly() = 0;
  virtual void SetCatalog(const AnsiString& catalog) = 0;
  virtual AnsiString GetCatalog() = 0;
  // IZDatabaseMetadata::SupportsTransactionIsolationLevel answers beforehand whether the server
  // knows a level.
  virtual void SetTransactIsolationLevel(TZTransactIsolationLevel level) = 0;
  virtual TZTransactIsolationLevel GetTransactIsolationLevel() = 0;
  // Test the pointer before use: with no warnings to report there is no object behind it.
  virtual EZSQLWarning* GetWarnings() = 0;
  virtual void ClearWarnings() = 0;
};

// One statement object can run many SQL texts in turn. Settings such as the row limit, fetch size
// and concurrency are made on it first and the SQL is passed to an execute method afterwards. When
// it isn't known whether the SQL yields rows, Execute is the general form, and its answer says
// which result to fetch.
class IZStatement : public virtual IZInterface {
public:
  virtual Ref<IZResultSet> ExecuteQuery(const AnsiString& sql) = 0;
  // Rows affected.
  virtual int ExecuteUpdate(const AnsiString& sql) = 0;
  virtual void Close() = 0;

  virtual int GetMaxFieldSize() = 0;
  virtual void SetMaxFieldSize(int value) = 0;
  // 0 = no limit.
  virtual int GetMaxRows() = 0;
  virtual void SetMaxRows(int value) = 0;
  virtual void SetEscapeProcessing(bool value) = 0;
  virtual int GetQueryTimeout() = 0;
  virtual void SetQueryTimeout(int value) = 0;
  virtual void Cancel() = 0;
  virtual void SetCursorName(const AnsiString& value) = 0;

  // True when the SQL gave a result set (GetResultSet), false when it gave an
  // update count (GetUpdateCount).
  virtual bool Execute(const AnsiString& sql) = 0;
  // To be asked after Execute answered true; after false the outcome is in GetUpdateCount instead.
  virtual Ref<IZResultSet> GetResultSet() = 0;
  // -1 when there is none.
  virtual int GetUpdateCount() = 0;
  // False by itself need not mean the end, as the next outcome may be an update count. The results
  // are used up when this is false and GetUpdateCount gives -1.
  virtual bool GetMoreResults() = 0;

  // Fetch direction and fetch size can also be set on the result set later, as IZResultSet has
  // setters for both.
  virtual void SetFetchDirection(TZFetchDirection value) = 0;
  virtual TZFetchDirection GetFetchDirection() = 0;
  virtual void SetFetchSize(int value) = 0;
  virtual int GetFetchSize() = 0;
  // Concurrency and type have to be chosen before the query runs: IZResultSet offers getters for
  // them but no setters.
  virtual void SetResultSetConcurrency(TZResultSetConcurrency value) = 0;
  virtual TZResultSetConcurrency GetResultSetConcurrency() = 0;
  virtual void SetResultSetType(TZResultSetType value) = 0;
  virtual TZResultSetType GetResultSetType() = 0;
  // Both update modes belong to the statement too; an open result set only reports them.
  virtual void SetPostUpdates(TZUpdatesMode value) = 0;
  virtual TZUpdatesMode GetPostUpdates() = 0;
  virtual void SetLocateUpdates(TZUpdatesMode value) = 0;
  virtual TZUpdatesMode GetLocateUpdates() = 0;

  // Collects SQL without a result of its own. ExecuteBatch then runs what was collected and
  // returns an array, so that the counts of the single statements can be told apart.
  virtual void AddBatch(const AnsiString& sql) = 0;
  virtual void ClearBatch() = 0;
  virtual TZIntegerDynArray ExecuteBatch() = 0;

  virtual Ref<IZConnection> GetConnection() = 0;
  // The live list, read by GetStatementProperty.
  virtual TStrings* GetProperties() = 0;
  virtual EZSQLWarning* GetWarnings() = 0;
  virtual void ClearWarnings() = 0;
};

// The virtual base keeps a single IZStatement inside a class that reaches it by two ways, for
// example through this interface and through a base class that implements plain statements. A
// non-virtual base here would make such calls ambiguous.
class IZPreparedStatement : public virtual IZStatement {
public:
  // Runs the SQL given at preparation with the values now bound. The distinct name matters: as an
  // overload of ExecuteQuery it could be hidden in a derived class that overrides only one of the
  // two.
  virtual Ref<IZResultSet> ExecuteQueryPrepared() = 0;
  virtual int ExecuteUpdatePrepared() = 0;
  virtual bool ExecutePrepared() = 0;

  virtual void SetDefaultValue(int parameterIndex, const AnsiString& value) = 0;
  // A null has no type of its own to read, so the caller must state which type the parameter has.
  virtual void SetNull(int parameterIndex, TZSQLType sqlType) = 0;
  // The number counts the parameters of the SQL from the left: in "where a = ? and b = ?" the
  // value for b is parameter 2.
  virtual void SetBoolean(int parameterIndex, bool value) = 0;
  // Signed, so the range is -128 to 127, and -32768 to 32767 for SetShort. C++ narrows a larger
  // int argument without an error, so 200 passed here arrives as -56; use SetInt or SetLong for
  // wider values.
  virtual void SetByte(int parameterIndex, std::int8_t value) = 0;
  virtual void SetShort(int parameterIndex, std::int16_t value) = 0;
  virtual void SetInt(int parameterIndex, int value) = 0;
  virtual void SetLong(int parameterIndex, std::int64_t value) = 0;
  virtual void SetFloat(int parameterIndex, float value) = 0;
  virtual void SetDouble(int parameterIndex, double value) = 0;
  // The precision of long double depends on the platform, and where it equals double about 15
  // decimal digits survive. An exact number with more digits keeps them only as text.
  virtual void SetBigDecimal(int parameterIndex, long double value) = 0;
  // A plain pointer carries no length, so the text ends at its first zero byte; text that holds
  // such a byte needs SetString.
  virtual void SetPChar(int parameterIndex, const char* value) = 0;
  virtual void SetString(int parameterIndex, const AnsiString& value) = 0;
  virtual void SetUnicodeString(int parameterIndex, const WideString& value) = 0;
  virtual void SetBytes(int parameterIndex, const TByteDynArray& value) = 0;
  // Date, time and timestamp share the type TDateTime, so the method called, not the value, tells
  // which part is meant.
  virtual void SetDate(int parameterIndex, TDateTime value) = 0;
  virtual void SetTime(int parameterIndex, TDateTime value) = 0;
  virtual void SetTimestamp(int parameterIndex, TDateTime value) = 0;
  // The streams are copied; the caller keeps them. Null gives an empty value.
  virtual void SetAsciiStream(int parameterIndex, TStream* value) = 0;
  virtual void SetUnicodeStream(int parameterIndex, TStream* value) = 0;
  virtual void SetBinaryStream(int parameterIndex, TStream* value) = 0;
  // IZBlob has no way to say whether it holds text or raw bytes, hence the separate sqlType.
  virtual void SetBlob(int parameterIndex, TZSQLType sqlType, const Ref<IZBlob>& value) = 0;
  virtual void SetValue(int parameterIndex, const TZVariant& value) = 0;
  virtual void ClearParameters() = 0;

  // Adds the values now bound as one entry, where AddBatch adds an SQL text; the inherited
  // ExecuteBatch runs the entries.
  virtual void AddBatchPrepared() = 0;
  // Asked of the statement, so a caller can request the column description without holding a
  // result set.
  virtual Ref<IZResultSetMetadata> GetMetadata() = 0;
};

// Adds the output side to a prepared statement. The order of use is to register the output
// parameters, bind the input values, execute with one of the Prepared methods, and then read the
// outputs through the getters below.
class IZCallableStatement : public virtual IZPreparedStatement {
public:
  // sqlType holds a TZSQLType.
  virtual void RegisterOutParameter(int parameterIndex, int sqlType) = 0;
  // Refers to the getter called last, so ask right after it. The getters return plain values: a
  // GetInt of 0 may be a real 0 or a NULL, and this call tells them apart.
  virtual bool WasNull() = 0;
  virtual bool IsNull(int parameterIndex) = 0;

  // Valid until the next GetPChar or the statement's release.
  virtual const char* GetPChar(int parameterIndex) = 0;
  // The number is the one used in RegisterOutParameter, not a position among the output parameters
  // alone.
  virtual AnsiString GetString(int parameterIndex) = 0;
  virtual WideString GetUnicodeString(int parameterIndex) = 0;
  virtual bool GetBoolean(int parameterIndex) = 0;
  virtual std::int8_t GetByte(int parameterIndex) = 0;
  virtual std::int16_t GetShort(int parameterIndex) = 0;
  virtual int GetInt(int parameterIndex) = 0;
  virtual std::int64_t GetLong(int parameterIndex) = 0;
  virtual float GetFloat(int parameterIndex) = 0;
  virtual double GetDouble(int parameterIndex) = 0;
  virtual long double GetBigDecimal(int parameterIndex) = 0;
  virtual TByteDynArray GetBytes(int parameterIndex) = 0;
  virtual TDateTime GetDate(int parameterIndex) = 0;
  virtual TDateTime GetTime(int parameterIndex) = 0;
  virtual TDateTime GetTimestamp(int parameterIndex) = 0;
  virtual TZVariant GetValue(int parameterIndex) = 0;
};

// A cursor over rows. The by-name forms look the column up with
// GetColumnIndex and call the by-number form, so an implementation provides
// the by-number operations only and the two can never disagree.
class IZResultSet : public virtual IZInterface {
public:
  // The cursor starts before the first row, so this must be called once before anything is read.
  // With three rows it answers true three times and then false, which makes it the condition of a
  // reading loop.
  virtual bool Next() = 0;
  virtual void Close() = 0;
  // Whether the last value read was NULL.
  virtual bool WasNull() = 0;

  // --- getters by column number
  virtual bool IsNull(int columnIndex) = 0;
  // Valid until the next GetPChar or the result set's release.
  virtual const char* GetPChar(int columnIndex) = 0;
  // Returned by value, so the text stays valid after the cursor moves on, unlike the pointer from
  // GetPChar.
  virtual AnsiString GetString(int columnIndex) = 0;
  virtual WideString GetUnicodeString(int columnIndex) = 0;
  // A NULL can't be seen in the returned value. Call WasNull directly afterwards, because the next
  // getter replaces its answer.
  virtual bool GetBoolean(int columnIndex) = 0;
  virtual std::int8_t GetByte(int columnIndex) = 0;
  virtual std::int16_t GetShort(int columnIndex) = 0;
  virtual int GetInt(int columnIndex) = 0;
  virtual std::int64_t GetLong(int columnIndex) = 0;
  virtual float GetFloat(int columnIndex) = 0;
  virtual double GetDouble(int columnIndex) = 0;
  // Converting to long double may round. For a column where IZResultSetMetadata::IsDecimalText is
  // true, GetString gives the number's decimal text instead.
  virtual long double GetBigDecimal(int columnIndex) = 0;
  virtual TByteDynArray GetBytes(int columnIndex) = 0;
  // These three read with the same type too; only the method chosen separates a date from a time
  // of day or both together.
  virtual TDateTime GetDate(int columnIndex) = 0;
  virtual TDateTime GetTime(int columnIndex) = 0;
  virtual TDateTime GetTimestamp(int columnIndex) = 0;
  // A new stream owned by the caller, or null.
  virtual std::unique_ptr<TStream> GetAsciiStream(int columnIndex) = 0;
  virtual std::unique_ptr<TStream> GetUnicodeStream(int columnIndex) = 0;
  virtual std::unique_ptr<TStream> GetBinaryStream(int columnIndex) = 0;
  virtual Ref<IZBlob> GetBlob(int columnIndex) = 0;
  virtual TZVariant GetValue(int columnIndex) = 0;

  // --- getters by column name
  virtual bool IsNullByName(const AnsiString& columnName);
  // The pointer comes from GetPChar and is valid just as briefly.
  virtual const char* GetPCharByName(const AnsiString& columnName);
  // A name that matches no column ends in the exception of GetColumnIndex. Since the name is
  // looked up at each call, a loop over many rows does better to fetch the number once and use the
  // by-number getter.
  virtual AnsiString GetStringByName(const AnsiString& columnName);
  virtual WideString GetUnicodeStringByName(const AnsiString& columnName);
  virtual bool GetBooleanByName(const AnsiString& columnName);
  virtual std::int8_t GetByteByName(const AnsiString& columnName);
  virtual std::int16_t GetShortByName(const AnsiString& columnName);
  virtual int GetIntByName(const AnsiString& columnName);
  virtual std::int64_t GetLongByName(const AnsiString& columnName);
  virtual float GetFloatByName(const AnsiString& columnName);
  virtual double GetDoubleByName(const AnsiString& columnName);
  virtual long double GetBigDecimalByName(const AnsiString& columnName);
  virtual TByteDynArray GetBytesByName(const AnsiString& columnName);
  virtual TDateTime GetDateByName(const AnsiString& columnName);
  virtual TDateTime GetTimeByName(const AnsiString& columnName);
  virtual TDateTime GetTimestampByName(const AnsiString& columnName);
  // The stream passes through from the by-number form, so the caller owns it here as well and must
  // be ready for null.
  virtual std::unique_ptr<TStream> GetAsciiStreamByName(const AnsiString& columnName);
  virtual std::unique_ptr<TStream> GetUnicodeStreamByName(const AnsiString& columnName);
  virtual std::unique_ptr<TStream> GetBinaryStreamByName(const AnsiString& columnName);
  virtual Ref<IZBlob> GetBlobByName(const AnsiString& columnName);
  virtual TZVariant GetValueByName(const AnsiString& columnName);

  virtual EZSQLWarning* GetWarnings() = 0;
  virtual void ClearWarnings() = 0;
  virtual AnsiString GetCursorName() = 0;
  // The column numbers of the description are those the getters and updaters here take.
  virtual Ref<IZResultSetMetadata> GetMetadata() = 0;
  // Column number, 0 when no column has that name.
  virtual int FindColumn(const AnsiString& columnName) = 0;

  // --- position
  virtual bool IsBeforeFirst() = 0;
  // Besides the rows there are two positions that hold no row, one before the first and one after
  // the last; a getter has nothing to read at either.
  virtual bool IsAfterLast() = 0;
  virtual bool IsFirst() = 0;
  virtual bool IsLast() = 0;
  virtual void BeforeFirst() = 0;
  virtual void AfterLast() = 0;
  // First and Last return a bool because an empty result has no row to stop on, while BeforeFirst
  // and AfterLast lead to positions without a row and so return nothing.
  virtual bool First() = 0;
  virtual bool Last() = 0;
  // Current row number, 0 before the first row.
  virtual int GetRow() = 0;
  // True when positioned on a row.
  virtual bool MoveAbsolute(int row) = 0;
  // Counts from the current row and may be negative: from row 5 a step of -2 leads to row 3.
  virtual bool MoveRelative(int rows) = 0;
  virtual bool Previous() = 0;

  virtual void SetFetchDirection(TZFetchDirection value) = 0;
  virtual TZFetchDirection GetFetchDirection() = 0;
  virtual void SetFetchSize(int value) = 0;
  virtual int GetFetchSize() = 0;
  virtual TZResultSetType GetType() = 0;
  virtual TZResultSetConcurrency GetConcurrency() = 0;
  virtual TZUpdatesMode GetPostUpdates() = 0;
  virtual TZUpdatesMode GetLocateUpdates() = 0;

  // The three answers concern the current row, so position the cursor before asking.
  virtual bool RowUpdated() = 0;
  virtual bool RowInserted() = 0;
  virtual bool RowDeleted() = 0;

  // --- updaters by column number; the streams are read, the caller keeps them
  virtual void UpdateNull(int columnIndex) = 0;
  // An updater changes the row only in the result set. The change goes further with UpdateRow, or
  // InsertRow for a new row, and CancelRowUpdates drops it while that has not happened.
  virtual void UpdateBoolean(int columnIndex, bool value) = 0;
  // The same narrow signed ranges hold as for the parameter setters, -128 to 127 here and -32768
  // to 32767 for UpdateShort.
  virtual void UpdateByte(int columnIndex, std::int8_t value) = 0;
  virtual void UpdateShort(int columnIndex, std::int16_t value) = 0;
  virtual void UpdateInt(int columnIndex, int value) = 0;
  virtual void UpdateLong(int columnIndex, std::int64_t value) = 0;
  virtual void UpdateFloat(int columnIndex, float value) = 0;
  virtual void UpdateDouble(int columnIndex, double value) = 0;
  virtual void UpdateBigDecimal(int columnIndex, long double value) = 0;
  // The text ends at the first zero byte, as no length is passed; UpdateString has no such limit.
  virtual void UpdatePChar(int columnIndex, const char* value) = 0;
  virtual void UpdateString(int columnIndex, const AnsiString& value) = 0;
  virtual void UpdateUnicodeString(int columnIndex, const WideString& value) = 0;
  virtual void UpdateBytes(int columnIndex, const TByteDynArray& value) = 0;
  virtual void UpdateDate(int columnIndex, TDateTime value) = 0;
  virtual void UpdateTime(int columnIndex, TDateTime value) = 0;
  virtual void UpdateTimestamp(int columnIndex, TDateTime value) = 0;
  virtual void UpdateAsciiStream(int columnIndex, TStream* value) = 0;
  virtual void UpdateUnicodeStream(int columnIndex, TStream* value) = 0;
  virtual void UpdateBinaryStream(int columnIndex, TStream* value) = 0;
  virtual void UpdateValue(int columnIndex, const TZVariant& value) = 0;

  // --- updaters by column name
  virtual void UpdateNullByName(const AnsiString& columnName);
  // The column is looked up before the by-number updater is called, so an unknown name throws with
  // the row still unchanged.
  virtual void UpdateBooleanByName(const AnsiString& columnName, bool value);
  virtual void UpdateByteByName(const AnsiString& columnName, std::int8_t value);
  virtual void UpdateShortByName(const AnsiString& columnName, std::int16_t value);
  virtual void UpdateIntByName(const AnsiString& columnName, int value);
  virtual void UpdateLongByName(const AnsiString& columnName, std::int64_t value);
  virtual void UpdateFloatByName(const AnsiString& columnName, float value);
  virtual void UpdateDoubleByName(const AnsiString& columnName, double value);
  virtual void UpdateBigDecimalByName(const AnsiString& columnName, long double value);
  virtual void UpdatePCharByName(const AnsiString& columnName, const char* value);
  virtual void UpdateStringByName(const AnsiString& columnName, const AnsiString& value);
  virtual void UpdateUnicodeStringByName(const AnsiString& columnName, const WideString& value);
  virtual void UpdateBytesByName(const AnsiString& columnName, const TByteDynArray& value);
  virtual void UpdateDateByName(const AnsiString& columnName, TDateTime value);
  virtual void UpdateTimeByName(const AnsiString& columnName, TDateTime value);
  virtual void UpdateTimestampByName(const AnsiString& columnName, TDateTime value);
  // The stream goes on to the by-number form, which only reads it, so it stays with the caller.
  virtual void UpdateAsciiStreamByName(const AnsiString& columnName, TStream* value);
  virtual void UpdateUnicodeStreamByName(const AnsiString& columnName, TStream* value);
  virtual void UpdateBinaryStreamByName(const AnsiString& columnName, TStream* value);
  virtual void UpdateValueByName(const AnsiString& columnName, const TZVariant& value);

  // --- row changes
  virtual void InsertRow() = 0;
  // Applies the pending changes to the current row; call it before moving the cursor away from
  // that row.
  virtual void UpdateRow() = 0;
  virtual void DeleteRow() = 0;
  virtual void RefreshRow() = 0;
  virtual void CancelRowUpdates() = 0;
  // A new row is built in a fixed order: this call, the updaters, InsertRow, then MoveToCurrentRow
  // to return to the row that was current before. Without this first step the updaters would write
  // to an existing row.
  virtual void MoveToInsertRow() = 0;
  virtual void MoveToCurrentRow() = 0;
  // Negative, zero or positive as row1 sorts before, with or after row2;
  // columnDirs holds one flag per column, true = ascending.
  virtual int CompareRows(int row1, int row2, const TZIntegerDynArray& columnIndices,
                          const TZBooleanDynArray& columnDirs) = 0;
  virtual Ref<IZStatement> GetStatement() = 0;

  // FindColumn, or EZSQLException "Column with name "%s" was not found".
  int GetColumnIndex(const AnsiString& columnName);
};

// The description of a result's columns; column numbers are 1-based.
class IZResultSetMetadata : public virtual IZInterface {
public:
  // Columns run from 1 up to and including this count, so a loop written from 0 to count - 1 would
  // ask for a column that doesn't exist and miss the last one.
  virtual int GetColumnCount() = 0;
  virtual bool IsAutoIncrement(int column) = 0;
  virtual bool IsCaseSensitive(int column) = 0;
  virtual bool IsSearchable(int column) = 0;
  virtual bool IsCurrency(int column) = 0;
  // An enumeration instead of a bool leaves room for the case that the server doesn't say.
  virtual TZColumnNullableType IsNullable(int column) = 0;
  virtual bool IsSigned(int column) = 0;
  virtual int GetColumnDisplaySize(int column) = 0;
  // The label is what the query calls the column, the name what its table calls it: "select id as
  // n" gives label n and name id. Build updates from the name and headings from the label.
  virtual AnsiString GetColumnLabel(int column) = 0;
  virtual AnsiString GetColumnName(int column) = 0;
  virtual AnsiString GetSchemaName(int column) = 0;
  // For an exact number the precision counts all digits and the scale those after the point, so
  // 123.45 needs precision 5 and scale 2.
  virtual int GetPrecision(int column) = 0;
  virtual int GetScale(int column) = 0;
  // Together with the schema and catalogue names this locates the source table; a computed column
  // such as a sum has none.
  virtual AnsiString GetTableName(int column) = 0;
  virtual AnsiString GetCatalogName(int column) = 0;
  virtual TZSQLType GetColumnType(int column) = 0;
  // A text column that holds an exact number's decimal text.
  virtual bool IsDecimalText(int column) = 0;
  // A text column whose values may be longer than its precision.
  virtual bool IsTextOfAnyLength(int column) = 0;
  // The column's table occurs more than once in the query.
  virtual bool IsTableRepeated(int column) = 0;
  // The server's own word for the type. Code that branches on types should use GetColumnType,
  // whose values are common to the drivers.
  virtual AnsiString GetColumnTypeName(int column) = 0;
  virtual bool IsReadOnly(int column) = 0;
  // IsDefinitelyWritable is the stricter of the two: here a write may succeed, there it is
  // promised to.
  virtual bool IsWritable(int column) = 0;
  virtual bool IsDefinitelyWritable(int column) = 0;
  virtual AnsiString GetDefaultValue(int column) = 0;
  // Needed beside GetDefaultValue, because an empty text there can't show whether a default
  // exists.
  virtual bool HasDefaultValue(int column) = 0;
};

// A large value. Empty means NULL; a value of length 0 is not empty.
class IZBlob : public virtual IZInterface {
public:
  // Use this to test for NULL, not the length: a NULL gives true here and a length of -1, a value
  // without content gives false and a length of 0.
  virtual bool IsEmpty() = 0;
  virtual bool IsUpdated() = 0;
  // Bytes, -1 when empty.
  virtual int GetLength() = 0;
  virtual AnsiString GetString() = 0;
  virtual void SetString(const AnsiString& value) = 0;
  // GetLength counts bytes, so it need not agree with the number of characters returned here.
  virtual WideString GetUnicodeString() = 0;
  virtual void SetUnicodeString(const WideString& value) = 0;
  // Returned by value: altering the array leaves the blob as it was until SetBytes puts it back.
  virtual TByteDynArray GetBytes() = 0;
  virtual void SetBytes(const TByteDynArray& value) = 0;
  // A new stream owned by the caller.
  virtual std::unique_ptr<TStream> GetStream() = 0;
  // Reads the stream; null clears the value.
  virtual void SetStream(TStream* value) = 0;
  // Leads to NULL, not to a value of length 0.
  virtual void Clear() = 0;
  // Holders of the same Ref share one blob and see each other's changes; a clone is the way to get
  // one that can be changed separately.
  virtual Ref<IZBlob> Clone() = 0;
};

// A server-side sequence of numbers.
class IZSequence : public virtual IZInterface {
public:
  virtual AnsiString GetName() = 0;
  virtual int GetBlockSize() = 0;
  virtual void SetName(const AnsiString& value) = 0;
  virtual void SetBlockSize(int value) = 0;
  virtual std::int64_t GetCurrentValue() = 0;
  // Advances the sequence on the server, so two calls give two different numbers. Keep the result
  // if it is needed again.
  virtual std::int64_t GetNextValue() = 0;
  // SQL expressions that yield the current and the next value.
  virtual AnsiString GetCurrentValueSQL() = 0;
  // As an expression it can stand inside an INSERT, where the server draws the number itself and
  // no separate query is needed.
  virtual AnsiString GetNextValueSQL() = 0;
  virtual Ref<IZConnection> GetConnection() = 0;
};

// Capability questions and catalogue queries of a connection's server. The
// base class of the metadata gives every capability its default answer; a
// driver overrides what its server does differently. Limits are 0 when none
// is known. Catalogue results have fixed layouts; an argument named ...Pattern
// may hold LIKE wildcards.
class IZDatabaseMetadata : public virtual IZInterface {
public:
  // --- capabilities
  virtual bool AllProceduresAreCallable() = 0;
  virtual bool AllTablesAreSelectable() = 0;
  virtual AnsiString GetURL() = 0;
  virtual AnsiString GetUserName() = 0;
  virtual bool IsReadOnly() = 0;
  // High and low follow the sort direction, start and end don't: where nulls sort high they come
  // last in ascending order and first in descending order, while nulls sorted at the end come last
  // in both.
  virtual bool NullsAreSortedHigh() = 0;
  virtual bool NullsAreSortedLow() = 0;
  virtual bool NullsAreSortedAtStart() = 0;
  virtual bool NullsAreSortedAtEnd() = 0;
  virtual AnsiString GetDatabaseProductName() = 0;
  virtual AnsiString GetDatabaseProductVersion() = 0;
  virtual AnsiString GetDriverName() = 0;
  virtual AnsiString GetDriverVersion() = 0;
  // The parts as numbers, so that a comparison needs no parsing of the text from GetDriverVersion.
  virtual int GetDriverMajorVersion() = 0;
  virtual int GetDriverMinorVersion() = 0;
  virtual bool UsesLocalFiles() = 0;
  virtual bool UsesLocalFilePerTable() = 0;
  virtual bool SupportsMixedCaseIdentifiers() = 0;
  // The Stores answers steer TZDefaultIdentifierConvertor. If this one is true, a lower-case name
  // gets quotes in NeedsQuoting, and Unquote turns an unquoted name to upper case unless the mixed
  // or lower answer is true as well. A driver that overrides one of them changes the SQL generated
  // for its names.
  virtual bool StoresUpperCaseIdentifiers() = 0;
  virtual bool StoresLowerCaseIdentifiers() = 0;
  virtual bool StoresMixedCaseIdentifiers() = 0;
  virtual bool SupportsMixedCaseQuotedIdentifiers() = 0;
  // The answers for quoted names are read only when Unquote has taken quotes off; they have no
  // part in deciding whether a name needs quoting.
  virtual bool StoresUpperCaseQuotedIdentifiers() = 0;
  virtual bool StoresLowerCaseQuotedIdentifiers() = 0;
  virtual bool StoresMixedCaseQuotedIdentifiers() = 0;
  // The opening quote and, when it differs, the closing one.
  virtual AnsiString GetIdentifierQuoteString() = 0;
  // Comma-separated lists.
  virtual AnsiString GetSQLKeywords() = 0;
  virtual AnsiString GetNumericFunctions() = 0;
  virtual AnsiString GetStringFunctions() = 0;
  virtual AnsiString GetSystemFunctions() = 0;
  virtual AnsiString GetTimeDateFunctions() = 0;
  // The text that makes % or _ stand for itself in an argument named ...Pattern.
  virtual AnsiString GetSearchStringEscape() = 0;
  // TZDefaultIdentifierConvertor does not read this list: a name with $ in it counts as a special
  // case there and is quoted even if the server would take it bare.
  virtual AnsiString GetExtraNameCharacters() = 0;
  virtual bool SupportsAlterTableWithAddColumn() = 0;
  virtual bool SupportsAlterTableWithDropColumn() = 0;
  virtual bool SupportsColumnAliasing() = 0;
  virtual bool NullPlusNonNullIsNull() = 0;
  virtual bool SupportsConvert() = 0;
  // The direction matters, as a server may convert a number to text but not every text to a
  // number.
  virtual bool SupportsConvertForTypes(TZSQLType fromType, TZSQLType toType) = 0;
  virtual bool SupportsTableCorrelationNames() = 0;
  virtual bool SupportsDifferentTableCorrelationNames() = 0;
  virtual bool SupportsExpressionsInOrderBy() = 0;
  virtual bool SupportsOrderByUnrelated() = 0;
  virtual bool SupportsGroupBy() = 0;
  virtual bool SupportsGroupByUnrelated() = 0;
  virtual bool SupportsGroupByBeyondSelect() = 0;
  virtual bool SupportsLikeEscapeClause() = 0;
  virtual bool SupportsMultipleResultSets() = 0;
  virtual bool SupportsMultipleTransactions() = 0;
  virtual bool SupportsNonNullableColumns() = 0;
  // The three grammar levels build on one another, so a driver that answers true for a higher one
  // should do so for those below it.
  virtual bool SupportsMinimumSQLGrammar() = 0;
  virtual bool SupportsCoreSQLGrammar() = 0;
  virtual bool SupportsExtendedSQLGrammar() = 0;
  virtual bool SupportsANSI92EntryLevelSQL() = 0;
  virtual bool SupportsANSI92IntermediateSQL() = 0;
  virtual bool SupportsANSI92FullSQL() = 0;
  virtual bool SupportsIntegrityEnhancementFacility() = 0;
  // Full outer joins are the widest support and limited ones the narrowest, so a server with full
  // support has the limited kind too.
  virtual bool SupportsOuterJoins() = 0;
  virtual bool SupportsFullOuterJoins() = 0;
  virtual bool SupportsLimitedOuterJoins() = 0;
  virtual AnsiString GetSchemaTerm() = 0;
  virtual AnsiString GetProcedureTerm() = 0;
  virtual AnsiString GetCatalogTerm() = 0;
  // Read together with GetCatalogSeparator: at the start with "." gives db.orders, at the end with
  // "@" gives orders@db.
  virtual bool IsCatalogAtStart() = 0;
  virtual AnsiString GetCatalogSeparator() = 0;
  // Support is asked per kind of statement, because a server may take a qualified name in a SELECT
  // yet refuse it in another place. Code that builds a name must ask the question for the
  // statement it is building.
  virtual bool SupportsSchemasInDataManipulation() = 0;
  virtual bool SupportsSchemasInProcedureCalls() = 0;
  virtual bool SupportsSchemasInTableDefinitions() = 0;
  virtual bool SupportsSchemasInIndexDefinitions() = 0;
  virtual bool SupportsSchemasInPrivilegeDefinitions() = 0;
  virtual bool SupportsCatalogsInDataManipulation() = 0;
  virtual bool SupportsCatalogsInProcedureCalls() = 0;
  virtual bool SupportsCatalogsInTableDefinitions() = 0;
  virtual bool SupportsCatalogsInIndexDefinitions() = 0;
  virtual bool SupportsCatalogsInPrivilegeDefinitions() = 0;
  virtual bool SupportsPositionedDelete() = 0;
  virtual bool SupportsPositionedUpdate() = 0;
  virtual bool SupportsSelectForUpdate() = 0;
  virtual bool SupportsStoredProcedures() = 0;
  virtual bool SupportsSubqueriesInComparisons() = 0;
  virtual bool SupportsSubqueriesInExists() = 0;
  virtual bool SupportsSubqueriesInIns() = 0;
  virtual bool SupportsSubqueriesInQuantifieds() = 0;
  virtual bool SupportsCorrelatedSubqueries() = 0;
  virtual bool SupportsUnion() = 0;
  virtual bool SupportsUnionAll() = 0;
  // If false, rows not yet fetched are lost at a commit, so a reader must fetch them all before
  // committing.
  virtual bool SupportsOpenCursorsAcrossCommit() = 0;
  virtual bool SupportsOpenCursorsAcrossRollback() = 0;
  virtual bool SupportsOpenStatementsAcrossCommit() = 0;
  virtual bool SupportsOpenStatementsAcrossRollback() = 0;
  // Check that a limit is above 0 before comparing with it; taken literally, an unknown limit of 0
  // would reject every length.
  virtual int GetMaxBinaryLiteralLength() = 0;
  virtual int GetMaxCharLiteralLength() = 0;
  virtual int GetMaxColumnNameLength() = 0;
  virtual int GetMaxColumnsInGroupBy() = 0;
  virtual int GetMaxColumnsInIndex() = 0;
  virtual int GetMaxColumnsInOrderBy() = 0;
  virtual int GetMaxColumnsInSelect() = 0;
  virtual int GetMaxColumnsInTable() = 0;
  virtual int GetMaxConnections() = 0;
  virtual int GetMaxCursorNameLength() = 0;
  virtual int GetMaxIndexLength() = 0;
  virtual int GetMaxSchemaNameLength() = 0;
  virtual int GetMaxProcedureNameLength() = 0;
  virtual int GetMaxCatalogNameLength() = 0;
  virtual int GetMaxRowSize() = 0;
  // Qualifies GetMaxRowSize: if false, large values are left out when a row is measured against
  // that limit.
  virtual bool DoesMaxRowSizeIncludeBlobs() = 0;
  virtual int GetMaxStatementLength() = 0;
  virtual int GetMaxStatements() = 0;
  virtual int GetMaxTableNameLength() = 0;
  virtual int GetMaxTablesInSelect() = 0;
  virtual int GetMaxUserNameLength() = 0;
  virtual TZTransactIsolationLevel GetDefaultTransactionIsolation() = 0;
  virtual bool SupportsTransactions() = 0;
  virtual bool SupportsTransactionIsolationLevel(TZTransactIsolationLevel level) = 0;
  virtual bool SupportsDataDefinitionAndDataManipulationTransactions() = 0;
  virtual bool SupportsDataManipulationTransactionsOnly() = 0;
  // If true, a CREATE in the middle of a transaction commits the changes made before it, and a
  // later Rollback no longer undoes them.
  virtual bool DataDefinitionCausesTransactionCommit() = 0;
  virtual bool DataDefinitionIgnoredInTransactions() = 0;

  // --- catalogue queries
  virtual Ref<IZResultSet> GetProcedures(const AnsiString& catalog, const AnsiString& schemaPattern,
                                         const AnsiString& procedureNamePattern) = 0;
  virtual Ref<IZResultSet> GetProcedureColumns(const AnsiString& catalog, const AnsiString& schemaPattern,
                                               const AnsiString& procedureNamePattern,
                                               const AnsiString& columnNamePattern) = 0;
  // The types list narrows the result to certain kinds of table; GetTableTypes gives the words
  // that can be used in it.
  virtual Ref<IZResultSet> GetTables(const AnsiString& catalog, const AnsiString& schemaPattern,
                                     const AnsiString& tableNamePattern, const TZStringDynArray& types) = 0;
  virtual Ref<IZResultSet> GetSchemas() = 0;
  virtual Ref<IZResultSet> GetCatalogs() = 0;
  virtual Ref<IZResultSet> GetTableTypes() = 0;
  virtual Ref<IZResultSet> GetColumns(const AnsiString& catalog, const AnsiString& schemaPattern,
                                      const AnsiString& tableNamePattern, const AnsiString& columnNamePattern) = 0;
  // The schema and table are exact names here and only the column argument is a pattern, so escape
  // wildcards in the last argument alone.
  virtual Ref<IZResultSet> GetColumnPrivileges(const AnsiString& catalog, const AnsiString& schema,
                                               const AnsiString& table, const AnsiString& columnNamePattern) = 0;
  virtual Ref<IZResultSet> GetTablePrivileges(const AnsiString& catalog, const AnsiString& schemaPattern,
                                              const AnsiString& tableNamePattern) = 0;
  virtual Ref<IZResultSet> GetBestRowIdentifier(const AnsiString& catalog, const AnsiString& schema,
                                                const AnsiString& table, int scope, bool nullable) = 0;
  virtual Ref<IZResultSet> GetVersionColumns(const AnsiString& catalog, const AnsiString& schema,
                                             const AnsiString& table) = 0;
  // A key made of two columns gives two rows, so a reader must gather the rows before it has the
  // whole key.
  virtual Ref<IZResultSet> GetPrimaryKeys(const AnsiString& catalog, const AnsiString& schema,
                                          const AnsiString& table) = 0;
  // If orders refers to customers, the link is an imported key when asked for orders and an
  // exported key when asked for customers; GetCrossReference takes both tables and gives the links
  // between them alone.
  virtual Ref<IZResultSet> GetImportedKeys(const AnsiString& catalog, const AnsiString& schema,
                                           const AnsiString& table) = 0;
  virtual Ref<IZResultSet> GetExportedKeys(const AnsiString& catalog, const AnsiString& schema,
                                           const AnsiString& table) = 0;
  virtual Ref<IZResultSet> GetCrossReference(const AnsiString& primaryCatalog, const AnsiString& primarySchema,
                                             const AnsiString& primaryTable, const AnsiString& foreignCatalog,
                                             const AnsiString& foreignSchema, const AnsiString& foreignTable) = 0;
  virtual Ref<IZResultSet> GetTypeInfo() = 0;
  // With unique set, other indexes are left out; with approximate set, the statistics may be out
  // of date, which can spare the server the work of computing them.
  virtual Ref<IZResultSet> GetIndexInfo(const AnsiString& catalog, const AnsiString& schema,
                                        const AnsiString& table, bool unique, bool approximate) = 0;
  virtual Ref<IZResultSet> GetSequences(const AnsiString& catalog, const AnsiString& schemaPattern,
                                        const AnsiString& sequenceNamePattern) = 0;

  virtual bool SupportsResultSetType(TZResultSetType type) = 0;
  // Takes the type as well because a server may allow updates on one kind of cursor and not on
  // another.
  virtual bool SupportsResultSetConcurrency(TZResultSetType type, TZResultSetConcurrency concurrency) = 0;
  virtual bool SupportsBatchUpdates() = 0;
  virtual Ref<IZResultSet> GetUDTs(const AnsiString& catalog, const AnsiString& schemaPattern,
                                   const AnsiString& typeNamePattern, const TZIntegerDynArray& types) = 0;
  virtual Ref<IZConnection> GetConnection() = 0;
  // Returned as an interface, so a driver whose names follow other rules can supply a convertor of
  // its own.
  virtual Ref<IZIdentifierConvertor> GetIdentifierConvertor() = 0;
  // Catalogue results kept in the cache don't follow later changes, so call this after creating or
  // altering tables.
  virtual void ClearCache() = 0;
  virtual void ClearCacheEntry(const AnsiString& key) = 0;
  // For a literal name passed to a ...Pattern argument: left as it is, my_table also matches
  // myXtable, since _ stands for any one character in LIKE.
  virtual AnsiString AddEscapeCharToWildcards(const AnsiString& pattern) = 0;
};
