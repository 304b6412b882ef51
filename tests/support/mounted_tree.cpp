// The tree of mounted_tree.h.
#include "tests/support/mounted_tree.h"

#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Builds a small tree around a tmpfs, binds an outside folder into it and lists both as a map, so
// a test can compare the state before and after a deletion. Files are written before the bind is
// made. Once bound, kept.txt is listed twice, as tree/sub/bound/kept.txt and outside/kept.txt.
void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

void List(const fs::path& folder, const std::string& label, std::map<std::string, std::string>& entries) {
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = label + "/" + fs::relative(entry.path(), folder).string();
    if (entry.is_directory()) {
      entries[name] = "/";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      entries[name] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
}

}  // namespace

MountedTree::MountedTree() {
  if (!Mounted()) return;
  const fs::path root = this->root();
  Write(root / "a.txt", "a");
  Write(root / "sub/b.txt", "b");
  Write(root / "tmpfs/mounted.txt", "mounted");
  Write(outside_.path() / "kept.txt", "kept");
  fs::create_directories(root / "sub/bound");
  bound_ = ::mount(outside_.path().c_str(), (root / "sub/bound").c_str(), nullptr, MS_BIND, nullptr) == 0;
}

MountedTree::~MountedTree() {
  // Runs before the members' destructors, so the bind is gone when they remove their folders.
  if (bound_) ::umount2((disk_.path().parent_path() / "sub/bound").c_str(), MNT_DETACH);
}

std::map<std::string, std::string> MountedTree::Entries() const {
  std::map<std::string, std::string> entries;
  List(root(), "tree", entries);
  List(outside_.path(), "outside", entries);
  return entries;
}

std::vector<std::string> MountedTree::MountedItems() const {
  std::vector<std::string> items = {"", "/tmpfs", "/tmpfs/"};
  // Without the bind, sub holds no mount point, and three items remain instead of five.
  if (bound_) items.insert(items.end(), {"/sub", "/sub/bound"});
  return items;
}
