// A member's stored bytes as a stream (decrypted on the fly), fed to Inflate
// or copied, with the CRC-32 and the size compared against the central header.
#include "tools/arctool/member_reader.h"

#include <algorithm>
#include <map>
#include <vector>

#include "archive/ab_zip_archive.h"
#include "archive/deflate/deflate.h"
#include "archive/deflate/df_crypt.h"
#include "platform/rtl/byte_order.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/streams.h"

namespace {

constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
constexpr uint16_t kMethodAes = 99;
constexpr uint16_t kFlagStrongEncryption = 0x0040;

// The next Remaining bytes of the archive, decrypted when a cipher is given.
class MemberStream : public TStream {
public:
  // Member data is read strictly forwards: Seek does nothing, because the cipher's keys have
  // already moved on with the bytes handed out.
  MemberStream(TStream& archive, int64_t remaining, TAbZipEncryptEngine* cipher)
      : archive_(archive), remaining_(remaining), cipher_(cipher) {}

  int64_t Read(void* buffer, int64_t count) override {
    // The request is cut to what is left of the member, so a decoder that reads ahead in large
    // blocks gets no bytes of the next header. With 100 bytes left, a request for 4096 asks the
    // archive for 100, and the following one for 0, which ends the stream.
    int64_t n = archive_.Read(buffer, std::min(count, remaining_));
    if (n <= 0) return 0;
    remaining_ -= n;
    if (cipher_) {
      auto* p = static_cast<uint8_t*>(buffer);
      // Each decrypted byte changes the keys for the next one, so the bytes must pass through once
      // and in order. Only the n bytes really read are decrypted; running over the whole buffer
      // would put the keys out of step.
      for (int64_t i = 0; i < n; ++i) p[i] = cipher_->DecryptByte(p[i]);
    }
    return n;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t, TSeekOrigin) override { return 0; }

private:
  TStream& archive_;
  int64_t remaining_;
  TAbZipEncryptEngine* cipher_;
};

// Writes to Out, keeps the running CRC-32 and counts the bytes; data beyond
// the header's size ends the run at once, so a lying header cannot make a
// test decode gigabytes.
class CheckedStream : public TStream {
public:
  CheckedStream(TStream& out, int64_t expected) : out_(out), expected_(expected) {}
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* buffer, int64_t count) override {
    // The test comes before the CRC and the write, so a block that oversteps is dropped whole.
    // With 10 bytes expected and 8 written, a block of 4 raises and Out keeps the 8. ReadMember
    // turns the exception into its returned text.
    if (count_ + count > expected_)
      throw Exception(Format("size error: more data than the header's %d bytes", {expected_}));
    UpdateCrc32(crc_, buffer, static_cast<size_t>(count));
    count_ += count;
    return out_.Write(buffer, count);
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override { return out_.Seek(offset, origin); }
  // The running value starts with all bits set and is inverted only here, so asking for the CRC
  // leaves the sum ready for further writes.
  uint32_t Crc() const { return ~crc_; }
  int64_t Count() const { return count_; }

private:
  TStream& out_;
  int64_t expected_;
  int64_t count_ = 0;
  uint32_t crc_ = 0xFFFFFFFF;
};

// The check byte that closes the encryption header: the CRC's or, with a
// data descriptor, the time's high byte.
uint8_t CheckByte(const TAbZipItem& item) {
  // With a data descriptor the CRC follows the data and was not known when the encryption header
  // was written, so the time stands in. A time of 0x6A3C gives 0x6A; otherwise a CRC of 0x12345678
  // gives 0x12.
  if (item.GeneralPurposeBitFlag() & kAbZipFlagDataDescriptor)
    return static_cast<uint8_t>(item.GetLastModFileTime() >> 8);
  return static_cast<uint8_t>(item.GetCRC32() >> 24);
}

// A local header may keep its sizes in a Zip64 block (uncompressed, then
// compressed) even when the central record holds them in 32 bits.
void LocalZip64Sizes(TAbZipLocalFileHeader& local, uint64_t& uncompressed, uint64_t& compressed) {
  constexpr uint16_t kZip64BlockId = 0x0001;
  constexpr uint32_t kEscape32 = 0xFFFFFFFF;
  const uint8_t* data = nullptr;
  uint16_t size = 0;
  // The sizes passed in stay as they are unless the uncompressed field holds the escape value and
  // the block has room for two 64-bit numbers.
  if (local.UncompressedSize != kEscape32 || !local.ExtraField.Get(kZip64BlockId, data, size) || size < 16) return;
  // Two little-endian halves, low one first: a low half of 5 and a high half of 1 give 4294967301.
  // The high half is widened before the shift, which would otherwise lose it.
  uncompressed = GetLE32(data) | uint64_t{GetLE32(data + 4)} << 32;
  if (local.CompressedSize == kEscape32) compressed = GetLE32(data + 8) | uint64_t{GetLE32(data + 12)} << 32;
}

}  // namespace

