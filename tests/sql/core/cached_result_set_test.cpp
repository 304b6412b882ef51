// The cached result set: fetching on demand, positioning, editing in place and
// the pending-change lists, with a resolver that records what it is asked to
// write (and can refuse).

#include <gtest/gtest.h>

#include <functional>

#include "platform/rtl/format.h"
#include "sql/core/dbc/row_accessor.h"
#include "sql/core/messages.h"
#include "tests/sql/core/catalogue_fixture.h"
#include "tests/sql/core/sql_error.h"

namespace {

// Runs a cached result set over a fake driver result, mostly of five rows, and checks what it
// reads, keeps and sends. Edits go from the current row into the cache and on to the resolver, at
// once or, with cached updates on, when the changes are posted. The recording resolver logs what
// it is told as text and can be made to throw, so tests read the order of calls from one list. The
// fixture keeps the driver's result next to the cached one, to see how far it has been read.
class RecordingResolver : public TZAbstractObject, public virtual IZCachedResolver {
public:
  // Logs column 1 of the new row. A text such as "defaults 6" shows that the id was already set
  // when this was called.
  void CalculateDefaults(IZCachedResultSet*, TZRowAccessor* row) override {
    bool isNull;
    calls.push_back("defaults " + row->GetString(1, isNull));
  }
  void PostUpdates(IZCachedResultSet*, TZRowUpdateType type, TZRowAccessor* oldRow, TZRowAccessor* newRow) override {
    // Indexed by the update type, so the order must follow the values of TZRowUpdateType.
    static const char* const kinds[] = {"unmodified", "modified", "inserted", "deleted"};
    bool isNull;
    calls.push_back(Format("%s %s->%s", {kinds[type], oldRow->GetString(2, isNull), newRow->GetString(2, isNull)}));
    // Throws after logging, so a refused attempt still counts in calls.
    if (refuse) throw EZSQLException(42, "refused");
  }
  void UpdateAutoIncrementFields(IZCachedResultSet*, TZRowUpdateType, TZRowAccessor*, TZRowAccessor*,
                                 IZCachedResolver*) override {}

  std::vector<AnsiString> calls;
  bool refuse = false;
};

// Hands the tests results that share one resolver. A new call of Rows replaces native, so native
// belongs to the latest result.
class CachedResultSet : public CatalogueTest {
protected:
  // Five rows (id 1..5, name n1..n5) behind a statement of the given kind.
  Ref<IZCachedResultSet> Rows(TZResultSetType type = rtScrollInsensitive,
                              TZResultSetConcurrency concurrency = rcUpdatable, int maxRows = 0) {
    TZFakeResult rows{{{"id", stInteger}, {"name", stString}}, {}};
    for (int i = 1; i <= 5; ++i) rows.Rows.push_back({Int(i), Str("n" + std::to_string(i))});
    Ref<IZStatement> statement = connection->CreateStatement();
    statement->SetResultSetType(type);
    statement->SetResultSetConcurrency(concurrency);
    statement->SetMaxRows(maxRows);
    native = MakeFakeDriverResultSet(statement, "select * from five", rows);
    return MakeRef<TZCachedResultSet>(native, "select * from five", resolver);
  }

  // The names of the rows as the cache holds them, deleted ones marked.
  static std::vector<AnsiString> Names(IZCachedResultSet& rows) {
    std::vector<AnsiString> names;
    // Starts from the top whatever row was current. This moves the cursor, so callers position it
    // again before they go on.
    rows.BeforeFirst();
    while (rows.Next()) names.push_back(rows.GetString(2) + (rows.RowDeleted() ? "(deleted)" : ""));
    return names;
  }

  // One whole edit: move, change, commit. UpdateRow posts at once unless cached updates are on.
  static void Rename(IZCachedResultSet& rows, int row, const AnsiString& name) {
    rows.MoveAbsolute(row);
    rows.UpdateString(2, name);
    rows.UpdateRow();
  }

