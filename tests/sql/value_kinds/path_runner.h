// Runs every value of a column (value_kinds.h) through every path a program
// reads and writes it by: the native cursor, the cached result and TZQuery;
// then posts each row back with the value untouched and a neighbour changed,
// once with every column in the statement (umUpdateAll) and once with every
// column in the WHERE of a table without a key (wmWhereAll). The peer's own
// client writes the values and is the judge: after the posts it must print
// every value as before, each row's neighbour changed, or the post must have
// failed with a named error and left the row as it was. Each value is judged
// on its own, moments to the microsecond: a value the session cannot hold
// may be refused by name, alone, and every other value is still read, posted
// and counted.
//
// A peer (a server with its client) plugs in through Peer; nothing here knows
// one server from another.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sql/core/dbc/interfaces.h"
#include "sql/dataset/connection.h"
#include "sql/dataset/query.h"
#include "tests/sql/value_kinds/value_kinds.h"

namespace value_kinds {

// One row as the peer's client prints it.
struct ClientRow {
  std::string id, value, other;
  bool operator==(const ClientRow&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ClientRow& row) {
  return out << row.id << " | " << row.value << " | " << row.other;
}

// A client's output, one "id<separator>value<separator>other" line per row.
inline std::vector<ClientRow> SplitClientRows(const std::string& output, char separator) {
  std::vector<ClientRow> rows;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    ClientRow row;
    std::istringstream fields(line);
    std::getline(fields, row.id, separator);
    std::getline(fields, row.value, separator);
    std::getline(fields, row.other, separator);
    rows.push_back(row);
  }
  return rows;
}

class Peer {
public:
  virtual ~Peer() = default;

  // The component connection of the session under test.
  virtual TZConnection* Connection() = 0;

  // Runs a script of ";"-ended statements by the peer's own client on the
  // database of Connection(); its output.
  virtual std::string Client(const std::string& script) = 0;

  // Creates table (id, v, other) anew, v of column.type, with id its primary
  // key when keyed.
  virtual void CreateTable(const std::string& table, const Column& column, bool keyed) = 0;

  // The rows of table (id, v, other) by id, as the client prints them, v
  // through ClientExpression.
  virtual std::vector<ClientRow> ClientRows(const std::string& table, const Column& column) = 0;

  // The columns a writer's query reads besides id, v and other, as ", a, b":
  // none by default; a table with columns the server computes names them.
  virtual std::string MoreColumns() const { return ""; }

  // The literal that writes value (never NULL) into the column.
  virtual std::string Literal(const Column& column, const std::string& value) const {
    if (column.kind == Kind::kBytes) return "X'" + Hex(value) + "'";
    std::string quoted = "'";
    for (char c : value) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
  }

  // What ClientRows shows of value; "NULL" for NULL.
  virtual std::string Printed(const Column& column, const std::optional<std::string>& value) const {
    if (!value) return "NULL";
    return column.kind == Kind::kBytes ? Hex(*value) : *value;
  }

  // The client's text of a value in the one form both sides compare in:
  // unchanged by default.
  virtual std::string Normal(const Column&, const std::string& printed) const { return printed; }

  // Whether the server takes the value in a new row: a strict server
  // refuses some values its tables can hold (ENUM's invalid member).
  virtual bool Writable(const Column&, const std::string&) const { return true; }

  // The value a read may show: the server may send less than it keeps (a
  // float as a short text); the value itself by default.
  virtual std::string Sent(const Column&, const std::string& value) const { return value; }

  // Whether every reader shows a text in its Sent form only (a GUID in
  // braces), so that the value itself is a wrong read. Where only some
  // readers show that form (a flag's text, a CHAR's padding), either passes.
  virtual bool OnlySent(const Column&) const { return false; }

  // A UTF-8 text in the session's code page, and back.
  virtual AnsiString ToSession(const std::string& utf8) const = 0;
  virtual std::string FromSession(const AnsiString& text) const = 0;

  // Whether a field can hold value exactly: a text in the session's code
  // page by default. A read of a value it cannot hold is not judged, and a
  // post of its row may be refused, by a named error, leaving the row as it
  // was.
  virtual bool Holds(const Column& column, const std::string& value) const;
  bool Holds(const Column& column, const Value& value) const { return !value.text || Holds(column, *value.text); }

