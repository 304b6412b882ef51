// The dataset components that need no server: provider answers about
// transactions and parameters, the script processor's parameters, settings
// and binding, and the stored form of parameters ("ParamData") of the query
// and the update SQL component. Statements go to the test driver, which
// records the SQL it executes.
#include <gtest/gtest.h>

#include "platform/db/db_error.h"
#include "platform/db/params_stream.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "sql/core/sql_exception.h"
#include "sql/dataset/dataset_error.h"
#include "sql/dataset/sql_processor.h"
#include "sql/dataset/update_sql.h"
#include "tests/sql/dataset/error_of.h"
#include "tests/sql/dataset/fake_fixture.h"

namespace {

using Texts = std::vector<AnsiString>;

// Keeps both the order and the spelling of the names, so comparisons with this list also notice a
// reordered parameter or a changed letter case, which a lookup by name would not show in these
// tests.
Texts ParamNames(const TParams& params) {
  Texts names;
  for (int i = 0; i < params.Count(); ++i) names.push_back(params[i]->Name());
  return names;
}

using ProviderTest = FakeDatasetTest;

TEST_F(ProviderTest, InTransactionNeedsAnExplicitModeAndAnIsolationLevel) {
  // The answer is true only when both conditions hold. An explicit transaction at level tiNone
  // still counts as none, and a level alone, without an explicit start, is not enough.
  const struct {
    TZTransactIsolationLevel level;
    bool explicitTransaction;
    bool inTransaction;
  } cases[] = {
      {tiNone, false, false},
      {tiNone, true, false},
      {tiReadCommitted, false, false},
      {tiReadCommitted, true, true},
  };
  for (const auto& c : cases) {
    connection->SetTransactIsolationLevel(c.level);
    connection->Connect();
    if (c.explicitTransaction) connection->StartTransaction();
    EXPECT_EQ(query->ProviderInTransaction(), c.inTransaction) << c.level << c.explicitTransaction;
    // Ends the explicit transaction even where the provider denied being in one. Without this the
    // next row would start inside a transaction, and the auto-commit check after it would fail.
    if (c.explicitTransaction) query->ProviderEndTransaction(true);
    EXPECT_TRUE(connection->AutoCommit());
  }
  // The last row is the one with a real transaction level, so the final call recorded by the
  // server must come from ending it, and the argument true must have meant commit rather than
  // rollback.
  EXPECT_EQ(Server().Calls.back(), "commit");
}

// Three situations: with auto-commit the call does nothing and does not even open the connection;
// without it the call is refused, though the connection has been opened by then; and a query
// without any connection reports 0 affected rows instead of an error.
TEST_F(ProviderTest, StartTransactionOnlyWithoutAutoCommitAndOutsideAnExplicitOneIsRefused) {
  query->ProviderStartTransaction();  // auto-commit: nothing happens
  EXPECT_FALSE(connection->Connected());
  connection->SetAutoCommit(false);
  EXPECT_EQ(ErrorOf<EZDatabaseError>([&] { query->ProviderStartTransaction(); }),
            "Invalid operation in non AutoCommit mode");
  EXPECT_TRUE(connection->Connected());
  TZQuery alone(nullptr);
  EXPECT_EQ(alone.ProviderExecuteStatement("delete from t", nullptr, nullptr), 0);
}

TEST_F(ProviderTest, ResetRunsAnOpenQueryAgainFromTheFirstRecord) {
  // Resetting a closed query must not open it, or a mere reset would run a statement that nobody
  // asked for.
  query->ProviderReset();  // closed: stays closed
  EXPECT_FALSE(query->Active());
  AddNumbers("select n from numbers", 5);
  OpenQuery("select n from numbers");
  query->MoveBy(3);
  // Counted after the opening, so that the difference shows exactly one new execution. Moving back
  // to the first record without asking the server again would leave the number unchanged.
  std::size_t runs = Server().ExecutedSQL.size();
  query->ProviderReset();
  EXPECT_EQ(Server().ExecutedSQL.size(), runs + 1);
  // MoveBy(3) had left the cursor on the fourth record, so the value 1 shows that the position was
  // not restored after the second run.
  EXPECT_EQ(query->FieldNamed("n")->ValueAsInteger(), 1);
}

TEST_F(ProviderTest, TableNameOfAConnectionWithoutADriverIsAnError) {
  query->SQL().SetText("select * from t1");
  EXPECT_EQ(query->ProviderTableName(), "t1");
  // Finding the table name depends on the driver of the connection's protocol. With a protocol
  // that no driver answers to, the same statement raises an error instead of giving an empty name.
  connection->SetProtocol("nikdo");
  EXPECT_EQ(ErrorOf<EZSQLException>([&] { query->ProviderTableName(); }), "Requested database driver was not found");
}

TEST_F(ProviderTest, SetParamsCopiesAWholeCollectionButNotAnEmptyOne) {
  query->SQL().SetText("select * from t where a = :a");
  query->Params().ParamNamed("a")->SetValueAsInteger(1);
  TParams empty;
  // An empty collection counts as "no parameters given" and leaves the query's own values alone. A
  // filled one replaces the whole collection, without merging: after the second call only x is
  // left, and a is gone although the SQL still names it.
  query->ProviderSetParams(&empty);
  EXPECT_EQ(query->Params().ParamNamed("a")->ValueAsInteger(), 1);
  TParams given;
  given.AddParam(ftString, "x", ptInput)->SetValueAsString("y");
  query->ProviderSetParams(&given);
  EXPECT_EQ(ParamNames(query->Params()), Texts{"x"});
  query->ProviderSetCommandText("select 1");
  // The text is kept as a list of lines, and each line is given back with its line break, hence
  // the two added characters.
  EXPECT_EQ(query->SQL().Text(), "select 1\r\n");
}

TEST_F(ProviderTest, ParametersBindAtTheirFullWidthAndTextTypesAsText) {
  // 9007199254740993 is 2 to the power of 53 plus 1; through a double it would come back ending in
  // 992. The smallest 64-bit integer is written as a subtraction because its digits without the
  // sign do not fit the type. The trailing blank of the fixed-width text must survive, and a null
  // is sent as NULL whatever the parameter's type.
  const struct {
    TFieldType type;
    Variant value;
    const char* literal;
  } cases[] = {
      {ftLargeint, Variant(std::int64_t{5000000000}), "5000000000"},
      // A 64-bit whole number past a double's 53 bits keeps every digit.
      {ftBCD, Variant(std::int64_t{9007199254740993}), "9007199254740993"},
      {ftFMTBcd, Variant(std::int64_t{-9223372036854775807 - 1}), "-9223372036854775808"},
      {ftFloat, Variant(0.1), "0.1"},
      {ftCurrency, Variant::OfFloat(varCurrency, 12.34), "12.34"},
      {ftWideString, Variant(WideString(u"\u017dlu\u0165ou\u010dk\u00fd")), "'Žluťoučký'"},
      {ftFixedChar, Variant(AnsiString("ab ")), "'ab '"},
      {ftWord, Variant::OfInteger(varWord, 65535), "65535"},
      {ftWord, Variant(0), "0"},
      {ftSmallint, Variant(-32768), "-32768"},
      {ftString, Null(), "NULL"},
  };
  for (const auto& c : cases) {
    TParams params;
    TParam* param = params.AddParam(c.type, "p", ptInput);
    param->SetValueAsVariant(c.value);
    query->ProviderExecuteStatement("select ?", &params, nullptr);
    EXPECT_EQ(Server().ExecutedSQL.back(), AnsiString("select ") + c.literal) << c.type;
  }
  // One the type cannot hold is refused by the parameter's name and the
  // value before anything is sent, never cut, wrapped or read as another.
  const std::size_t sent = Server().ExecutedSQL.size();
  // A plain cast to 16 bits would silently send other numbers: 40000 would become -25536, -1 would
  // become 65535 and 70000 would become 4464. For a boolean neither an unknown word nor the number
  // 2 counts as true.
  const struct {
    TFieldType type;
    Variant value;
    const char* refusal;
  } refused[] = {
      {ftSmallint, Variant(40000), "The value 40000 of parameter 'p' is not a 16-bit integer that the parameter can hold"},
      {ftWord, Variant(-1), "The value -1 of parameter 'p' is not a 16-bit unsigned integer that the parameter can hold"},
      {ftWord, Variant(70000),
       "The value 70000 of parameter 'p' is not a 16-bit unsigned integer that the parameter can hold"},
      {ftBoolean, Variant(AnsiString("maybe")), "The value maybe of parameter 'p' is not a boolean that the parameter can hold"},
      {ftBoolean, Variant(2), "The value 2 of parameter 'p' is not a boolean that the parameter can hold"},
  };
  for (const auto& c : refused) {
    TParams params;
    params.AddParam(c.type, "p", ptInput)->SetValueAsVariant(c.value);
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { query->ProviderExecuteStatement("select ?", &params, nullptr); }),
              c.refusal);
  }
  // A kind no setter takes is refused by name before anything is sent, never stored as NULL.
  for (const TFieldType type : {ftVariant, ftOraClob, ftOraBlob, ftTypedBinary, ftCursor}) {
    TParams odd;
    odd.AddParam(type, "p", ptInput)->SetValueAsVariant(Variant(AnsiString("x")));
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { query->ProviderExecuteStatement("select ?", &odd, nullptr); }),
              AnsiString("Parameter 'p' of type ") + FieldTypeName(type) + " cannot be sent; nothing was sent");
  }
  // Compares with the count taken before both groups of refusals, so a single statement sent by
  // any of them would show here.
  EXPECT_EQ(Server().ExecutedSQL.size(), sent);
}

