// Writes every value of a column (value_kinds.h) through each path a program
// writes by, and asks the peer's client what the server stored:
//   parameters   a prepared INSERT, each value set by its own type's setter;
//   edits        TZQuery Edit/Post of a keyed row, the value replacing NULL;
//   found edits  TZQuery Edit/Post on a table without a key, the row found by
//                every column, so that the value before the edit, itself one
//                of the column's values, is in the WHERE;
//   updates      a cached result's UpdateXxx/UpdateRow, each value replacing
//                another, and its InsertRow of each value;
//   appends      TZQuery Append/Post.
// No value is excused: each must come back exactly as the peer's client
// prints it, or its write must fail by a named error and leave the row as it
// was. The only values not written are those a program cannot set at all (a
// moment no serial date keeps exactly, a text beyond the session's code
// page); on a table without a key a row the peer says no WHERE finds may be
// refused by name.
//
// Each path writes its own range of ids in one keyed table, so that the
// client runs a few times per column, not per path.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/sql/value_kinds/path_runner.h"

namespace value_kinds {

// What one run wrote: values judged per path.
using WriteCounts = std::map<std::string, int>;

class WritePaths {
public:
  explicit WritePaths(Peer& peer) : peer_(peer) {}

  // Every path for column, on the tables table (keyed) and table + "_k"
  // (without a key); adds the values judged to counts.
  void Run(const std::string& table, const Column& column, WriteCounts& counts) {
    SCOPED_TRACE(column.type + " written");
    peer_.Connection()->Connect();
    expected_.clear();
    // The rows the edits start from (NULL) and those the updates do.
    peer_.CreateTable(table, column, true);
    std::string script;
    for (std::size_t i = 0; i < column.values.size(); ++i)
      script += Insert(table, kEdits + i, column, Null()) + Insert(table, kUpdates + i, column, Before(column, i));
    peer_.Client(script);
    counts["parameters"] += Parameters(table, column);
    counts["edits"] += Edits(table, column, true);
    counts["updates"] += Updates(table, column);
    counts["appends"] += Appends(table, column);
    Judge(table, column);

    expected_.clear();
    const std::string keyless = table + "_k";
    peer_.CreateTable(keyless, column, false);
    script.clear();
    for (std::size_t i = 0; i < column.values.size(); ++i) script += Insert(keyless, kEdits + i, column, Before(column, i));
    peer_.Client(script);
    counts["found edits"] += Edits(keyless, column, false);
    Judge(keyless, column);
  }

private:
  // The first id of each path's rows.
  static constexpr std::size_t kParameters = 1, kEdits = 1001, kUpdates = 2001, kInserts = 3001, kAppends = 4001;

  struct Expected {
    ClientRow row;
    std::string what;  // the path and the value, for a failure's text
  };

  static std::string PathOf(std::size_t id) {
    if (id >= kAppends) return "appends";
    if (id >= kInserts) return "cached result inserts";
    if (id >= kUpdates) return "cached result updates";
    if (id >= kEdits) return "edits";
    return "parameters";
  }

  bool Settable(const Column& column, const Value& value) const { return peer_.Holds(column, value); }

  // The value row i holds before it is edited or updated: value i, or NULL
  // for a value a program cannot read.
  Value Before(const Column& column, std::size_t i) const {
    return Settable(column, column.values[i]) ? column.values[i] : Null();
  }

  // The value an edit or update writes over value i: the next one, so that
  // every value is written once and, on the keyless table, found once.
  static const Value& After(const Column& column, std::size_t i) { return column.values[(i + 1) % column.values.size()]; }

  std::string Insert(const std::string& table, std::size_t id, const Column& column, const Value& v) {
    Expect(id, column, v, "as filled");
    return "INSERT INTO " + table + " (id, v, other) VALUES (" + std::to_string(id) + ", " +
           (v.text ? peer_.Literal(column, *v.text) : "NULL") + ", 0);\n";
  }

  void Expect(std::size_t id, const Column& column, const Value& v, const std::string& how) {
    expected_[id] = {{std::to_string(id), peer_.Printed(column, v.text), "0"},
                     PathOf(id) + " " + how + " " + v.label};
  }

  // The rows as the client prints them must be the ones expected.
  void Judge(const std::string& table, const Column& column) {
    std::vector<ClientRow> rows = peer_.ClientRows(table, column);
    EXPECT_EQ(rows.size(), expected_.size()) << table;
    auto want = expected_.begin();
    for (std::size_t i = 0; i < rows.size() && want != expected_.end(); ++i, ++want) {
      ClientRow expected = want->second.row;
      expected.value = peer_.Normal(column, expected.value);
      rows[i].value = peer_.Normal(column, rows[i].value);
      EXPECT_EQ(rows[i], expected) << want->second.what << ": stored otherwise than written";
    }
  }

  static TDateTime Moment(const Column& column, const std::string& value) { return Serial(column.kind, value); }

