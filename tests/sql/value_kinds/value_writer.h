// Writes every value of a column (value_kinds.h) by each way a program writes
// one, and asks the peer's client what the server stored:
//   kAppend      a new row through TZQuery's Append/Post, each field set the
//                way a program sets it (text as text, numbers as numbers,
//                moments as serial dates);
//   kEdit        the same setters by Edit/Post into an existing row that holds
//                another value, so the post must carry the new one;
//   kParameter   an INSERT of TZQuery whose parameter has a data type fit for
//                the value, the types taken in turn (text also as wide text);
//   kCachedUpdate the updater of the column's type on an updatable result
//                (a text as a wide text), and UpdateRow;
//   kInsert      TZQuery's Insert/Post, which places the new row before the
//                current one;
//   kCachedInsert the same updaters on the insert row of an updatable
//                result, and InsertRow;
//   kStatement   an INSERT prepared on the connection, each value given to
//                the statement's own setter of its type (an integer to the
//                narrowest, a text also as wide text, bytes also as a
//                stream).
// An edit may find its row by every column (wmWhereAll) on a table without
// a key, where a row no WHERE finds may be refused by name.
// Every value must come back exactly, or its write must fail by a named error
// and leave the table as it was. A refusal passes only for a value the
// session cannot hold.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <memory>

#include "platform/db/params.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"
#include "tests/sql/value_kinds/path_runner.h"

namespace value_kinds {

enum class WritePath { kAppend, kEdit, kParameter, kCachedUpdate, kInsert, kCachedInsert, kStatement };

class ValueWriter {
public:
  // A query posts in `update` mode (only changed columns or every one) and
  // finds a row by `where`; by every column, the table has no key. A
  // streamed query takes its rows as the server streams them.
  ValueWriter(Peer& peer, WritePath path, TZUpdateMode update = umUpdateChanged, TZWhereMode where = wmWhereKeyOnly,
              bool streamed = false)
      : peer_(peer), path_(path), update_(update), where_(where), streamed_(streamed) {}

  // The number of values written and judged.
  int Run(const std::string& table, const Column& column) {
    SCOPED_TRACE(column.type + " " + PathName());
    peer_.Connection()->Connect();
    peer_.CreateTable(table, column, where_ != wmWhereAll);
    std::vector<ClientRow> expected = Seed(table, column);
    int judged = 0;
    try {
      Open(table);
      for (std::size_t i = 0; i < column.values.size(); ++i) judged += Write(column, i, expected);
    } catch (const Exception& e) {
      ADD_FAILURE() << "the table cannot be written: " << e.Message();
    }
    Close();
    std::erase_if(expected, [](const ClientRow& row) { return row.other.empty(); });
    std::vector<ClientRow> rows = peer_.ClientRows(table, column);
    for (ClientRow& row : rows) row.value = peer_.Normal(column, row.value);
    for (ClientRow& row : expected) row.value = peer_.Normal(column, row.value);
    EXPECT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size() && i < expected.size(); ++i)
      EXPECT_EQ(rows[i], expected[i]) << "stored otherwise than written";
    return judged;
  }

private:
  const char* PathName() const {
    switch (path_) {
      case WritePath::kAppend: return "appended";
      case WritePath::kEdit: return "edited";
      case WritePath::kParameter: return "bound as a parameter";
      case WritePath::kCachedUpdate: return "updated in a cached result";
      case WritePath::kInsert: return "inserted";
      case WritePath::kCachedInsert: return "inserted into a cached result";
      case WritePath::kStatement: return "given to a prepared statement's setter";
    }
    return "";
  }

  bool IntoExistingRows() const { return path_ == WritePath::kEdit || path_ == WritePath::kCachedUpdate; }

  // Whether the path can express the value at all: a field of the session's
  // code page holds no letter beyond it, and no serial date holds every
  // moment. A wide text can be given whatever the session.
  bool Expressible(const Column& column, const Value& v) const {
    const bool wide = path_ == WritePath::kParameter || path_ == WritePath::kCachedUpdate ||
                      path_ == WritePath::kCachedInsert || path_ == WritePath::kStatement;
    if (column.kind == Kind::kText && wide) return true;
    return peer_.Holds(column, v);
  }

  // The value an existing row holds before value i is written into it: the
  // next value of the list the session reads and that differs, else NULL
  // (and the first such value before a NULL).
  std::optional<std::string> SeedOf(const Column& column, std::size_t i) const {
    const std::size_t n = column.values.size();
    for (std::size_t step = 1; step < n; ++step) {
      const Value& other = column.values[(i + step) % n];
      if (other.text && peer_.Holds(column, other) && peer_.Writable(column, *other.text) &&
          peer_.Printed(column, other.text) != peer_.Printed(column, column.values[i].text))
        return other.text;
    }
    return std::nullopt;
  }