  // Whether a read of value must fail by a named error: a moment no field
  // holds that a reader could only show as another one. None by default.
  virtual bool MustRefuse(const Column&, const std::string&) const { return false; }

  // Whether a WHERE finds the value as the field holds it; where it does not,
  // a post that looks the row up by it may be refused by a named error.
  virtual bool Comparable(const Column& column, const std::string& value) const { return Holds(column, value); }

  // Whether a row of a table without a key can be found by its values at
  // all; where it cannot, each post to it may be refused by a named error.
  virtual bool Searchable(const Column&) const { return true; }

  // The name of an open fault of the session under test that a write of
  // value meets; "" for none. The writers (edit_writer.h, append_writer.h)
  // print such a value and leave it unjudged, every other value judged.
  virtual std::string OpenWriteFault(const Column&, const std::optional<std::string>&) const { return ""; }

  // The name of an open fault a default of value meets; "" for none. The
  // default writer prints such a value and leaves it unjudged.
  virtual std::string OpenDefaultFault(const Column&, const std::string&) const { return ""; }

  // The name of an open fault a read of value meets; "" for none. The
  // runner prints such a value and leaves it unjudged.
  virtual std::string OpenReadFault(const Column&, const std::optional<std::string>&) const { return ""; }

  // The name of an open fault an output parameter holding value meets; ""
  // for none. The output reader prints such a value and leaves it unjudged.
  virtual std::string OpenOutputFault(const Column&, const std::optional<std::string>&) const { return ""; }

  // Makes the stored routine name(i) give value i (from 1) of column as an
  // output parameter; false for a peer without routines.
  virtual bool MakeOutputRoutine(const std::string&, const Column&) { return false; }

  // Calls routine(i) with its output registered as type; the index the
  // output is read at.
  virtual int CallOutput(IZCallableStatement&, int, TZSQLType) const { return 0; }

  // The script that makes value (its plain form) the default of table's
  // column v, the rows kept; "" for a peer without defaults.
  virtual std::string DefaultScript(const std::string&, const Column&, const std::string&) const { return ""; }

  // Makes value the default of table's column v, the rows kept: by the
  // client running DefaultScript, unless the peer keeps the column in a form
  // only its server makes.
  virtual void MakeDefault(const std::string& table, const Column& column, const std::string& value) {
    Client(DefaultScript(table, column, value));
  }

  // What the client prints for the row the server makes when an INSERT into
  // table leaves v out, value being v's default: the value as Printed by
  // default. A peer whose server reads a default's literal its own way (a
  // decimal to a neighbouring double) asks it.
  virtual std::string StoredDefault(const std::string&, const Column& column, const std::string& value) {
    return Printed(column, value);
  }
};

// Whether a writer leaves value unjudged for an open fault, which it prints.
inline bool LeftForOpenFault(const Peer& peer, const Column& column, const Value& value) {
  const std::string fault = peer.OpenWriteFault(column, value.text);
  if (fault.empty()) return false;
  std::printf("open fault, not judged: %s %s: %s\n", column.type.c_str(), value.label.c_str(), fault.c_str());
  return true;
}

// A row the client must print, and what names the fault when it does not.
struct ExpectedRow {
  ClientRow row;
  std::string what;
};

// Whether the client shows table's rows as expected, in the order of their
// ids, each side in the form both compare in.
inline void ExpectStored(Peer& peer, const std::string& table, const Column& column, std::vector<ExpectedRow> expected) {
  std::vector<ClientRow> rows = peer.ClientRows(table, column);
  for (ClientRow& row : rows) row.value = peer.Normal(column, row.value);
  for (ExpectedRow& row : expected) row.row.value = peer.Normal(column, row.row.value);
  std::stable_sort(expected.begin(), expected.end(),
                   [](const ExpectedRow& a, const ExpectedRow& b) { return std::stoll(a.row.id) < std::stoll(b.row.id); });
  EXPECT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size() && i < expected.size(); ++i) EXPECT_EQ(rows[i], expected[i].row) << expected[i].what;
}

