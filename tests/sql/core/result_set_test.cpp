// The result-set base, blobs, column descriptions and the result-set
// metadata: checks and their messages, lookups by label, values by column
// type, row comparison, streams, and who keeps whom alive between a
// statement and its results.

#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "sql/core/dbc/abstract_result_set.h"
#include "sql/core/dbc/abstract_statement.h"
#include "sql/core/dbc/blobs.h"
#include "sql/core/sql_exception.h"
#include "tests/sql/core/fake/fake_driver.h"
#include "tests/sql/core/sql_error.h"

namespace {

// Checks the abstract result set, the blob classes and the column metadata, using small
// stand-alone doubles instead of a database. RowsResultSet serves rows from memory and opens
// itself on construction, while RowsStatement answers queries with one such result set that holds
// a reference back to it. Columns and rows are both numbered from 1, and the cursor also uses 0
// for before the first row and the row count plus 1 for after the last. Each double counts its
// live objects in a static, so the lifetime tests can see when a release really destroys
// something.
struct Column {
  AnsiString label;
  TZSQLType type;
};

TZVariant Int(std::int64_t v) {
  TZVariant value;
  DefaultVarManager()->SetAsInteger(value, v);
  return value;
}
TZVariant Str(const AnsiString& v) {
  TZVariant value;
  DefaultVarManager()->SetAsString(value, v);
  return value;
}
// Relies on a default-constructed variant having the type vtNull, since that type is what IsNull
// and Read look at.
const TZVariant kNull;

// A scrollable result over rows in memory: the smallest driver result set,
// reading values through the lenient manager.
class RowsResultSet : public TZAbstractResultSet {
public:
  // Shared by the whole test program. Tests that expect an exact count depend on earlier tests
  // having released their result sets.
  static inline int alive = 0;

  RowsResultSet(const Ref<IZStatement>& statement, std::vector<Column> columns,
                std::vector<TZVariantDynArray> rows)
      : TZAbstractResultSet(statement, "select"), columns_(std::move(columns)), rows_(std::move(rows)) {
    ++alive;
  }
  ~RowsResultSet() override { --alive; }

  // Opens after the base hook has run, so tests receive a result set that is ready to read. A bare
  // TZAbstractResultSet does not do this and stays closed until someone opens it.
  void AfterConstruction() override {
    TZAbstractResultSet::AfterConstruction();
    Open();
  }
  // The column descriptions and the row count are filled in before the base Open runs. Only the
  // label and type are set; every other property of a column keeps its default.
  void Open() override {
    for (const Column& column : columns_) {
      TZColumnInfo& info = ColumnsInfo.Add();
      info.ColumnLabel = column.label;
      info.ColumnType = column.type;
    }
    LastRowNo = static_cast<int>(rows_.size());
    TZAbstractResultSet::Open();
  }
  // The cursor moves even when the target is out of range, and the result tells whether it landed
  // on a row. With 3 rows, a request for 9 leaves RowNo at 4 and one for -2 leaves it at 0, both
  // returning false.
  bool MoveAbsolute(int row) override {
    CheckClosed();
    RowNo = std::clamp(row, 0, LastRowNo + 1);
    return RowNo >= 1 && RowNo <= LastRowNo;
  }

  // Looks at the cell without going through Read, so asking does not disturb LastWasNull.
  bool IsNull(int column) override { return Value(column).VType == vtNull; }
  AnsiString GetString(int column) override {
    CheckColumnConversion(column, stString);
    return SoftVarManager()->GetAsString(Read(column));
  }
  std::int64_t GetLong(int column) override {
    CheckColumnConversion(column, stLong);
    return SoftVarManager()->GetAsInteger(Read(column));
  }
  // The type check comes before the row is touched, so a column of the wrong type is refused even
  // when there are no rows.
  Ref<IZBlob> GetBlob(int column) override {
    CheckBlobColumn(column);
    // The length is passed along with the pointer, so zero bytes inside the value survive: "a\0b"
    // makes a blob of 3 bytes.
    return TZAbstractBlob::CreateWithData(Read(column).VString.data(), static_cast<int>(Read(column).VString.size()));
  }