  // The rows as they are before the writes: the seeds written by the client
  // for the paths into existing rows, none (an empty `other`) for the others.
  std::vector<ClientRow> Seed(const std::string& table, const Column& column) {
    std::vector<ClientRow> rows(column.values.size());
    if (!IntoExistingRows()) return rows;
    std::string script;
    for (std::size_t i = 0; i < column.values.size(); ++i) {
      const std::optional<std::string> seed = SeedOf(column, i);
      script += "INSERT INTO " + table + " (id, v, other) VALUES (" + std::to_string(i + 1) + ", " +
                (seed ? peer_.Literal(column, *seed) : "NULL") + ", 0);\n";
    }
    peer_.Client(script);
    rows = peer_.ClientRows(table, column);
    EXPECT_EQ(rows.size(), column.values.size()) << "the client did not seed the rows";
    rows.resize(column.values.size());
    return rows;
  }

  void Open(const std::string& table) {
    const std::string select = "SELECT id, v, other" + peer_.MoreColumns() + " FROM " + table + " ORDER BY id";
    first_ = true;
    if (path_ == WritePath::kStatement) {
      statement_ = peer_.Connection()->DbcConnection()->PrepareStatement("INSERT INTO " + table +
                                                                        " (id, v, other) VALUES (?, ?, 7)");
      return;
    }
    if (path_ == WritePath::kCachedUpdate || path_ == WritePath::kCachedInsert) {
      Ref<IZStatement> statement = peer_.Connection()->DbcConnection()->CreateStatement();
      statement->SetResultSetConcurrency(rcUpdatable);
      rows_ = statement->ExecuteQuery(select);
      return;
    }
    query_.reset(new TZQuery(nullptr));
    query_->SetConnection(peer_.Connection());
    query_->SetUpdateMode(update_);
    query_->SetWhereMode(where_);
    if (streamed_) query_->Properties()->Add("useresult=true");
    query_->SQL().Add(path_ == WritePath::kParameter ? "INSERT INTO " + table + " (id, v, other) VALUES (:id, :v, 7)"
                                                     : select);
    if (path_ != WritePath::kParameter) query_->Open();
  }

  void Close() {
    if (rows_) rows_->Close();
    rows_ = nullptr;
    if (statement_) statement_->Close();
    statement_ = nullptr;
    query_.reset();
  }

  // Writes value i; whether it was judged. `expected` takes the row as it
  // must now be.
  int Write(const Column& column, std::size_t i, std::vector<ClientRow>& expected) {
    const Value& v = column.values[i];
    const std::string id = std::to_string(i + 1);
    if (IntoExistingRows()) Advance();
    if (!Expressible(column, v)) return 0;
    SCOPED_TRACE(v.label + " " + peer_.Printed(column, v.text));
    try {
      switch (path_) {
        case WritePath::kAppend:
        case WritePath::kEdit:
        case WritePath::kInsert: PostField(column, v, id); break;
        case WritePath::kParameter: Insert(column, i, v, id); break;
        case WritePath::kCachedUpdate: Update(column, v); break;
        case WritePath::kCachedInsert: InsertRow(column, v, id); break;
        case WritePath::kStatement: Execute(column, i, v, id); break;
      }
      expected[i] = {id, peer_.Printed(column, v.text), "7"};
      return 1;
    } catch (const Exception& e) {
      Undo();
      EXPECT_FALSE(e.Message().empty());
      // A streamed result refuses by name a value it could not check while
      // its rows came (a FLOAT, a text holding "?"); the row stays as it was.
      if (streamed_ && e.Message().find("while the rows of a streamed result come") != std::string::npos) return 1;
      if (peer_.Holds(column, v) && (!v.text || peer_.Writable(column, *v.text)) && Found(column, i))
        ADD_FAILURE() << "refused: " << e.Message();
      return 1;
    }
  }

  // Whether a WHERE of every column finds row i by the value it holds.
  bool Found(const Column& column, std::size_t i) const {
    if (where_ != wmWhereAll || !IntoExistingRows()) return true;
    const std::optional<std::string> seed = SeedOf(column, i);
    return peer_.Searchable(column) && (!seed || peer_.Comparable(column, *seed));
  }

  void Advance() {
    if (rows_) ASSERT_TRUE(rows_->Next());
    else if (!first_) query_->Next();
    first_ = false;
  }

  void Undo() {
    if (rows_ && path_ == WritePath::kCachedInsert) rows_->MoveToCurrentRow();
    else if (rows_) rows_->CancelRowUpdates();
    else if (query_ && (query_->State() == dsEdit || query_->State() == dsInsert)) query_->Cancel();
  }

