// Counting a dump's rows from its text (see dump_rows.h).
#include "app/run/dump_rows.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/rtl/os_names.h"

namespace {

// The comment the dump program writes ahead of a table's data, also of a
// table with no rows; a view's dump has none.
constexpr std::string_view kDataComment = " Dumping data for table ";
// What one catch-up reads at most, so that the window is not kept waiting
// behind a dump program that wrote fast.
constexpr std::int64_t kMostPerCatchUp = 16 << 20;
// Long enough for every word the counter looks for.
constexpr std::size_t kWordChars = 8;

bool IsSpace(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool IsWordChar(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= '0' && u <= '9') || ((u | 0x20) >= 'a' && (u | 0x20) <= 'z') || u == '_' || u == '$' || u >= 0x80;
}

bool SameWord(const std::string& word, std::string_view upper) {
  if (word.size() != upper.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if ((word[i] & ~0x20) != upper[i]) return false;
  return true;
}

// The first byte of [p, end) that is one of the stops, or end. The dump is
// read through this scan on the deflate's thread, beside the compressor, so
// it looks at sixteen bytes at a time where the processor can.
template <std::size_t N>
const char* SkipTo(const char* p, const char* end, const char (&stops)[N]) {
#if defined(__SSE2__)
  __m128i wanted[N];
  for (std::size_t i = 0; i < N; ++i) wanted[i] = _mm_set1_epi8(stops[i]);
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hit = _mm_cmpeq_epi8(bytes, wanted[0]);
    for (std::size_t i = 1; i < N; ++i) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, wanted[i]));
    if (const int found = _mm_movemask_epi8(hit)) return p + __builtin_ctz(static_cast<unsigned>(found));
  }
#endif
  for (; p < end; ++p)
    for (char stop : stops)
      if (*p == stop) return p;
  return p;
}

// The bytes ValueByte acts on.
constexpr char kValueStops[] = {'\'', '"', '`', '(', ')'};

}  // namespace

// Inside a string only its quote and, but in a name, the backslash matter.
inline void TDumpRowCounter::QuotedByte(char c) {
  // A doubled quote closes the string and opens it again.
  if (c == quote_) lex_ = TLex::Code;
  else if (c == '\\' && quote_ != '`') lex_ = TLex::Escaped;
}

// Inside a row's parentheses only quotes and parentheses matter.
inline void TDumpRowCounter::ValueByte(char c) {
  if (c == '(') {
    ++depth_;
  } else if (c == ')') {
    --depth_;
  } else if (c == '\'' || c == '"' || c == '`') {
    quote_ = c;
    lex_ = TLex::Quoted;
  }
}

// Most of a dump is row values and the strings inside them: those runs are
// skipped a block at a time up to the byte that ends one; every other byte
// goes through Step.
void TDumpRowCounter::Feed(const char* data, std::size_t size) {
  const char* p = data;
  const char* const end = data + size;
  while (p < end) {
    if (lex_ == TLex::Quoted) {
      if (quote_ == '`') {
        const void* at = std::memchr(p, '`', static_cast<std::size_t>(end - p));
        p = at ? static_cast<const char*>(at) : end;
      } else {
        const char stops[] = {quote_, '\\'};
        p = SkipTo(p, end, stops);
      }
      if (p == end) break;
      QuotedByte(*p++);
    } else if (lex_ == TLex::Code && phase_ == TPhase::Values && depth_ > 0) {
      p = SkipTo(p, end, kValueStops);
      if (p == end) break;
      ValueByte(*p++);
    } else {
      Step(*p++);
    }
  }
}

std::optional<std::int64_t> TDumpRowCounter::Rows() const {
  const bool between = phase_ == TPhase::Start && !versioned_ && (lex_ == TLex::Code || lex_ == TLex::LineComment);
  if (odd_ || !data_ || !between) return std::nullopt;
  return rows_;
}

void TDumpRowCounter::Step(char c) {
  switch (lex_) {
    case TLex::Quoted: QuotedByte(c); return;
    case TLex::Escaped: lex_ = TLex::Quoted; return;
    case TLex::LineComment:
      if (c != '\n') {
        if (comment_.size() < kDataComment.size()) comment_ += c;
        return;
      }
      if (comment_ == kDataComment) data_ = true;
      lex_ = TLex::Code;
      return;
    case TLex::BlockStart:
    case TLex::BlockStartM:
      // "/*!" and "/*M!" hold code the server runs: their strings and
      // comments are read as such, so a "*/" inside a string (a trigger's
      // or a view's) does not end them.
      if (c == '!') {
        versioned_ = true;
        lex_ = TLex::Code;
        return;
      }
      if (c == 'M' && lex_ == TLex::BlockStart) {
        lex_ = TLex::BlockStartM;
        return;
      }
      lex_ = TLex::BlockComment;
      Step(c);
      return;
    case TLex::BlockComment:
      if (c == '*') lex_ = TLex::BlockStar;
      return;
    case TLex::BlockStar:
      lex_ = c == '/' ? TLex::Code : c == '*' ? TLex::BlockStar : TLex::BlockComment;
      return;
    case TLex::VersionedStar:
      lex_ = TLex::Code;
      if (c == '/') {
        versioned_ = false;
        return;
      }
      break;
    case TLex::Dash:
      if (c == '-') {
        lex_ = TLex::DashDash;
        return;
      }
      break;
    case TLex::DashDash:
      // "--" starts a comment only before a blank or a control character.
      if (IsSpace(c)) {
        comment_.assign(1, c);
        lex_ = c == '\n' ? TLex::Code : TLex::LineComment;
        return;
      }
      break;
    case TLex::Slash:
      if (c == '*') {
        // A plain comment inside a "/*!" one ends at its own "*/".
        lex_ = versioned_ ? TLex::BlockComment : TLex::BlockStart;
        return;
      }
      break;
    case TLex::Code:
      if (versioned_) VersionedCode(c);
      else Code(c);
      return;
  }
  // A "-", "/" or "*" that started or ended no comment is part of a statement.
  lex_ = TLex::Code;
  if (phase_ == TPhase::Start && !versioned_) phase_ = TPhase::Other;
  Step(c);
}