  using TZAbstractResultSet::LastRowNo;
  using TZAbstractResultSet::RowNo;

private:
  // Turns the 1-based numbers into vector indexes. Off a row, at() throws: with RowNo 0 the index
  // -1 wraps to a huge unsigned number, which is out of range.
  const TZVariant& Value(int column) { return rows_.at(RowNo - 1).at(column - 1); }
  // The getters read through here so that LastWasNull always describes the value fetched last.
  const TZVariant& Read(int column) {
    const TZVariant& value = Value(column);
    LastWasNull = value.VType == vtNull;
    return value;
  }

  std::vector<Column> columns_;
  std::vector<TZVariantDynArray> rows_;
};

// Without a statement the result set has no owner to keep alive and no settings to take over.
Ref<RowsResultSet> Rows(std::vector<Column> columns, std::vector<TZVariantDynArray> rows = {},
                        const Ref<IZStatement>& statement = nullptr) {
  return MakeRef<RowsResultSet>(statement, std::move(columns), std::move(rows));
}

// A statement whose queries answer one canned row.
class RowsStatement : public TZAbstractStatement {
public:
  static inline int alive = 0;

  explicit RowsStatement(Ref<IZConnection> connection) : TZAbstractStatement(std::move(connection), nullptr) {
    ++alive;
  }
  ~RowsStatement() override { --alive; }