TEST(ProviderErrors, UpdateExceptionKeepsTheServersCodes) {
  TZQuery query(nullptr);
  // The third argument is this error's own code and the fourth the code of the one before it. When
  // it is passed as the previous error, its own code 1205 is what the new error must take over.
  const EUpdateError previous("earlier", "", 1205, 0, nullptr);
  try {
    throw EZSQLException(1062, "Duplicate entry");
  } catch (const std::exception& error) {
    std::unique_ptr<EUpdateError> first = query.ProviderUpdateException(error, nullptr);
    EXPECT_EQ(first->Message(), "Duplicate entry");
    EXPECT_EQ(first->ErrorCode(), 1062);
    EXPECT_EQ(first->PreviousError(), 0);
    EXPECT_TRUE(first->OriginalException());
    // Same error, but now with a predecessor: the previous code changes from 0 to 1205. So 0 means
    // that there was no earlier error.
    EXPECT_EQ(query.ProviderUpdateException(error, &previous)->PreviousError(), 1205);
  }
  std::unique_ptr<EUpdateError> other = query.ProviderUpdateException(Exception("other"), &previous);
  EXPECT_EQ(other->Message(), "other");
  EXPECT_EQ(other->ErrorCode(), -1);
  // An error without a server code gets -1 in both places, and here the predecessor's 1205 is not
  // taken over although it was given.
  EXPECT_EQ(other->PreviousError(), -1);
}