  static TByteDynArray ByteArray(const std::string& value) { return TByteDynArray(value.begin(), value.end()); }

  // A whole number within 64 bits goes as one; a wider one as its text.
  static bool Fits64(const std::string& value) {
    errno = 0;
    std::strtoll(value.c_str(), nullptr, 10);
    return errno == 0;
  }

  void SetParameter(IZPreparedStatement* statement, int index, const Column& column, const Value& value) {
    if (!value.text) return statement->SetNull(index, stString);
    const std::string& v = *value.text;
    switch (column.kind) {
      case Kind::kInteger:
        if (Fits64(v)) statement->SetLong(index, std::strtoll(v.c_str(), nullptr, 10));
        else statement->SetString(index, v);
        break;
      case Kind::kExact: statement->SetString(index, v); break;
      case Kind::kSingle: statement->SetFloat(index, std::strtof(v.c_str(), nullptr)); break;
      case Kind::kDouble: statement->SetDouble(index, std::strtod(v.c_str(), nullptr)); break;
      case Kind::kDate: statement->SetDate(index, Moment(column, v)); break;
      case Kind::kTime: statement->SetTime(index, Moment(column, v)); break;
      case Kind::kStamp: statement->SetTimestamp(index, Moment(column, v)); break;
      case Kind::kText: statement->SetString(index, peer_.ToSession(v)); break;
      case Kind::kBytes: statement->SetBytes(index, ByteArray(v)); break;
    }
  }

  void UpdateColumn(IZResultSet* rows, int index, const Column& column, const Value& value) {
    if (!value.text) return rows->UpdateNull(index);
    const std::string& v = *value.text;
    switch (column.kind) {
      case Kind::kInteger:
        if (Fits64(v)) rows->UpdateLong(index, std::strtoll(v.c_str(), nullptr, 10));
        else rows->UpdateString(index, v);
        break;
      case Kind::kExact: rows->UpdateString(index, v); break;
      case Kind::kSingle: rows->UpdateFloat(index, std::strtof(v.c_str(), nullptr)); break;
      case Kind::kDouble: rows->UpdateDouble(index, std::strtod(v.c_str(), nullptr)); break;
      case Kind::kDate: rows->UpdateDate(index, Moment(column, v)); break;
      case Kind::kTime: rows->UpdateTime(index, Moment(column, v)); break;
      case Kind::kStamp: rows->UpdateTimestamp(index, Moment(column, v)); break;
      case Kind::kText: rows->UpdateString(index, peer_.ToSession(v)); break;
      case Kind::kBytes: rows->UpdateBytes(index, ByteArray(v)); break;
    }
  }

  // A field set the way a program sets it: text as text, numbers as numbers,
  // moments as serial dates.
  void SetField(TField* field, const Column& column, const Value& value) {
    if (!value.text) return field->Clear();
    const std::string& v = *value.text;
    switch (column.kind) {
      case Kind::kSingle:
      case Kind::kDouble: field->SetValueAsFloat(std::strtod(v.c_str(), nullptr)); break;
      case Kind::kDate:
      case Kind::kTime:
      case Kind::kStamp: field->SetValueAsDateTime(Moment(column, v)); break;
      case Kind::kText: field->SetValueAsString(peer_.ToSession(v)); break;
      case Kind::kExact:
        // A field that keeps a decimal as a double takes it as a number.
        if (field->DataType() == ftFloat) field->SetValueAsFloat(std::strtod(v.c_str(), nullptr));
        else field->SetValueAsString(v);
        break;
      default: field->SetValueAsString(v); break;
    }
  }

  TZQuery* NewQuery(const std::string& sql, TZWhereMode where) {
    query_.reset(new TZQuery(nullptr));
    query_->SetConnection(peer_.Connection());
    query_->SetUpdateMode(umUpdateChanged);
    query_->SetWhereMode(where);
    query_->SQL().Add(sql);
    return query_.get();
  }

  static std::string Range(const std::string& table, std::size_t first) {
    return "SELECT id, v, other FROM " + table + " WHERE id BETWEEN " + std::to_string(first) + " AND " +
           std::to_string(first + 999) + " ORDER BY id";
  }

  // Each value as a parameter of its own INSERT.
  int Parameters(const std::string& table, const Column& column) {
    SCOPED_TRACE("parameters");
    int judged = 0;
    Ref<IZPreparedStatement> insert =
        peer_.Connection()->DbcConnection()->PrepareStatement("INSERT INTO " + table + " (id, v, other) VALUES (?, ?, 0)");
    for (std::size_t i = 0; i < column.values.size(); ++i) {
      const Value& v = column.values[i];
      if (!Settable(column, v)) continue;
      SCOPED_TRACE(v.label + " " + peer_.Printed(column, v.text));
      try {
        insert->SetInt(1, static_cast<int>(kParameters + i));
        SetParameter(insert.get(), 2, column, v);
        insert->ExecuteUpdatePrepared();
        Expect(kParameters + i, column, v, "of");
        ++judged;
      } catch (const Exception& e) {
        ADD_FAILURE() << "refused: " << e.Message();
      }
    }
    insert->Close();
    return judged;
  }