// The statement type of a parameter or output of the column's kind.
inline TZSQLType SqlTypeOf(const Column& column) {
  switch (column.kind) {
    case Kind::kInteger: return stLong;
    case Kind::kExact: return stBigDecimal;
    case Kind::kSingle: return stFloat;
    case Kind::kDouble: return stDouble;
    case Kind::kDate: return stDate;
    case Kind::kTime: return stTime;
    case Kind::kStamp: return stTimestamp;
    case Kind::kText: return stString;
    case Kind::kBytes: return stBytes;
  }
  return stString;
}

// --- The value a read gave, checked against the plain form -----------------

// Days from 1899-12-30 of a proleptic Gregorian date.
inline long SerialDay(int year, int month, int day) {
  const int y = year - (month <= 2);
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153L * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + 25569;  // 1970-01-01 is day 25569
}

// The serial date of a plain date, time or moment, worked out apart from the
// code under test and exactly: whole days, and the time as microseconds of a
// day in a long double, which keeps far finer steps than a double does.
inline long double ExactSerial(Kind kind, const std::string& text) {
  long days = 0;
  std::string time = text;
  if (kind != Kind::kTime) {
    days = SerialDay(std::atoi(text.substr(0, 4).c_str()), std::atoi(text.substr(5, 2).c_str()),
                     std::atoi(text.substr(8, 2).c_str()));
    if (kind == Kind::kDate) return days;
    time = text.substr(11);
  }
  const bool negative = !time.empty() && time[0] == '-';
  if (negative) time.erase(0, 1);
  const std::size_t colon = time.find(':');
  const std::size_t point = time.find('.');
  const std::string fraction = point == std::string::npos ? "" : time.substr(point + 1);
  const long long micro =
      ((std::atoll(time.substr(0, colon).c_str()) * 60 + std::atoll(time.substr(colon + 1, 2).c_str())) * 60 +
       std::atoll(time.substr(colon + 4, 2).c_str())) * 1000000 +
      std::atoll((fraction + "000000").substr(0, 6).c_str());
  const long double part = (negative ? -micro : micro) / 86400e6L;
  // Before day 0 the time of day counts toward zero: -1.25 is 1899-12-29 06:00.
  return days < 0 ? days - part : days + part;
}

// The double nearest to the moment: what a program sets for it.
inline double Serial(Kind kind, const std::string& text) { return static_cast<double>(ExactSerial(kind, text)); }

// A serial date read as text to the microsecond (a date with its time of
// day when it has one), for a failure's message.
inline std::string MomentText(Kind kind, double serial) {
  char text[128];
  if (kind == Kind::kTime) {
    const long long micro = std::llround(std::abs(static_cast<long double>(serial)) * 86400e6L);
    std::snprintf(text, sizeof text, "%s%02lld:%02lld:%02lld.%06lld", serial < 0 ? "-" : "", micro / 3600000000,
                  micro / 60000000 % 60, micro / 1000000 % 60, micro % 1000000);
    return text;
  }
  long day = static_cast<long>(std::trunc(serial));
  long long micro = std::llround(std::abs(static_cast<long double>(serial) - day) * 86400e6L);
  if (micro == 86400000000) day += 1, micro = 0;
  // Days from 0000-03-01, then the civil date (the inverse of SerialDay).
  const long z = day - 25569 + 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const long d = doy - (153 * mp + 2) / 5 + 1, m = mp < 10 ? mp + 3 : mp - 9;
  std::snprintf(text, sizeof text, "%04ld-%02ld-%02ld %02lld:%02lld:%02lld.%06lld", yoe + era * 400 + (m <= 2), m, d,
                micro / 3600000000, micro / 60000000 % 60, micro / 1000000 % 60, micro % 1000000);
  return text;
}

// Whether a serial date read is the moment exactly: the same microsecond,
// and the nearest double where a double's step is coarser than that.
inline bool SameMoment(double read, long double exact) {
  const double nearest = std::abs(static_cast<double>(exact));
  const long double halfStep =
      std::max(0.5L / 86400e6L, static_cast<long double>(std::nextafter(nearest, 1e300) - nearest) / 2);
  return std::abs(read - exact) <= halfStep;
}