// ---- script processor ----

class ProcessorTest : public FakeDatasetTest {
protected:
  TZSQLProcessor processor{nullptr};
};

TEST_F(ProcessorTest, ParametersFollowTheScript) {
  EXPECT_TRUE(processor.ParamCheck());
  EXPECT_EQ(processor.DelimiterType(), dtDefault);
  EXPECT_EQ(processor.Delimiter(), ";");
  EXPECT_FALSE(processor.CleanupStatements());
  EXPECT_EQ(processor.Params().Count(), 0);

  processor.Script().SetText("insert into t values (:A, :b); update t set a = :a where b = :B");
  // Names are matched without regard to case across all statements of the script, and the first
  // spelling wins: :A and :a are one parameter, listed as A.
  EXPECT_EQ(ParamNames(processor.Params()), (Texts{"A", "b"}));
  processor.Params().ParamNamed("b")->SetValueAsString("kept");
  processor.Script().SetText("delete from t where b = :B");
  EXPECT_EQ(ParamNames(processor.Params()), Texts{"B"});
  // The value belongs to the name, not to the position or the spelling. The parameter moved from
  // second to first place and is now written B, yet it keeps what was set for b.
  EXPECT_EQ(processor.Params()[0]->ValueAsString(), "kept");
  // Turning the check off empties the collection at once, without waiting for the next change of
  // the script.
  processor.SetParamCheck(false);
  EXPECT_EQ(processor.Params().Count(), 0);
}

