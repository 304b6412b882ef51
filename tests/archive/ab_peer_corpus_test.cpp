// A corpus made by the real tools in each of their modes, read by arctool and
// by the maker itself: every archive must extract to the same tree (names,
// bytes, link targets, hard links, and modes and times where the maker keeps
// them), be listed and tested, or, for a variant the archive library does not
// read (Zip64, AES, other methods), be refused by name. One test per maker,
// its modes a table, so the makers run side by side.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/text.h"
#include "tests/archive/ab_zip_test_util.h"
#include "tests/support/temp_folder.h"

using namespace ziptest;

namespace {

// The commands are compiled in Windows-1250, as all text here; the shell
// and the tools take UTF-8.
ShellResult RunUtf8(const std::string& command) { return Shell(AnsiToUtf8(command)); }

// What a maker's reading keeps besides names, bytes and links.
enum Keeps : unsigned { kNames = 0, kModes = 1, kTimes = 2, kHardLinks = 4, kAll = 7 };

struct Mode {
  const char* archive;  // the file made, in the corpus folder; its extension names the kind
  const char* make;     // shell run in src/ that writes ../ARCHIVE
  const char* refused = nullptr;  // what arctool names for a variant it does not read
  unsigned keeps = kAll;
  const char* judge = nullptr;  // the maker's reading when it is not the maker's default
  const char* password = nullptr;
  // A member extract refuses by name (a link that would lead out, which the
  // maker makes); the rest is extracted as the maker extracts it.
  const char* refusedMember = nullptr;
};

struct Maker {
  const char* name;
  const char* judge;  // extracts ARCHIVE into OUT (made empty first)
  std::vector<Mode> modes;
};

constexpr const char* kGnuTar = "tar -xf ARCHIVE -C OUT";
constexpr const char* kBsdTar = "bsdtar -xf ARCHIVE -C OUT";
constexpr const char* kPyTar = "python3 -c 'import tarfile,sys; tarfile.open(sys.argv[1]).extractall(sys.argv[2])' ARCHIVE OUT";
constexpr const char* kUnzip = "unzip -q ARCHIVE -d OUT";
constexpr const char* k7zz = "7zz x -y -oOUT ARCHIVE >/dev/null";
constexpr const char* kPyZip = "python3 -c 'import zipfile,sys; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' ARCHIVE OUT";
// gzip and bzip2 name and date the file themselves, in its folder.
constexpr const char* kGunzip = "cp ARCHIVE OUT/ && cd OUT && gzip -dN *";
constexpr const char* kBunzip = "cp ARCHIVE OUT/ && cd OUT && bzip2 -d *";

// A python tarfile or zipfile maker adding every entry of the tree below
// src, in one of its formats; an entry the format cannot hold is left out,
// as the maker leaves it out.
std::string PyTar(const std::string& mode, const std::string& format, const std::string& extra = "") {
  return "python3 -c 'import tarfile,os\n"
         "t=tarfile.open(\"../ARCHIVE\",\"" + mode + "\",format=tarfile." + format + ")\n" + extra +
         "for r,ds,fs in os.walk(\".\"):\n"
         "  for n in sorted(ds+fs):\n"
         "    try: t.add(os.path.join(r,n),recursive=False)\n"
         "    except ValueError: pass\n"
         "t.close()'";
}
std::string PyZip(const std::string& method, const std::string& options = "") {
  return "python3 -c 'import zipfile,os\n"
         "z=zipfile.ZipFile(\"../ARCHIVE\",\"w\",zipfile." + method + ",strict_timestamps=False)\n"
         "for r,ds,fs in os.walk(\".\"):\n"
         "  for n in sorted(ds+fs):\n"
         "    p=os.path.join(r,n)\n"
         "    if not os.path.islink(p): z.write(p" + options + ")\n"
         "z.close()'";
}

// The archive's name wherever the commands say ARCHIVE.
std::string Fill(std::string command, const std::string& archive, const std::string& out = "") {
  for (size_t at; (at = command.find("ARCHIVE")) != std::string::npos;) command.replace(at, 7, archive);
  for (size_t at; (at = command.find("OUT")) != std::string::npos;) command.replace(at, 3, Quote(out));
  return command;
}

const std::vector<Maker>& Makers() {
  static const std::string pyGnu = PyTar("w", "GNU_FORMAT"), pyPax = PyTar("w", "PAX_FORMAT"),
                           pyUstar = PyTar("w", "USTAR_FORMAT"), pyGz = PyTar("w:gz", "PAX_FORMAT"),
                           pyBz = PyTar("w:bz2", "GNU_FORMAT"),
                           pyBigPax = PyTar("w", "PAX_FORMAT", "t.pax_headers={}\nimport tarfile as T\n"
                                            "i=T.TarInfo(\"big.txt\");i.pax_headers={\"comment\":\"c\"*(8<<20)}\n"
                                            "import io;i.size=3;t.addfile(i,io.BytesIO(b\"big\"))\n"),
                           // An extended attribute's value holds a NUL, as an SELinux context does.
                           pyXattr = PyTar("w", "PAX_FORMAT", "import tarfile as T,io\n"
                                           "i=T.TarInfo(\"x.txt\");i.size=1\n"
                                           "i.pax_headers={\"SCHILY.xattr.security.selinux\":\"system_u:object_r:tmp_t:s0\\x00\"}\n"
                                           "t.addfile(i,io.BytesIO(b\"x\"))\n"),
                           pyGlobal = "python3 -c 'import tarfile\n"
                                      "tarfile.open(\"../ARCHIVE\",\"w\",format=tarfile.PAX_FORMAT,"
                                      "pax_headers={\"comment\":\"0123abcd\"}).close()'",
                           pyDeflated = PyZip("ZIP_DEFLATED"), pyStored = PyZip("ZIP_STORED"),
                           pyBzip2 = PyZip("ZIP_BZIP2"), pyLzma = PyZip("ZIP_LZMA"),
                           pyZip64 = "python3 -c 'import zipfile\n"
                                     "z=zipfile.ZipFile(\"../ARCHIVE\",\"w\")\n"
                                     "with z.open(\"a.txt\",\"w\",force_zip64=True) as f: f.write(b\"a\")\n"
                                     "z.close()'",
                           // As a Windows tool writes it: made on FAT, "\" between folders.
                           pyWindows = "python3 -c 'import zipfile\n"
                                       "z=zipfile.ZipFile(\"../ARCHIVE\",\"w\",zipfile.ZIP_DEFLATED)\n"
                                       "for n,b in ((\"dir\\\\sub\\\\f.txt\",b\"f\"),(\"dir\\\\g.txt\",b\"g\"),(\"top.txt\",b\"t\")):\n"
                                       "  i=zipfile.ZipInfo(n,(2011,6,15,10,20,30)); i.create_system=0; z.writestr(i,b)\n"
                                       "z.close()'";
  static const std::vector<Maker> makers = {
      {"gnutar",
       kGnuTar,
       {
           {"gnu.tar", "tar --format=gnu -cf ../gnu.tar ."},
           {"oldgnu.tar", "tar --format=oldgnu -cf ../oldgnu.tar ."},
           {"posix.tar", "tar --format=posix -cf ../posix.tar ."},
           {"ustar.tar", "tar --format=ustar -cf ../ustar.tar . 2>/dev/null; true"},
           {"v7.tar", "tar --format=v7 -cf ../v7.tar . 2>/dev/null; true"},
           {"gnu-sparse.tar", "tar --format=gnu -S -cf ../gnu-sparse.tar ."},
           {"oldgnu-sparse.tar", "tar --format=oldgnu -S -cf ../oldgnu-sparse.tar ."},
           {"posix-sparse00.tar", "tar --format=posix -S --sparse-version=0.0 -cf ../posix-sparse00.tar ."},
           {"posix-sparse01.tar", "tar --format=posix -S --sparse-version=0.1 -cf ../posix-sparse01.tar ."},
           {"posix-sparse10.tar", "tar --format=posix -S --sparse-version=1.0 -cf ../posix-sparse10.tar ."},
           {"sparse.tgz", "tar --format=gnu -S -czf ../sparse.tgz ."},
           {"posix.tar.gz", "tar --format=posix -czf ../posix.tar.gz ."},
           {"posix.tar.bz2", "tar --format=posix -cjf ../posix.tar.bz2 ."},
           {"global.tar", "tar --format=posix --pax-option=comment=0123abcd -cf ../global.tar ."},
           {"owners.tar", "tar --format=gnu --owner=1234 --group=5678 -cf ../owners.tar ."},
           // A link that leads out only through one that comes after it.
           {"link-order.tar", "tar -cf ../link-order.tar -C ../links w s", nullptr, kAll, nullptr, nullptr, "w"},
           {"label.tar", "tar --format=gnu -V 'Záloha 1' -cf ../label.tar ."},
           {"appended.tar", "tar -cf ../appended.tar . && tar -rf ../appended.tar -C ../newer ./a.txt ./složka"},
           // A hard link stored before a newer copy of its target was appended.
           {"appended-link.tar", "tar -cf ../appended-link.tar a.txt hard && tar -rf ../appended-link.tar -C ../newer a.txt"},
           {"incremental.tar", "tar -g ../snapshot -cf ../incremental.tar ."},
           {"empty.tgz", "tar -czf ../empty.tgz -T /dev/null"},
           {"empty.tar.bz2", "tar -cjf ../empty.tar.bz2 -T /dev/null"},
           {"empty.tar", "tar -cf ../empty.tar -T /dev/null"},
           {"updated.tar", "tar -cf ../updated.tar . && tar -uf ../updated.tar -C ../newer ./a.txt"},
           {"git.tar.gz",
            "git init -q ../git >/dev/null && cp -a . ../git/ && cd ../git && git add -A && "
            "git -c user.name=t -c user.email=t@t commit -qm c && git archive --format=tar.gz -o ../git.tar.gz HEAD",
            nullptr, kNames},
       }},
      {"bsdtar",
       kBsdTar,
       {
           {"bsd-ustar.tar", "bsdtar --format ustar -cf ../bsd-ustar.tar . 2>/dev/null; true"},
           {"bsd-pax.tar", "bsdtar --format pax -cf ../bsd-pax.tar ."},
           {"bsd-v7.tar", "bsdtar --format v7 -cf ../bsd-v7.tar . 2>/dev/null; true"},
           {"bsd-pax.tgz", "bsdtar --format pax -czf ../bsd-pax.tgz ."},
           {"bsd-pax.tbz", "bsdtar --format pax -cjf ../bsd-pax.tbz ."},
           // bsdtar reads a ZIP time before 1970 as one near 2100; unzip
           // takes the DOS fields then, and judges its ZIP files.
           {"bsd.zip", "bsdtar --format zip -cf ../bsd.zip .", nullptr, kAll, kUnzip},
           {"bsd-stored.zip", "bsdtar --format zip --options zip:compression=store -cf ../bsd-stored.zip .", nullptr,
            kAll, kUnzip},
           {"bsd-tokyo.zip", "TZ=Asia/Tokyo bsdtar --format zip -cf ../bsd-tokyo.zip .", nullptr, kAll, kUnzip},
       }},
      {"pytar",
       kPyTar,
       {
           {"py-gnu.tar", pyGnu.c_str()},
           {"py-pax.tar", pyPax.c_str()},
           {"py-ustar.tar", pyUstar.c_str()},
           {"py-pax.tar.gz", pyGz.c_str()},
           {"py-gnu.tar.bz2", pyBz.c_str()},
           {"py-bigpax.tar", pyBigPax.c_str()},
           {"py-xattr.tar", pyXattr.c_str()},
           {"py-global.tar", pyGlobal.c_str(), nullptr, kAll, kGnuTar},  // python cannot read it back
       }},
      {"zip",
       kUnzip,
       {
           {"zip-links.zip", "zip -qry ../zip-links.zip ."},
           {"zip-follow.zip", "zip -qr ../zip-follow.zip ."},
           {"zip-X.zip", "zip -qrX ../zip-X.zip ."},
           {"zip-stored.zip", "zip -qr0y ../zip-stored.zip ."},
           {"zip-utf8.zip", "zip -qry -UN=UTF8 ../zip-utf8.zip ."},
           {"zip-un-ignore.zip", "zip -qry -UN=Ignore ../zip-un-ignore.zip ."},
           {"zip-un-escape.zip", "zip -qry -UN=Escape ../zip-un-escape.zip ."},
           {"zip-tokyo.zip", "TZ=Asia/Tokyo zip -qry ../zip-tokyo.zip ."},
           {"zip-tokyo-X.zip", "TZ=Asia/Tokyo zip -qrXy ../zip-tokyo-X.zip ."},  // local times, read as local
           {"zip-crypt.zip", "zip -qry -P 'heslo Ř' ../zip-crypt.zip .", nullptr, kAll,
            "unzip -q -P 'heslo Ř' ARCHIVE -d OUT", "heslo Ř"},
           {"zip-bzip2.zip", "zip -qr -Z bzip2 ../zip-bzip2.zip sparse.bin", "unsupported compression method 12 (bzip2)"},
           {"zip-zip64.zip", "zip -qr -fz ../zip-zip64.zip a.txt", "Zip64"},
           {"junk.zip", "zip -qry ../plain.zip . && (printf 'junk before the archive'; cat ../plain.zip) >../junk.zip"},
           // An installer script before the archive, its offsets made to count from the file's start.
           {"script.zip", "zip -qry ../base.zip . && (printf '#!/bin/sh\\nexit 0\\n'; cat ../base.zip) >../script.zip && "
                          "zip -qA ../script.zip"},
           // Data from a pipe: Info-ZIP writes a Zip64 end record whatever the size.
           {"pipe.zip", "printf 'from a pipe' | zip -q ../pipe.zip -"},
       }},
      {"7zz",
       k7zz,
       {
           {"7z.zip", "7zz a -tzip ../7z.zip . >/dev/null"},
           {"7z-links.zip", "7zz a -tzip -snl ../7z-links.zip . >/dev/null"},
           {"7z-stored.zip", "7zz a -tzip -mx=0 ../7z-stored.zip . >/dev/null"},
           {"7z-tokyo.zip", "TZ=Asia/Tokyo 7zz a -tzip ../7z-tokyo.zip . >/dev/null"},
           {"7z-crypt.zip", "7zz a -tzip -p'heslo 7' ../7z-crypt.zip . >/dev/null", nullptr, kAll,
            "7zz x -y -p'heslo 7' -oOUT ARCHIVE >/dev/null", "heslo 7"},
           {"7z-aes.zip", "7zz a -tzip -mem=AES256 -p'heslo' ../7z-aes.zip a.txt >/dev/null", "AES"},
           {"7z-deflate64.zip", "7zz a -tzip -mm=Deflate64 ../7z-deflate64.zip sparse.bin >/dev/null", "(Deflate64)"},
           {"7z-lzma.zip", "7zz a -tzip -mm=LZMA ../7z-lzma.zip sparse.bin >/dev/null", "(LZMA)"},
       }},
      {"pyzip",
       kPyZip,
       {
           {"py-deflated.zip", pyDeflated.c_str(), nullptr, kNames},
           {"py-stored.zip", pyStored.c_str(), nullptr, kNames},
           {"py-windows.zip", pyWindows.c_str(), nullptr, kNames, kUnzip},
           {"py-bzip2.zip", pyBzip2.c_str(), "unsupported compression method 12 (bzip2)", kNames},
           {"py-lzma.zip", pyLzma.c_str(), "unsupported compression method 14 (LZMA)", kNames},
           {"py-zip64.zip", pyZip64.c_str(), nullptr, kNames},  // Zip64 in the local header only
       }},
      {"gzip",
       kGunzip,
       {
           {"named.txt.gz", "gzip -c a.txt >../named.txt.gz", nullptr, kModes | kTimes},
           {"renamed.gz", "gzip -c složka/sub/data.bin >../renamed.gz", nullptr, kTimes},
           {"nameless.txt.gz", "gzip -nc a.txt >../nameless.txt.gz", nullptr, kNames},
           {"piped.txt.gz", "cat a.txt | gzip >../piped.txt.gz", nullptr, kNames},
           {"joined.txt.gz", "gzip -c a.txt >../joined.txt.gz && gzip -c future.txt >>../joined.txt.gz", nullptr, kNames},
           {"gz.tgz", "tar -cf ../gz.tar . && gzip -c ../gz.tar >../gz.tgz", nullptr, kAll, kGnuTar},
           {"gz-nameless.tar.gz", "tar -cf - . | gzip -n >../gz-nameless.tar.gz", nullptr, kAll, kGnuTar},
           // Two hard links stored before a newer copy of their target was
           // appended: each holds the older bytes (in a file of its own).
           {"appended-links.tgz",
            "cp -a . ../twice && cd ../twice && ln a.txt hard2 && tar -cf ../t.tar a.txt hard hard2 && "
            "tar -rf ../t.tar -C ../newer a.txt && gzip -c ../t.tar >../appended-links.tgz",
            nullptr, kModes | kTimes, kGnuTar},
           {"gz-joined.tar.gz", "tar -cf - a.txt | gzip >../gz-joined.tar.gz && tar -cf - future.txt | gzip >>../gz-joined.tar.gz",
            nullptr, kAll, kGnuTar},
       }},
      {"bzip2",
       kBunzip,
       {
           {"a.txt.bz2", "bzip2 -c a.txt >../a.txt.bz2", nullptr, kNames},
           {"piped.txt.bz2", "cat složka/sub/data.bin | bzip2 >../piped.txt.bz2", nullptr, kNames},
           {"joined.txt.bz2", "bzip2 -c a.txt >../joined.txt.bz2 && bzip2 -c future.txt >>../joined.txt.bz2", nullptr, kNames},
           {"bz.tbz", "tar -cf - . | bzip2 >../bz.tbz", nullptr, kAll, kGnuTar},
       }},
  };
  return makers;
}

// The tree every maker archives: Czech, long and awkward names, modes, a
// time with odd seconds, times before 1970 and after 2038, links of both
// kinds (one with a long target), an empty folder and sparse files, one of
// them ending in a hole. newer/
// holds later copies for the appending modes, links/ a link "w -> s/.." that
// leads out only through "s -> .".
void MakeSources(const std::string& root) {
  const std::string long150(150, 'l');
  ShellResult r = RunUtf8(
      "set -e; cd " + Quote(root) + " && mkdir -p src newer && cd src && "
      "printf 'hello\\n' >a.txt && chmod 640 a.txt && mkdir -p 'složka/sub' 'prázdná' && "
      "printf 'kůň' >'složka/žluťoučký kůň.txt' && head -c 70000 /dev/urandom >'složka/sub/data.bin' && "
      "chmod 755 'složka/sub/data.bin' && printf q >\"it's \\\"q\\\".txt\" && printf d >-dash.txt && "
      "printf long >" + long150 + ".txt && ln -s a.txt link && ln -s " + long150 + ".txt longlink && "
      "ln -s složka/sub folderlink && ln a.txt hard && truncate -s 3M sparse.bin && "
      "printf start | dd of=sparse.bin conv=notrunc 2>/dev/null && "
      "printf middle | dd of=sparse.bin bs=1 seek=1500000 conv=notrunc 2>/dev/null && printf end >>sparse.bin && "
      "truncate -s 2M tailhole.bin && printf head | dd of=tailhole.bin conv=notrunc 2>/dev/null && "
      "printf old >old.txt && touch -d '1960-01-04 10:00:01' old.txt && printf future >future.txt && "
      "printf seventies >seventies.txt && touch -d '1975-05-05 10:00:03' seventies.txt && "
      "touch -d '2050-03-04 05:06:07' future.txt && touch -d '2011-06-15 10:20:31' a.txt && "
      "touch -d '2009-02-03 04:05:07' složka/sub 'prázdná' && "
      "cd ../newer && mkdir složka && printf 'newer\\n' >a.txt && printf 'nové' >složka/nové.txt && "
      "touch -d '2020-01-01 00:00:01' a.txt && mkdir ../links && ln -s s/.. ../links/w && ln -s . ../links/s");
  ASSERT_EQ(r.status, 0) << r.output;
}

// Every entry below Folder, one line each: kind, name, then a link's target,
// or a file's bytes (as a hash), its link count, mode and time, or a
// folder's mode and time, as far as Keeps asks.
std::string Tree(const std::string& folder, unsigned keeps) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> lines;
  if (!fs::exists(folder)) return "(no folder)";
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    const std::string path = it->path().string();
    struct stat st {};
    ::lstat(path.c_str(), &st);
    std::ostringstream line;
    if (S_ISLNK(st.st_mode)) {
      line << "link -> " << fs::read_symlink(it->path()).string();
    } else {
      line << (S_ISDIR(st.st_mode) ? "folder" : "file");
      if (S_ISREG(st.st_mode)) {
        std::ifstream in(path, std::ios::binary);
        uint64_t hash = 1469598103934665603ull;
        for (char c; in.get(c);) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
        line << " " << st.st_size << " bytes #" << std::hex << hash << std::dec;
        if (keeps & kHardLinks) line << " links " << st.st_nlink;
      }
      if (keeps & kModes) line << " mode " << std::oct << (st.st_mode & 07777) << std::dec;
      if (keeps & kTimes) line << " time " << st.st_mtim.tv_sec;
    }
    lines[fs::relative(it->path(), folder).string()] = line.str();
  }
  std::string tree;
  for (const auto& [name, line] : lines) tree += name + ": " + line + "\n";
  return tree;
}

