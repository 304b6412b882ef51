// The row-identity oracle for every driver that posts through TZQuery:
// generated small tables (with or without a key, the key selected or not,
// rows repeated, rows the server's comparison takes as equal though they are
// stored apart: letter case, accents, trailing blanks, a moment's two
// texts, a stream the condition cannot compare) and, on each, an edit or a
// delete of row k reached forwards or backwards, in a random update, where
// and cached mode. The peer's own client reads every column of every row
// back: exactly row k changed (or is gone), or the change is refused by
// name and the table is as it was. Which of the two is decided beforehand
// from what the row condition can tell apart; where it tells rows apart only
// by bytes the server's "=" may ignore, either is sound.
//
// A driver plugs in by a Dialect: its column kinds with the literals that
// collide, the client's expressions that print a stored value whole, and
// the client itself. A fixed sample runs by default; VX_ROW_ORACLE_TABLES
// and VX_ROW_ORACLE_SEED ask for another.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/format.h"
#include "sql/dataset/connection.h"
#include "sql/dataset/query.h"
#include "tests/sql/dataset/row_lines.h"

namespace row_oracle {

// A kind of column and the few values it takes, so that rows collide.
struct ColumnKind {
  std::string type;
  std::vector<std::string> values;  // the client's SQL literals
  // Per value, the class the server's "=" puts it in: values of one class
  // may match one another's condition although stored apart. Empty: each
  // value a class of its own.
  std::vector<int> classes = {};
  // The client's expression (of "$", the column) that prints the stored
  // value whole; empty: the dialect's plain one.
  std::string judge = "";
};

struct Dialect {
  std::vector<ColumnKind> kinds;
  std::string keyType;  // of the key id and of n
  // The client's expression (of "$") that prints a whole number or any
  // value of a kind without a judge of its own.
  std::string plainJudge;
  // The script that makes table anew with the column list given.
  std::function<std::string(const std::string& table, const std::string& columns)> create;
  // The script that drops table; empty where the session under test
  // holds its tables until it ends (RowOracle::Tables names them).
  std::function<std::string(const std::string& table)> drop;
  // Runs a script of ";"-ended statements by the peer's own client; its
  // output, in which the lines that start with "r:" are the rows asked.
  std::function<std::string(const std::string& script)> client;
};

struct Table {
  std::vector<int> kinds;  // per column c1..cn; the key id and n come apart
  bool keyed = false, keySelected = false;
  std::vector<std::vector<int>> rows;  // value indices per column
  std::vector<int> n;
};

enum class Outcome { kChanged, kRefused, kEither };

struct Counts {
  int tables = 0, operations = 0, changed = 0, refused = 0;
};

inline int EnvNumber(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atoi(text) : fallback;
}

inline std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '|');) fields.push_back(field);
  return fields;
}

inline std::string Joined(const std::vector<std::string>& fields, const char* separator) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? separator : "") + fields[i];
  return line;
}

// A column of the list Dialect::create is given, for a dialect whose
// catalogue lists a table's columns apart: its name, its type, and whether
// it is the table's key.
struct ListedColumn {
  std::string name, type;
  bool key = false;
};

inline std::vector<ListedColumn> ListedColumns(const std::string& columns) {
  static const std::string kKey = " NOT NULL PRIMARY KEY";
  std::vector<ListedColumn> listed;
  int depth = 0;
  std::string piece;
  for (std::size_t i = 0; i <= columns.size(); ++i) {
    const char c = i < columns.size() ? columns[i] : ',';
    depth += (c == '(') - (c == ')');
    if (c != ',' || depth > 0) {
      piece += c;
      continue;
    }
    piece.erase(0, piece.find_first_not_of(' '));
    ListedColumn column{piece.substr(0, piece.find(' ')), piece.substr(piece.find(' ') + 1)};
    if (column.type.size() > kKey.size() && column.type.ends_with(kKey)) {
      column.type.erase(column.type.size() - kKey.size());
      column.key = true;
    }
    listed.push_back(column);
    piece.clear();
  }
  return listed;
}

// The client's expression that prints column whole by expression (of "$",
// the column; empty: the dialect's plain one), NULL as "NULL".
inline std::string Judged(const Dialect& dialect, const std::string& expression, const std::string& column) {
  std::string text = expression.empty() ? dialect.plainJudge : expression;
  for (std::size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at + column.size()))
    text.replace(at, 1, column);
  return "COALESCE(" + text + ", 'NULL')";
}