TEST_F(ProcessorTest, SettingsThatChangeClearTheParser) {
  // Each entry sets a value that differs from the current one, and they run in this order on one
  // processor. Assigning the processor its own script is listed too: it counts as a change even
  // though the text stays the same.
  const std::function<void()> changes[] = {
      [&] { processor.SetDelimiter("GO"); },
      [&] { processor.SetDelimiterType(dtSetTerm); },
      [&] { processor.SetCleanupStatements(true); },
      [&] { processor.SetConnection(connection); },
      [&] { processor.SetScript(&processor.Script()); },
  };
  for (const auto& change : changes) {
    processor.ScriptParser().StatementList.Add("pending");
    processor.ScriptParser().PendingText = "select";
    change();
    EXPECT_EQ(processor.ScriptParser().StatementList.Count(), 0);
    EXPECT_EQ(processor.ScriptParser().PendingText, "");
  }
  // The same values as above, set a second time: nothing changes, so the pending statement must
  // survive. Clearing it on every call would lose parsed work for a setting that was already in
  // force.
  processor.ScriptParser().StatementList.Add("pending");
  processor.SetDelimiter("GO");
  processor.SetCleanupStatements(true);
  processor.SetConnection(connection);
  EXPECT_EQ(processor.ScriptParser().StatementList.Count(), 1);
  TZConnection* other = new TZConnection(nullptr);
  processor.SetConnection(other);
  other->Free();  // of another owner: the processor still lets go of it
  EXPECT_EQ(processor.Connection(), nullptr);
  processor.Script().SetText("select :x");
  // The processor still follows its script after the script was assigned to itself and the
  // connection was freed.
  EXPECT_EQ(ParamNames(processor.Params()), Texts{"x"});
}

TEST_F(ProcessorTest, BindsByNameAtFullWidthAndRefusesWithoutAnOpenConnection) {
  // The two refusals come in a fixed order: first whether a connection is assigned, then whether
  // it is open. CreateStatement does not open the connection itself.
  EXPECT_EQ(ErrorOf<EZDatabaseError>([&] { processor.CreateStatement("select 1", nullptr); }),
            "Database connection component is not assigned");
  processor.SetConnection(connection);
  EXPECT_EQ(ErrorOf<EZDatabaseError>([&] { processor.CreateStatement("select 1", nullptr); }),
            "Connection is not opened yet");
  connection->Connect();

  processor.Script().SetText("insert into t values (:big, :out, :missing, :name)");
  processor.Params().ParamNamed("big")->SetValueAsString("5000000000");
  // The type is changed after the text was set, so the parameter is a 64-bit integer that holds
  // text. Binding has to read 5000000000 with 64 bits, as it does not fit in 32.
  processor.Params().ParamNamed("big")->SetDataType(ftLargeint);
  processor.Params().ParamNamed("out")->SetValueAsInteger(1);
  processor.Params().ParamNamed("out")->SetParamType(ptOutput);
  processor.Params().ParamNamed("name")->SetValueAsString("Ďábel");
  const TZSQLStatement& insert = processor.Script().Statements(0);
  Ref<IZPreparedStatement> statement = processor.CreateStatement(insert.SQL(), nullptr);
  // Positions count from 1 in the order of the names: big, out, missing, name. The 8 and 9 are
  // markers; if binding wrote NULL or the parameter's value to these places, they would not appear
  // in the executed SQL.
  statement->SetInt(2, 8);  // left as it is: an output parameter is not bound
  statement->SetInt(3, 9);  // and neither is a name the collection lacks
  // Works on a copy, so that removing a name here leaves the processor's own collection complete
  // for the later check.
  TParams params = processor.Params();
  params.Remove(params.ParamNamed("missing"));
  processor.SetStatementParams(statement.get(), insert.AllParamNames(), params);
  statement->ExecuteUpdatePrepared();
  EXPECT_EQ(Server().ExecutedSQL.back(), "insert into t values (5000000000, 8, 9, 'Ďábel')");

  // Text that is not wholly a number must stop the binding with an error. Reading only the leading
  // 12 would send a value that nobody entered.
  processor.Params().ParamNamed("big")->SetValueAsString("12x");
  processor.Params().ParamNamed("big")->SetDataType(ftLargeint);
  EXPECT_THROW(processor.SetStatementParams(statement.get(), insert.AllParamNames(), processor.Params()),
               EConvertError);
  processor.SetConnection(nullptr);
}