  void PostField(const Column& column, const Value& v, const std::string& id) {
    if (path_ == WritePath::kAppend || path_ == WritePath::kInsert) {
      if (path_ == WritePath::kAppend) query_->Append();
      else query_->Insert();
      query_->FieldNamed("id")->SetValueAsString(id);
    } else {
      query_->Edit();
    }
    query_->FieldNamed("other")->SetValueAsInteger(7);
    TField* field = query_->FieldNamed("v");
    if (v.text) SetFieldValue(peer_, column, *v.text, field);
    else field->Clear();
    query_->Post();
  }

  // The parameter types a program binds a value of each kind by, taken in
  // turn over the values; an integer takes the narrowest type that holds it.
  void Insert(const Column& column, std::size_t i, const Value& v, const std::string& id) {
    query_->Params().RequireParam("id")->SetValueAsString(id);
    query_->Params().RequireParam("id")->SetDataType(ftInteger);
    TParam* param = query_->Params().RequireParam("v");
    if (v.text) SetParam(column, i, *v.text, param);
    else {
      param->Clear();
      param->SetDataType(ftString);
    }
    query_->ExecuteSQL();
  }

  void SetParam(const Column& column, std::size_t i, const std::string& value, TParam* param) {
    auto typed = [param](TFieldType type, const Variant& data) {
      param->SetDataType(type);
      param->SetValueAsVariant(data);
    };
    const double serial = column.kind == Kind::kDate || column.kind == Kind::kTime || column.kind == Kind::kStamp
                              ? Serial(column.kind, value) : 0;
    switch (column.kind) {
      case Kind::kInteger: {
        const long double number = std::strtold(value.c_str(), nullptr);
        if (number >= -32768 && number <= 32767) param->SetValueAsSmallInt(std::atoi(value.c_str()));
        else if (number >= INT32_MIN && number <= INT32_MAX) param->SetValueAsInteger(std::atoi(value.c_str()));
        else if (number >= INT64_MIN && number <= INT64_MAX) param->SetValueAsLargeInt(std::strtoll(value.c_str(), nullptr, 10));
        else typed(ftFMTBcd, Variant(AnsiString(value)));
        break;
      }
      case Kind::kExact: {
        const bool currency = column.scale <= 4 && value.size() < 15 && i % 3 == 2;
        if (currency) param->SetValueAsCurrency(std::strtod(value.c_str(), nullptr));
        else typed(i % 2 ? ftFMTBcd : ftBCD, Variant(AnsiString(value)));
        break;
      }
      case Kind::kSingle:
      case Kind::kDouble: param->SetValueAsFloat(std::strtod(value.c_str(), nullptr)); break;
      case Kind::kDate: param->SetValueAsDate(serial); break;
      case Kind::kTime: param->SetValueAsTime(serial); break;
      case Kind::kStamp:
        param->SetValueAsDateTime(serial);
        if (i % 2) param->SetDataType(ftTimeStamp);
        break;
      case Kind::kText: {
        static constexpr TFieldType kTypes[] = {ftWideString, ftString, ftFixedChar, ftMemo, ftFmtMemo, ftGuid};
        const TFieldType type = peer_.Holds(column, value) ? kTypes[i % std::size(kTypes)] : ftWideString;
        if (type == ftWideString) typed(type, Variant(Utf8ToWide(value)));
        else typed(type, Variant(peer_.ToSession(value)));
        break;
      }
      case Kind::kBytes: {
        static constexpr TFieldType kTypes[] = {ftVarBytes, ftBytes, ftBlob};
        typed(kTypes[i % std::size(kTypes)], Variant(AnsiString(value)));
        break;
      }
    }
  }

  // A new row of a cached result, the value by the updater of its type.
  void InsertRow(const Column& column, const Value& v, const std::string& id) {
    IZResultSet* rows = rows_.get();
    rows->MoveToInsertRow();
    rows->UpdateInt(1, std::atoi(id.c_str()));
    if (!v.text) rows->UpdateNull(2);
    else UpdateValue(column, *v.text, rows);
    rows->UpdateInt(3, 7);
    rows->InsertRow();
    rows->MoveToCurrentRow();
  }

