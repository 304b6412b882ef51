#include "tools/arctool/tar_extract_plan.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {
constexpr size_t kChunkBytes = 256 << 10;
}  // namespace

uint64_t TarExtractPlan::Hash(const std::string& key) { return std::hash<std::string>{}(key); }

void TarExtractPlan::Count(const std::string& key) {
  hashes_.push_back(Hash(key));
  if (keepKeys_) Keep(key);
  ++counted_;
}

void TarExtractPlan::Keep(const std::string& key) {
  const uint32_t length = static_cast<uint32_t>(key.size());
  const size_t need = sizeof length + key.size();
  if (kept_.empty() || kept_.back().capacity() - kept_.back().size() < need)
    kept_.emplace_back().reserve(std::max(kChunkBytes, need));
  std::string& chunk = kept_.back();
  chunk.append(reinterpret_cast<const char*>(&length), sizeof length);
  chunk.append(key);
}

// The second walk, over the kept keys.
void TarExtractPlan::NameKept() {
  std::string key;
  for (const std::string& chunk : kept_)
    for (size_t at = 0; at < chunk.size();) {
      uint32_t length;
      std::memcpy(&length, chunk.data() + at, sizeof length);
      at += sizeof length;
      key.assign(chunk, at, length);
      at += length;
      Name(key);
    }
}

void TarExtractPlan::NoteHardLink(const std::string& name, const std::string& targetKey) {
  links_.push_back({counted_ - 1, name, targetKey});
}

bool TarExtractPlan::NeedsNames() {
  std::sort(hashes_.begin(), hashes_.end());
  for (size_t i = 1; i < hashes_.size(); ++i)
    if (hashes_[i] == hashes_[i - 1]) wanted_.insert(hashes_[i]);
  std::vector<uint64_t>().swap(hashes_);
  if (keepKeys_ && !wanted_.empty()) NameKept();
  std::vector<std::string>().swap(kept_);
  return !keepKeys_ && !wanted_.empty();
}

void TarExtractPlan::Name(const std::string& key) {
  if (wanted_.count(Hash(key))) keys_.emplace_back(named_, key);
  ++named_;
}

void TarExtractPlan::Finish() {
  // Each kept path with its members in order; a hash they merely share
  // parts them again here.
  std::map<std::string, std::vector<int>> members;
  for (auto& [index, key] : keys_) members[std::move(key)].push_back(index);
  keys_.clear();
  for (const auto& [key, indexes] : members) replaced_.insert(replaced_.end(), indexes.begin(), indexes.end() - 1);
  std::sort(replaced_.begin(), replaced_.end());
  for (HardLink& link : links_) {
    auto it = members.find(link.targetKey);
    if (it == members.end() || Replaced(link.index)) continue;
    // The latest member of that path before the link is the one it was made to.
    auto before = std::lower_bound(it->second.begin(), it->second.end(), link.index);
    if (before == it->second.begin()) continue;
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