// ---- update SQL parameters ----

TEST(UpdateSQLParams, ParametersFollowTheFourListsAndParamCheckSparesTheRefresh) {
  TZUpdateSQL update(nullptr);
  update.ModifySQL().SetText("update t set a = :NEW_A where id = :OLD_ID");
  update.InsertSQL().SetText("insert into t values (:a, :extra)");
  update.RefreshSQL().SetText("select a from t where id = :id");
  // The names come list by list, modify before insert before refresh, not in the order the texts
  // were set. OLD_ID and id are separate parameters, because a prefix is part of the name.
  EXPECT_EQ(ParamNames(update.Params()), (Texts{"NEW_A", "OLD_ID", "a", "extra", "id"}));
  update.Params().ParamNamed("extra")->SetValueAsString("kept");
  update.Params().ParamNamed("a")->SetValueAsInteger(1);
  // Rebuilds the collection after one list changes: a is no longer used anywhere and disappears,
  // while extra keeps its value.
  update.InsertSQL().SetText("insert into t values (:extra)");
  EXPECT_EQ(ParamNames(update.Params()), (Texts{"NEW_A", "OLD_ID", "extra", "id"}));
  EXPECT_EQ(update.Params().ParamNamed("extra")->ValueAsString(), "kept");

  update.SetParamCheck(false);
  // Only the refresh statement still contributes. Its parameter check stays on whatever the
  // component's own setting is.
  EXPECT_EQ(ParamNames(update.Params()), Texts{"id"});
  EXPECT_TRUE(update.RefreshSQL().ParamCheck());
}

TEST(UpdateSQLParams, ForgetsADatasetFreedFirst) {
  TZUpdateSQL update(nullptr);
  {
    // The inner scope destroys the query while the update component lives on. Both the component
    // and its statement lists must drop their pointers to it, otherwise they would refer to a
    // destroyed object.
    TZQuery query(nullptr);
    query.SetUpdateObject(&update);
    EXPECT_EQ(update.DataSet(), &query);
    EXPECT_EQ(update.ModifySQL().Dataset(), &query);
  }
  EXPECT_EQ(update.DataSet(), nullptr);
  EXPECT_EQ(update.ModifySQL().Dataset(), nullptr);
}

// ---- stored parameters ----

// Values of every kind the stored form keeps: null, Czech text, wide text,
// 64-bit integers, floats, booleans, dates.
const WideString kWide = u"Ωmega \u2603";  // beyond Windows-1250

// Expects seven parameters in the order of the select lists used below, and addresses them by
// position. The first stays null and the last also gets another direction, so that more than
// values is tested.
void FillParams(TParams& params) {
  params[0]->Clear();
  params[1]->SetValueAsString("Příliš žluťoučký kůň");
  params[2]->SetValueAsLargeInt(-9000000000000000000LL);
  params[3]->SetValueAsFloat(0.1);
  params[4]->SetValueAsVariant(Variant(kWide));
  params[5]->SetValueAsBoolean(true);
  params[6]->SetValueAsDateTime(45000.5);
  params[6]->SetParamType(ptInputOutput);
}