  // Ignores the query text. Handing over a counted reference to this is what lets the result
  // outlive the caller's own reference to the statement.
  Ref<IZResultSet> ExecuteQuery(const AnsiString&) override {
    return Rows({{"n", stInteger}}, {{Int(1)}}, Ref<IZStatement>(this));
  }
  // Statement and result now refer to each other, so dropping outside references frees neither;
  // one of the two has to be closed.
  bool Execute(const AnsiString& sql) override {
    SetLastResultSet(ExecuteQuery(sql));
    return true;
  }
};

TEST(AbstractResultSet, CursorFlagsFollowRowNumbers) {
  Ref<RowsResultSet> rows = Rows({{"a", stInteger}}, {{Int(1)}, {Int(2)}, {Int(3)}});
  EXPECT_TRUE(rows->IsBeforeFirst());
  EXPECT_FALSE(rows->IsAfterLast());
  EXPECT_TRUE(rows->Next());
  EXPECT_TRUE(rows->IsFirst());
  EXPECT_TRUE(rows->Last());
  EXPECT_TRUE(rows->IsLast());
  rows->AfterLast();
  // One past the 3 rows.
  EXPECT_EQ(rows->RowNo, 4);
  EXPECT_TRUE(rows->IsAfterLast());
  // From 4 back by 2 gives row 2, whose value is 2.
  EXPECT_TRUE(rows->MoveRelative(-2));
  EXPECT_EQ(rows->GetLong(1), 2);
  EXPECT_TRUE(rows->Previous());
  EXPECT_EQ(rows->GetRow(), 1);
}

TEST(AbstractResultSet, BaseRefusesToScrollAndOnlyFetchesForward) {
  Ref<IZResultSet> rows = MakeRef<TZAbstractResultSet>(nullptr, "");
  EXPECT_EQ(rows->GetType(), rtForwardOnly);
  EXPECT_EQ(rows->GetConcurrency(), rcReadOnly);
  // Next ends up in MoveAbsolute. The base version raises this message even though nothing was
  // opened, whereas RowsResultSet checks for a closed result set first, so the same call gives a
  // different message in the next test.
  EXPECT_EQ(SQLError([&] { rows->Next(); }), "Operation is not allowed in FORWARD ONLY mode");
  EXPECT_NO_THROW(rows->SetFetchDirection(fdForward));
  EXPECT_EQ(SQLError([&] { rows->SetFetchDirection(static_cast<TZFetchDirection>(1)); }), "Unsupported operation");
  EXPECT_EQ(SQLError([&] { rows->RefreshRow(); }), "Unsupported operation");
}

TEST(AbstractResultSet, ClosedResultSetRefusesReads) {
  Ref<IZResultSet> closed = MakeRef<TZAbstractResultSet>(nullptr, "");  // never opened
  const char* message = "Operation is not allowed for closed dataset";
  EXPECT_EQ(SQLError([&] { closed->GetString(1); }), message);
  EXPECT_EQ(SQLError([&] { closed->GetValue(1); }), message);
  EXPECT_EQ(SQLError([&] { closed->FindColumn("a"); }), message);
  // The closed check comes before the lookup by label, otherwise this would report a missing
  // column.
  EXPECT_EQ(SQLError([&] { closed->GetIntByName("a"); }), message);

  // Closing forgets the columns: the metadata then reports none.
  Ref<RowsResultSet> rows = Rows({{"a", stInteger}}, {{Int(1)}});
  // Taken before Close, to show that metadata already handed out reads the live column list and
  // not a snapshot.
  Ref<IZResultSetMetadata> metadata = rows->GetMetadata();
  EXPECT_EQ(metadata->GetColumnLabel(1), "a");
  rows->Close();
  EXPECT_EQ(metadata->GetColumnCount(), 0);
  EXPECT_THROW(metadata->GetColumnLabel(1), EListError);
  EXPECT_EQ(SQLError([&] { rows->Next(); }), message);
}

TEST(AbstractResultSet, ColumnChecksNameTheColumnAndTypes) {
  // No rows are given, so each refusal below must come from the column checks alone. The messages
  // are compared whole, spelling included.
  Ref<RowsResultSet> rows = Rows({{"d", stDate}, {"s", stString}});
  EXPECT_EQ(SQLError([&] { rows->GetInt(1); }), "Convertion is not possible for column 1 from Date to Integer");
  EXPECT_EQ(SQLError([&] { rows->GetInt(0); }), "Column with index 0 is not accessable");
  EXPECT_EQ(SQLError([&] { rows->GetInt(3); }), "Column with index 3 is not accessable");
  EXPECT_EQ(SQLError([&] { rows->GetValue(3); }), "Column with index 3 is not accessable");
  EXPECT_EQ(SQLError([&] { rows->GetBlob(2); }), "Cannot access blob record in column 2 with type String");
  EXPECT_EQ(SQLError([&] { rows->GetBinaryStream(2); }),
            "Convertion is not possible for column 2 from String to BinaryStream");
}

TEST(AbstractResultSet, FindColumnMatchesExactlyFirstThenIgnoringCase) {
  Ref<RowsResultSet> rows = Rows({{"NAME", stString}, {"name", stString}, {"id", stInteger}, {"id", stInteger}});
  // Column 1 also matches when case is ignored, but an exact match anywhere in the list wins.
  EXPECT_EQ(rows->FindColumn("name"), 2);
  EXPECT_EQ(rows->FindColumn("NAME"), 1);
  // No label is exactly "Id", so the first one that matches without regard to case is taken.
  EXPECT_EQ(rows->FindColumn("Id"), 3);
  // The second "id" was relabelled when the columns were set up, and is found under its new label.
  EXPECT_EQ(rows->FindColumn("id_1"), 4);
  // The lookup itself answers 0 for an unknown label; the getters by name turn that into an error.
  EXPECT_EQ(rows->FindColumn("missing"), 0);
  EXPECT_EQ(SQLError([&] { rows->GetStringByName("missing"); }), "Column with name \"missing\" was not found");
}

TEST(AbstractResultSet, GetValueGivesTheKindOfTheColumnType) {
  Ref<RowsResultSet> rows = Rows({{"b", stBytes}, {"n", stByte}, {"x", stInteger}, {"u", stUnknown}},
                                 {{Str("ab"), Int(7), kNull, Str("?")}});
  ASSERT_TRUE(rows->Next());
  TZVariant bytes = rows->GetValue(1);
  EXPECT_EQ(bytes.VType, vtString);
  EXPECT_EQ(bytes.VString, "ab");
  TZVariant small = rows->GetValue(2);
  EXPECT_EQ(small.VType, vtInteger);
  EXPECT_EQ(small.VInteger, 7);
  EXPECT_EQ(rows->GetValue(3).VType, vtNull);
  EXPECT_TRUE(rows->WasNull());
  // The cell holds "?", but a column of unknown type yields null whatever is stored in it.
  EXPECT_EQ(rows->GetValue(4).VType, vtNull);
  EXPECT_STREQ(rows->GetPCharByName("b"), "ab");
}

TEST(AbstractResultSet, StreamsComeFromTheBlobAndNullGivesNone) {
  // The explicit length matters: built from the bare literal, the string would end at the first
  // zero byte.
  Ref<RowsResultSet> rows = Rows({{"data", stBinaryStream}}, {{Str(AnsiString("a\0b", 3))}, {kNull}});
  ASSERT_TRUE(rows->Next());
  std::unique_ptr<TStream> stream = rows->GetBinaryStream(1);
  ASSERT_TRUE(stream);
  EXPECT_FALSE(rows->WasNull());
  EXPECT_EQ(dynamic_cast<TStringStream&>(*stream).DataString(), AnsiString("a\0b", 3));
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetBinaryStream(1), nullptr);
  EXPECT_TRUE(rows->WasNull());
}