  // Row i edited to the value after value i. On the keyed table the rows
  // hold NULL; on the keyless one value i, by which the row is found.
  int Edits(const std::string& table, const Column& column, bool keyed) {
    SCOPED_TRACE(keyed ? "edits" : "found edits");
    TZQuery* query = NewQuery(Range(table, kEdits), keyed ? wmWhereKeyOnly : wmWhereAll);
    int judged = 0;
    try {
      query->Open();
      for (std::size_t i = 0; i < column.values.size() && !query->Eof(); ++i, query->Next()) {
        const Value before = keyed ? Null() : Before(column, i);
        const Value& after = After(column, i);
        if (!Settable(column, after)) continue;
        SCOPED_TRACE(after.label + " " + peer_.Printed(column, after.text) + " in place of " + before.label);
        try {
          query->Edit();
          SetField(query->FieldNamed("v"), column, after);
          query->Post();
          Expect(kEdits + i, column, after, "to");
          ++judged;
        } catch (const Exception& e) {
          query->Cancel();
          EXPECT_FALSE(e.Message().empty());
          const bool found = keyed || (peer_.Searchable(column) && (!before.text || peer_.Comparable(column, *before.text)));
          if (found) ADD_FAILURE() << "refused: " << e.Message();
        }
      }
    } catch (const Exception& e) {
      ADD_FAILURE() << "the table cannot be edited: " << e.Message();
    }
    query_.reset();
    return judged;
  }

  // Each row of a cached result updated to the value after its own, then
  // each value inserted as a new row.
  int Updates(const std::string& table, const Column& column) {
    SCOPED_TRACE("cached result");
    int judged = 0;
    Ref<IZStatement> statement = peer_.Connection()->DbcConnection()->CreateStatement();
    statement->SetResultSetConcurrency(rcUpdatable);
    try {
      Ref<IZResultSet> rows = statement->ExecuteQuery(Range(table, kUpdates));
      for (std::size_t i = 0; i < column.values.size() && rows->Next(); ++i) {
        const Value& after = After(column, i);
        if (!Settable(column, after)) continue;
        SCOPED_TRACE("update to " + after.label + " " + peer_.Printed(column, after.text));
        try {
          UpdateColumn(rows.get(), 2, column, after);
          rows->UpdateRow();
          Expect(kUpdates + i, column, after, "to");
          ++judged;
        } catch (const Exception& e) {
          ADD_FAILURE() << "refused: " << e.Message();
          rows->CancelRowUpdates();
        }
      }
      for (std::size_t i = 0; i < column.values.size(); ++i) {
        const Value& v = column.values[i];
        if (!Settable(column, v)) continue;
        SCOPED_TRACE("insert of " + v.label + " " + peer_.Printed(column, v.text));
        try {
          rows->MoveToInsertRow();
          rows->UpdateInt(1, static_cast<int>(kInserts + i));
          UpdateColumn(rows.get(), 2, column, v);
          rows->UpdateInt(3, 0);
          rows->InsertRow();
          Expect(kInserts + i, column, v, "of");
          ++judged;
        } catch (const Exception& e) {
          ADD_FAILURE() << "refused: " << e.Message();
        }
      }
    } catch (const Exception& e) {
      ADD_FAILURE() << "the table cannot be updated: " << e.Message();
    }
    statement->Close();
    return judged;
  }

  // Each value in a new row of a query.
  int Appends(const std::string& table, const Column& column) {
    SCOPED_TRACE("appends");
    TZQuery* query = NewQuery(Range(table, kAppends), wmWhereKeyOnly);
    int judged = 0;
    try {
      query->Open();
      for (std::size_t i = 0; i < column.values.size(); ++i) {
        const Value& v = column.values[i];
        if (!Settable(column, v)) continue;
        SCOPED_TRACE(v.label + " " + peer_.Printed(column, v.text));
        try {
          query->Append();
          query->FieldNamed("id")->SetValueAsInteger(static_cast<int>(kAppends + i));
          query->FieldNamed("other")->SetValueAsInteger(0);
          SetField(query->FieldNamed("v"), column, v);
          query->Post();
          Expect(kAppends + i, column, v, "of");
          ++judged;
        } catch (const Exception& e) {
          query->Cancel();
          ADD_FAILURE() << "refused: " << e.Message();
        }
      }
    } catch (const Exception& e) {
      ADD_FAILURE() << "the table cannot be written: " << e.Message();
    }
    query_.reset();
    return judged;
  }

  Peer& peer_;
  std::map<std::size_t, Expected> expected_;  // by id, as the client orders them
  struct Free {
    void operator()(TZQuery* query) const { query->Free(); }
  };
  std::unique_ptr<TZQuery, Free> query_;
};

}  // namespace value_kinds