void PrintTo(const Maker& maker, std::ostream* out) { *out << maker.name; }

class PeerCorpus : public ::testing::TestWithParam<Maker> {};

TEST_P(PeerCorpus, EveryArchiveReadsAsItsMakerReadsIt) {
  const Maker& maker = GetParam();
  TempFolder dir;
  MakeSources(dir.name());
  for (const Mode& mode : maker.modes) {
    SCOPED_TRACE(std::string(maker.name) + ": " + mode.archive);
    const std::string archive = dir / mode.archive;
    ShellResult made = RunUtf8("cd " + Quote(dir / "src") + " && " + Fill(mode.make, mode.archive));
    ASSERT_EQ(made.status, 0) << made.output;
    const std::string password = mode.password ? std::string(" -p ") + Quote(mode.password) : "";
    const std::string ours = archive + ".ours", theirs = archive + ".theirs";
    ShellResult test = RunUtf8(kArctool + " test" + password + " " + Quote(archive));
    ShellResult extract = RunUtf8(kArctool + " extract" + password + " " + Quote(archive) + " " + Quote(ours));
    if (mode.refused) {
      for (const ShellResult& r : {test, extract}) {
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find(mode.refused), std::string::npos) << r.output;
      }
      continue;
    }
    EXPECT_EQ(test.status, 0) << test.output;
    if (mode.refusedMember) {
      EXPECT_EQ(extract.status, 1) << extract.output;
      EXPECT_NE(extract.output.find(std::string(": ") + mode.refusedMember + ": link to "), std::string::npos)
          << extract.output;
    } else {
      EXPECT_EQ(extract.status, 0) << extract.output;
    }
    ShellResult list = Shell(kArctool + " list " + Quote(archive));
    EXPECT_EQ(list.status, 0) << list.output;
    ASSERT_EQ(Shell("mkdir " + Quote(theirs)).status, 0);
    ShellResult judged = RunUtf8(Fill(mode.judge ? mode.judge : maker.judge, Quote(archive), theirs));
    if (mode.refusedMember) std::filesystem::remove(theirs + "/" + mode.refusedMember);
    EXPECT_EQ(Tree(ours, mode.keeps), Tree(theirs, mode.keeps)) << "the maker's reading said: " << judged.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Makers, PeerCorpus, ::testing::ValuesIn(Makers()),
                         [](const ::testing::TestParamInfo<Maker>& info) { return std::string(info.param.name); });

}  // namespace
