// Writes every value of a column (value_kinds.h) through each path a program
// writes by, and asks the peer's client what the server stored:
//   parameters   a prepared INSERT, each value set by its own type's setter;
//   edits        TZQuery Edit/Post of a keyed row, the value replacing another;
//   found edits  the same on a table without a key, the row found by every
//                column, so that the value before the edit is in the WHERE;
//   updates      a cached result's UpdateXxx/UpdateRow, and InsertRow;
//   appends      TZQuery Append/Post (append_writer.h).
// No value is excused: each must come back exactly as the peer's client
// prints it, or its write must fail by a named error and leave the table as
// it was. The only values not written are those a program cannot set at all
// (a moment no serial date keeps exactly, a text beyond the session's code
// page), and, on a table without a key, values the peer says no WHERE finds.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/sql/value_kinds/append_writer.h"

namespace value_kinds {

// What one run wrote: values judged per path.
using WriteCounts = std::map<std::string, int>;

class WritePaths {
public:
  explicit WritePaths(Peer& peer) : peer_(peer) {}

  // Every path for column, on tables named from table; adds what it judged
  // to counts.
  void Run(const std::string& table, const Column& column, WriteCounts& counts) {
    SCOPED_TRACE(column.type + " written");
    peer_.Connection()->Connect();
    counts["parameters"] += Parameters(table + "_p", column);
    counts["edits"] += Edits(table + "_e", column, true);
    counts["found edits"] += Edits(table + "_f", column, false);
    counts["updates"] += Updates(table + "_u", column);
    counts["appends"] += AppendWriter(peer_).Run(table + "_a", column);
  }

private:
  // The value written in place of value i by an edit: the next value, so
  // that every value is both written and, before, found.
  const Value& Replacement(const Column& column, std::size_t i) const {
    return column.values[(i + 1) % column.values.size()];
  }

  bool Settable(const Column& column, const Value& value) const { return peer_.Holds(column, value); }

  // The value row i holds before it is edited: value i, or NULL for a table
  // filled `empty` and for a value a program cannot read.
  Value Before(const Column& column, std::size_t i, bool empty) const {
    const Value& v = column.values[i];
    return !empty && Settable(column, v) ? v : Null();
  }

  // Rows i + 1 holding Before(i), written by the client.
  void Fill(const std::string& table, const Column& column, bool keyed, bool empty) {
    peer_.CreateTable(table, column, keyed);
    std::string script;
    for (std::size_t i = 0; i < column.values.size(); ++i) {
      const Value v = Before(column, i, empty);
      script += "INSERT INTO " + table + " (id, v, other) VALUES (" + std::to_string(i + 1) + ", " +
                (v.text ? peer_.Literal(column, *v.text) : "NULL") + ", 0);\n";
    }
    peer_.Client(script);
  }

