// What a tar entry carries beyond its own header: the records of POSIX
// extended headers ("LENGTH KEY=VALUE\n") and the maps of sparse files, in
// the old GNU header form and in the three forms GNU tar writes into
// extended headers. Internal to the archive library.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "archive/ab_tar.h"

namespace detail {

using TAbPaxRecords = std::vector<std::pair<std::string, std::string>>;

// Appends the records of one extended header's data to Records. Returns why
// the data is damaged (a length that does not end on a newline, a record
// without "="), empty when every record is whole.
std::string ParsePaxRecords(const std::string& data, TAbPaxRecords& records);
// The last value of Key (later records override earlier ones); false when absent.
bool PaxValue(const TAbPaxRecords& records, const std::string& key, std::string& value);
// A decimal number that is all of Text; false otherwise.
bool ParseDecimal(const std::string& text, int64_t& value);

// The sparse map held in the entry's records (GNU.sparse.map, or pairs of
// GNU.sparse.offset and GNU.sparse.numbytes). Returns why it is damaged.
std::string SparseMapFromPax(const TAbPaxRecords& records, std::vector<TAbSparseRun>& runs);
// Old GNU form: four runs in the header, 21 in each extension block.
void ReadSparseRuns(const uint8_t* field, int count, std::vector<TAbSparseRun>& runs);
// The map at the start of the data (format 1.0): the number of runs, then
// offset and length of each, one decimal number per line, padded to a whole
// block. Text is the data's first blocks; MapBytes gets the padded length.
std::string SparseMapFromData(const std::string& text, std::vector<TAbSparseRun>& runs, int64_t& mapBytes);
// Why the runs cannot describe a file of RealSize bytes whose data takes
// StoredBytes: runs out of order, overlapping, past the end, or not adding
// up to the stored data.
std::string SparseMapDamage(const std::vector<TAbSparseRun>& runs, int64_t realSize, int64_t storedBytes);

}  // namespace detail