// In the user's transaction, a post whose row condition names two rows that
// differ in a column the query leaves out is refused by name and undone
// alone: the transaction's earlier work stays, and is committed with it.
inline void ExpectPostUndoneAloneInTransaction(const Dialect& dialect, TZConnection* connection,
                                               const std::string& table) {
  const std::string number = dialect.keyType;
  dialect.client(dialect.create(table, "a " + number + ", b " + number + ", n " + number) + "INSERT INTO " + table +
                 " VALUES (1, 1, 0);\nINSERT INTO " + table + " VALUES (1, 2, 0);\n");
  connection->Connect();
  connection->StartTransaction();
  connection->DbcConnection()->CreateStatement()->ExecuteUpdate("INSERT INTO " + table + " VALUES (3, 3, 0)");
  TZQuery* query = new TZQuery(nullptr);
  query->SetConnection(connection);
  query->SQL().Add(("SELECT a, n FROM " + table + " WHERE a = 1").c_str());
  query->Open();
  const std::string error = ChangeCurrentRow(query, true);
  query->Close();
  query->Free();
  EXPECT_NE(error.find("nothing was changed"), std::string::npos) << error;
  connection->Commit();
  std::vector<std::string> rows;
  const std::string line = Judged(dialect, "", "a") + " || '|' || " + Judged(dialect, "", "b") + " || '|' || " +
                           Judged(dialect, "", "n");
  for (const std::string& printed : Lines(dialect.client("SELECT 'r:' || " + line + " FROM " + table + " ORDER BY 1;\n")))
    if (printed.rfind("r:", 0) == 0) rows.push_back(printed.substr(2));
  EXPECT_EQ(rows, (std::vector<std::string>{"1|1|0", "1|2|0", "3|3|0"}));
}

class RowOracle {
public:
  RowOracle(const Dialect& dialect, TZConnection* connection, std::string prefix)
      : dialect_(dialect), connection_(connection), prefix_(std::move(prefix)) {}

  // Runs `tables` generated tables (VX_ROW_ORACLE_TABLES when set), four
  // changes each, and prints the counts.
  Counts Run(int tables) {
    Counts counts;
    counts.tables = EnvNumber("VX_ROW_ORACLE_TABLES", tables);
    LearnForms();
    for (int i = 0; i < counts.tables && !::testing::Test::HasFatalFailure(); ++i) {
      const Table t = Generate();
      // A table each change: a server may hold a table the session has
      // used against its being made again.
      for (int op = 0; op < 4 && !::testing::Test::HasFatalFailure(); ++op) {
        const std::string table = prefix_ + std::to_string(i) + "_" + std::to_string(op);
        RunOne(t, table, i, counts);
        if (const std::string drop = dialect_.drop(table); !drop.empty()) dialect_.client(drop);
      }
    }
    std::printf("row-identity oracle: %d tables, %d operations, %d changed, %d refused by name\n", counts.tables,
                counts.operations, counts.changed, counts.refused);
    return counts;
  }

