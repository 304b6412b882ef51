// cdtool image: burns files and folders onto a blank software disc whose
// sectors are kept in the output file, so the result is an ISO 9660 image
// made by the same write process as a real burn. The drive runs on the
// virtual clock: its pauses take no time.

#include "tools/cdtool/image_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "cdwriter/aspi_transport.h"
#include "cdwriter/burner.h"
#include "cdwriter/soft_drive/soft_drive.h"
#include "cdwriter/spti_layer.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/message_loop.h"
#include "platform/rtl/text.h"

namespace fs = std::filesystem;

namespace {

constexpr int kExitFailure = 1;
constexpr uint8_t kRefusalMessage = 3;  // tree limits and refused names
constexpr uint16_t kCdR = 2, kDvdPlusR = 11;
constexpr uint32_t kCdRBlocks = 359847, kDvdPlusRBlocks = 2295104;

struct ImageOptions {
  uint16_t disc = kCdR;
  AnsiString volume;
  AnsiString boot;
  std::string boot_path;  // as given (UTF-8)
  std::string out;
  std::vector<std::string> paths;
};

// False for wrong usage.
bool ParseOptions(int argc, char** argv, ImageOptions& o) {
  int i = 0;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
    if (i + 1 >= argc) return false;
    const std::string name = argv[i], value = argv[i + 1];
    if (name == "--disc" && value == "cd-r") o.disc = kCdR;
    else if (name == "--disc" && value == "dvd+r") o.disc = kDvdPlusR;
    else if (name == "--volume") o.volume = Utf8ToAnsi(value);
    else if (name == "--boot") o.boot = Utf8ToAnsi(o.boot_path = value);
    else return false;
  }
  if (argc - i < 2) return false;
  o.out = argv[i];
  o.paths.assign(argv + i + 1, argv + argc);
  return true;
}

void Error(const std::string& text) { std::fprintf(stderr, "cdtool: %s\n", text.c_str()); }