// The password is asked about last, so a member that no password could open is reported as
// unsupported instead. AES comes before the method test, which would otherwise call it an unknown
// compression method.
AnsiString UnreadableReason(const TAbZipItem& item, const AnsiString& password) {
  if (item.CompressionMethod() == kMethodAes) return "unsupported encryption (AES)";
  if (item.GetIsEncrypted() && (item.GeneralPurposeBitFlag() & kFlagStrongEncryption))
    return "unsupported encryption (strong encryption)";
  if (item.CompressionMethod() != kMethodStored && item.CompressionMethod() != kMethodDeflated) {
    static const std::map<int, const char*> kNames = {{9, " (Deflate64)"}, {12, " (bzip2)"}, {14, " (LZMA)"},
                                                      {93, " (Zstandard)"}, {95, " (xz)"}};
    auto known = kNames.find(item.CompressionMethod());
    return Format("unsupported compression method %d", {static_cast<int>(item.CompressionMethod())}) +
           (known == kNames.end() ? "" : known->second);
  }
  if (item.GetIsEncrypted() && password.empty()) return "password required";
  return {};
}

// Moves the archive's position and does not restore it; ReadMember seeks for itself, so the two
// may be called in either order.
AnsiString LocalHeaderMismatch(TStream& archive, const TAbZipItem& item) {
  TAbZipLocalFileHeader local;
  try {
    archive.Seek(item.RelativeOffset(), soBeginning);
    local.LoadFromStream(archive);
  } catch (const Exception&) {
    return {};  // no header to compare: reading the member says so
  }
  const TAbZipDirectoryFileHeader& central = item.Header();
  std::vector<const char*> fields;
  if (local.FileName != central.FileName) fields.push_back("name");
  if (local.CompressionMethod != central.CompressionMethod) fields.push_back("method");
  if (local.IsEncrypted() != central.IsEncrypted()) fields.push_back("encryption");
  // With a data descriptor the local CRC and sizes are normally left zero and given after the
  // data, so comparing them would warn about sound archives.
  if (!(local.GeneralPurposeBitFlag & kAbZipFlagDataDescriptor)) {
    if (local.CRC32 != central.CRC32) fields.push_back("CRC-32");
    uint64_t compressed = local.CompressedSize, uncompressed = local.UncompressedSize;
    LocalZip64Sizes(local, uncompressed, compressed);
    if (compressed != central.CompressedSize || uncompressed != central.UncompressedSize) fields.push_back("sizes");
  }
  if (fields.empty()) return {};
  AnsiString list;
  for (const char* f : fields) list += (list.empty() ? "" : ", ") + AnsiString(f);
  return "local header differs from the central record (" + list + "); the central record is used";
}

AnsiString ReadMember(TStream& archive, const TAbZipItem& item, const AnsiString& password, TStream& out) {
  // Returns before the archive is moved or anything is written to Out.
  if (AnsiString reason = UnreadableReason(item, password); !reason.empty()) return reason;
  try {
    archive.Seek(item.RelativeOffset(), soBeginning);
    TAbZipLocalFileHeader local;
    // Loaded to bring the archive to the member's data: the local name and extra field may differ
    // in length from the central ones, so the start cannot be worked out from the central record.
    // The sizes, method and CRC used below are all the central record's.
    local.LoadFromStream(archive);
    int64_t size = item.GetCompressedSize();
    TAbZipEncryptEngine cipher;
    if (item.GetIsEncrypted()) {
      cipher.InitKeys(password);
      uint8_t header[TAbZipEncryptEngine::kHeaderSize];
      archive.ReadBuffer(header, sizeof header);
      // The whole header is decrypted although only its last byte is looked at, since this brings
      // the keys to the state the data needs.
      for (uint8_t& b : header) b = cipher.DecryptByte(b);
      // One byte is a weak test: about one wrong password in 256 passes it, and then shows up as
      // bad data, a size error or a CRC error.
      if (header[11] != CheckByte(item)) return "wrong password";
      // The compressed size counts the encryption header, so a member of 112 bytes has 100 bytes
      // of data after the 12 of the header.
      size -= sizeof header;
    }
    MemberStream member(archive, size, item.GetIsEncrypted() ? &cipher : nullptr);
    CheckedStream sink(out, item.GetUncompressedSize());
    if (item.CompressionMethod() == kMethodDeflated)
      Inflate(&member, &sink, nullptr);
    else
      sink.CopyFrom(&member, size);
    // Only too little data can get here, as too much has already raised in CheckedStream. By now
    // Out holds what was decoded, so on this or a CRC error the caller must discard it.
    if (sink.Count() != item.GetUncompressedSize())
      return Format("size error: the header says %d bytes, the data gives %d",
                    {item.GetUncompressedSize(), sink.Count()});
    if (sink.Crc() != item.GetCRC32()) return "CRC error";
    return {};
  } catch (const Exception& e) {
    // Failures of the archive, the decoder and Out all arrive here and become the returned text.
    return e.Message();
  }
}
