// Writes every value of a column (value_kinds.h) over a row that holds
// another of its values, by a path a program changes a stored value with: an
// UPDATE whose parameter carries it, the cached result's updater,
// and TZQuery's Edit/Post of the field. Each value is set the way a program
// sets it (numbers as numbers, moments as serial dates, texts as text) and
// the peer's client is the judge: every row must show its new value exactly,
// or the write must fail by a named error and leave the row as it was.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "tests/sql/value_kinds/append_writer.h"
#include "tests/sql/value_kinds/default_writer.h"
#include "tests/sql/value_kinds/value_share.h"

namespace value_kinds {

enum class EditPath { kParameter, kCachedResult, kField };

inline const char* EditPathName(EditPath path) {
  switch (path) {
    case EditPath::kParameter: return "UPDATE with a parameter";
    case EditPath::kCachedResult: return "cached result updated";
    case EditPath::kField: return "TZQuery field edited";
  }
  return "";
}

class EditWriter {
public:
  explicit EditWriter(Peer& peer) : peer_(peer) {}

  // The rows the edits start from: row first + i holds value i + 1 (the last
  // row the first value). None for a column of fewer than two values.
  std::string Rows(const std::string& table, const Column& column, int first) const {
    const std::size_t count = column.values.size();
    std::string script;
    for (std::size_t i = 0; count >= 2 && i < count; ++i) {
      const Value& old = column.values[(i + 1) % count];
      script += "INSERT INTO " + table + " (id, v, other) VALUES (" + std::to_string(first + static_cast<int>(i)) +
                ", " + (old.text ? peer_.Literal(column, *old.text) : "NULL") + ", 0);\n";
    }
    return script;
  }

  // Gives row first + i value i by path; expected holds those rows as the
  // client printed them before, and takes what it must print after. The
  // number of values written and judged.
  int Run(const std::string& table, const Column& column, EditPath path, int first, std::vector<ExpectedRow>& expected) {
    SCOPED_TRACE(column.type + ": " + EditPathName(path));
    const std::size_t count = column.values.size();
    if (count < 2) return 0;
    int judged = 0;
    Ref<IZResultSet> cached;
    std::unique_ptr<TZQuery, void (*)(TZQuery*)> query(nullptr, [](TZQuery* q) { q->Free(); });
    try {
      const std::string select = "SELECT id, v, other FROM " + table + " WHERE id BETWEEN " + std::to_string(first) +
                                 " AND " + std::to_string(first + static_cast<int>(count) - 1) + " ORDER BY id";
      if (path == EditPath::kCachedResult) {
        Ref<IZStatement> statement = peer_.Connection()->DbcConnection()->CreateStatement();
        statement->SetResultSetConcurrency(rcUpdatable);
        cached = statement->ExecuteQuery(select);
      } else if (path == EditPath::kField) {
        query.reset(new TZQuery(nullptr));
        query->SetConnection(peer_.Connection());
        query->SQL().Add(select);
        query->Open();
      }
      for (std::size_t i = 0; i < count; ++i) {
        const Value& v = column.values[i];
        if (cached && !cached->Next()) break;
        // A value the session cannot take cannot be set at all; one left for
        // an open fault is not set either.
        const bool settable = peer_.Holds(column, v) && !LeftForOpenFault(peer_, column, v);
        SCOPED_TRACE(v.label + " " + peer_.Printed(column, v.text));
        const int id = first + static_cast<int>(i);
        try {
          if (settable) {
            WriteOne(path, table, column, v, id, cached.get(), query.get());
            const std::string written = std::to_string(id);
            for (ExpectedRow& row : expected)
              if (row.row.id == written)
                row = {{row.row.id, peer_.Printed(column, v.text), row.row.other},
                       v.label + ": stored otherwise than written (" + EditPathName(path) + ")"};
            ++judged;
          }
        } catch (const Exception& e) {
          if (cached) cached->CancelRowUpdates();
          if (query) query->Cancel();
          EXPECT_FALSE(e.Message().empty());
          // A row whose value the session cannot hold may refuse the edit by
          // name: a result keeps such a row, with that value refused.
          const bool oldHeld = peer_.Holds(column, column.values[(i + 1) % count]);
          if ((!v.text || peer_.Writable(column, *v.text)) && oldHeld) ADD_FAILURE() << "refused: " << e.Message();
        }
        if (query) query->Next();
      }
    } catch (const Exception& e) {
      // Opening or moving onto a row the session cannot hold may be refused
      // by name; the rows not reached stay as they were.
      bool heldWhole = true;
      for (const Value& v : column.values) heldWhole = heldWhole && peer_.Holds(column, v);
      if (heldWhole || e.Message().empty()) ADD_FAILURE() << "the table cannot be edited: " << e.Message();
    }
    query.reset();
    if (cached) cached->Close();
    return judged;
  }

private:
  void WriteOne(EditPath path, const std::string& table, const Column& column, const Value& v, int id,
                IZResultSet* cached, TZQuery* query) {
    if (path == EditPath::kField) {
      query->Edit();
      TField* field = query->FieldNamed("v");
      if (v.text) SetFieldValue(peer_, column, *v.text, field);
      else field->Clear();
      query->Post();
      return;
    }
    if (path == EditPath::kCachedResult) {
      if (v.text) Update(column, *v.text, cached);
      else cached->UpdateNull(2);
      cached->UpdateRow();
      return;
    }
    Ref<IZPreparedStatement> update = peer_.Connection()->DbcConnection()->PrepareStatement(
        "UPDATE " + table + " SET v = ? WHERE id = ?");
    if (v.text) SetParameter(column, *v.text, update.get());
    else update->SetNull(1, SqlTypeOf(column));
    update->SetInt(2, id);
    update->ExecuteUpdatePrepared();
    update->Close();
  }


