// The native MySQL cursor: a result taken from the client library, stored
// whole or streamed row by row, with its columns described from the library's
// field descriptors and every value read from the column text the library
// delivers. Updatable or scrolled streamed results are cached by the
// statement on top of this one.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sql/core/dbc/abstract_result_set.h"
#include "sql/core/dbc/cached_result_set.h"
#include "sql/drivers/mysql/mysql_plain_driver.h"
#include "sql/drivers/mysql/mysql_result_handle.h"
#include "sql/drivers/mysql/mysql_result_text.h"
#include "sql/core/sysutils.h"

inline constexpr char SZUnknownMySQLDataType[] = "Unknown MySQL data type!";
inline constexpr char SZStreamedQuestionMark[] =
    "The value \"%s\" of column %s in row %s cannot be read exactly: while the rows of a streamed result come,"
    " the server cannot be asked whether column %s of table %s sends other bytes as \"?\" as well";
inline constexpr char SZColumnSentAlike[] =
    "The value \"%s\" of column %s in row %s cannot be read exactly: column %s of table %s holds bytes with no"
    " character in its character set %s, which the server sends as \"?\" as well";
inline constexpr char SZUntracedQuestionMark[] =
    "The value \"%s\" of column %s in row %s cannot be read exactly: the server sends \"?\" also for bytes with"
    " no character in UTF-8, and the column is no table's column whose bytes could be checked (a computed"
    " column, a derived table, a common table expression); read its bytes (CAST AS BINARY) or the table's column";
inline constexpr char SZStreamedFloat[] =
    "The FLOAT %s of column %s in row %s cannot be read exactly: the server sends it rounded to six digits, and"
    " while the rows of a streamed result come it cannot be asked whether column %s of table %s holds values"
    " these digits do not give back; read it as CAST(... AS DOUBLE)";
inline constexpr char SZFloatSentRounded[] =
    "The FLOAT %s of column %s in row %s cannot be read exactly: the server sends it rounded to six digits, and"
    " column %s of table %s holds a value these digits do not give back; read it as CAST(... AS DOUBLE)";
inline constexpr char SZUntracedFloat[] =
    "The FLOAT %s of column %s in row %s cannot be read exactly: the server sends it rounded to six digits, and"
    " the column is no table's column whose values could be checked; read it as CAST(... AS DOUBLE)";

// The column type of a field descriptor; raises the platform's Exception
// "Unknown MySQL data type!" for a type code the driver does not know.
// A text field's declared length counts bytesPerCharacter bytes a character.
TZSQLType ConvertMySQLFieldToSQLType(IZMySQLPlainDriver* plainDriver, MYSQL_FIELD* field, int flags,
                                     int bytesPerCharacter = 1);

// Column types come from the catalogue where the SELECT names table columns;
// a streamed result keeps the library's descriptions while its rows come.
class TZMySQLResultSetMetadata : public TZAbstractResultSetMetadata {
public:
  TZMySQLResultSetMetadata(Ref<IZDatabaseMetadata> metadata, const AnsiString& sql,
                           TZAbstractResultSet* parentResultSet, bool streamed);

  // The streamed result's last row has been read and its session is free:
  // the descriptions are completed from the catalogue at their first need,
  // as a stored result's are (a change to write needs the column names,
  // what may be written and the types the table's columns take).
  void StreamEnded();

  TZSQLType GetColumnType(int column) override;
  // The numbers a number column keeps as its field declares them: an
  // integer's by its width and sign, a YEAR's, a DECIMAL's or a fixed FLOAT's
  // or DOUBLE's by its digits. False for any other column (a FLOAT or a
  // DOUBLE of any value).
  bool DeclaredRange(int column, TZKeptRange& range) const;
  // The bits a BIT column keeps; 0 for any other column.
  int DeclaredBits(int column) const;
  // Column's range (1-based; empty texts for none) and bits (0 for none).
  // Set as the columns are described.
  void SetDeclared(int column, TZKeptRange range, int bits);

protected:
  // A column the server gives no table (computed, or a UNION's, whose rows
  // may come from any of its SELECTs) keeps that description: it is no
  // table's column, whatever the statement's first SELECT names there.
  void LoadColumn(int columnIndex, TZColumnInfo& columnInfo, IZSelectSchema* selectSchema) override;

private:
  struct TZDeclared {
    TZKeptRange range;
    int bits = 0;
  };
  std::vector<TZDeclared> declared_;  // per column
  bool streaming_;  // rows still to come: the session cannot be asked
};