// The failure text of a read that differs from the value, or "".
inline std::string Mismatch(const Peer& peer, const Column& column, const std::string& value, const std::string& shown,
                            double number, double moment, double timeOfDay) {
  const std::string sent = peer.Sent(column, value);
  switch (column.kind) {
    case Kind::kInteger:
    case Kind::kExact:
      return NormalDecimal(shown) == NormalDecimal(sent) ? "" : "reads " + shown;
    case Kind::kSingle:
      return static_cast<float>(number) == std::strtof(sent.c_str(), nullptr) ? "" : "reads " + Shortest(number);
    case Kind::kDouble:
      // The value itself is never wrong, where a driver sends a form of it.
      return number == std::strtod(sent.c_str(), nullptr) || number == std::strtod(value.c_str(), nullptr)
                 ? ""
                 : "reads " + Shortest(number);
    case Kind::kDate:
      return moment == ExactSerial(column.kind, value) ? "" : "reads " + MomentText(Kind::kStamp, moment);
    case Kind::kTime:
      return SameMoment(moment, ExactSerial(column.kind, value)) ? "" : "reads " + MomentText(column.kind, moment);
    case Kind::kStamp:
      if (!SameMoment(moment, ExactSerial(column.kind, value))) return "reads " + MomentText(column.kind, moment);
      // The time of day is the time the text names: the serial's last bits
      // far from day 0 are coarser than a microsecond.
      if (!std::isnan(timeOfDay) && !SameMoment(timeOfDay, ExactSerial(Kind::kTime, value.substr(11))))
        return "time of day reads " + MomentText(Kind::kTime, timeOfDay);
      return "";
    case Kind::kText: {
      const std::string read = peer.FromSession(shown);
      return read == sent || (read == value && !peer.OnlySent(column)) ? "" : "reads " + read;
    }
    case Kind::kBytes:
      return shown == value ? "" : "reads " + Hex(shown);
  }
  return "";
}

// Checks row `value` of a result set's column `index` (column 1 is the id).
inline void ExpectRead(const Peer& peer, const Column& column, const Value& value, IZResultSet* rows, int index = 2) {
  if (!value.text) {
    EXPECT_TRUE(rows->IsNull(index)) << "reads " << rows->GetString(index);
    return;
  }
  ASSERT_FALSE(rows->IsNull(index));
  std::string shown;
  double number = 0, moment = 0, timeOfDay = NAN;
  switch (column.kind) {
    case Kind::kSingle:
    case Kind::kDouble: number = rows->GetDouble(index); break;
    case Kind::kDate: moment = rows->GetDate(index); break;
    case Kind::kTime: moment = rows->GetTime(index); break;
    case Kind::kStamp:
      moment = rows->GetTimestamp(index);
      timeOfDay = rows->GetTime(index);
      break;
    case Kind::kBytes:
      switch (rows->GetMetadata()->GetColumnType(index)) {
        case stBytes: {
          const TByteDynArray bytes = rows->GetBytes(index);
          shown.assign(bytes.begin(), bytes.end());
          break;
        }
        case stAsciiStream:
        case stBinaryStream: shown = rows->GetBlob(index)->GetString(); break;
        default: shown = rows->GetString(index); break;
      }
      break;
    default:
      // A flag column gives the member it stands for as a Boolean.
      if (rows->GetMetadata()->GetColumnType(index) == stBoolean) shown = rows->GetBoolean(index) ? "Y" : "N";
      else shown = rows->GetString(index);
      break;
  }
  const std::string failure = Mismatch(peer, column, *value.text, shown, number, moment, timeOfDay);
  EXPECT_EQ(failure, "");
}

// Sets a field to value the way a program does: numbers as numbers, moments
// as serial dates, texts in the session's code page.
inline void SetFieldValue(const Peer& peer, const Column& column, const std::string& value, TField* field) {
  switch (column.kind) {
    case Kind::kSingle:
    case Kind::kDouble: field->SetValueAsFloat(std::strtod(value.c_str(), nullptr)); break;
    case Kind::kDate:
    case Kind::kTime:
    case Kind::kStamp: field->SetValueAsDateTime(Serial(column.kind, value)); break;
    case Kind::kText:
      // A flag field takes the member it stands for as a Boolean.
      if (field->DataType() == ftBoolean) field->SetValueAsBoolean(value == "Y");
      else field->SetValueAsString(peer.ToSession(value));
      break;
    case Kind::kExact:
      // A field that keeps a decimal as a double takes it as a number.
      if (field->DataType() == ftFloat) field->SetValueAsFloat(std::strtod(value.c_str(), nullptr));
      else field->SetValueAsString(value);
      break;
    default: field->SetValueAsString(value); break;
  }
}

