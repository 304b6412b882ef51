// What the client doubles keep of a value: they stand for servers that cannot
// run here and keep their tables in SQLite, so a value reaches the file as
// the driver hands it to the double's client, not in the column's own form.
// A peer over a double compares values in the form the server would keep
// them: an exact number by its digits, a moment by its parts.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/sql/value_kinds/sqlite_file_peer.h"

namespace value_kinds {

// How a double's file declares a column. SQLite turns a number's text into a
// double, which keeps 15 digits, unless the column has text affinity: an
// exact column has the word TEXT after its type's name ("NUMBER(38,10)" as
// "NUMBER TEXT(38,10)"), so that every digit stays, and the "decimal"
// collation, which the sqlite3 tool and the doubles both know, so that the
// doubles compare it as numbers. The doubles read the type's name from its
// first word.
inline std::string StoredType(const Column& column) {
  if (column.kind != Kind::kExact) return column.type;
  const std::size_t open = std::min(column.type.find('('), column.type.size());
  return column.type.substr(0, open) + " TEXT" + column.type.substr(open) + " COLLATE decimal";
}

// The type a server declares for a column its double's file declares as
// stored: without StoredType's word TEXT and without a COLLATE clause.
inline std::string ServerType(std::string stored) {
  if (const std::size_t collate = stored.find(" COLLATE "); collate != std::string::npos) stored.erase(collate);
  if (const std::size_t text = stored.find(" TEXT"); text != std::string::npos) stored.erase(text, 5);
  return stored;
}

// "yyyy-mm-dd", "hh:mm:ss[.f]" or "yyyy-mm-dd[ hh:mm:ss[.f]]" in the form of
// kind with `scale` digits of fraction, cut beyond them; the text as it is
// when it is none of these.
inline std::string MomentForm(Kind kind, int scale, const std::string& text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char fraction[16] = {};
  const bool dated = std::sscanf(text.c_str(), "%d-%d-%d", &year, &month, &day) == 3 && text.size() >= 10 &&
                     text[4] == '-';
  const std::string time = dated ? (text.size() > 11 ? text.substr(11) : "") : text;
  if (!time.empty() && std::sscanf(time.c_str(), "%d:%d:%d.%15[0-9]", &hour, &minute, &second, fraction) < 3)
    return text;
  if (!dated && kind != Kind::kTime) return text;
  const std::string dayText = dated ? DayText({year, month, day}) : "";
  const std::string timeOfDay = TimeText(hour, minute, second, fraction, scale);
  switch (kind) {
    case Kind::kDate: return dayText;
    case Kind::kTime: return timeOfDay;
    default: return dayText + " " + timeOfDay;
  }
}

// A column type's name and its numbers: "DECIMAL(18,4)" as "DECIMAL", 18, 4.
struct TypeParts {
  std::string name;
  int size = 0, scale = 0;
};

inline TypeParts PartsOf(const std::string& type) {
  TypeParts parts{type.substr(0, type.find('('))};
  if (type.find('(') != std::string::npos) std::sscanf(type.c_str() + type.find('('), "(%d,%d)", &parts.size, &parts.scale);
  return parts;
}

// The columns a double can be tried with: without values outside a type, as
// the double checks no type's limits.
inline std::vector<Column> ForDouble(std::vector<Column> columns) {
  for (Column& column : columns) column.outside.clear();
  return columns;
}

// A peer over a double's file: exact numbers compared by their digits,
// moments by their parts to the column's scale.
class SQLiteDoublePeer : public SQLiteFilePeer {
public:
  using SQLiteFilePeer::SQLiteFilePeer;

  void CreateTable(const std::string& table, const Column& column, bool keyed) override {
    Column stored = column;
    stored.type = StoredType(column);
    SQLiteFilePeer::CreateTable(table, stored, keyed);
  }

  // A text longer in bytes than its column, which the double keeps but no
  // server would: a read of it may be refused by a named error.
  bool Holds(const Column& column, const std::string& value) const override {
    const int size = PartsOf(column.type).size;
    if (column.kind == Kind::kText && size && static_cast<int>(value.size()) > size) return false;
    return SQLiteFilePeer::Holds(column, value);
  }

  std::string Printed(const Column& column, const std::optional<std::string>& value) const override {
    if (!value) return "NULL";
    return Moment(column) || column.kind == Kind::kExact ? Form(column, *value) : SQLiteFilePeer::Printed(column, value);
  }

protected:
  static bool Moment(const Column& column) {
    return column.kind == Kind::kDate || column.kind == Kind::kTime || column.kind == Kind::kStamp;
  }

  // A double prints an exact number with the column's decimals, not in the
  // tool's 15 digits. It keeps a text or bytes in the storage class it
  // chooses, which no client sees: only their bytes are judged.
  std::string Expression(const Column& column) const override {
    if (column.kind == Kind::kText || column.kind == Kind::kBytes) return "hex(v)";
    if (column.kind != Kind::kExact) return SQLiteFilePeer::Expression(column);
    return "CASE typeof(v) WHEN 'real' THEN printf('%." + std::to_string(column.scale) + "f', v) ELSE v END";
  }

  std::string Form(const Column& column, const std::string& printed) const override {
    if (column.kind == Kind::kExact) return NormalDecimal(printed);
    if (Moment(column)) return MomentForm(column.kind, column.scale, printed);
    return SQLiteFilePeer::Form(column, printed);
  }
};

}  // namespace value_kinds
