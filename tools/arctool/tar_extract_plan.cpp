/*
 * Finds which tar members a later one replaces, and which hard links must be made from such a
 * replaced copy. Count and NoteHardLink gather the first walk, NeedsNames picks the hashes that
 * occur twice, Name collects the keys behind them, and Finish compares those keys and fills the
 * tables the queries read. Members are known by their position, so a second walk must give the
 * same keys in the same order. KeepKeys must come before the first Count.
 */
#include "tools/arctool/tar_extract_plan.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {
constexpr size_t kChunkBytes = 256 << 10;
constexpr size_t kMostLengthBytes = 5;  // of a 32-bit length, 7 bits a byte

void AppendLength(std::string& out, size_t length) {
  // Seven bits a byte, lowest first, the top bit meaning more follow: 300 becomes 0xAC, 0x02.
  for (; length >= 0x80; length >>= 7) out.push_back(static_cast<char>(length | 0x80));
  out.push_back(static_cast<char>(length));
}

// The hashes two members or more share.
template <typename Hash>
void AddShared(std::vector<Hash>& hashes, std::unordered_set<uint64_t>& wanted) {
  std::sort(hashes.begin(), hashes.end());
  for (size_t i = 1; i < hashes.size(); ++i)
    if (hashes[i] == hashes[i - 1]) wanted.insert(hashes[i]);
  // Swapping frees the memory, which clear would keep.
  std::vector<Hash>().swap(hashes);
}

size_t ReadLength(const std::string& in, size_t& at) {
  size_t length = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(in[at++]);
    length |= static_cast<size_t>(byte & 0x7F) << shift;
    if (byte < 0x80) return length;
  }
}
}  // namespace

// Where the keys are kept, half a hash will do: paths it merely puts
// together are parted by their keys at once, with no walk more.
uint64_t TarExtractPlan::Hash(const std::string& key) const {
  const uint64_t hash = std::hash<std::string>{}(key);
  return keepKeys_ ? static_cast<uint32_t>(hash) : hash;
}

void TarExtractPlan::Count(const std::string& key) {
  if (keepKeys_) Keep(key);
  else hashes_.push_back(Hash(key));
  ++counted_;
}

void TarExtractPlan::Keep(const std::string& key) {
  const size_t shared = static_cast<size_t>(
      std::mismatch(key.begin(), key.end(), lastKept_.begin(), lastKept_.end()).first - key.begin());
  const size_t rest = key.size() - shared;
  // Room is checked for the longest lengths, so the appends below never make a chunk reallocate;
  // an oversized key gets a chunk of its own size.
  const size_t need = 2 * kMostLengthBytes + rest;
  if (kept_.empty() || kept_.back().capacity() - kept_.back().size() < need)
    kept_.emplace_back().reserve(std::max(kChunkBytes, need));
  std::string& chunk = kept_.back();
  AppendLength(chunk, shared);
  AppendLength(chunk, rest);
  // After "dir/a.txt", the key "dir/b.txt" is stored as 4, 5 and "b.txt".
  chunk.append(key, shared, rest);
  lastKept_ = key;
}

template <typename Visit>
void TarExtractPlan::ForEachKept(Visit visit) const {
  // Lives across chunks, as a chunk's first key may share its start with the last key of the chunk
  // before.
  std::string key;
  for (const std::string& chunk : kept_)
    for (size_t at = 0; at < chunk.size();) {
      const size_t shared = ReadLength(chunk, at);
      const size_t length = ReadLength(chunk, at);
      key.resize(shared);
      key.append(chunk, at, length);
      at += length;
      visit(key);
    }
}

// The second walk, over the kept keys.
void TarExtractPlan::NameKept() {
  ForEachKept([&](const std::string& key) { Name(key); });
}

void TarExtractPlan::NoteHardLink(const std::string& name, const std::string& targetKey) {
  links_.push_back({counted_ - 1, name, targetKey});
}

bool TarExtractPlan::NeedsNames() {
  if (keepKeys_) {
    std::vector<uint32_t> hashes;
    hashes.reserve(static_cast<size_t>(counted_));
    ForEachKept([&](const std::string& key) { hashes.push_back(static_cast<uint32_t>(Hash(key))); });
    AddShared(hashes, wanted_);
  } else {
    AddShared(hashes_, wanted_);
  }
  // Must run before the kept keys are freed below.
  if (keepKeys_ && !wanted_.empty()) NameKept();
  std::vector<std::string>().swap(kept_);
  std::string().swap(lastKept_);
  return !keepKeys_ && !wanted_.empty();
}

void TarExtractPlan::Name(const std::string& key) {
  if (wanted_.count(Hash(key))) keys_.emplace_back(named_, key);
  // Counts unwanted keys too, so the indexes match those of the first walk.
  ++named_;
}

void TarExtractPlan::Finish() {
  // Each kept path with its members in order; a hash they merely share
  // parts them again here.
  std::map<std::string, std::vector<int>> members;
  for (auto& [index, key] : keys_) members[std::move(key)].push_back(index);
  keys_.clear();
  // Members 2, 5 and 9 on one path make 2 and 5 replaced; a path with one member adds none.
  for (const auto& [key, indexes] : members) replaced_.insert(replaced_.end(), indexes.begin(), indexes.end() - 1);
  // Replaced searches by halves, and the loop below already calls it.
  std::sort(replaced_.begin(), replaced_.end());
  for (HardLink& link : links_) {
    auto it = members.find(link.targetKey);
    if (it == members.end() || Replaced(link.index)) continue;
    // The latest member of that path before the link is the one it was made to.
    auto before = std::lower_bound(it->second.begin(), it->second.end(), link.index);
    if (before == it->second.begin()) continue;
    // With members 2, 5 and 9, a link at 7 belongs to 5, which is replaced, so it is noted there;
    // a link at 10 belongs to 9 and needs no note.
    if (const int from = *(before - 1); Replaced(from)) earlier_[from].push_back({link.index, link.name});
  }
}

bool TarExtractPlan::Replaced(int index) const { return std::binary_search(replaced_.begin(), replaced_.end(), index); }

std::vector<TarExtractPlan::EarlierLink> TarExtractPlan::EarlierLinks(int index) const {
  auto it = earlier_.find(index);
  return it == earlier_.end() ? std::vector<EarlierLink>() : it->second;
}

std::unordered_set<std::string> TarExtractPlan::LinkTargets() const {
  std::unordered_set<std::string> keys;
  for (const HardLink& link : links_) keys.insert(link.targetKey);
  return keys;
}
