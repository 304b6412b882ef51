// Makes every value of a column (value_kinds.h) the column's default in turn
// and appends a row through TZQuery without setting the column: the row the
// peer's client prints must hold the default exactly as the server stores it
// for an INSERT that leaves the column out, or the post must fail
// by a named error and add no row. The default reaches the server by the way
// a program's new row gets it: the dataset asks the server for the default
// and posts it with the row.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "tests/sql/value_kinds/append_writer.h"
#include "tests/sql/value_kinds/value_share.h"

namespace value_kinds {

class DefaultWriter {
public:
  explicit DefaultWriter(Peer& peer) : peer_(peer) {}

  // Every value on a table of its own; the number of values written and
  // judged, 0 for a peer without defaults.
  int Run(const std::string& table, const Column& column) {
    if (peer_.DefaultScript(table, column, "0").empty()) return 0;
    peer_.Connection()->Connect();
    peer_.CreateTable(table, column, true);
    std::vector<ExpectedRow> expected;
    const int judged = Run(table, column, 1, expected);
    ExpectStored(peer_, table, column, std::move(expected));
    return judged;
  }

  // Value i made the default of table, then row first + i appended without
  // it; the rows the client must then print join expected.
  int Run(const std::string& table, const Column& column, int first, std::vector<ExpectedRow>& expected) {
    if (peer_.DefaultScript(table, column, "0").empty()) return 0;
    SCOPED_TRACE(column.type + " as a default");
    int judged = 0;
    for (std::size_t i = 0; i < column.values.size(); ++i) {
      const Value& v = column.values[i];
      if (!v.text || !peer_.Holds(column, v) || LeftForOpenFault(peer_, column, v)) continue;
      if (const std::string fault = peer_.OpenDefaultFault(column, *v.text); !fault.empty()) {
        std::printf("open fault, not judged: %s default %s: %s\n", column.type.c_str(), v.label.c_str(), fault.c_str());
        continue;
      }
      const std::string id = std::to_string(first + static_cast<int>(i));
      SCOPED_TRACE(v.label + " " + peer_.Printed(column, v.text));
      peer_.MakeDefault(table, column, *v.text);
      // The catalogue changed under the session: its cached columns go.
      peer_.Connection()->DbcConnection()->GetMetadata()->ClearCache();
      TZQuery* query = RowsFrom(peer_, table, first);
      try {
        query->Open();
        if (AppendRow(peer_, query, column, v, id, false, expected)) {
          expected.back().row.value = peer_.StoredDefault(table, column, *v.text);
          // The posted row shows its default, as the server stores it.
          if (expected.back().row.value == peer_.Printed(column, v.text)) {
            SCOPED_TRACE("the new row's field");
            ExpectRead(peer_, column, v, query->FieldNamed("v"));
          }
          ++judged;
        }
      } catch (const Exception& e) {
        ADD_FAILURE() << "the table cannot be read: " << e.Message();
      }
      query->Free();
    }
    return judged;
  }

private:
  Peer& peer_;
};

// column's values, in a test run only those the session can hold and no
// open fault excuses: a row holding another may refuse a result's edits, and
// with them the rest of a share.
inline Column Held(const Peer& peer, Column column) {
  if (FullWriteSweep()) return column;
  std::erase_if(column.values,
                [&](const Value& v) { return !peer.Holds(column, v) || !peer.OpenWriteFault(column, v.text).empty(); });
  return column;
}

// A test run makes about one held value a column its default (value_share.h):
// each costs a change of the table and a new look at the catalogue. A
// default's literal loses a sign or a text's blanks at its ends easiest: a
// negative number and such a text go too, where the column has them.
inline Column DefaultShare(const Peer& peer, const Column& column, int number) {
  if (FullWriteSweep()) return column;
  Column held = Held(peer, column);
  std::erase_if(held.values, [&](const Value& v) { return !v.text || !peer.OpenDefaultFault(column, *v.text).empty(); });
  Column share = Share(held, number, 16, 1);
  // One value of those that are so, in turn, unless the share has one.
  auto addOne = [&](auto&& is) {
    std::vector<Value> matching;
    std::copy_if(held.values.begin(), held.values.end(), std::back_inserter(matching), is);
    if (!matching.empty() && std::none_of(share.values.begin(), share.values.end(), is))
      share.values.push_back(matching[number % matching.size()]);
  };
  addOne([](const Value& v) { return v.text->starts_with('-'); });
  addOne([](const Value& v) { return v.label == "blanks"; });
  return share;
}

// Each column's share of values as defaults, judged. Prints and returns the
// number of values judged.
inline int RunDefaultSweep(Peer& peer, const std::vector<Column>& columns) {
  DefaultWriter defaults(peer);
  int number = 0, judged = 0;
  for (const Column& column : columns) {
    judged += defaults.Run("dk" + std::to_string(number), DefaultShare(peer, column, number));
    ++number;
  }
  std::printf("defaults: %d values judged\n", judged);
  return judged;
}

}  // namespace value_kinds