inline void ExpectRead(const Peer& peer, const Column& column, const Value& value, TField* field) {
  if (!value.text) {
    EXPECT_TRUE(field->IsNull()) << "reads " << field->ValueAsString();
    return;
  }
  ASSERT_FALSE(field->IsNull());
  const bool numeric = column.kind == Kind::kSingle || column.kind == Kind::kDouble;
  const bool moment = column.kind == Kind::kDate || column.kind == Kind::kTime || column.kind == Kind::kStamp;
  std::string shown = moment || numeric ? std::string() : field->ValueAsString();
  // A flag field shows the member it stands for as a Boolean.
  if (column.kind == Kind::kText && field->DataType() == ftBoolean) shown = field->ValueAsBoolean() ? "Y" : "N";
  // A number field shows its fraction after the locale's decimal comma.
  if (column.kind == Kind::kExact && shown.find(',') != std::string::npos) shown[shown.find(',')] = '.';
  const std::string failure =
      Mismatch(peer, column, *value.text, shown,
               numeric ? field->ValueAsFloat() : 0, moment ? field->ValueAsDateTime() : 0, NAN);
  EXPECT_EQ(failure, "");
}

// What the getter that fits a column gives of a value that must be refused:
// a moment as a serial date, a number by the type the column reads as (a
// double, a FLOAT too, by GetDouble), anything else as its text.
inline std::string RefusedRead(const Column& column, IZResultSet* rows, int index = 2) {
  if (column.kind == Kind::kDate || column.kind == Kind::kTime || column.kind == Kind::kStamp)
    return "serial " + Shortest(rows->GetTimestamp(index));
  switch (rows->GetMetadata()->GetColumnType(index)) {
    case stFloat:
    case stDouble: return Shortest(rows->GetDouble(index));
    case stBigDecimal: {
      char text[64];
      std::snprintf(text, sizeof text, "%.21Lg", rows->GetBigDecimal(index));
      return text;
    }
    default: return rows->GetString(index);
  }
}

// A field shows what its fetch read, by the getter of its own type.
inline std::string RefusedRead(const Column& column, TField* field) {
  if (column.kind == Kind::kDate || column.kind == Kind::kTime || column.kind == Kind::kStamp)
    return "serial " + Shortest(field->ValueAsDateTime());
  if (column.kind == Kind::kSingle) return Shortest(field->ValueAsFloat());
  return field->ValueAsString();
}

// Whether a serial date keeps every digit of the moment's fraction: a double
// has fewer bits for the fraction the farther the day is from day 0, and no
// double may lie between two steps of the fraction.
inline bool SerialKeeps(const Column& column, const std::string& value) {
  if (column.kind != Kind::kTime && column.kind != Kind::kStamp) return true;
  const double serial = Serial(column.kind, value);
  const double stepsPerDay = 86400 * std::pow(10.0, column.scale);
  const double spacing = (std::nextafter(std::abs(serial), 1e300) - std::abs(serial)) * stepsPerDay;
  // The last step of a day must not round into the next day either.
  const double day = std::trunc(serial);
  return spacing < 1 && std::round(std::abs(serial - day) * stepsPerDay) < stepsPerDay;
}

inline bool Peer::Holds(const Column& column, const std::string& value) const {
  if (column.kind == Kind::kText) return FromSession(ToSession(value)) == value;
  return SerialKeeps(column, value);
}

// --- The runner --------------------------------------------------------------

// Values judged per path of a run, by name.
using JudgedCounts = std::map<std::string, int>;

class PathRunner {
public:
  explicit PathRunner(Peer& peer) : peer_(peer) {}