  // The rows as the client prints them must be `expected`.
  void Judge(const std::string& table, const Column& column, std::vector<ClientRow> expected, const char* path) {
    std::vector<ClientRow> rows = peer_.ClientRows(table, column);
    for (ClientRow& row : rows) row.value = peer_.Normal(column, row.value);
    for (ClientRow& row : expected) row.value = peer_.Normal(column, row.value);
    EXPECT_EQ(rows.size(), expected.size()) << path;
    for (std::size_t i = 0; i < rows.size() && i < expected.size(); ++i)
      EXPECT_EQ(rows[i], expected[i]) << path << ": stored otherwise than written";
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

  // Each value as a parameter of its own INSERT.
  int Parameters(const std::string& table, const Column& column) {
    SCOPED_TRACE("parameters");
    peer_.CreateTable(table, column, true);
    std::vector<ClientRow> expected;
    int judged = 0;
    Ref<IZPreparedStatement> insert =
        peer_.Connection()->DbcConnection()->PrepareStatement("INSERT INTO " + table + " (id, v, other) VALUES (?, ?, 0)");
    for (std::size_t i = 0; i < column.values.size(); ++i) {
      const Value& v = column.values[i];
      if (!Settable(column, v)) continue;
      SCOPED_TRACE(v.label + " " + peer_.Printed(column, v.text));
      try {
        insert->SetInt(1, static_cast<int>(i) + 1);
        SetParameter(insert.get(), 2, column, v);
        insert->ExecuteUpdatePrepared();
        expected.push_back({std::to_string(i + 1), peer_.Printed(column, v.text), "0"});
        ++judged;
      } catch (const Exception& e) {
        ADD_FAILURE() << "refused: " << e.Message();
      }
    }
    insert->Close();
    Judge(table, column, expected, "parameters");
    return judged;
  }

  // Row i, holding value i (a keyed table: NULL), edited to the value after
  // it. On a table without a key the row is found by every column.
  int Edits(const std::string& table, const Column& column, bool keyed) {
    SCOPED_TRACE(keyed ? "edits" : "found edits");
    Fill(table, column, keyed, keyed);
    std::vector<ClientRow> expected = peer_.ClientRows(table, column);
    TZQuery* query = new TZQuery(nullptr);
    query->SetConnection(peer_.Connection());
    query->SetUpdateMode(umUpdateChanged);
    query->SetWhereMode(keyed ? wmWhereKeyOnly : wmWhereAll);
    query->SQL().Add("SELECT id, v, other FROM " + table + " ORDER BY id");
    int judged = 0;
    try {
      query->Open();
      for (std::size_t i = 0; i < column.values.size() && !query->Eof(); ++i, query->Next()) {
        const Value before = Before(column, i, keyed);
        const Value& after = Replacement(column, i);
        if (!Settable(column, after)) continue;
        SCOPED_TRACE(after.label + " " + peer_.Printed(column, after.text) + " in place of " + before.label);
        try {
          query->Edit();
          SetField(query->FieldNamed("v"), column, after);
          query->Post();
          expected[i].value = peer_.Printed(column, after.text);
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
    query->Free();
    Judge(table, column, expected, keyed ? "edits" : "found edits");
    return judged;
  }

  // Each row of a cached result updated to the value after its own, then
  // each value inserted as a new row.
  int Updates(const std::string& table, const Column& column) {
    SCOPED_TRACE("cached result updates");
    Fill(table, column, true, false);
    std::vector<ClientRow> expected = peer_.ClientRows(table, column);
    const std::size_t count = column.values.size();
    int judged = 0;
    Ref<IZStatement> statement = peer_.Connection()->DbcConnection()->CreateStatement();
    statement->SetResultSetConcurrency(rcUpdatable);
    try {
      Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT id, v, other FROM " + table + " ORDER BY id");
      for (std::size_t i = 0; i < count && rows->Next(); ++i) {
        const Value& after = Replacement(column, i);
        if (!Settable(column, after)) continue;
        SCOPED_TRACE("update to " + after.label + " " + peer_.Printed(column, after.text));
        try {
          UpdateColumn(rows.get(), 2, column, after);
          rows->UpdateRow();
          expected[i].value = peer_.Printed(column, after.text);
          ++judged;
        } catch (const Exception& e) {
          ADD_FAILURE() << "refused: " << e.Message();
          rows->CancelRowUpdates();
        }
      }
      for (std::size_t i = 0; i < count; ++i) {
        const Value& v = column.values[i];
        if (!Settable(column, v)) continue;
        SCOPED_TRACE("insert of " + v.label + " " + peer_.Printed(column, v.text));
        const std::string id = std::to_string(1000 + i);
        try {
          rows->MoveToInsertRow();
          rows->UpdateInt(1, 1000 + static_cast<int>(i));
          UpdateColumn(rows.get(), 2, column, v);
          rows->UpdateInt(3, 0);
          rows->InsertRow();
          expected.push_back({id, peer_.Printed(column, v.text), "0"});
          ++judged;
        } catch (const Exception& e) {
          ADD_FAILURE() << "refused: " << e.Message();
        }
      }
    } catch (const Exception& e) {
      ADD_FAILURE() << "the table cannot be updated: " << e.Message();
    }
    statement->Close();
    Judge(table, column, expected, "cached result updates");
    return judged;
  }

  Peer& peer_;
};

}  // namespace value_kinds
