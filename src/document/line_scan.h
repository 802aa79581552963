// The background pass over a file's bytes: where its lines start, whether it
// is valid UTF-8, its first line end and its widest line. One thread writes,
// any thread reads what it has found so far.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ov {

class FileBlocks;

class LineScan {
 public:
  // (offset, LFs before it) every 64 lines, at least every 1 MiB, and
  // inside a long line every 1 MiB.
  // `chars`: the characters before it, reading the file as UTF-8 with each
  // invalid byte one character (a checkpoint is never inside one).
  struct Checkpoint {
    int64_t offset;
    int64_t line;
    int64_t chars;
  };
  // Called on the scan's thread before each read, with the offset it reads
  // from: lets a test hold the pass at a known place.
  using ReadHook = std::function<void(int64_t offset)>;

  // Starts the pass over `file` (which it keeps alive while it runs).
  LineScan(std::shared_ptr<const FileBlocks> file, ReadHook hook = {});
  // Stops the pass and waits for its thread.
  ~LineScan();
  LineScan(const LineScan&) = delete;
  LineScan& operator=(const LineScan&) = delete;

  struct State {
    int64_t scanned = 0;   // bytes of the file looked at
    int64_t newlines = 0;  // LFs among them
    bool ended = false;    // the pass is over: it reached the end of the file, or where a cut ended it
    bool utf8 = true;      // nothing invalid so far (and at the end: all)
    int64_t invalid = 0;    // bytes that are no valid UTF-8 so far
    int64_t multibyte = 0;  // valid UTF-8 characters of 2 to 4 bytes so far
    int crlf = -1;         // the first line end is CR LF (1), LF (0), unknown (-1)
    int64_t widestUtf8 = 0;   // columns, reading it as UTF-8
    int64_t widestBytes = 0;  // columns, reading it as one byte each
  };
  State Now() const;
  // The last checkpoint at or before `offset`.
  Checkpoint AtOrBefore(int64_t offset) const;
  // The last checkpoint with at most `k` characters before it.
  Checkpoint AtOrBeforeChar(int64_t k) const;
  // The last checkpoint with fewer than `k` LFs before it.
  Checkpoint BeforeNewline(int64_t k) const;

  // Waits until the pass ends or `stopped()` (asked every few
  // milliseconds) says to give up: true when the lines are all known.
  bool Wait(const std::function<bool()>& stopped) const;
  // Waits until the pass ends, however long: it reads at disk speed.
  void WaitToEnd() const;

 private:
  void Run(std::shared_ptr<const FileBlocks> file, ReadHook hook);

  mutable std::mutex mutex_;
  mutable std::condition_variable ended_;
  std::vector<Checkpoint> checkpoints_{{0, 0, 0}};
  State state_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace ov