TEST(AbstractResultSet, BaseIsReadOnly) {
  // There is no current row, so the updates must be refused before any row is looked at.
  Ref<RowsResultSet> rows = Rows({{"a", stString}});
  const char* message = "Operation is not allowed in READ ONLY mode";
  TZVariant object;
  DefaultVarManager()->SetAsInterface(object, MakeRef<TZAbstractBlob>());
  EXPECT_EQ(SQLError([&] { rows->UpdateValue(1, object); }), message);
  EXPECT_EQ(SQLError([&] { rows->UpdatePChar(1, "x"); }), message);
  // The column exists, so the read-only refusal is not hidden by a failed lookup.
  EXPECT_EQ(SQLError([&] { rows->UpdateIntByName("a", 1); }), message);
  EXPECT_EQ(SQLError([&] { rows->InsertRow(); }), message);
  EXPECT_FALSE(rows->RowUpdated());
  EXPECT_NO_THROW(rows->MoveToCurrentRow());
}

TEST(AbstractResultSet, CompareRowsOrdersValuesAndNulls) {
  Ref<RowsResultSet> rows = Rows({{"big", stLong}, {"name", stString}},
                                 {{Int(5000000000), Str("b")}, {Int(1), Str("a")}, {kNull, Str("a")}, {kNull, Str("c")}});
  // Parks the cursor on row 2, so the later GetRow checks show that comparing other rows puts it
  // back.
  rows->MoveAbsolute(2);
  EXPECT_GT(rows->CompareRows(1, 2, {1}, {true}), 0);
  // A false direction reverses the sign for that column.
  EXPECT_LT(rows->CompareRows(1, 2, {1}, {false}), 0);
  // Null sorts before any value when ascending, and after it when descending.
  EXPECT_EQ(rows->CompareRows(3, 1, {1}, {true}), -1);
  EXPECT_EQ(rows->CompareRows(3, 1, {1}, {false}), 1);
  // Two nulls are equal; the next column decides.
  EXPECT_LT(rows->CompareRows(3, 4, {1, 2}, {true, true}), 0);
  EXPECT_EQ(rows->CompareRows(2, 2, {1, 2}, {true, true}), 0);
  EXPECT_EQ(rows->GetRow(), 2);

  // The cursor comes back also when a read fails.
  EXPECT_THROW(rows->CompareRows(1, 2, {9}, {true}), EZSQLException);
  EXPECT_EQ(rows->GetRow(), 2);
}