  // Every path for column in table (and table + "_k", keyless).
  void Run(const std::string& table, const Column& column) {
    SCOPED_TRACE(column.type);
    peer_.Connection()->Connect();
    std::vector<ClientRow> rows = Fill(table, column, true);
    ReadNative(table, column, false);
    ReadNative(table, column, true);
    ReadQuery(table, column);
    rows = PostBack(table, column, rows, umUpdateAll, wmWhereKeyOnly);
    RefuseOutside(table, column, rows);
    const std::string keyless = table + "_k";
    PostBack(keyless, column, Fill(keyless, column, false), umUpdateChanged, wmWhereAll);
  }

  // The values each path judged so far: read and compared, or posted and
  // found by the client.
  const JudgedCounts& Judged() const { return judged_; }

  // A row another session changed since the query read it is found by no
  // WHERE of every column: its post must fail by name, never report the
  // change done, and leave the other session's change in place. v is NULL,
  // so that nothing but the change keeps the row from being found.
  void RefuseStalePost(const std::string& table, const Column& column) {
    SCOPED_TRACE(column.type + ": a post of a row changed meanwhile");
    peer_.Connection()->Connect();
    peer_.CreateTable(table, column, false);
    peer_.Client("INSERT INTO " + table + " (id, v, other) VALUES (1, NULL, 0);");
    TZQuery* query = Open("SELECT id, v, other FROM " + table, umUpdateChanged, wmWhereAll);
    peer_.Client("UPDATE " + table + " SET other = 2 WHERE id = 1;");
    try {
      query->Edit();
      query->FieldNamed("other")->SetValueAsInteger(3);
      query->Post();
      ADD_FAILURE() << "a post that found no row was reported as done";
    } catch (const Exception& e) {
      EXPECT_FALSE(e.Message().empty());
      query->Cancel();
    }
    query_.reset();
    EXPECT_EQ(peer_.ClientRows(table, column), (std::vector<ClientRow>{{"1", "NULL", "2"}}));
  }

private:
  // Row i + 1 holds value i, written by the client; its neighbour is 0. The
  // rows as the client prints them.
  std::vector<ClientRow> Fill(const std::string& table, const Column& column, bool keyed) {
    peer_.CreateTable(table, column, keyed);
    std::string script;
    for (std::size_t i = 0; i < column.values.size(); ++i) {
      const Value& v = column.values[i];
      script += "INSERT INTO " + table + " (id, v, other) VALUES (" + std::to_string(i + 1) + ", " +
                (v.text ? peer_.Literal(column, *v.text) : "NULL") + ", 0);\n";
    }
    const std::string output = peer_.Client(script);
    const std::vector<ClientRow> rows = peer_.ClientRows(table, column);
    EXPECT_EQ(rows.size(), column.values.size()) << output;
    for (std::size_t i = 0; i < rows.size() && i < column.values.size(); ++i)
      EXPECT_EQ(rows[i].value, peer_.Printed(column, column.values[i].text))
          << column.values[i].label << ": the client did not store the value as meant";
    return rows;
  }

  // The rows of values first..last - 1 of a table of count values, by id;
  // the whole table by a plain select.
  static std::string Select(const std::string& table, const std::string& columns, std::size_t first,
                            std::size_t last, std::size_t count) {
    const std::string range = first == 0 && last == count ? std::string()
                                                          : " WHERE id BETWEEN " + std::to_string(first + 1) + " AND " +
                                                                std::to_string(last);
    return "SELECT " + columns + " FROM " + table + range + " ORDER BY id";
  }

  // Reads rows first..last - 1 of a select by one path and judges each
  // value; `at` is the value it is at, `judged` counts those judged.
  using Reader = std::function<void(const std::string& select, std::size_t last, std::size_t& at, int& judged)>;

