// A folder tree that holds two mount points, for the deletions that must not
// empty what is mounted in the tree they are given: <root>/tmpfs, the root of
// a tmpfs, and <root>/sub/bound, a folder bound there from outside the tree
// (so on the tree's own file system). Mounted() is false where this process
// may not mount a file system (then nothing is mounted); where it may not
// bind a folder, the tmpfs alone is mounted. The mounts end with the
// object, or with the test program's mount namespace.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/tmpfs_folder.h"

class MountedTree {
public:
  MountedTree();
  ~MountedTree();
  MountedTree(const MountedTree&) = delete;
  MountedTree& operator=(const MountedTree&) = delete;

  bool Mounted() const { return disk_.Mounted(); }
  // The tree's root: a.txt, sub/b.txt, tmpfs/mounted.txt, sub/bound/kept.txt.
  std::string root() const { return disk_.path().parent_path().string(); }
  // Every entry of the tree and of the bound folder, path → contents ("/"
  // for a folder), the mounted files included.
  std::map<std::string, std::string> Entries() const;
  // The paths below root() ("" for the root itself) that are or hold a mount
  // point: the tree, its tmpfs (also written with a slash) and, where a folder
  // is bound, sub and sub/bound.
  std::vector<std::string> MountedItems() const;

private:
  TmpfsFolder disk_{1 << 20};
  TempFolder outside_;
  bool bound_ = false;
};