TEST(AbstractResultSet, SettingsComeFromTheStatement) {
  Ref<TZFakeDriver> driver = MakeRef<TZFakeDriver>();
  Ref<IZConnection> connection = driver->Connect("zdbc:fake-1://h/db", nullptr);
  Ref<IZStatement> statement = MakeRef<RowsStatement>(connection);
  statement->SetMaxRows(50);
  statement->SetResultSetType(rtScrollInsensitive);
  statement->SetLocateUpdates(1);
  statement->SetFetchSize(8);
  // Built only after the statement is configured, so the values read below can come from nowhere
  // else.
  Ref<RowsResultSet> rows = Rows({{"a", stString}}, {}, statement);
  EXPECT_EQ(rows->GetType(), rtScrollInsensitive);
  EXPECT_EQ(rows->GetLocateUpdates(), 1);
  EXPECT_EQ(rows->GetFetchSize(), 8);
  EXPECT_EQ(rows->GetStatement(), statement);
  rows->Close();
  // Closing drops the reference to the statement, which is what breaks the cycle in the next test.
  EXPECT_EQ(rows->GetStatement(), nullptr);
}

TEST(AbstractResultSet, StatementAndResultSetKeepEachOtherUntilClosed) {
  Ref<TZFakeDriver> driver = MakeRef<TZFakeDriver>();
  Ref<IZConnection> connection = driver->Connect("zdbc:fake-1://h/db", nullptr);

  // A query's result keeps its statement alive after the caller lets go.
  Ref<IZStatement> statement = MakeRef<RowsStatement>(connection);
  Ref<IZResultSet> rows = statement->ExecuteQuery("q");
  // The result set now holds the last reference to the statement.
  statement = nullptr;
  EXPECT_EQ(RowsStatement::alive, 1);
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetLong(1), 1);
  ASSERT_TRUE(rows->GetStatement());
  rows->Close();
  EXPECT_EQ(RowsStatement::alive, 0);
  // Close released the statement only; the result set object lives until its own last reference
  // goes.
  rows = nullptr;
  EXPECT_EQ(RowsResultSet::alive, 0);

  // Execute's result is held by the statement; the next execution and then
  // closing the statement close it, which frees both.
  statement = MakeRef<RowsStatement>(connection);
  ASSERT_TRUE(statement->Execute("q"));
  Ref<IZResultSet> first = statement->GetResultSet();
  statement->Execute("q");
  EXPECT_THROW(first->Next(), EZSQLException);
  first = nullptr;
  // The one left is the second execution's result, held by the statement.
  EXPECT_EQ(RowsResultSet::alive, 1);
  statement->Close();
  // Closing a second time must be harmless.
  statement->Close();
  statement = nullptr;
  EXPECT_EQ(RowsStatement::alive, 0);
  EXPECT_EQ(RowsResultSet::alive, 0);

  // The pair also breaks from the result set's side: closing it lets the
  // statement go, whose end closes and releases its last result set.
  statement = MakeRef<RowsStatement>(connection);
  statement->Execute("q");
  Ref<IZResultSet> held = statement->GetResultSet();
  statement = nullptr;
  EXPECT_TRUE(held->Next());
  // The statement's last reference goes away inside this call, and its destruction closes the same
  // result set again. The reference in held keeps the object alive meanwhile.
  held->Close();
  EXPECT_EQ(RowsStatement::alive, 0);
  held = nullptr;
  EXPECT_EQ(RowsResultSet::alive, 0);
}

TEST(AbstractResultSet, MetadataReferenceKeepsTheResultSetAlive) {
  Ref<RowsResultSet> rows = Rows({{"a", stString}});
  Ref<IZResultSetMetadata> metadata = rows->GetMetadata();
  rows = nullptr;
  EXPECT_EQ(RowsResultSet::alive, 1);
  // The result set is still open, so its columns are still described; an explicit Close would have
  // emptied them.
  EXPECT_EQ(metadata->GetColumnLabel(1), "a");
  metadata = nullptr;
  EXPECT_EQ(RowsResultSet::alive, 0);
}

// --- blobs