  // Every value of column by one path, each judged on its own: where the
  // session refuses a read (by a named error, only for a value it cannot
  // hold) the value it stopped at is read alone and the rest after it, so
  // that one value no field holds hides no other. Every value the session
  // holds must be judged.
  void EachValue(const std::string& table, const Column& column, const std::string& columns, const std::string& path,
                 const Reader& read) {
    const std::size_t count = column.values.size();
    std::size_t at = 0;
    int judged = 0;
    while (at < count) {
      try {
        read(Select(table, columns, at, count, count), count, at, judged);
      } catch (const Exception& e) {
        EXPECT_FALSE(e.Message().empty());
        bool heldOn = true;
        for (std::size_t i = at; i < count; ++i) heldOn = heldOn && peer_.Holds(column, column.values[i]);
        if (heldOn) ADD_FAILURE() << "a read of values held was refused: " << e.Message();
        const std::size_t alone = at;
        const Value& v = column.values[alone];
        try {
          read(Select(table, columns, alone, alone + 1, count), alone + 1, at, judged);
        } catch (const Exception& refusal) {
          if (peer_.Holds(column, v))
            ADD_FAILURE() << v.label << " " << peer_.Printed(column, v.text) << ": refused alone: " << refusal.Message();
          EXPECT_FALSE(refusal.Message().empty());
          at = alone + 1;
        }
      }
    }
    int held = 0;
    for (const Value& v : column.values) held += Judgeable(column, v, false);
    EXPECT_EQ(judged, held) << path << ": values the session holds went unjudged";
    judged_[path] += judged;
  }

  // Whether a read of value can be judged: the session holds it and it
  // meets no open fault, which `say` prints.
  bool Judgeable(const Column& column, const Value& v, bool say = true) const {
    return peer_.Holds(column, v) && !OpenRead(column, v, say);
  }

  // Whether a read of value meets an open fault, which `say` prints.
  bool OpenRead(const Column& column, const Value& v, bool say = true) const {
    const std::string fault = peer_.OpenReadFault(column, v.text);
    if (!fault.empty() && say)
      std::printf("open fault, not judged: %s %s: %s\n", column.type.c_str(), v.label.c_str(), fault.c_str());
    return !fault.empty();
  }

  // Moves to the next row of a read; false, having failed the test, where
  // the row is missing.
  static bool Present(bool there, const Value& v) {
    if (!there) ADD_FAILURE() << v.label << ": the row is missing";
    return there;
  }

  void ReadNative(const std::string& table, const Column& column, bool cached) {
    const std::string path = cached ? "cached result" : "native cursor";
    SCOPED_TRACE(path);
    EachValue(table, column, "id, v", path,
              [&](const std::string& select, std::size_t last, std::size_t& at, int& judged) {
                Ref<IZStatement> statement = peer_.Connection()->DbcConnection()->CreateStatement();
                if (cached) statement->SetResultSetConcurrency(rcUpdatable);
                Ref<IZResultSet> rows = statement->ExecuteQuery(select);
                for (; at < last; ++at) {
                  const Value& v = column.values[at];
                  SCOPED_TRACE(v.label + " " + peer_.Printed(column, v.text));
                  if (!Present(rows->Next(), v)) continue;
                  if (v.text && peer_.MustRefuse(column, *v.text)) {
                    if (!OpenRead(column, v)) ExpectRefused([&] { return RefusedRead(column, rows.get()); });
                    continue;
                  }
                  if (!Judgeable(column, v)) continue;
                  ExpectRead(peer_, column, v, rows.get());
                  ++judged;
                }
              });
  }

  // A read that must fail by a named error (where the row's fetch did not
  // already).
  template <typename Read>
  static void ExpectRefused(Read read) {
    try {
      ADD_FAILURE() << "reads " << read() << " where a refusal by name was due";
    } catch (const Exception& e) {
      EXPECT_FALSE(e.Message().empty());
    }
  }

  TZQuery* NewQuery(TZUpdateMode update, TZWhereMode where) {
    query_.reset(new TZQuery(nullptr));
    query_->SetConnection(peer_.Connection());
    query_->SetUpdateMode(update);
    query_->SetWhereMode(where);
    return query_.get();
  }

  // Opens a select by a new query.
  TZQuery* Open(const std::string& select, TZUpdateMode update, TZWhereMode where) {
    TZQuery* query = NewQuery(update, where);
    query->SQL().Add(select);
    query->Open();
    return query;
  }

