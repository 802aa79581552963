#include "document/text_find.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "document/text_snapshot.h"
#include "listing/utf8.h"
#include "listing/windows1252.h"

namespace ov {

namespace {

// Bytes read and searched at once, past the block cache.
constexpr int64_t kSearchBlock = 1 << 20;

int Utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Simple case folding from the C library's Unicode tables (the C.UTF-8
// locale, whatever the user's): a character's lower case of its upper case,
// so that final sigma folds with sigma. Without that locale, Latin-1's
// letters alone.
class Folding {
 public:
  Folding() {
    locale_ = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    for (int b = 0; b < 256; ++b) ascii_[b] = static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
    bmp_.resize(0x10000);
    for (char32_t c = 0; c < 0x10000; ++c) bmp_[c] = SameLength(c, Fold(c));
    for (int b = 0; b < 256; ++b) {
      const char32_t folded = Fold(Windows1252TextChar(static_cast<uint8_t>(b)));
      const int byte = Windows1252Byte(folded);
      w1252_[b] = static_cast<unsigned char>(byte >= 0 ? byte : b);
    }
  }
  ~Folding() {
    if (locale_) ::freelocale(locale_);
  }
  Folding(const Folding&) = delete;
  Folding& operator=(const Folding&) = delete;

  const unsigned char* Ascii() const { return ascii_; }
  const unsigned char* W1252() const { return w1252_; }
  char32_t Char(char32_t c) const { return c < 0x10000 ? bmp_[c] : SameLength(c, Fold(c)); }

 private:
  static char32_t SameLength(char32_t c, char32_t folded) {
    return Utf8Length(folded) == Utf8Length(c) ? folded : c;
  }
  char32_t Fold(char32_t c) const {
    if (locale_) {
      if (c >= 0xD800 && c < 0xE000) return c;
      return static_cast<char32_t>(::towlower_l(::towupper_l(static_cast<wint_t>(c), locale_), locale_));
    }
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
    return c;
  }

