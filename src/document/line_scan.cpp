/*
 * Runs one thread over the file, reading 1 MiB at a time past the block cache and giving every
 * byte to a UTF-8 validator while it counts LFs and columns and sets checkpoints. The findings of
 * each read are gathered locally, then published under the mutex into checkpoints_ and state_,
 * which Now and the lookups read from other threads. Checkpoints are only appended, in rising
 * offset and character count, after the {0,0,0} that is always first, so a lookup for an offset or
 * character count of at least 0 always finds one. stop_ is checked only around each read.
 */
#include "document/line_scan.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "document/file_blocks.h"
#include "listing/utf8.h"

namespace ov {

namespace {

constexpr int64_t kScanRead = 1 << 20;
constexpr int64_t kCheckpointLines = 64;
constexpr int64_t kCheckpointBytes = 1 << 20;

}  // namespace

LineScan::LineScan(std::shared_ptr<const FileBlocks> file, ReadHook hook) {
  // The thread starts after every member it uses has been built; from here on Run owns the file
  // pointer.
  thread_ = std::thread([this, file = std::move(file), hook = std::move(hook)]() mutable { Run(std::move(file), std::move(hook)); });
}

LineScan::~LineScan() {
  // The pass sees this only between reads, so the join waits for at most one read.
  stop_ = true;
  thread_.join();
}

void LineScan::Run(std::shared_ptr<const FileBlocks> file, ReadHook hook) {
  const int64_t total = file->Size();
  std::unique_ptr<char[]> buffer(new char[kScanRead]);
  Utf8Validator check;
  std::vector<Checkpoint> found;
  int64_t line = 0, lineStart = 0, lineColumns = 0, last = 0;
  // Characters before the line's start (UTF-8, each invalid byte one).
  int64_t lineChars = 0;
  int64_t widestUtf8 = 0, widestBytes = 0;
  int crlf = -1;
  char previous = 0;
  int64_t at = 0;
  while (at < total && !stop_) {
    if (hook) hook(at);
    if (stop_) break;
    // A hole in a sparse file (a disk image) is NUL bytes, read by none:
    // no LF, one column each, with checkpoints along it as along any line.
    const int64_t data = file->NextData(at);
    if (data > at) {
      // Sets a checkpoint every 1 MiB along the hole, counting from the last one: with the last at
      // 0, a hole from 0 to 3 MiB gets checkpoints at 1 and 2 MiB.
      for (int64_t mark = last + kCheckpointBytes; mark < data; mark += kCheckpointBytes) {
        found.push_back({mark, line, lineChars + lineColumns + (mark - at)});
      }
      check.Take(0);
      lineColumns += data - at;
      // Ensures an LF just after the hole is not taken for the end of a CR LF.
      previous = 0;
      at = data;
      if (!found.empty()) last = found.back().offset;
      std::lock_guard<std::mutex> lock(mutex_);
      checkpoints_.insert(checkpoints_.end(), found.begin(), found.end());
      found.clear();
      state_.scanned = at;
      state_.widestUtf8 = std::max(widestUtf8, lineColumns);
      state_.widestBytes = std::max(widestBytes, at - lineStart);
      continue;
    }
    const std::size_t want = static_cast<std::size_t>(std::min(kScanRead, total - at));
    const ssize_t got = file->ReadFresh(at, buffer.get(), want);
    if (got <= 0) break;  // a file cut short: lines as far as it goes
    const auto* p = reinterpret_cast<const unsigned char*>(buffer.get());
    const std::size_t n = static_cast<std::size_t>(got);
    for (std::size_t i = 0; i < n;) {
      // Eight ASCII bytes with no LF at once: most of a listing.
      if (!check.Inside() && i + 8 <= n) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        const uint64_t lf = w ^ 0x0A0A0A0A0A0A0A0AULL;
        // Tests that no byte has its top bit set and none is an LF: the XOR turns LF bytes into
        // zero, and the subtract-and-mask test flags any zero byte.
        if ((w & 0x8080808080808080ULL) == 0 && ((lf - 0x0101010101010101ULL) & ~lf & 0x8080808080808080ULL) == 0) {
          lineColumns += 8;
          i += 8;
          continue;
        }
      }
      const unsigned char b = p[i];
      // ASCII between characters needs no look from the validator.
      if (b < 0x80 && !check.Inside()) {
        ++lineColumns;
      } else {
        // A finished character adds one column, and so does each byte the validator counts as
        // broken in this step.
        const int64_t broken = check.Broken();
        if (check.Take(b)) ++lineColumns;
        lineColumns += check.Broken() - broken;
      }
      if (b == '\n') {
        // The CR may be the last byte of the previous read, which is kept in previous.
        const bool cr = (i > 0 ? p[i - 1] : static_cast<unsigned char>(previous)) == '\r';
        if (crlf < 0) crlf = cr ? 1 : 0;
        const int64_t end = at + static_cast<int64_t>(i);
        // The line's text, without its end.
        widestBytes = std::max(widestBytes, end - lineStart - cr);
        // lineColumns already counts the LF, and the CR when there is one: "ab" followed by CR LF
        // gives 4 - 1 - 1 = 2 columns.
        widestUtf8 = std::max(widestUtf8, lineColumns - 1 - cr);
        lineChars += lineColumns;
        lineColumns = 0;
        ++line;
        lineStart = end + 1;
        // Sets a checkpoint at the start of every 64th line, or at the first line start that is 1
        // MiB or more past the last checkpoint.
        if (line % kCheckpointLines == 0 || lineStart - last >= kCheckpointBytes) {
          found.push_back({lineStart, line, lineChars});
          last = lineStart;
        }
      }
      ++i;
    }
    previous = static_cast<char>(p[n - 1]);
    at += got;
    // A long line gets checkpoints inside it, so that no count runs far.
    // (Never inside a character: counting from a checkpoint starts on one.)
    if (at - last >= kCheckpointBytes && at < total && !check.Inside()) {
      found.push_back({at, line, lineChars + lineColumns});
      last = at;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    checkpoints_.insert(checkpoints_.end(), found.begin(), found.end());
    found.clear();
    state_.scanned = at;
    state_.newlines = line;
    state_.utf8 = check.Valid();
    state_.invalid = check.Invalid();
    state_.multibyte = check.Multibyte();
    state_.crlf = crlf;
    state_.widestUtf8 = std::max(widestUtf8, lineColumns);
    state_.widestBytes = std::max(widestBytes, at - lineStart);
    if (static_cast<std::size_t>(got) < want) break;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // A character still open at the end has its bytes so far counted as invalid.
  if (check.Inside()) {
    state_.utf8 = false;
    state_.invalid = check.Invalid() + check.Pending();
  }
  state_.ended = true;
  // Set and signalled under the lock, so neither Wait nor WaitToEnd can miss it.
  ended_.notify_all();
}

LineScan::State LineScan::Now() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

LineScan::Checkpoint LineScan::AtOrBefore(int64_t offset) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), offset,
                                   [](int64_t o, const Checkpoint& c) { return o < c.offset; });
  // Finds the first checkpoint after the offset, then steps one back.
  return *(it - 1);
}

LineScan::Checkpoint LineScan::AtOrBeforeChar(int64_t k) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), k,
                                   [](int64_t want, const Checkpoint& c) { return want < c.chars; });
  return *(it - 1);
}

LineScan::Checkpoint LineScan::BeforeNewline(int64_t k) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = std::lower_bound(checkpoints_.begin(), checkpoints_.end(), k,
                                   [](const Checkpoint& c, int64_t want) { return c.line < want; });
  // Finds the first checkpoint with at least k LFs before it, then steps one back.
  return *(it - 1);
}

bool LineScan::Wait(const std::function<bool()>& stopped) const {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Wakes every 20 ms to ask stopped.
      if (ended_.wait_for(lock, std::chrono::milliseconds(20), [&] { return state_.ended; })) return true;
    }
    // Asked outside the lock: it may look at the pass too.
    if (stopped && stopped()) return false;
  }
}

void LineScan::WaitToEnd() const {
  std::unique_lock<std::mutex> lock(mutex_);
  ended_.wait(lock, [&] { return state_.ended; });
}

}  // namespace ov
