// The list of scratch files, kept by their names on disk so removing them
// needs no conversion on the way out.
#include "platform/rtl/scratch_files.h"

#include <unistd.h>

#include <mutex>
#include <set>
#include <string>

#include "platform/rtl/os_names.h"

namespace {

struct TScratchList {
  std::mutex lock;
  std::set<std::string> names;
};

// Never destroyed: a thread may remove the files while the program ends.
TScratchList& Scratch() {
  static auto* list = new TScratchList;
  return *list;
}

}  // namespace

void ListScratchFile(const AnsiString& fileName) {
  TScratchList& list = Scratch();
  const std::lock_guard<std::mutex> hold(list.lock);
  list.names.insert(detail::ToOsName(fileName));
}

void UnlistScratchFile(const AnsiString& fileName) {
  TScratchList& list = Scratch();
  const std::lock_guard<std::mutex> hold(list.lock);
  list.names.erase(detail::ToOsName(fileName));
}

// Last name first, so the files of a listed folder go before the folder.
void RemoveScratchFiles() {
  TScratchList& list = Scratch();
  const std::lock_guard<std::mutex> hold(list.lock);
  for (auto name = list.names.rbegin(); name != list.names.rend(); ++name)
    if (::unlink(name->c_str()) != 0) ::rmdir(name->c_str());
  list.names.clear();
}