  // A whole number a 64-bit integer holds, as a program would hand it.
  static bool AsLong(const std::string& text, std::int64_t& value) {
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
  }

  static TByteDynArray Bytes(const std::string& value) { return TByteDynArray(value.begin(), value.end()); }

  void SetParameter(const Column& column, const std::string& value, IZPreparedStatement* statement) const {
    std::int64_t whole = 0;
    switch (column.kind) {
      case Kind::kInteger:
        if (AsLong(value, whole)) statement->SetLong(1, whole);
        else statement->SetString(1, value);
        break;
      case Kind::kSingle: statement->SetFloat(1, std::strtof(value.c_str(), nullptr)); break;
      case Kind::kDouble: statement->SetDouble(1, std::strtod(value.c_str(), nullptr)); break;
      case Kind::kDate: statement->SetDate(1, Serial(column.kind, value)); break;
      case Kind::kTime: statement->SetTime(1, Serial(column.kind, value)); break;
      case Kind::kStamp: statement->SetTimestamp(1, Serial(column.kind, value)); break;
      case Kind::kText: statement->SetString(1, peer_.ToSession(value)); break;
      case Kind::kBytes: statement->SetBytes(1, Bytes(value)); break;
      case Kind::kExact: statement->SetString(1, value); break;
    }
  }

  void Update(const Column& column, const std::string& value, IZResultSet* rows) const {
    std::int64_t whole = 0;
    switch (column.kind) {
      case Kind::kInteger:
        if (AsLong(value, whole)) rows->UpdateLong(2, whole);
        else rows->UpdateString(2, value);
        break;
      case Kind::kSingle: rows->UpdateFloat(2, std::strtof(value.c_str(), nullptr)); break;
      case Kind::kDouble: rows->UpdateDouble(2, std::strtod(value.c_str(), nullptr)); break;
      case Kind::kDate: rows->UpdateDate(2, Serial(column.kind, value)); break;
      case Kind::kTime: rows->UpdateTime(2, Serial(column.kind, value)); break;
      case Kind::kStamp: rows->UpdateTimestamp(2, Serial(column.kind, value)); break;
      case Kind::kText: rows->UpdateString(2, peer_.ToSession(value)); break;
      case Kind::kBytes: rows->UpdateBytes(2, Bytes(value)); break;
      case Kind::kExact: rows->UpdateString(2, value); break;
    }
  }

  Peer& peer_;
};

// Every write path over a peer's columns: the three edits, the append and
// the default, each with its share of the column's values (value_share.h),
// each on its own range of ids of one table, so that the client runs a few
// times per column, not per path.
class WriteSweep {
public:
  explicit WriteSweep(Peer& peer) : peer_(peer), editor_(peer), appender_(peer), defaults_(peer) {}

  // The number of values written and judged.
  int Run(const std::string& table, const Column& column) { return Run(table, column, columns_++); }

  // Likewise for the column of that number among the peer's columns, which
  // turns its shares: a test that sweeps a part of them keeps each column's.
  int Run(const std::string& table, const Column& column, int number) {
    SCOPED_TRACE(column.type + " written");
    peer_.Connection()->Connect();
    peer_.CreateTable(table, column, true);
    const std::vector<EditPath> paths = {EditPath::kParameter, EditPath::kCachedResult, EditPath::kField};
    const Column held = Held(peer_, column);
    std::vector<Column> shares;
    std::string script;
    for (EditPath path : paths) {
      shares.push_back(Share(held, number + static_cast<int>(path), 4));
      script += editor_.Rows(table, shares.back(), First(static_cast<int>(path)));
    }
    peer_.Client(script);
    std::vector<ExpectedRow> expected;
    for (ClientRow& row : peer_.ClientRows(table, column)) expected.push_back({row, "changed though not written"});
    std::size_t rows = 0;
    for (const Column& share : shares) rows += share.values.size() < 2 ? 0 : share.values.size();
    if (expected.size() != rows) {
      ADD_FAILURE() << "the client did not store the rows to edit";
      return 0;
    }
    int judged = 0;
    for (EditPath path : paths)
      judged += editor_.Run(table, shares[static_cast<int>(path)], path, First(static_cast<int>(path)), expected);
    judged += appender_.Run(table, Share(held, number + 3, 4), First(3), expected);
    judged += defaults_.Run(table, DefaultShare(peer_, column, number), First(4), expected);
    ExpectStored(peer_, table, column, std::move(expected));
    return judged;
  }

private:
  // The first id of a path's rows.
  static int First(int path) { return 1 + 10000 * path; }

  Peer& peer_;
  EditWriter editor_;
  AppendWriter appender_;
  DefaultWriter defaults_;
  int columns_ = 0;
};

}  // namespace value_kinds
