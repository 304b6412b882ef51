// Extended header records and sparse maps of tar entries. Every number is
// read strictly: a map that does not add up to the data stored is refused,
// as extracting it would give a file other than the one archived.
#include "archive/ab_tar_extended.h"

#include <charconv>

#include "archive/ab_tar_format.h"

namespace detail {

namespace {

constexpr int kSparseRunWidth = 12;
// More runs than this in a map written into the data is no real archive's.
constexpr int64_t kMaxDataMapRuns = 1 << 20;

}  // namespace

bool ParseDecimal(const std::string& text, int64_t& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && at == end;
}

std::string ParsePaxRecords(const std::string& data, TAbPaxRecords& records) {
  // The data is padded with NULs to its block; the records end where one
  // would start with a NUL. A value may hold NULs itself (an extended
  // attribute's bytes): each record is taken by the length it gives.
  const size_t used = data.size();
  for (size_t at = 0; at < used && data[at] != '\0';) {
    const size_t space = data.find(' ', at);
    int64_t length = 0;
    if (space == std::string::npos || space >= used || !ParseDecimal(data.substr(at, space - at), length) ||
        length <= int64_t(space - at) || at + length > used || data[at + length - 1] != '\n')
      return "extended header record is damaged";
    const std::string record = data.substr(space + 1, at + length - 1 - (space + 1));
    const size_t equals = record.find('=');
    if (equals == std::string::npos || equals == 0) return "extended header record is damaged";
    records.emplace_back(record.substr(0, equals), record.substr(equals + 1));
    at += length;
  }
  return {};
}

bool PaxValue(const TAbPaxRecords& records, const std::string& key, std::string& value) {
  bool found = false;
  for (const auto& [k, v] : records)
    if (k == key) {
      value = v;
      found = true;
    }
  return found;
}

std::string SparseMapFromPax(const TAbPaxRecords& records, std::vector<TAbSparseRun>& runs) {
  const std::string damaged = "sparse map is damaged";
  std::string map;
  if (PaxValue(records, "GNU.sparse.map", map)) {
    std::vector<int64_t> numbers;
    for (size_t at = 0; at <= map.size();) {
      size_t comma = map.find(',', at);
      if (comma == std::string::npos) comma = map.size();
      int64_t n = 0;
      if (!ParseDecimal(map.substr(at, comma - at), n)) return damaged;
      numbers.push_back(n);
      at = comma + 1;
    }
    if (numbers.size() % 2) return damaged;
    for (size_t i = 0; i < numbers.size(); i += 2) runs.push_back({numbers[i], numbers[i + 1]});
    return {};
  }
  // Pairs in record order: each offset is followed by its length.
  bool offsetPending = false;
  for (const auto& [key, value] : records) {
    if (key != "GNU.sparse.offset" && key != "GNU.sparse.numbytes") continue;
    int64_t n = 0;
    if (!ParseDecimal(value, n) || (key == "GNU.sparse.offset") == offsetPending) return damaged;
    if (key == "GNU.sparse.offset") runs.push_back({n, 0});
    else runs.back().length = n;
    offsetPending = !offsetPending;
  }
  return offsetPending ? damaged : std::string();
}

void ReadSparseRuns(const uint8_t* field, int count, std::vector<TAbSparseRun>& runs) {
  for (int i = 0; i < count; ++i, field += 2 * kSparseRunWidth) {
    if (field[0] == 0) return;  // the first unused slot ends the list
    int64_t offset = 0, length = 0;
    if (!ParseTarSize(field, kSparseRunWidth, offset) || !ParseTarSize(field + kSparseRunWidth, kSparseRunWidth, length))
      offset = length = -1;  // reported by SparseMapDamage
    runs.push_back({offset, length});
  }
}

std::string SparseMapFromData(const std::string& text, std::vector<TAbSparseRun>& runs, int64_t& mapBytes) {
  const std::string damaged = "sparse map at the start of the data is damaged";
  size_t at = 0;
  auto next = [&](int64_t& value) {
    const size_t newline = text.find('\n', at);
    if (newline == std::string::npos || !ParseDecimal(text.substr(at, newline - at), value) || value < 0) return false;
    at = newline + 1;
    return true;
  };
  int64_t count = 0;
  if (!next(count) || count > kMaxDataMapRuns) return damaged;
  for (int64_t i = 0; i < count; ++i) {
    TAbSparseRun run{};
    if (!next(run.offset) || !next(run.length)) return damaged;
    runs.push_back(run);
  }
  mapBytes = RoundUpToBlock(static_cast<int64_t>(at));
  return {};
}

std::string SparseMapDamage(const std::vector<TAbSparseRun>& runs, int64_t realSize, int64_t storedBytes) {
  int64_t end = 0, stored = 0;
  for (const TAbSparseRun& run : runs) {
    if (run.offset < end || run.length < 0 || run.length > realSize - run.offset)
      return "sparse map does not fit the file";
    end = run.offset + run.length;
    stored += run.length;
  }
  if (realSize < 0 || stored != storedBytes) return "sparse map does not match the data stored";
  return {};
}

}  // namespace detail