  locale_t locale_ = nullptr;
  unsigned char ascii_[256];
  unsigned char w1252_[256];
  std::vector<char32_t> bmp_;
};

const Folding& Folds() {
  static const Folding folding;
  return folding;
}

// Folds n bytes in place; the length never changes.
void FoldInPlace(char* bytes, std::size_t n, ListingEncoding encoding) {
  const Folding& f = Folds();
  auto* p = reinterpret_cast<unsigned char*>(bytes);
  if (encoding == ListingEncoding::Windows1252) {
    for (std::size_t i = 0; i < n; ++i) p[i] = f.W1252()[p[i]];
    return;
  }
  const unsigned char* ascii = f.Ascii();
  std::string folded;
  for (std::size_t i = 0; i < n;) {
    if (p[i] < 0x80) {
      p[i] = ascii[p[i]];
      ++i;
      continue;
    }
    const Utf8Char c = DecodeUtf8(p + i, n - i);
    if (c.length == 0) {
      ++i;  // not a character: matched as the byte it is
      continue;
    }
    const char32_t to = f.Char(c.code);
    if (to != c.code) {
      folded.clear();
      AppendUtf8(folded, to);
      std::memcpy(p + i, folded.data(), folded.size());
    }
    i += static_cast<std::size_t>(c.length);
  }
}

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Boyer-Moore-Horspool over bytes read through `fold` (a byte's folded
// form; the identity to match case), shifting by the pair of bytes at the
// window's end (forward) or start (backward): a listing's hex digits and
// spaces are too few for a shift by one byte to go far.
class Horspool {
 public:
  Horspool(std::string pattern, const unsigned char* fold) : pattern_(std::move(pattern)), fold_(fold) {
    const std::size_t m = pattern_.size();
    if (m < 2) return;
    const auto* p = reinterpret_cast<const unsigned char*>(pattern_.data());
    const auto most = static_cast<uint8_t>(std::min<std::size_t>(m, 255));
    const auto shift = [](std::size_t s) { return static_cast<uint8_t>(std::min<std::size_t>(s, 255)); };
    ahead_.assign(0x10000, most);
    behind_.assign(0x10000, most);
    // A shift by m - 1 puts the pattern's first byte (forward) or last byte
    // (backward) on the pair's outer byte.
    for (unsigned a = 0; a < 256; ++a) {
      ahead_[a << 8 | p[0]] = shift(m - 1);
      behind_[unsigned{p[m - 1]} << 8 | a] = shift(m - 1);
    }
    // Smaller shifts put a pair of the pattern on the pair in the text.
    for (std::size_t j = 0; j + 3 <= m; ++j) ahead_[unsigned{p[j]} << 8 | p[j + 1]] = shift(m - 2 - j);
    for (std::size_t j = m - 2; j >= 1; --j) behind_[unsigned{p[j]} << 8 | p[j + 1]] = shift(j);
  }

  const char* First(const char* hay, std::size_t n) const {
    const std::size_t m = pattern_.size();
    const auto* h = reinterpret_cast<const unsigned char*>(hay);
    const auto* p = reinterpret_cast<const unsigned char*>(pattern_.data());
    if (m == 1) {
      for (std::size_t i = 0; i < n; ++i) {
        if (fold_[h[i]] == p[0]) return hay + i;
      }
      return nullptr;
    }
    const unsigned char end = p[m - 1];
    for (std::size_t i = 0; i + m <= n;) {
      const unsigned char b = fold_[h[i + m - 1]];
      if (b == end && Same(h + i, p, m - 1)) return hay + i;
      i += ahead_[unsigned{fold_[h[i + m - 2]]} << 8 | b];
    }
    return nullptr;
  }

  const char* Last(const char* hay, std::size_t n) const {
    const std::size_t m = pattern_.size();
    if (n < m) return nullptr;
    const auto* h = reinterpret_cast<const unsigned char*>(hay);
    const auto* p = reinterpret_cast<const unsigned char*>(pattern_.data());
    if (m == 1) {
      for (std::size_t i = n; i-- > 0;) {
        if (fold_[h[i]] == p[0]) return hay + i;
      }
      return nullptr;
    }
    for (std::size_t i = n - m;;) {
      const unsigned char a = fold_[h[i]];
      if (a == p[0] && Same(h + i + 1, p + 1, m - 1)) return hay + i;
      const std::size_t s = behind_[unsigned{a} << 8 | fold_[h[i + 1]]];
      if (i < s) return nullptr;
      i -= s;
    }
  }

 private:
  bool Same(const unsigned char* h, const unsigned char* p, std::size_t n) const {
    for (std::size_t i = 0; i < n; ++i) {
      if (fold_[h[i]] != p[i]) return false;
    }
    return true;
  }

  std::string pattern_;
  const unsigned char* fold_;
  std::vector<uint8_t> ahead_;   // by the last two bytes under the window
  std::vector<uint8_t> behind_;  // by the first two
};

const unsigned char* Identity() {
  static const struct Table {
    unsigned char bytes[256];
    Table() {
      for (int b = 0; b < 256; ++b) bytes[b] = static_cast<unsigned char>(b);
    }
  } table;
  return table.bytes;
}

}  // namespace

std::string FoldCase(std::string_view bytes, ListingEncoding encoding) {
  std::string out(bytes);
  FoldInPlace(out.data(), out.size(), encoding);
  return out;
}

FindResult FindInRange(const TextSnapshot& text, std::string_view patternBytes, const FindOptions& options,
                       Offset beginAt, Offset endAt, const std::atomic<bool>* stop, const FindProgress& progress) {
  FindResult result;
  const auto n = static_cast<int64_t>(patternBytes.size());
  const int64_t begin = std::max<int64_t>(0, beginAt.Get());
  const int64_t end = std::min(text.Size(), endAt.Get());
  if (n == 0 || end - begin < n) return result;
  const ListingEncoding encoding = text.Encoding();
  // Folded as the blocks are read, through a table; or, for a pattern of
  // UTF-8 beyond ASCII, each block folded whole first. A pattern of ASCII
  // needs ASCII folded alone: no other character folds to it at the same
  // length.
  const bool byTable = options.matchCase || encoding == ListingEncoding::Windows1252 || IsAscii(patternBytes);
  std::string pattern(patternBytes);
  if (!options.matchCase) FoldInPlace(pattern.data(), pattern.size(), encoding);
  const unsigned char* table = options.matchCase || !byTable ? Identity()
                               : encoding == ListingEncoding::Windows1252 ? Folds().W1252()
                                                                          : Folds().Ascii();
  const Horspool search(pattern, table);

  const auto span = static_cast<std::size_t>(std::min(end - begin, kSearchBlock + n - 1));
  std::unique_ptr<char[]> buffer(new char[span]);
  const int64_t total = end - begin;
  int64_t searched = 0;
  // Looks through [lo, hi): true when done (found or stopped).
  const auto look = [&](int64_t lo, int64_t hi) {
    if (stop && stop->load(std::memory_order_relaxed)) {
      result.stopped = true;
      return true;
    }
    const auto len = static_cast<std::size_t>(hi - lo);
    text.Read(Offset(lo), buffer.get(), len);
    if (!byTable) FoldInPlace(buffer.get(), len, encoding);
    const char* hit = options.backward ? search.Last(buffer.get(), len) : search.First(buffer.get(), len);
    searched += std::min<int64_t>(kSearchBlock, hi - lo);
    if (progress) progress(std::min(searched, total), total);
    if (!hit) return false;
    result.found = true;
    result.at = Offset(lo + (hit - buffer.get()));
    result.length = n;
    return true;
  };
  if (!options.backward) {
    // Each block shares its last n - 1 bytes with the next: a match across
    // the edge lies wholly in the next.
    for (int64_t lo = begin; end - lo >= n; lo += kSearchBlock) {
      if (look(lo, std::min(end, lo + kSearchBlock + n - 1))) return result;
    }
  } else {
    for (int64_t hi = end; hi - begin >= n;) {
      const int64_t lo = std::max(begin, hi - (kSearchBlock + n - 1));
      if (look(lo, hi)) return result;
      if (lo == begin) break;
      hi = lo + n - 1;
    }
  }
  return result;
}

FindResult FindText(const TextSnapshot& text, std::string_view pattern, const FindOptions& options, Offset fromAt,
                    const std::atomic<bool>* stop, const FindProgress& progress) {
  const auto n = static_cast<int64_t>(pattern.size());
  const int64_t size = text.Size();
  const int64_t from = std::clamp<int64_t>(fromAt.Get(), 0, size);
  // The stretch first looked through, then the one the wrap goes round to;
  // a match that starts on one side of `from` lies wholly in its stretch.
  const Offset ahead = Offset(from), behind = Offset(std::min(size, from + n - 1));
  const int64_t total = options.wrap ? size : (options.backward ? behind.Get() : size - from);
  int64_t before = 0;
  const FindProgress counted = [&](int64_t searched, int64_t) {
    if (progress) progress(std::min(before + searched, total), total);
  };
  const Offset firstBegin = options.backward ? Offset(0) : ahead;
  const Offset firstEnd = options.backward ? behind : Offset(size);
  FindResult r = FindInRange(text, pattern, options, firstBegin, firstEnd, stop, counted);
  if (r.found || r.stopped || !options.wrap) return r;
  before = firstEnd - firstBegin;
  return options.backward ? FindInRange(text, pattern, options, ahead, Offset(size), stop, counted)
                          : FindInRange(text, pattern, options, Offset(0), behind, stop, counted);
}

}  // namespace ov