TEST(ParamDataTest, BothComponentsStoreTheirParametersAndReadThemBack) {
  const char* sql = "select :nic, :text, :big, :real, :wide, :flag, :when";
  TZQuery query(nullptr);
  query.SQL().SetText(sql);
  TZUpdateSQL update(nullptr);
  update.ModifySQL().SetText(sql);
  for (TParams* params : {&query.Params(), &update.Params()}) FillParams(*params);

  TStringStream queryData(""), updateData("");
  EXPECT_TRUE(query.ParamDataStored(nullptr));
  EXPECT_TRUE(update.ParamDataStored(nullptr));
  query.StoreParamData(queryData);
  update.StoreParamData(updateData);

  TZQuery queryBack(nullptr);
  TZUpdateSQL updateBack(nullptr);
  // After writing, the position is at the end of the stream. Without going back to the start, the
  // loading would find no data.
  queryData.SetPosition(0);
  updateData.SetPosition(0);
  // The receiving components have no SQL, so names, types and values all have to come from the
  // stream.
  queryBack.LoadParamData(queryData);
  updateBack.LoadParamData(updateData);
  EXPECT_TRUE(queryBack.Params().IsEqual(query.Params()));
  EXPECT_TRUE(updateBack.Params().IsEqual(update.Params()));
  EXPECT_TRUE(queryBack.Params()[0]->IsNull());
  EXPECT_EQ(queryBack.Params()[2]->ValueAsLargeInt(), -9000000000000000000LL);
  EXPECT_EQ(updateBack.Params()[4]->ValueAsVariant().AsWideString(), kWide);
  EXPECT_EQ(updateBack.Params()[6]->ParamType(), ptInputOutput);

  // With an ancestor only a difference is stored.
  EXPECT_FALSE(query.ParamDataStored(&queryBack.Params()));
  // A single differing value is enough for the whole collection to be stored again; equal
  // collections, as just checked, are left to the ancestor.
  queryBack.Params()[1]->SetValueAsString("jiný");
  EXPECT_TRUE(query.ParamDataStored(&queryBack.Params()));
}

TEST(ParamDataTest, NothingIsStoredWithoutParametersAndADamagedStreamChangesNothing) {
  TZUpdateSQL update(nullptr);
  EXPECT_FALSE(update.ParamDataStored(nullptr));
  update.ModifySQL().SetText("select :nic, :text, :big, :real, :wide, :flag, :when");
  FillParams(update.Params());
  TStringStream full("");
  update.StoreParamData(full);
  const AnsiString bytes = full.DataString();

  TZQuery query(nullptr);
  query.SQL().SetText("select :mine");
  query.Params()[0]->SetValueAsString("můj");
  // The cuts run from an empty stream to one that lacks only its last byte. The last is the
  // hardest: nearly everything has been read by then, yet the old parameter must still be there,
  // so loading may replace the collection only after the whole stream has been read.
  for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{7}, bytes.size() / 2, bytes.size() - 1}) {
    TStringStream truncated(bytes.substr(0, cut));
    EXPECT_THROW(query.LoadParamData(truncated), EReadError) << cut;
    EXPECT_EQ(ParamNames(query.Params()), Texts{"mine"}) << cut;
    EXPECT_EQ(query.Params()[0]->ValueAsString(), "můj");
  }
  // A huge count or name length is refused before anything is allocated.
  AnsiString huge = bytes;
  // Bytes 1 to 4 become 2147483647 when read as a little-endian 32-bit integer, the largest a
  // signed one holds. Byte 0 is kept, so the stream still begins like an intact one and the
  // failure comes from the count.
  huge[1] = '\xFF';
  huge[2] = '\xFF';
  huge[3] = '\xFF';
  huge[4] = '\x7F';
  TStringStream damaged(huge);
  EXPECT_THROW(query.LoadParamData(damaged), EReadError);
}

}  // namespace
