// What an extraction that reads a tar once, in order, must know before it
// writes the first member. Of members that come to one path the last is the
// file: "tar -r" and "tar -u" append a newer copy rather than replace the
// old one, and every tar reader gives the newest. A hard link to a path a
// later member replaces holds the bytes of the member it was made to, as tar
// makes it. Both are learnt from the members' paths in walks that keep
// little: the first keeps a hash a member; only where two hashes meet does a
// second walk keep the paths of those few, which alone decide (a hard link
// made from a replaced member names a path that two members share). Where a
// walk costs much (a compressed tar decodes its whole stream each time) the
// first walk keeps every path, packed, in place of the second, and the hashes
// are taken of the kept paths once the walk is done.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

class TarExtractPlan {
public:
  // A hard link made from a member a later one replaces.
  struct EarlierLink {
    int index;         // the link's own member
    std::string name;  // its name, which the earlier member's copy takes
  };

  // Before the first walk: keep every key it gives, so that no second walk
  // is needed.
  void KeepKeys() { keepKeys_ = true; }
  // First walk: each member's key (ExtractTarget::KeyOf) in order.
  void Count(const std::string& key);
  // Of the member counted last, a hard link: its name and its target's key.
  void NoteHardLink(const std::string& name, const std::string& targetKey);
  // Ends the first walk; true when a second must give every member's key
  // (Name) again.
  bool NeedsNames();
  // Second walk: each member's key in order again.
  void Name(const std::string& key);
  // Ends the walks; then the answers below hold.
  void Finish();

  bool Replaced(int index) const;
  // The hard links made from member Index, which a later one replaces.
  std::vector<EarlierLink> EarlierLinks(int index) const;
  // The keys hard links name: the only written paths that must be remembered.
  std::unordered_set<std::string> LinkTargets() const;

private:
  struct HardLink {
    int index;
    std::string name;
    std::string targetKey;
  };

  uint64_t Hash(const std::string& key) const;
  void Keep(const std::string& key);
  // Each kept key in order.
  template <typename Visit>
  void ForEachKept(Visit visit) const;
  void NameKept();

  int counted_ = 0;
  std::vector<uint64_t> hashes_;  // of every member, in the first walk of keys not kept
  bool keepKeys_ = false;
  // The kept keys in order, in chunks that grow without copying what they
  // hold. Each is the length of what it shares with the key before it (a
  // tar's members come folder by folder), the length of the rest and the
  // rest; the lengths take a byte per 7 bits.
  std::vector<std::string> kept_;
  std::string lastKept_;
  std::vector<HardLink> links_;
  std::unordered_set<uint64_t> wanted_;  // the hashes whose members' keys the second walk keeps
  int named_ = 0;
  std::vector<std::pair<int, std::string>> keys_;  // index, key of the members kept
  std::vector<int> replaced_;  // sorted
  std::map<int, std::vector<EarlierLink>> earlier_;  // by the member the links are made from
};