TEST(AbstractBlob, EmptyIsNotTheSameAsZeroLength) {
  Ref<IZBlob> blob = MakeRef<TZAbstractBlob>();
  EXPECT_TRUE(blob->IsEmpty());
  // A length of -1 marks a blob without a value, while 0 is a real value with no bytes.
  EXPECT_EQ(blob->GetLength(), -1);
  EXPECT_FALSE(blob->IsUpdated());
  EXPECT_TRUE(blob->GetBytes().empty());
  // Even without a value a stream object is returned, never a null pointer.
  EXPECT_EQ(blob->GetStream()->Size(), 0);

  blob->SetString("");
  EXPECT_FALSE(blob->IsEmpty());
  EXPECT_EQ(blob->GetLength(), 0);
  EXPECT_TRUE(blob->IsUpdated());
  EXPECT_FALSE(blob->Clone()->IsEmpty());

  // Unlike an empty string, an empty byte array takes the value away.
  blob->SetBytes({});
  EXPECT_TRUE(blob->IsEmpty());
  EXPECT_TRUE(blob->Clone()->IsEmpty());

  // A null pointer is accepted with length 0 and still makes a value, not an empty blob.
  Ref<IZBlob> packed = TZPackedBlob::Create(nullptr, 0);
  EXPECT_FALSE(packed->IsEmpty());
  EXPECT_EQ(packed->GetLength(), 0);
  EXPECT_EQ(packed->GetString(), "");
  EXPECT_TRUE(packed->GetBytes().empty());
  EXPECT_FALSE(packed->Clone()->IsEmpty());
}

TEST(AbstractBlob, ValuesRoundTripThroughEveryForm) {
  // The ordinary blob, and the packed one that keeps its bytes in its own
  // allocation until it is changed.
  const std::pair<const char*, Ref<IZBlob> (*)()> makers[] = {
      {"from a stream",
       [] {
         TStringStream source(AnsiString("x\0y", 3));
         // The blob must read the source from its start: from position 2 it would get 1 byte
         // instead of 3.
         source.SetPosition(2);
         return Ref<IZBlob>(MakeRef<TZAbstractBlob>(&source));
       }},
      {"packed", [] { return Ref<IZBlob>(TZPackedBlob::Create("x\0y", 3)); }}};
  for (const auto& [name, make] : makers) {
    SCOPED_TRACE(name);
    Ref<IZBlob> blob = make();
    EXPECT_EQ(blob->GetLength(), 3);
    EXPECT_EQ(blob->GetBytes(), (TByteDynArray{'x', 0, 'y'}));
    EXPECT_EQ(dynamic_cast<TStringStream&>(*blob->GetStream()).DataString(), AnsiString("x\0y", 3));
    // Initial content does not count as an update; only later changes do.
    EXPECT_FALSE(blob->IsUpdated());

    // Cloned before the change, to show below that it keeps the old bytes and its own unmodified
    // state.
    Ref<IZBlob> clone = blob->Clone();
    // The two accented letters become one byte each, 0x9E and 0x9D, as in Windows-1250, so the
    // text takes 4 bytes.
    blob->SetUnicodeString(u"\u017Elu\u0165");
    EXPECT_EQ(blob->GetString(), "\x9Elu\x9D");
    EXPECT_EQ(blob->GetBytes(), (TByteDynArray{0x9E, 'l', 'u', 0x9D}));
    EXPECT_EQ(blob->Clone()->GetString(), "\x9Elu\x9D");
    EXPECT_EQ(blob->GetUnicodeString(), u"\u017Elu\u0165");
    EXPECT_EQ(clone->GetString(), AnsiString("x\0y", 3));
    EXPECT_FALSE(clone->IsUpdated());

    blob->SetStream(nullptr);
    EXPECT_TRUE(blob->IsEmpty());
    TStringStream other("abc");
    blob->SetStream(&other);
    std::unique_ptr<TStream> out = blob->GetStream();
    EXPECT_EQ(out->Position(), 0);
    EXPECT_EQ(dynamic_cast<TStringStream&>(*out).DataString(), "abc");
    blob->Clear();
    EXPECT_EQ(blob->GetLength(), -1);
  }
}

// A stream that claims more bytes than a blob can count.
class HugeStream : public TStringStream {
public:
  // 2147483648 is one more than a 32-bit signed length can hold. The stream holds no such data, so
  // the refusal has to come from the reported size.
  std::int64_t Size() override { return std::int64_t{1} << 31; }
};

