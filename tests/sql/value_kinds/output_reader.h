// Reads every value of a column (value_kinds.h) as the output parameter of
// a stored routine the peer's client made: routine(i) gives value i. Each
// output is read the way a program reads it (numbers as numbers, moments as
// serial dates, texts as text) and must be the value exactly; a call may be
// refused only by a named error, and only for a value the session cannot
// hold. A test run reads a share of each column's values (value_share.h).
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "tests/sql/value_kinds/path_runner.h"
#include "tests/sql/value_kinds/value_share.h"

namespace value_kinds {

class OutputReader {
public:
  explicit OutputReader(Peer& peer) : peer_(peer) {}

  // The number of values read and judged; 0 for a peer without routines.
  int Run(const std::string& routine, const Column& whole) {
    const Column column = Share(whole, columns_++, kShare);
    made_ = false;
    SCOPED_TRACE(column.type + " as an output parameter");
    peer_.Connection()->Connect();
    if (!peer_.MakeOutputRoutine(routine, column)) return 0;
    made_ = true;
    int judged = 0;
    for (std::size_t i = 0; i < column.values.size(); ++i) {
      const Value& v = column.values[i];
      if (!peer_.Holds(column, v)) continue;
      if (const std::string fault = peer_.OpenOutputFault(column, v.text); !fault.empty()) {
        std::printf("open fault, not judged: %s output %s: %s\n", column.type.c_str(), v.label.c_str(), fault.c_str());
        continue;
      }
      SCOPED_TRACE(v.label + " " + peer_.Printed(column, v.text));
      try {
        Ref<IZCallableStatement> call = peer_.Connection()->DbcConnection()->PrepareCall(routine);
        const int index = peer_.CallOutput(*call, static_cast<int>(i) + 1, SqlTypeOf(column));
        ExpectOutput(column, v, *call, index);
        call->Close();
        ++judged;
      } catch (const Exception& e) {
        ADD_FAILURE() << "refused: " << e.Message();
      }
    }
    return judged;
  }

  // routine(i) selected from: its row (id, value) must hold value i. Only
  // for a column the last Run made its routines for.
  int RunSelectable(const std::string& routine, const Column& whole) {
    if (!made_) return 0;
    const Column column = Share(whole, columns_ - 1, kShare);
    SCOPED_TRACE(column.type + " selected from a routine");
    int judged = 0;
    for (std::size_t i = 0; i < column.values.size(); ++i) {
      const Value& v = column.values[i];
      if (!peer_.Holds(column, v)) continue;
      SCOPED_TRACE(v.label);
      try {
        Ref<IZCallableStatement> call = peer_.Connection()->DbcConnection()->PrepareCall(routine);
        call->SetInt(1, static_cast<int>(i) + 1);
        Ref<IZResultSet> rows = call->ExecuteQueryPrepared();
        if (!rows || !rows->Next()) {
          ADD_FAILURE() << "no row";
          continue;
        }
        ExpectRead(peer_, column, v, rows.get());
        rows->Close();
        call->Close();
        ++judged;
      } catch (const Exception& e) {
        ADD_FAILURE() << "refused: " << e.Message();
      }
    }
    return judged;
  }

private:
  static constexpr int kShare = 3;

  // A CHAR output may come padded to its length, as the server keeps it.
  static bool Fixed(const Column& column) {
    std::string type = column.type.substr(0, 5);
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return column.kind == Kind::kText && type == "char(";
  }

  // A whole number read as text, which holds any; GetLong gives the same
  // number, or refuses by name one beyond 64 signed bits, never 0.
  static std::string WholeOutput(IZCallableStatement& call, int index, const Value& v) {
    const std::string shown = call.GetString(index);
    if (!v.text) return shown;
    long long whole = 0;
    const char* end = v.text->data() + v.text->size();
    if (const auto [ptr, ec] = std::from_chars(v.text->data(), end, whole); ec == std::errc() && ptr == end) {
      EXPECT_EQ(call.GetLong(index), whole) << "GetLong";
      return shown;
    }
    try {
      ADD_FAILURE() << "GetLong reads " << call.GetLong(index);
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.Message()).find(*v.text), std::string::npos) << "GetLong refused unnamed: " << e.Message();
    }
    return shown;
  }

  void ExpectOutput(const Column& column, const Value& v, IZCallableStatement& call, int index) {
    std::string shown;
    double number = 0, moment = 0;
    switch (column.kind) {
      case Kind::kInteger: shown = WholeOutput(call, index, v); break;
      case Kind::kSingle:
      case Kind::kDouble: number = call.GetDouble(index); break;
      case Kind::kDate: moment = call.GetDate(index); break;
      case Kind::kTime: moment = call.GetTime(index); break;
      case Kind::kStamp: moment = call.GetTimestamp(index); break;
      case Kind::kBytes: {
        const TByteDynArray bytes = call.GetBytes(index);
        shown.assign(bytes.begin(), bytes.end());
        break;
      }
      default: shown = call.GetString(index); break;
    }
    if (!v.text) {
      EXPECT_TRUE(call.WasNull()) << "reads " << shown;
      return;
    }
    ASSERT_FALSE(call.WasNull());
    // Only the padding goes: a value's own trailing blanks stay.
    const std::size_t own = peer_.ToSession(*v.text).size();
    if (Fixed(column) && shown.size() > own && shown.find_first_not_of(' ', own) == std::string::npos) shown.resize(own);
    EXPECT_EQ(Mismatch(peer_, column, *v.text, shown, number, moment, NAN), "");
  }

  Peer& peer_;
  int columns_ = 0;
  bool made_ = false;
};

}  // namespace value_kinds