class TZMySQLResultSet final : public TZAbstractResultSet {
public:
  // Takes the session's current result (UseResult streams it) and opens.
  TZMySQLResultSet(Ref<IZMySQLPlainDriver> plainDriver, const Ref<IZStatement>& statement, const AnsiString& sql,
                   MYSQL* handle, bool useResult);

  void Open() override;
  void Close() override;
  bool Next() override;
  // Stored results only; a negative row counts from the end.
  bool MoveAbsolute(int row) override;

  bool IsNull(int columnIndex) override;
  const char* GetPChar(int columnIndex) override;
  AnsiString GetString(int columnIndex) override;
  // The text widened from the UTF-8 the server sends, or from the session's
  // code page.
  WideString GetUnicodeString(int columnIndex) override;
  bool Utf8Session() const { return utf8_; }
  bool GetBoolean(int columnIndex) override;
  std::int8_t GetByte(int columnIndex) override;
  std::int16_t GetShort(int columnIndex) override;
  int GetInt(int columnIndex) override;
  std::int64_t GetLong(int columnIndex) override;
  float GetFloat(int columnIndex) override;
  double GetDouble(int columnIndex) override;
  long double GetBigDecimal(int columnIndex) override;
  TByteDynArray GetBytes(int columnIndex) override;
  // Zero dates ("0000-00-00 ...") read as null.
  TDateTime GetDate(int columnIndex) override;
  // Midnight is a value, never null.
  TDateTime GetTime(int columnIndex) override;
  TDateTime GetTimestamp(int columnIndex) override;
  std::unique_ptr<TStream> GetAsciiStream(int columnIndex) override;
  std::unique_ptr<TStream> GetUnicodeStream(int columnIndex) override;
  std::unique_ptr<TStream> GetBinaryStream(int columnIndex) override;
  Ref<IZBlob> GetBlob(int columnIndex) override;

  // Writes the current row into a fresh row buffer of a cache laid out by
  // columns: numbers, texts and dates straight from the row's texts, every
  // other value through the getters, so each value is the one the getters
  // give. A value refused by name is marked so in the row and its refusal
  // kept in refusals: the row stays, with its other values.
  void StoreRow(TZRowAccessor& dest, const TZColumnInfoList& columns, TZRowRefusals& refusals);
  // The rows a stored result holds; 0 for a streamed one, which cannot know.
  int StoredRowCount() const { return useResult_ ? 0 : LastRowNo; }
  bool Streamed() const { return useResult_; }
  // Reads and drops a streamed result's rows still to come (those past
  // MaxRows, once the rows wanted are read), so that its session is free.
  // Nothing for a stored result or a stream read to its end.
  void ReadOut();

private:
  // The column text of the current row as the library gives it, setting
  // LastWasNull.
  std::string_view LibraryText(int columnIndex);
  // The column text of the current row (null for NULL) and its length,
  // setting LastWasNull.
  const char* ColumnText(int columnIndex, std::size_t* length = nullptr);
  // The text the library gave for the column as the session's program reads
  // it: converted from UTF-8 (length with it) where the server sends UTF-8
  // to a program in the ANSI code page; a character it lacks is refused by
  // the column's name, its row and the character, and so is a text that is
  // no UTF-8.
  const char* SessionText(int columnIndex, const char* text, std::size_t& length);
  [[noreturn]] void RaiseNotUtf8(int columnIndex, const TUtf8Refusal& refusal);
  // A column or table name of the field descriptors, converted like a text.
  AnsiString ResultName(const char* name);
  // ColumnText after the conversion check for resultType.
  const char* CheckedText(int columnIndex, TZSQLType resultType);
  // Refuses by name a text that the column's type does not hold (a date
  // no date value holds, a flag neither 'Y' nor 'N').
  [[noreturn]] void RaiseNotHeld(int columnIndex, const char* text, const char* what);
  void CheckFlag(int columnIndex, const char* text);
  // The column's whole number as a T; a text that is no whole number, or
  // one T cannot hold, is refused by name, as `what`.
  template <typename T>
  T WholeNumber(int columnIndex, TZSQLType type, const char* what);
  void AddColumn(MYSQL_FIELD* field);
  // The stream's last row is read: its session is free for the catalogue.
  void EndStream();
  TZMySQLResultSetMetadata* described_;  // the metadata, which the result set owns