// A "-", "/" or "#" that may start a comment, in a statement as in a "/*!"
// comment's code.
bool TDumpRowCounter::CommentStart(char c) {
  switch (c) {
    case '-': lex_ = TLex::Dash; return true;
    case '/': lex_ = TLex::Slash; return true;
    case '#':
      comment_.clear();
      lex_ = TLex::LineComment;
      return true;
    default: return false;
  }
}

// The code of a "/*!" comment (a trigger, a view, a setting) counts no rows.
void TDumpRowCounter::VersionedCode(char c) {
  if (c == '*') {
    lex_ = TLex::VersionedStar;
  } else if (c == '\'' || c == '"' || c == '`') {
    quote_ = c;
    lex_ = TLex::Quoted;
  } else {
    CommentStart(c);
  }
}

void TDumpRowCounter::Code(char c) {
  // Only a statement's first word and the words ahead of its values are read.
  const bool words = phase_ == TPhase::Start || phase_ == TPhase::FirstWord || phase_ == TPhase::Head;
  if (words && IsWordChar(c)) {
    if (phase_ == TPhase::Start) phase_ = TPhase::FirstWord;
    if (word_.size() < kWordChars) word_ += c;
    return;
  }
  if (!word_.empty()) WordEnded();
  if (phase_ == TPhase::Values) {
    if (depth_ > 0) {
      ValueByte(c);
      return;
    }
    if (c == '(') {
      ++rows_;
      data_ = true;
      depth_ = 1;
    } else if (c == ';') {
      phase_ = TPhase::Start;
    } else if (c != ',' && !IsSpace(c)) {
      odd_ = true;
    }
    return;
  }
  if (CommentStart(c)) return;
  switch (c) {
    case ';':
      // An INSERT without VALUES (one that selects) is no dump's.
      if (phase_ == TPhase::Head) odd_ = true;
      phase_ = TPhase::Start;
      depth_ = 0;
      return;
    case '\'':
    case '"':
    case '`':
      quote_ = c;
      lex_ = TLex::Quoted;
      break;
    case '(': ++depth_; break;
    case ')': --depth_; break;
    default: break;
  }
  if (phase_ == TPhase::Start && !IsSpace(c)) phase_ = TPhase::Other;
}

void TDumpRowCounter::WordEnded() {
  if (phase_ == TPhase::FirstWord)
    phase_ = SameWord(word_, "INSERT") || SameWord(word_, "REPLACE") ? TPhase::Head : TPhase::Other;
  else if (phase_ == TPhase::Head && depth_ == 0 && (SameWord(word_, "VALUES") || SameWord(word_, "VALUE")))
    phase_ = TPhase::Values;
  word_.clear();
}

TDumpFileRows::TDumpFileRows(const AnsiString& dumpFile) : osName_(detail::ToOsName(dumpFile)) {}

TDumpFileRows::~TDumpFileRows() {
  if (fd_ >= 0) ::close(fd_);
}

void TDumpFileRows::CatchUp() { Read(kMostPerCatchUp); }

void TDumpFileRows::Read(std::int64_t most) {
  if (failed_) return;
  if (fd_ < 0) fd_ = ::open(osName_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return;
  char buffer[1 << 16];
  for (std::int64_t left = most; left > 0;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failed_ = true;
    if (n <= 0) return;
    read_ += n;
    left -= n;
    counter_.Feed(buffer, static_cast<std::size_t>(n));
  }
}

// The file read must be the one the name leads to, to its end: one cut back
// or put in its place meanwhile was counted from other bytes.
std::optional<std::int64_t> TDumpFileRows::Finish() {
  Read(std::numeric_limits<std::int64_t>::max());
  struct stat held {}, named {};
  if (failed_ || fd_ < 0 || ::fstat(fd_, &held) != 0 || ::stat(osName_.c_str(), &named) != 0) return std::nullopt;
  if (held.st_dev != named.st_dev || held.st_ino != named.st_ino || held.st_size != read_) return std::nullopt;
  return counter_.Rows();
}