TEST(AbstractBlob, StreamBeyondThe32BitRangeIsRefused) {
  HugeStream huge;
  EXPECT_THROW(MakeRef<TZAbstractBlob>(&huge), ERangeError);
  Ref<IZBlob> blob = MakeRef<TZAbstractBlob>();
  EXPECT_THROW(blob->SetStream(&huge), ERangeError);
  // The refused stream left no partial content behind.
  EXPECT_TRUE(blob->IsEmpty());
}

// --- column descriptions and metadata

TEST(ResultSetMetadata, LabelsAreMadeUnique) {
  struct Case {
    std::vector<AnsiString> labels;
    std::vector<AnsiString> unique;
  };
  // The first use of a label keeps it and repeats are numbered from 1, so the third "id" becomes
  // "id_2". Empty labels are first named "Column". Labels that differ only in case do not count as
  // repeats.
  const Case cases[] = {
      {{"id", "id", "name", "id"}, {"id", "id_1", "name", "id_2"}},
      {{"a", "a", "a_1"}, {"a", "a_1", "a_1"}},
      {{"", ""}, {"Column", "Column_1"}},
      {{"ID", "id"}, {"ID", "id"}},
  };
  for (const Case& c : cases) {
    std::vector<Column> columns;
    for (const AnsiString& label : c.labels) columns.push_back({label, stString});
    Ref<RowsResultSet> rows = Rows(columns);
    Ref<IZResultSetMetadata> metadata = rows->GetMetadata();
    std::vector<AnsiString> unique;
    for (int i = 1; i <= metadata->GetColumnCount(); ++i) unique.push_back(metadata->GetColumnLabel(i));
    EXPECT_EQ(unique, c.unique);
  }
}

TEST(ResultSetMetadata, ServesTheDescriptionsAndRefusesBadColumns) {
  Ref<RowsResultSet> rows = Rows({{"a", stDate}});
  Ref<IZResultSetMetadata> metadata = rows->GetMetadata();
  // The answers up to HasDefaultValue, apart from the type and its name, are the defaults of a
  // column description, as only label and type were set.
  EXPECT_TRUE(metadata->IsReadOnly(1));
  EXPECT_FALSE(metadata->IsWritable(1));
  EXPECT_EQ(metadata->IsNullable(1), ntNullableUnknown);
  EXPECT_EQ(metadata->GetColumnType(1), stDate);
  EXPECT_EQ(metadata->GetColumnTypeName(1), "Date");
  EXPECT_FALSE(metadata->HasDefaultValue(1));
  // The metadata raises the list's own error for a bad index, not the SQL exception that the
  // result set's getters raise.
  EXPECT_THROW(metadata->GetColumnType(0), EListError);
  EXPECT_THROW(metadata->GetColumnLabel(2), EListError);
  EXPECT_THROW(metadata->IsReadOnly(2), EListError);
}

TEST(ColumnInfo, CopiesLeaveDefaultValuesEmpty) {
  TZColumnInfoList from;
  TZColumnInfo& info = from.Add();
  info.ColumnLabel = "a";
  info.TableName = "t";
  info.ColumnType = stLong;
  // Columns are read-only by default, so only a copied flag can make the check on the copy pass.
  info.ReadOnly = false;
  info.DefaultValue = "0";
  TZColumnInfoList to;
  // An entry already in the target shows that copying appends: the copy lands at index 1.
  to.Add().ColumnLabel = "first";
  CopyColumnInfoList(from, to);
  ASSERT_EQ(to.Count(), 2);
  EXPECT_EQ(to[1].ColumnLabel, "a");
  EXPECT_EQ(to[1].TableName, "t");
  EXPECT_EQ(to[1].ColumnType, stLong);
  EXPECT_FALSE(to[1].ReadOnly);
  EXPECT_EQ(to[1].DefaultValue, "");
  EXPECT_EQ(from[0].DefaultValue, "0");
}

}  // namespace