  void ReadQuery(const std::string& table, const Column& column) {
    SCOPED_TRACE("TZQuery");
    EachValue(table, column, "id, v", "TZQuery",
              [&](const std::string& select, std::size_t last, std::size_t& at, int& judged) {
                TZQuery* query = Open(select, umUpdateChanged, wmWhereKeyOnly);
                for (; at < last; ++at, query->Next()) {
                  const Value& v = column.values[at];
                  SCOPED_TRACE(v.label + " " + peer_.Printed(column, v.text));
                  if (!Present(!query->Eof(), v)) continue;
                  if (v.text && peer_.MustRefuse(column, *v.text)) {
                    if (!OpenRead(column, v)) ExpectRefused([&] { return RefusedRead(column, query->FieldNamed("v")); });
                    continue;
                  }
                  if (!Judgeable(column, v)) continue;
                  ExpectRead(peer_, column, v, query->FieldNamed("v"));
                  ++judged;
                }
              });
    query_.reset();
  }

  // Each row edited in its neighbour only: the client must see each value as
  // before, and the neighbour changed wherever the post said it succeeded.
  // The rows after the posts, as the client prints them.
  std::vector<ClientRow> PostBack(const std::string& table, const Column& column, std::vector<ClientRow> expected,
                                  TZUpdateMode update, TZWhereMode where) {
    const std::string path = update == umUpdateAll ? "posted with every column" : "found by every column";
    SCOPED_TRACE(path);
    expected.resize(column.values.size());
    EachValue(table, column, "id, v, other", path,
              [&](const std::string& select, std::size_t last, std::size_t& at, int& judged) {
                TZQuery* query = Open(select, update, where);
                for (; at < last; ++at, query->Next()) {
                  const Value& v = column.values[at];
                  SCOPED_TRACE(v.label + " " + peer_.Printed(column, v.text));
                  if (!Present(!query->Eof(), v)) continue;
                  try {
                    query->Edit();
                    query->FieldNamed("other")->SetValueAsInteger(static_cast<int>(at) + 1);
                    query->Post();
                    expected[at].other = std::to_string(at + 1);
                    judged += Judgeable(column, v, false);
                  } catch (const Exception& e) {
                    query->Cancel();
                    // A refusal is sound only for a value the session cannot
                    // hold, or one the row is looked up by and no WHERE can
                    // name.
                    EXPECT_FALSE(e.Message().empty());
                    const bool found = where != wmWhereAll ||
                                       (peer_.Searchable(column) && (!v.text || peer_.Comparable(column, *v.text)));
                    if (Judgeable(column, v) && found) ADD_FAILURE() << "the post was refused: " << e.Message();
                    judged += Judgeable(column, v, false);
                  }
                }
              });
    query_.reset();
    const std::vector<ClientRow> rows = peer_.ClientRows(table, column);
    EXPECT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size() && i < expected.size(); ++i)
      EXPECT_EQ(rows[i], expected[i]) << column.values[i].label << ": the row changed otherwise than posted";
    return rows;
  }

  // A value beyond the type, set as text on a new row of a field, is refused
  // by a named error and adds no row.
  void RefuseOutside(const std::string& table, const Column& column, const std::vector<ClientRow>& before) {
    if (column.outside.empty()) return;
    // The query opens on no row, so that no stored value stops the appends.
    TZQuery* query = Open("SELECT id, v, other FROM " + table + " WHERE id > 1000", umUpdateChanged, wmWhereKeyOnly);
    int id = 1000;
    for (const Value& v : column.outside) {
      if (!peer_.Holds(column, v)) continue;  // the session cannot carry it to the server
      SCOPED_TRACE(v.label + " " + v.text.value_or("NULL"));
      try {
        query->Append();
        query->FieldNamed("id")->SetValueAsInteger(++id);
        query->FieldNamed("v")->SetValueAsString(peer_.ToSession(v.text.value()));
        query->Post();
        ADD_FAILURE() << "stored as " << peer_.Client("SELECT v FROM " + table + " WHERE id = " + std::to_string(id) + ";");
        query->Delete();
      } catch (const Exception& e) {
        EXPECT_FALSE(e.Message().empty());
        query->Cancel();
      }
    }
    query->Close();
    EXPECT_EQ(peer_.ClientRows(table, column), before);
  }

  Peer& peer_;
  JudgedCounts judged_;
  struct Free {
    void operator()(TZQuery* query) const { query->Free(); }
  };
  std::unique_ptr<TZQuery, Free> query_;
};

}  // namespace value_kinds