  Ref<RecordingResolver> resolver = MakeRef<RecordingResolver>();
  Ref<IZResultSet> native;
};

TEST_F(CachedResultSet, ReadsTheNativeRowsOnlyAsFarAsAMoveNeeds) {
  Ref<IZCachedResultSet> rows = Rows();
  // Making the cached result reads no row from the driver.
  EXPECT_EQ(native->GetRow(), 0);
  ASSERT_TRUE(rows->MoveAbsolute(2));
  EXPECT_EQ(native->GetRow(), 2);
  EXPECT_EQ(rows->GetString(2), "n2");
  rows->First();
  EXPECT_EQ(native->GetRow(), 2);
  // To tell whether row 1 is the last, the cache here reads the native result to its end.
  EXPECT_FALSE(rows->IsLast());
  EXPECT_TRUE(native->IsAfterLast());
}

TEST_F(CachedResultSet, NextFetchesOneNativeRowAStepAndEndsAfterTheLast) {
  for (const int maxRows : {0, 3}) {
    Ref<IZCachedResultSet> rows = Rows(rtScrollInsensitive, rcUpdatable, maxRows);
    const int count = maxRows ? maxRows : 5;
    for (int row = 1; row <= count; ++row) {
      ASSERT_TRUE(rows->Next()) << maxRows << " " << row;
      EXPECT_EQ(rows->GetRow(), row) << maxRows;
      EXPECT_EQ(native->GetRow(), row) << maxRows;
      EXPECT_EQ(rows->GetInt(1), row) << maxRows;
      EXPECT_EQ(rows->GetString(2), "n" + std::to_string(row)) << maxRows;
    }
    EXPECT_FALSE(rows->Next()) << maxRows;
    EXPECT_FALSE(rows->Next()) << maxRows;
    // Running off the end differs: without a limit the cursor goes to 5 + 1 = 6, with a limit of 3
    // it stays on row 3. The second failing Next moves it no further, and Previous then gives row
    // 5 or row 2.
    EXPECT_EQ(rows->GetRow(), maxRows ? 3 : 6) << maxRows;
    EXPECT_EQ(rows->IsAfterLast(), maxRows == 0) << maxRows;
    ASSERT_TRUE(rows->Previous()) << maxRows;
    EXPECT_EQ(rows->GetInt(1), maxRows ? 2 : 5) << maxRows;
  }
}

TEST_F(CachedResultSet, AbsoluteMovesCountNegativeRowsFromTheEnd) {
  // The cases share one cursor, so their order counts: 6 steps just past the last row, while 7 is
  // refused and leaves row 3 from the case before.
  struct {
    int row;
    bool on;
    int rowNo;
  } cases[] = {{-1, true, 5}, {-5, true, 1}, {-6, false, 0}, {6, false, 6}, {3, true, 3}, {7, false, 3}, {0, false, 0}};
  Ref<IZCachedResultSet> rows = Rows();
  for (const auto& c : cases) {
    EXPECT_EQ(rows->MoveAbsolute(c.row), c.on) << c.row;
    EXPECT_EQ(rows->GetRow(), c.rowNo) << c.row;
  }
  rows->MoveAbsolute(6);
  EXPECT_TRUE(rows->IsAfterLast());
  EXPECT_EQ(SQLError([&] { rows->GetInt(1); }), SZRowDataIsNotAvailable);
}

TEST_F(CachedResultSet, MaxRowsLimitsTheCacheButTheNativeResultIsReadToItsEnd) {
  Ref<IZCachedResultSet> rows = Rows(rtScrollInsensitive, rcUpdatable, 3);
  // Row 4 would be the place after the last of 3 rows, but under the limit the move is refused and
  // the cursor stays before the first.
  EXPECT_FALSE(rows->MoveAbsolute(4));
  EXPECT_EQ(rows->GetRow(), 0);
  EXPECT_TRUE(rows->Last());
  EXPECT_EQ(rows->GetRow(), 3);
  EXPECT_EQ(rows->GetInt(1), 3);
  EXPECT_TRUE(native->IsAfterLast());
}

// Without a current row (before the first, after the last, or closed) a
// value is refused by every getter, also those that read a row straight.
TEST_F(CachedResultSet, ValuesWithoutACurrentRowAreRefused) {
  Ref<IZCachedResultSet> rows = Rows();
  // A new result already stands before its first row, so the first pass moves nothing.
  for (const char* where : {"before", "after", "closed"}) {
    if (where[0] == 'a') rows->AfterLast();
    if (where[0] == 'c') rows->Close();
    EXPECT_THROW(rows->GetBytes(2), EZSQLException) << where;
    EXPECT_THROW(rows->GetString(2), EZSQLException) << where;
  }
}

TEST_F(CachedResultSet, ForwardOnlyAndReadOnlyRefusals) {
  Ref<IZCachedResultSet> forward = Rows(rtForwardOnly);
  forward->Next();
  forward->Next();
  EXPECT_EQ(SQLError([&] { forward->Previous(); }), SZOperationIsNotAllowed1);
  EXPECT_EQ(SQLError([&] { forward->CompareRows(1, 2, {1}, {true}); }), SZOperationIsNotAllowed1);

  Ref<IZCachedResultSet> readOnly = Rows(rtScrollInsensitive, rcReadOnly);
  readOnly->First();
  EXPECT_EQ(SQLError([&] { readOnly->UpdateInt(1, 9); }), SZOperationIsNotAllowed2);
  // Inserting checks no concurrency: the composed (empty) row is posted.
  readOnly->Last();
  readOnly->MoveToInsertRow();
  readOnly->InsertRow();
  // Last read all five rows before the insert, so the new row is number 6.
  EXPECT_EQ(readOnly->GetRow(), 6);
  EXPECT_EQ(SQLError([&] { dynamic_cast<TZCachedResultSet&>(*readOnly).Open(); }), SZResultsetIsAlreadyOpened);
}

TEST_F(CachedResultSet, CompareRowsOrdersByTheListedColumns) {
  Ref<IZCachedResultSet> rows = Rows();
  // Brings all five rows into the cache before they are compared by number; row 9 does not exist
  // even then.
  rows->Last();
  EXPECT_LT(rows->CompareRows(1, 2, {1}, {true}), 0);
  EXPECT_GT(rows->CompareRows(1, 2, {1}, {false}), 0);
  EXPECT_THROW(rows->CompareRows(1, 9, {1}, {true}), EListError);
}

TEST_F(CachedResultSet, ImmediateChangesPostAtOnce) {
  Ref<IZCachedResultSet> rows = Rows();
  Rename(*rows, 2, "b");
  Insert(*rows, 6, "n6");
  rows->MoveAbsolute(1);
  rows->DeleteRow();
  EXPECT_EQ(resolver->calls,
            (std::vector<AnsiString>{"modified n2->b", "defaults 6", "inserted n6->n6", "deleted n1->n1"}));
  EXPECT_FALSE(rows->IsPendingUpdates());
  // A deleted row keeps its place and is only flagged, so the numbers of the rows after it do not
  // shift.
  EXPECT_EQ(Names(*rows), (std::vector<AnsiString>{"n1(deleted)", "b", "n3", "n4", "n5", "n6"}));
  rows->MoveAbsolute(2);
  EXPECT_FALSE(rows->RowUpdated());
  // These four checks carry state on. The second leaves the insert row active with no row behind
  // it, so the next delete meets the insert row, and going back to the current row then finds none
  // at position 0.
  EXPECT_EQ(SQLError([&] { rows->MoveAbsolute(1), rows->UpdateRow(); }), SZCanNotUpdateDeletedRow);
  EXPECT_EQ(SQLError([&] { rows->MoveAbsolute(0), rows->MoveToInsertRow(), rows->UpdateRow(); }),
            SZCanNotUpdateEmptyRow);
  EXPECT_EQ(SQLError([&] { rows->DeleteRow(); }), SZCanNotDeleteEmptyRow);
  EXPECT_EQ(SQLError([&] { rows->MoveToCurrentRow(), rows->DeleteRow(); }), SZRowDataIsNotAvailable);
}

TEST_F(CachedResultSet, FailingImmediatePostRestoresTheRowAndRaises) {
  Ref<IZCachedResultSet> rows = Rows();
  rows->Last();
  resolver->refuse = true;
  // The cases run on one result, so a change not fully undone would show in the names of the next
  // case too.
  struct {
    const char* operation;
    std::function<void()> change;
  } cases[] = {
      {"update", [&] { Rename(*rows, 2, "b"); }},
      {"delete", [&] { rows->MoveAbsolute(3), rows->DeleteRow(); }},
      {"insert", [&] { Insert(*rows, 6, "n6"); }},
  };
  for (const auto& c : cases) {
    try {
      c.change();
      ADD_FAILURE() << c.operation << " did not raise";
    } catch (const EZSQLException& e) {
      EXPECT_EQ(e.ErrorCode(), 42) << c.operation;
    }
    EXPECT_FALSE(rows->IsPendingUpdates()) << c.operation;
    // The refused insert leaves no row at all, unlike a cancelled one, which stays marked as
    // deleted.
    EXPECT_EQ(Names(*rows), (std::vector<AnsiString>{"n1", "n2", "n3", "n4", "n5"})) << c.operation;
  }
  rows->MoveAbsolute(2);
  EXPECT_FALSE(rows->RowUpdated());
}

TEST_F(CachedResultSet, CachedInsertThenDeleteSendsNothing) {
  Ref<IZCachedResultSet> rows = Rows();
  rows->SetCachedUpdates(true);
  Insert(*rows, 6, "n6");
  // Insert leaves the cursor on the new row, so this deletes it. The pair cancels out, and not
  // even the defaults are asked for.
  rows->DeleteRow();
  EXPECT_FALSE(rows->IsPendingUpdates());
  rows->PostUpdates();
  EXPECT_TRUE(resolver->calls.empty());
  rows->Last();
  EXPECT_TRUE(rows->RowDeleted());
}

TEST_F(CachedResultSet, CancelUpdatesRestoresValuesAndDropsInserts) {
  Ref<IZCachedResultSet> rows = Rows();
  rows->SetCachedUpdates(true);
  Rename(*rows, 1, "a");
  Rename(*rows, 1, "aa");
  Insert(*rows, 6, "n6");
  rows->MoveAbsolute(3);
  rows->DeleteRow();
  EXPECT_TRUE(rows->IsPendingUpdates());
  rows->CancelUpdates();
  EXPECT_FALSE(rows->IsPendingUpdates());
  // Cancelling goes back past both renames to n1, lifts the mark from n3 and turns the insert into
  // a deleted row.
  EXPECT_EQ(Names(*rows), (std::vector<AnsiString>{"n1", "n2", "n3", "n4", "n5", "n6(deleted)"}));
  rows->First();
  EXPECT_FALSE(rows->RowUpdated());
  EXPECT_TRUE(resolver->calls.empty());
}

TEST_F(CachedResultSet, PostingSendsEachPendingRowOnceWithItsFirstSavedVersion) {
  Ref<IZCachedResultSet> rows = Rows();
  rows->SetCachedUpdates(true);
  Rename(*rows, 1, "a");
  Rename(*rows, 1, "aa");
  Insert(*rows, 6, "n6");
  Rename(*rows, 2, "b");
  rows->MoveAbsolute(2);
  rows->RevertRecord();
  EXPECT_EQ(rows->GetString(2), "n2");
  // Switching cached updates off posts what is pending.
  rows->SetCachedUpdates(false);
  // Two renames give one call, from the first saved n1 to the last value aa, and the reverted row
  // 2 is absent. Defaults for the insert are asked for just before it is sent, not when the row
  // was made.
  EXPECT_EQ(resolver->calls, (std::vector<AnsiString>{"modified n1->aa", "defaults 6", "inserted n6->n6"}));
  EXPECT_FALSE(rows->IsPendingUpdates());
  rows->MoveAbsolute(6);
  EXPECT_FALSE(rows->RowInserted());
}

TEST_F(CachedResultSet, FailingPostLeavesTheFailingRowAndLaterOnesPending) {
  Ref<IZCachedResultSet> rows = Rows();
  rows->SetCachedUpdates(true);
  Rename(*rows, 1, "a");
  Rename(*rows, 2, "b");
  resolver->refuse = true;
  EXPECT_THROW(rows->PostUpdates(), EZSQLException);
  EXPECT_TRUE(rows->IsPendingUpdates());
  resolver->refuse = false;
  rows->PostUpdates();
  // The first entry is the refused try. It stopped the posting, so row 2 appears only in the
  // second round.
  EXPECT_EQ(resolver->calls, (std::vector<AnsiString>{"modified n1->a", "modified n1->a", "modified n2->b"}));
}

TEST_F(CachedResultSet, AFailedSwitchOutOfCachedModeKeepsTheModeAndThePendingChanges) {
  Ref<IZCachedResultSet> rows = Rows();
  rows->SetCachedUpdates(true);
  Rename(*rows, 1, "a");
  Rename(*rows, 2, "b");
  resolver->refuse = true;
  EXPECT_THROW(rows->SetCachedUpdates(false), EZSQLException);
  // A failed switch leaves the mode cached and every change not sent pending.
  EXPECT_TRUE(rows->IsCachedUpdates());
  EXPECT_TRUE(rows->IsPendingUpdates());
  // The resolver still refuses, so this rename passes only because it is cached and not posted.
  Rename(*rows, 2, "bb");
  EXPECT_EQ(Names(*rows), (std::vector<AnsiString>{"a", "bb", "n3", "n4", "n5"}));
  resolver->refuse = false;
  rows->SetCachedUpdates(false);
  EXPECT_FALSE(rows->IsCachedUpdates());
  EXPECT_FALSE(rows->IsPendingUpdates());
  // The old value is n2, not b, which was never accepted.
  EXPECT_EQ(resolver->calls.back(), "modified n2->bb");
}

TEST_F(CachedResultSet, InitialRowShowsTheSavedValuesUntilTheNextMove) {
  Ref<IZCachedResultSet> rows = Rows();
  rows->SetCachedUpdates(true);
  Rename(*rows, 2, "b");
  rows->MoveToInitialRow();
  EXPECT_EQ(rows->GetString(2), "n2");
  // Going back to the current row does not end the view of the saved values; a move does, even to
  // the same row number.
  rows->MoveToCurrentRow();
  EXPECT_EQ(rows->GetString(2), "n2");
  rows->MoveAbsolute(rows->GetRow());
  EXPECT_EQ(rows->GetString(2), "b");
  // Posting frees the saved copy; a row still showing it goes back to its
  // current version rather than to freed memory.
  rows->MoveToInitialRow();
  rows->PostUpdates();
  EXPECT_EQ(rows->GetString(2), "b");
}

TEST_F(CachedResultSet, CancelRowUpdatesDropsTheEditInProgress) {
  Ref<IZCachedResultSet> rows = Rows();
  rows->MoveAbsolute(4);
  // The getter shows the edit before UpdateRow; without that call the resolver hears nothing.
  rows->UpdateString(2, "d");
  EXPECT_EQ(rows->GetString(2), "d");
  rows->CancelRowUpdates();
  EXPECT_EQ(rows->GetString(2), "n4");
  EXPECT_TRUE(resolver->calls.empty());
}

TEST_F(CachedResultSet, TheFirstResolverStaysTheNativeOne) {
  Ref<IZCachedResultSet> rows = Rows();
  Ref<IZCachedResolver> other = MakeRef<RecordingResolver>();
  rows->SetResolver(other);
  EXPECT_EQ(rows->GetResolver().get(), other.get());
  EXPECT_EQ(rows->GetNativeResolver().get(), static_cast<IZCachedResolver*>(resolver.get()));
  rows->SetResolver(nullptr);
  rows->First();
  rows->UpdateString(2, "x");
  // Without a resolver the update raises, and the row goes back to n1 as after a refused post.
  EXPECT_EQ(SQLError([&] { rows->UpdateRow(); }), SZResolverIsNotSpecified);
  EXPECT_EQ(rows->GetString(2), "n1");
}

// The getters a reading loop calls take a column of their own type straight
// from the row; every other case must keep the checks and conversions.
TEST_F(CachedResultSet, OwnTypeReadsKeepEveryGettersRules) {
  TZVariant real, moment, none;
  DefaultVarManager()->SetAsFloat(real, 2.5);
  DefaultVarManager()->SetAsDateTime(moment, 45000.25);
  DefaultVarManager()->SetNull(none);
  // One column for each getter in the list of reads below, in the same order; row 1 holds values,
  // row 2 only nulls. The long value, 2^40, does not fit 32 bits, so a cut would show.
  TZFakeResult values{{{"i", stInteger}, {"l", stLong}, {"d", stDouble}, {"t", stTimestamp}, {"s", stString},
                       {"a", stDate}},
                      {{Int(7), Int(1LL << 40), real, moment, Str("seven"), moment}, {none, none, none, none, none, none}}};
  Ref<IZStatement> statement = connection->CreateStatement();
  statement->SetResultSetConcurrency(rcUpdatable);
  native = MakeFakeDriverResultSet(statement, "select * from kinds", values);
  Ref<IZCachedResultSet> rows = MakeRef<TZCachedResultSet>(native, "select * from kinds", resolver);
  const AnsiString notAvailable = SZRowDataIsNotAvailable;
  // Kept as a list so that the same six reads run before the first row, after the last and on the
  // closed result.
  const std::vector<std::function<void()>> reads = {[&] { rows->GetInt(1); }, [&] { rows->GetLong(2); },
                                                    [&] { rows->GetDouble(3); }, [&] { rows->GetTimestamp(4); },
                                                    [&] { rows->GetString(5); }, [&] { rows->GetDate(6); }};
  for (const auto& read : reads) EXPECT_EQ(SQLError(read), notAvailable) << "before the first row";

  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetInt(1), 7);
  EXPECT_EQ(rows->GetLong(2), 1LL << 40);
  EXPECT_EQ(rows->GetDouble(3), 2.5);
  EXPECT_EQ(rows->GetTimestamp(4), 45000.25);
  EXPECT_EQ(rows->GetString(5), "seven");
  // The stored value is day 45000 plus a quarter; a date drops the fraction, and so does GetDate
  // on the timestamp column below.
  EXPECT_EQ(rows->GetDate(6), 45000.0);
  EXPECT_FALSE(rows->WasNull());
  // Another type than the column's converts or is refused by name.
  EXPECT_EQ(rows->GetLong(1), 7);
  EXPECT_EQ(rows->GetDouble(1), 7.0);
  EXPECT_EQ(SQLError([&] { rows->GetInt(3); }), "The value '2.5' of column d is not a whole number that a field can hold");
  EXPECT_EQ(rows->GetString(1), "7");
  EXPECT_EQ(rows->GetDate(4), 45000.0);
  EXPECT_EQ(SQLError([&] { rows->GetInt(4); }), "Convertion is not possible for column 4 from Timestamp to Integer");
  // Columns count from 1, so 0 is no column and 7 is the first past the six.
  for (int bad : {0, 7, -1})
    EXPECT_EQ(SQLError([&] { rows->GetInt(bad); }), Format(SZColumnIsNotAccessable, {bad}));
  // An edit in progress and the insert row are what the getters read.
  rows->UpdateInt(1, 8);
  rows->UpdateString(5, "eight");
  EXPECT_EQ(rows->GetInt(1), 8);
  EXPECT_EQ(rows->GetString(5), "eight");
  rows->MoveToInsertRow();
  EXPECT_EQ(rows->GetInt(1), 0);
  EXPECT_TRUE(rows->WasNull());
  // The visit to the insert row does not end the edit: 8 is still there until it is cancelled.
  rows->MoveToCurrentRow();
  EXPECT_EQ(rows->GetInt(1), 8);
  rows->CancelRowUpdates();
  EXPECT_EQ(rows->GetInt(1), 7);

  ASSERT_TRUE(rows->Next());
  // A null reads as zero or empty text, and WasNull, asked after the getter, tells it from a real
  // zero.
  EXPECT_EQ(rows->GetInt(1), 0);
  EXPECT_TRUE(rows->WasNull());
  EXPECT_EQ(rows->GetLong(2), 0);
  EXPECT_EQ(rows->GetDouble(3), 0.0);
  EXPECT_EQ(rows->GetTimestamp(4), 0.0);
  EXPECT_TRUE(rows->WasNull());
  EXPECT_EQ(rows->GetString(5), "");
  EXPECT_TRUE(rows->WasNull());
  EXPECT_EQ(rows->GetDate(6), 0.0);
  EXPECT_TRUE(rows->WasNull());

  EXPECT_FALSE(rows->Next());
  for (const auto& read : reads) EXPECT_EQ(SQLError(read), notAvailable) << "after the last row";
  rows->Close();
  // A closed result is refused with another message than a missing row.
  for (const auto& read : reads) EXPECT_EQ(SQLError(read), SZOperationIsNotAllowed3) << "closed";
}

}  // namespace