  // The statement's own setter of the value's type, taken in turn where a
  // kind has several.
  void Execute(const Column& column, std::size_t i, const Value& v, const std::string& id) {
    IZPreparedStatement* insert = statement_.get();
    insert->SetInt(1, std::atoi(id.c_str()));
    std::unique_ptr<TStringStream> stream;
    if (!v.text) {
      insert->SetNull(2, SqlTypeOf(column));
    } else {
      const std::string& value = *v.text;
      switch (column.kind) {
        case Kind::kInteger: {
          errno = 0;
          const long long number = std::strtoll(value.c_str(), nullptr, 10);
          if (errno) insert->SetString(2, value);
          else if (number >= INT8_MIN && number <= INT8_MAX) insert->SetByte(2, static_cast<std::int8_t>(number));
          else if (number >= INT16_MIN && number <= INT16_MAX) insert->SetShort(2, static_cast<std::int16_t>(number));
          else if (number >= INT32_MIN && number <= INT32_MAX) insert->SetInt(2, static_cast<int>(number));
          else insert->SetLong(2, number);
          break;
        }
        case Kind::kExact: insert->SetString(2, value); break;
        case Kind::kSingle: insert->SetFloat(2, std::strtof(value.c_str(), nullptr)); break;
        case Kind::kDouble: insert->SetDouble(2, std::strtod(value.c_str(), nullptr)); break;
        case Kind::kDate: insert->SetDate(2, Serial(column.kind, value)); break;
        case Kind::kTime: insert->SetTime(2, Serial(column.kind, value)); break;
        case Kind::kStamp: insert->SetTimestamp(2, Serial(column.kind, value)); break;
        case Kind::kText:
          if (i % 2 == 0 && peer_.Holds(column, value)) insert->SetString(2, peer_.ToSession(value));
          else insert->SetUnicodeString(2, Utf8ToWide(value));
          break;
        case Kind::kBytes:
          if (i % 2 == 0) {
            insert->SetBytes(2, TByteDynArray(value.begin(), value.end()));
          } else {
            stream = std::make_unique<TStringStream>(AnsiString(value));
            insert->SetBinaryStream(2, stream.get());
          }
          break;
      }
    }
    insert->ExecuteUpdatePrepared();
  }

  // The updater of the column's type, the value in the form it takes.
  void Update(const Column& column, const Value& v) {
    IZResultSet* rows = rows_.get();
    if (!v.text) rows->UpdateNull(2);
    else UpdateValue(column, *v.text, rows);
    rows->UpdateInt(3, 7);
    rows->UpdateRow();
    // The cache gives the wide text back as it took it, a flag as the
    // Boolean its member stands for.
    if (v.text && column.kind == Kind::kText) {
      if (rows->GetMetadata()->GetColumnType(2) == stBoolean) EXPECT_EQ(rows->GetBoolean(2), *v.text == "Y");
      else EXPECT_EQ(WideToUtf8(rows->GetUnicodeString(2)), *v.text);
    }
  }

  void UpdateValue(const Column& column, const std::string& value, IZResultSet* rows) {
    switch (column.kind) {
      case Kind::kSingle: rows->UpdateFloat(2, std::strtof(value.c_str(), nullptr)); return;
      case Kind::kDouble: rows->UpdateDouble(2, std::strtod(value.c_str(), nullptr)); return;
      case Kind::kDate: rows->UpdateDate(2, Serial(column.kind, value)); return;
      case Kind::kTime: rows->UpdateTime(2, Serial(column.kind, value)); return;
      case Kind::kStamp: rows->UpdateTimestamp(2, Serial(column.kind, value)); return;
      case Kind::kText: rows->UpdateUnicodeString(2, Utf8ToWide(value)); return;
      case Kind::kBytes:
        if (rows->GetMetadata()->GetColumnType(2) == stBytes) {
          rows->UpdateBytes(2, TByteDynArray(value.begin(), value.end()));
        } else {
          TStringStream stream{AnsiString(value)};
          rows->UpdateBinaryStream(2, &stream);
        }
        return;
      case Kind::kInteger:
      case Kind::kExact: break;
    }
    switch (rows->GetMetadata()->GetColumnType(2)) {
      case stByte: rows->UpdateByte(2, static_cast<std::int8_t>(std::atoi(value.c_str()))); break;
      case stShort: rows->UpdateShort(2, static_cast<std::int16_t>(std::atoi(value.c_str()))); break;
      case stInteger: rows->UpdateInt(2, std::atoi(value.c_str())); break;
      case stLong: rows->UpdateLong(2, std::strtoll(value.c_str(), nullptr, 10)); break;
      case stFloat:
      case stDouble: rows->UpdateDouble(2, std::strtod(value.c_str(), nullptr)); break;
      case stBigDecimal: rows->UpdateBigDecimal(2, std::strtold(value.c_str(), nullptr)); break;
      default: rows->UpdateString(2, value); break;
    }
  }

  Peer& peer_;
  WritePath path_;
  TZUpdateMode update_;
  TZWhereMode where_;
  bool streamed_;
  bool first_ = true;
  Ref<IZResultSet> rows_;
  Ref<IZPreparedStatement> statement_;
  struct Free {
    void operator()(TZQuery* query) const { query->Free(); }
  };
  std::unique_ptr<TZQuery, Free> query_;
};

}  // namespace value_kinds
