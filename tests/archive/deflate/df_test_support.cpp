// Corpora for the engine tests and the zlib peer.
#include "df_test_support.h"

#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include <unistd.h>
#include "tests/support/build_paths.h"

// Supplies the tests with input data and with two independent codecs working in memory. Corpus
// runs an external script once for each kind and size in a process and then serves the kept bytes.
// DeflateBytes and InflateBytes run the engine under test over streams, while the Zlib functions
// do the same work through zlib, so output from one side can be fed to the other. A failing script
// or zlib call ends in std::runtime_error.
const TBytes& Corpus(const std::string& kind, size_t size) {
  // Lives until the process exits, and map entries don't move when others are added, so returned
  // references stay valid.
  static std::map<std::pair<std::string, size_t>, TBytes> cache;
  auto key = std::make_pair(kind, size);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  // Test processes run in parallel, so each writes its own file.
  std::string path = BinaryDir() + "/deflate_corpus_" + kind + "_" + std::to_string(size) + "_" +
                     std::to_string(getpid());
  std::string cmd = "python3 " + SourceDir() + "/bench/make_corpus.py " + kind + " " +
                    std::to_string(size) + " " + path;
  if (std::system(cmd.c_str()) != 0) throw std::runtime_error("corpus generation failed: " + cmd);
  std::ifstream f(path, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  TBytes bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  return cache[key] = std::move(bytes);
}

TBytes TextBytes(const std::string& text) { return TBytes(text.begin(), text.end()); }

TBytes DeflateBytes(const TBytes& data, TAbDeflateHelper* helper, uint32_t* checksum) {
  TBytesStream src(data), dst;
  uint32_t c = Deflate(&src, &dst, helper);
  if (checksum != nullptr) *checksum = c;
  return dst.Bytes();
}

TBytes InflateBytes(const TBytes& data, TAbDeflateHelper* helper, uint32_t* checksum) {
  TBytesStream src(data), dst;
  uint32_t c = Inflate(&src, &dst, helper);
  if (checksum != nullptr) *checksum = c;
  return dst.Bytes();
}

TBytes ZlibInflateRaw(const TBytes& data) {
  z_stream z{};
  // Negative window bits select raw Deflate with a 32 KB window and no zlib header or trailer.
  if (inflateInit2(&z, -15) != Z_OK) throw std::runtime_error("inflateInit2");
  TBytes out;
  uint8_t chunk[65536];
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  int rc;
  do {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    // All input is supplied up front, so truncated data ends the loop with Z_BUF_ERROR once no
    // progress is possible, and is then rejected below.
    rc = inflate(&z, Z_NO_FLUSH);
    // Only the filled part is kept: with avail_out at 65000, that is 536 bytes.
    out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
  } while (rc == Z_OK);
  // Comes before the throw so that rejected data doesn't leak zlib's state.
  inflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("zlib rejects the data: " + std::to_string(rc));
  return out;
}

TBytes ZlibDeflateRaw(const TBytes& data, int level, int strategy) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy) != Z_OK) throw std::runtime_error("deflateInit2");
  // Room for the worst case lets a single Z_FINISH call complete; the surplus is cut off
  // afterwards.
  TBytes out(deflateBound(&z, data.size()));
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("zlib deflate failed");
  return out;
}

uint32_t ZlibCrc32(const TBytes& data) {
  return static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
}