  // The tables a run of `tables` tables makes: each change's own, and the
  // one the values' printed forms are learnt in.
  std::vector<std::string> Tables(int tables) const {
    std::vector<std::string> names = {prefix_ + "f"};
    for (int i = 0; i < tables; ++i)
      for (int op = 0; op < 4; ++op) names.push_back(prefix_ + std::to_string(i) + "_" + std::to_string(op));
    return names;
  }

private:
  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }
  const ColumnKind& KindOf(const Table& t, std::size_t c) const { return dialect_.kinds[t.kinds[c]]; }

  Table Generate() {
    Table t;
    const int columns = 1 + Pick(3);
    for (int i = 0; i < columns; ++i) t.kinds.push_back(Pick(static_cast<int>(dialect_.kinds.size())));
    t.keyed = Pick(3) == 0;
    t.keySelected = t.keyed && Pick(2) == 0;
    const int rows = 2 + Pick(3);
    for (int r = 0; r < rows; ++r) {
      std::vector<int> row;
      for (int kind : t.kinds) row.push_back(Pick(static_cast<int>(dialect_.kinds[kind].values.size())));
      // Often a copy of an earlier row, or one differing in a single column.
      if (r > 0 && Pick(2) == 0) {
        row = t.rows[Pick(r)];
        if (Pick(2) == 0) {
          const int c = Pick(columns);
          row[c] = (row[c] + 1) % static_cast<int>(dialect_.kinds[t.kinds[c]].values.size());
        }
      }
      t.rows.push_back(row);
      t.n.push_back(Pick(2));
    }
    return t;
  }

  static std::string Name(std::size_t c) { return "c" + std::to_string(c + 1); }

  std::string Judge(const std::string& expression, const std::string& column) const {
    return Judged(dialect_, expression, column);
  }

  // Every column's judge, the key's first and n's last.
  std::vector<std::string> Judges(const Table& t) const {
    std::vector<std::string> judges;
    if (t.keyed) judges.push_back(Judge("", "id"));
    for (std::size_t c = 0; c < t.kinds.size(); ++c) judges.push_back(Judge(KindOf(t, c).judge, Name(c)));
    judges.push_back(Judge("", "n"));
    return judges;
  }

  // A row as the client prints it; the query shows the rows in its order,
  // which ties only rows that print alike.
  std::string Line(const Table& t) const { return "'r:' || " + Joined(Judges(t), " || '|' || "); }

  void Create(const Table& t, const std::string& table) {
    std::string columns = t.keyed ? "id " + dialect_.keyType + " NOT NULL PRIMARY KEY, " : "";
    for (std::size_t c = 0; c < t.kinds.size(); ++c) columns += Name(c) + " " + KindOf(t, c).type + ", ";
    std::string script = dialect_.create(table, columns + "n " + dialect_.keyType);
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
      std::vector<std::string> values;
      if (t.keyed) values.push_back(std::to_string(r + 1));
      for (std::size_t c = 0; c < t.kinds.size(); ++c) values.push_back(KindOf(t, c).values[t.rows[r][c]]);
      values.push_back(std::to_string(t.n[r]));
      script += "INSERT INTO " + table + " VALUES (" + Joined(values, ", ") + ");\n";
    }
    dialect_.client(script);
  }

  // The rows as the client prints them, a line each, the columns parted by
  // "|", in the query's order.
  std::vector<std::string> Rows(const Table& t, const std::string& table) {
    return Printed("SELECT " + Line(t) + " FROM " + table + " ORDER BY 1;\n");
  }

  // What a change of row k must do: the key it selects tells it apart; else
  // the columns compared, value by value where no other row has row k's
  // stored values, class by class where the server's "=" may take another
  // row's for them. Rows equal in every column of the table are one to
  // whoever reads it: a change of any one of them, or a refusal, is sound.
  Outcome Expected(const Table& t, const std::vector<std::string>& rows, std::size_t k) const {
    if (t.keySelected) return Outcome::kChanged;
    const std::vector<std::string> row = Fields(rows[k]);
    const std::size_t first = t.keyed;  // the key is not compared
    Outcome outcome = Outcome::kChanged;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (r == k) continue;
      const std::vector<std::string> other = Fields(rows[r]);
      if (std::equal(row.begin() + first, row.end(), other.begin() + first, other.end())) {
        if (t.keyed) return Outcome::kRefused;
        outcome = Outcome::kEither;
        continue;
      }
      bool alike = row.back() == other.back();
      for (std::size_t c = 0; c < t.kinds.size() && alike; ++c)
        alike = ClassOf(t.kinds[c], row[first + c]) == ClassOf(t.kinds[c], other[first + c]);
      if (alike) outcome = Outcome::kEither;
    }
    return outcome;
  }

  // The class of a value of kind as the client prints it.
  int ClassOf(int kind, const std::string& printed) const {
    const std::vector<std::string>& forms = printed_.at(kind);
    const std::size_t value = std::find(forms.begin(), forms.end(), printed) - forms.begin();
    const std::vector<int>& classes = dialect_.kinds[kind].classes;
    if (value == forms.size()) ADD_FAILURE() << "a value the client printed unlike any written: " << printed;
    return classes.empty() || value >= classes.size() ? static_cast<int>(value) : classes[value];
  }

  // How the client prints each value of each kind, stored in a table of
  // that kind: the forms ClassOf knows the values by.
  void LearnForms() {
    if (!printed_.empty()) return;
    const std::string table = prefix_ + "f";
    for (const ColumnKind& kind : dialect_.kinds) {
      std::string script = dialect_.create(table, "i " + dialect_.keyType + ", v " + kind.type);
      for (std::size_t v = 0; v < kind.values.size(); ++v)
        script += "INSERT INTO " + table + " VALUES (" + std::to_string(v) + ", " + kind.values[v] + ");\n";
      dialect_.client(script);
      std::vector<std::string> forms(kind.values.size(), "<not printed>");
      // Ended by a bar, so that no blank of the value is taken for padding.
      for (const std::string& line :
           Printed("SELECT 'r:' || i || '|' || " + Judge(kind.judge, "v") + " || '|' FROM " + table + ";\n")) {
        const std::size_t bar = line.find('|');
        forms.at(std::stoul(line.substr(0, bar))) = line.substr(bar + 1, line.size() - bar - 2);
      }
      printed_.push_back(forms);
    }
    if (const std::string drop = dialect_.drop(table); !drop.empty()) dialect_.client(drop);
  }

  // The lines of the client's output for select that start with "r:",
  // without it and the blanks a client pads a column with.
  std::vector<std::string> Printed(const std::string& select) {
    std::vector<std::string> rows;
    for (std::string line : Lines(dialect_.client(select))) {
      if (line.rfind("r:", 0) != 0) continue;
      line.erase(line.find_last_not_of(' ') + 1);
      rows.push_back(line.substr(2));
    }
    return rows;
  }

  void RunOne(const Table& t, const std::string& table, int i, Counts& counts) {
    const std::size_t k = static_cast<std::size_t>(Pick(static_cast<int>(t.rows.size())));
    const bool edit = Pick(2) == 0, cached = Pick(2) == 0, backwards = Pick(2) == 0;
    const TZUpdateMode update = Pick(2) ? umUpdateAll : umUpdateChanged;
    const TZWhereMode where = Pick(2) ? wmWhereAll : wmWhereKeyOnly;
    Create(t, table);
    std::string columns;
    for (std::size_t c = 0; c < t.kinds.size(); ++c) columns += ", " + Name(c) + " " + KindOf(t, c).type;
    SCOPED_TRACE(Format("table %d: %s%s, n; keyed %d, selected %d; row %d, %s, %s, update %d, where %d, cached %d",
                        {i, t.keyed ? "id" : "-", columns, int(t.keyed), int(t.keySelected), int(k + 1),
                         edit ? "edit" : "delete", backwards ? "backwards" : "forwards", int(update), int(where),
                         int(cached)}));
    const std::vector<std::string> before = Rows(t, table);
    ASSERT_EQ(before.size(), t.rows.size()) << dialect_.client("SELECT " + Line(t) + " FROM " + table + ";\n");

    TZQuery* query = new TZQuery(nullptr);
    query->SetConnection(connection_);
    query->SetUpdateMode(update);
    query->SetWhereMode(where);
    std::string select = t.keySelected ? "id, " : "";
    for (std::size_t c = 0; c < t.kinds.size(); ++c) select += Name(c) + ", ";
    query->SQL().Add(("SELECT " + select + "n FROM " + table + " ORDER BY " + Line(t)).c_str());
    std::string error = ErrorOf<Exception>([&] { query->Open(); });
    if (error.empty()) {
      query->SetCachedUpdates(cached);
      ReachRow(query, k, t.rows.size(), backwards);
      error = ApplyAndClose(query, cached, ChangeCurrentRow(query, edit));
    }
    query->Free();
    ++counts.operations;

    std::vector<std::string> expected = before;
    const Outcome outcome = Expected(t, before, k);
    std::vector<std::string> changed = before;
    if (edit) {
      std::vector<std::string> fields = Fields(before[k]);
      fields.back() = "99";
      changed[k] = Joined(fields, "|");
    } else {
      changed.erase(changed.begin() + static_cast<std::ptrdiff_t>(k));
    }
    std::vector<std::string> after = Rows(t, table);
    std::sort(after.begin(), after.end());
    std::sort(expected.begin(), expected.end());
    std::sort(changed.begin(), changed.end());
    // By name: the table and the columns that cannot tell the row apart, or
    // the floating-point columns a row that was not found was looked up by.
    const bool refusedByName = error.find("nothing was changed") != std::string::npos ||
                               error.find("The row was looked up by the value of") != std::string::npos;
    if (error.empty()) {
      ++counts.changed;
      EXPECT_NE(outcome, Outcome::kRefused) << "changed a row the condition cannot tell apart";
      EXPECT_EQ(after, changed) << "the change reached other than row " << k + 1;
    } else {
      ++counts.refused;
      EXPECT_NE(outcome, Outcome::kChanged) << error;
      EXPECT_TRUE(refusedByName) << error;
      EXPECT_EQ(after, expected) << "the table changed on a refusal: " << error;
    }
  }

  const Dialect& dialect_;
  TZConnection* connection_;
  std::string prefix_;
  std::mt19937 random_{static_cast<unsigned>(EnvNumber("VX_ROW_ORACLE_SEED", 20261216))};
  std::vector<std::vector<std::string>> printed_;
};

}  // namespace row_oracle