  // A column whose values the server may send alike for different stored
  // values: a text, where it sends "?" for bytes that have no character in
  // the column's character set, and a FLOAT, which it sends rounded to six
  // digits. A row condition built from such a value would name another row
  // and a write-back would store another value. A value that may stand for
  // others is read only where the table's column holds no other value sent
  // alike; else it is refused by name. The server is asked once a column,
  // at its first such value (a text's first "?"), so a read without one
  // costs nothing.
  struct TZValueOrigin {
    // None: nothing to check (no text or FLOAT, a character set with a
    // character for every value, a column sending no value alike).
    // Streamed: a table's column in a streamed result, whose session cannot
    // be asked while the rows come. Untraced: no table's column the server
    // can be asked about (a computed column, a derived table, a common
    // table expression).
    enum class TState : std::uint8_t { None, Unknown, Lossy, Streamed, Untraced };
    TState State = TState::None;
    bool Float = false;  // a FLOAT sent with six digits, else a text
    AnsiString Database, Table, Column;  // as the program names them
    AnsiString Charset;  // of the table's text column, once Lossy
    // The texts, as sent, of the column's values sent alike with others.
    std::set<std::string, std::less<>> SentAlike;
    AnsiString Name() const;  // "database.table"
    AnsiString From() const;  // quoted for a statement
  };
  // Whether the column's text may stand for other values: then CheckSentAlike.
  bool MaySendAlike(int i, std::string_view text) const {
    const TZValueOrigin& origin = origins_[i];
    return origin.State != TZValueOrigin::TState::None && (origin.Float || text.find('?') != std::string_view::npos);
  }
  // Refuses, by the column's name and the table's, a value that other
  // values of the column are sent as too, or that cannot be checked.
  void CheckSentAlike(int columnIndex, std::string_view text);
  // Settles an Unknown origin: None, Lossy or Untraced.
  void ListSentAlike(TZValueOrigin& origin);
  std::vector<TZValueOrigin> origins_;  // per column

  MYSQL* handle_;
  MYSQL_ROW rowHandle_ = nullptr;
  Ref<IZMySQLPlainDriver> plainDriver_;
  TZMySQLResultHandle queryHandle_;  // after the driver that frees it
  bool useResult_;
  bool streamEnded_ = false;  // the stream's last row has been read
  bool utf8_ = false;  // the session's texts are UTF-8
  // The server sends texts in UTF-8 to a session in the ANSI code page.
  bool utf8Results_ = false;
  bool describing_ = false;  // a SHOW statement's list: what the page lacks reads as "?"
  // The statement's common table expressions and derived tables, unquoted:
  // the server names one as the table of its columns, and a table of the
  // same name may exist, holding other rows.
  std::vector<AnsiString> queryNames_;
  std::vector<bool> convertText_;       // per column: a text to convert
  std::vector<AnsiString> converted_;  // per column: its converted text in this row

  // How StoreRow writes a column's text into a cache row: straight into the
  // slot for the common types the row holds as the column's own, else
  // through the general store. Decided once for a cache's row layout, not
  // once a value.
  enum class TZStoreKind : std::uint8_t { General, Integer, Long, Double, Text, Moment };
  struct TZStoreStep {
    TZStoreKind Kind = TZStoreKind::General;
    bool Convert = false;  // a UTF-8 text to convert first
    TZSQLType Type = stUnknown;  // the cache's type of the column
    TZSqlDayMemo Day;  // the day of the column's last moment
  };
  void PlanStore(const TZRowAccessor& dest, const TZColumnInfoList& columns);
  // Stores the text of column i (0-based) of the current row as the plan says.
  // Inline in StoreRow's loop, its only caller, which runs it for every value.
  [[gnu::always_inline]] inline void StoreValue(int i, const char* text, std::size_t length, TZRowAccessor& dest,
                  const TZRowAccessor::TZRowSlots& slots);
  std::vector<TZStoreStep> storePlan_;
  // The row layout (the accessor's column types) the plan was made for.
  const TZSQLType* planTypes_ = nullptr;
};

// The cache of a MySQL result: rows from the cursor's StoreRow. On a UTF-8
// session the cache keeps a text column as the server sent it, in UTF-8, so a
// wide text goes in and comes out through UTF-8 rather than the ANSI code page.
class TZMySQLCachedResultSet final : public TZNativeCachedResultSet<TZMySQLResultSet> {
public:
  TZMySQLCachedResultSet(const Ref<TZMySQLResultSet>& resultSet, const AnsiString& sql,
                         const Ref<IZCachedResolver>& resolver)
      : TZNativeCachedResultSet(resultSet, sql, resolver), utf8_(resultSet->Utf8Session()) {}

  WideString GetUnicodeString(int columnIndex) override;
  void UpdateUnicodeString(int columnIndex, const WideString& value) override;
  // A streamed result's rows still to come are read into the cache first:
  // whatever the resolver sends needs the session, which the stream keeps
  // busy, and the column descriptions it writes by need the catalogue.
  void PostUpdates() override;

private:
  bool Utf8Text(int columnIndex);

  bool utf8_;
};