// Names go to the burner in UTF-16; one that is not UTF-8 has no such form
// and would reach the disc changed. Control characters are not allowed in
// disc names, and "\\" separates the image's folders.
bool StorableName(const fs::path& path) {
  const std::string name = path.filename().string();
  const char* why = nullptr;
  if (WideToUtf8(Utf8ToWide(name)) != name) why = "name cannot be stored: ";
  else if (std::any_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
    why = "name holds a control character, which a disc name cannot: ";
  else if (name.find('\\') != std::string::npos)
    why = "name holds \"\\\", the disc's folder separator: ";
  if (!why) return true;
  Error(why + path.string());
  return false;
}

WideString WideOf(const fs::path& path) { return Utf8ToWide(path.string()); }

// Files and folders as the command line gives them. Every given file reaches
// the disc or the burn fails naming it. A file or folder whose name a file
// or folder given before it took in the root gets " (2)", " (3)" ... (a
// file's before its extension), and cdtool says so.
class TreeBuilder {
public:
  explicit TreeBuilder(TZIDIzizid& burner) : burner_(burner) {}

  bool Add(const fs::path& path) {
    std::error_code ec;
    const bool folder = fs::is_directory(fs::symlink_status(path, ec));
    if (!folder && !fs::is_regular_file(path, ec)) {
      Error("no such file or folder: " + path.string());
      return false;
    }
    fs::path top = fs::absolute(path).lexically_normal();
    if (top.filename().empty()) top = top.parent_path();  // "photos/" or "."
    if (!StorableName(path.filename() == top.filename() ? path : top)) return false;
    const WideString name = WideOf(top.filename());
    const WideString stored = FreeRootName(name, folder);
    if (!(folder ? AddFolder(top, stored) : Insert(u"\\", path, stored))) return false;
    if (stored != name) Error(path.string() + " stored as " + WideToUtf8(stored) + ": its name is taken");
    root_names_.insert(stored);
    return true;
  }

private:
  WideString FreeRootName(const WideString& name, bool folder) {
    if (!root_names_.contains(name)) return name;
    const size_t dot = folder ? WideString::npos : name.rfind(u'.');
    const WideString stem = name.substr(0, dot), ext = dot == WideString::npos || dot == 0 ? u"" : name.substr(dot);
    for (int n = 2;; ++n) {
      const WideString candidate = (ext.empty() ? name : stem) + u" (" + Utf8ToWide(std::to_string(n)) + u")" + ext;
      if (!root_names_.contains(candidate)) return candidate;
    }
  }

  bool Insert(const WideString& dest, const fs::path& file, const WideString& stored_name = {}) {
    if (burner_.InsertFile(dest, WideOf(file), false, stored_name) == 1) return true;
    Error("cannot add " + file.string());
    return false;
  }

  bool AddImageFolder(const WideString& image_path, const fs::path& folder) {
    if (burner_.ForceDirectory(image_path)) return true;
    Error("cannot add " + folder.string());
    return false;
  }

  // The folder becomes a folder named Stored in the root with everything
  // below it, empty folders too. What is neither a file nor a folder is named.
  bool AddFolder(const fs::path& top, const WideString& stored) {
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(top, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      entries.push_back(*it);
    if (ec) {
      Error("cannot read " + top.string() + ": " + ec.message());
      return false;
    }
    std::sort(entries.begin(), entries.end());
    const WideString root = u"\\" + stored;
    auto image_path = [&](const fs::path& p) {
      WideString rel = WideOf(p.lexically_relative(top));
      std::replace(rel.begin(), rel.end(), u'/', u'\\');
      return rel == u"." ? root : root + u"\\" + rel;
    };
    bool ok = AddImageFolder(root, top);
    for (const fs::directory_entry& e : entries) {
      if (!StorableName(e.path())) {
        ok = false;
      } else if (e.is_symlink(ec) && e.is_directory(ec)) {
        Error("link to a folder not followed: " + e.path().string());
        ok = false;
      } else if (e.is_directory(ec)) {
        ok = AddImageFolder(image_path(e.path()), e.path()) && ok;
      } else if (e.is_regular_file(ec)) {
        const WideString dest = image_path(e.path().parent_path());
        ok = burner_.ForceDirectory(dest) && Insert(dest, e.path()) && ok;
      } else {
        Error("not a regular file: " + e.path().string());
        ok = false;
      }
    }
    return ok;
  }

  TZIDIzizid& burner_;
  std::set<WideString> root_names_;
};

// A given folder that holds the output would take the image into itself, and
// a given file that is the output would be emptied before it is read.
bool OutputInsideInput(const ImageOptions& o) {
  std::error_code ec;
  const fs::path out = fs::weakly_canonical(fs::absolute(o.out), ec);
  for (const std::string& p : o.paths) {
    const fs::path in = fs::weakly_canonical(fs::absolute(p), ec);
    const fs::path rel = out.lexically_relative(in);
    if (rel.empty() || *rel.begin() == "..") continue;
    Error(rel == "." ? "the image " + o.out + " is one of the files to burn: " + p
                     : "the image " + o.out + " would lie inside the folder it burns: " + p);
    return true;
  }
  return false;
}

// A boot image the writer cannot open would leave a disc that does not boot,
// burnt without a word.
bool BootImageReadable(const ImageOptions& o) {
  if (o.boot_path.empty()) return true;
  std::error_code ec;
  if (!fs::is_regular_file(o.boot_path, ec)) Error("no such boot image: " + o.boot_path);
  else if (AnsiToUtf8(o.boot) != o.boot_path)
    Error("the boot image's path has characters outside Windows-1250, which the writer cannot take: " + o.boot_path);
  else return true;
  return false;
}

// The image is written beside its name and takes it only when the burn
// succeeded, so a refused or failed burn leaves no file and an existing image
// is kept. A device or pipe given as the output is written directly.
class ImageFile {
public:
  explicit ImageFile(const std::string& out) : out_(out) {
    std::error_code ec;
    if (fs::exists(out, ec) && !fs::is_regular_file(out, ec)) {
      path_ = out;
      ready_ = static_cast<bool>(std::ofstream(out, std::ios::binary | std::ios::trunc));
      return;
    }
    // A plain scratch name: the writer takes the path in Windows-1250.
    std::string pattern = (fs::path(out).parent_path() / ".cdtool-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return;
    ::close(fd);
    path_ = pattern;
    scratch_ = ready_ = true;
  }
  ~ImageFile() {
    if (scratch_) ::unlink(path_.c_str());
  }
  bool Ready() const { return ready_; }
  const std::string& Path() const { return path_; }
  // Gives a finished scratch image its name; the permissions of a new file.
  bool Keep() {
    if (!scratch_) return true;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(path_.c_str(), 0666 & ~mask);
    if (::rename(path_.c_str(), out_.c_str()) != 0) return false;
    scratch_ = false;
    return true;
  }

private:
  std::string out_, path_;
  bool ready_ = false, scratch_ = false;
};

int Burn(const ImageOptions& o) {
  // The descriptors would hold a shorter ID than the one given.
  if (o.volume.size() > kJolietVolumeIdChars) {
    for (const AnsiString& problem : VolumeIdProblems(o.volume, true)) Error(AnsiToUtf8(problem));
    return kExitFailure;
  }
  if (OutputInsideInput(o) || !BootImageReadable(o)) return kExitFailure;
  ImageFile image(o.out);
  if (!image.Ready()) {
    Error("cannot create " + o.out);
    return kExitFailure;
  }
  // The writer would put the sectors into another file, named with "?".
  if (AnsiToUtf8(Utf8ToAnsi(image.Path())) != image.Path()) {
    Error("the image's path has characters outside Windows-1250, which the writer cannot take: " + image.Path());
    return kExitFailure;
  }
  TSoftDrivePort port;
  TSoftDrive& drive = port.Add(0, std::make_unique<TSoftDrive>("CDTOOL", "IMAGE WRITER"));
  TSoftMediumSetup medium;
  medium.disc_type = o.disc;
  medium.capacity = o.disc == kCdR ? kCdRBlocks : kDvdPlusRBlocks;
  medium.sector_file = Utf8ToAnsi(image.Path());
  drive.Insert(medium);
  SptiSetPort(&port);

  TZIDIzizid* burner = new TZIDIzizid(nullptr);
  bool done = false;
  AnsiString error;
  burner->OnDebugMessage = [](TObject*, const AnsiString& text, uint8_t type) {
    if (type >= kRefusalMessage) Error(AnsiToUtf8(text));
  };
  burner->OnWriteDone = [&](TObject*, const AnsiString& text) {
    done = true;
    error = text;
  };
  int status = kExitFailure;
  if (burner->InitializeASPI(true, "") && burner->DeviceList()->Count() > 0) {
    burner->SelectDevice(burner->DeviceList()->Strings(0));
    burner->IdVolume = o.volume;
    burner->Bootable = !o.boot.empty();
    burner->BootImage = o.boot;
    TreeBuilder tree(*burner);
    bool added = true;
    for (const std::string& p : o.paths) added = tree.Add(p) && added;
    if (added && burner->WriteDisc()) {
      while (!done) {
        WaitMessage();
        ProcessMessages();
      }
    }
    if (added && !done) Error("the burn did not start");
    else if (done && !error.empty()) std::printf("%s\n", AnsiToUtf8(error).c_str());
    status = added && done && error.empty() ? 0 : kExitFailure;
  }
  burner->Free();
  ShutdownTransport();
  SptiSetPort(nullptr);
  if (status == 0 && !image.Keep()) {
    Error("cannot give the image its name " + o.out);
    status = kExitFailure;
  }
  return status;
}

}  // namespace

int RunImageCommand(int argc, char** argv, int usage_status) {
  ImageOptions options;
  if (!ParseOptions(argc, argv, options)) return usage_status;
  SetVirtualClock(true);
  return Burn(options);
}
