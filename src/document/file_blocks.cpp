/*
 * Reads the bytes of a file, as it was when opened, through pread. At hands out a shared 64 KiB
 * block from a small least-recently-used cache, and ReadFresh reads past that cache. After
 * HoldWhole, both are served from one copy in memory. One mutex guards the cache, its clock and
 * that copy, while the reads themselves run outside it. Written compares the descriptor's identity
 * now with the identity taken at open.
 */
#include "document/file_blocks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "platform/errors.h"
#include "platform/fd.h"
#include "platform/fileio.h"

namespace ov {

namespace {

constexpr std::size_t kCacheBlocks = 32;  // 2 MiB

}  // namespace

FileBlocks::FileBlocks(const std::string& path) : path_(path), file_(std::make_unique<InputFile>(path)) {
  opened_ = IdentityOfDescriptor(file_->Fd());
  if (!opened_.exists) throw Exception("Unable to read " + path + ": " + std::strerror(errno));
  size_ = file_->Size();
  cache_.resize(kCacheBlocks);
}

FileBlocks::~FileBlocks() = default;

int FileBlocks::Fd() const { return file_->Fd(); }

std::shared_ptr<const char> FileBlocks::Whole() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return whole_;
}

bool FileBlocks::HeldWhole() const { return Whole() != nullptr; }

bool FileBlocks::HoldWhole(int64_t most) const {
  if (HeldWhole()) return true;
  if (size_ > most || Written()) return false;
  // At least one byte is allocated, so an empty file still gets a non-null copy and counts as
  // held.
  std::shared_ptr<char> whole(new char[static_cast<std::size_t>(std::max<int64_t>(size_, 1))],
                              std::default_delete<char[]>());
  const ssize_t got = PreadAll(file_->Fd(), whole.get(), static_cast<std::size_t>(size_), 0);
  // Changed while it was read: what was read may mix two states.
  if (got != static_cast<ssize_t>(size_) || Written()) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  whole_ = std::move(whole);
  // Cached blocks are dropped; Spans already handed out keep their blocks alive through their
  // shared pointers.
  for (Cached& c : cache_) c = Cached{};
  return true;
}

FileBlocks::Span FileBlocks::At(int64_t offset) const {
  const int64_t index = offset / kBlock;
  const int64_t start = index * kBlock;
  // The last block is short: in a 100 KiB file, an offset of 70 KiB is in block 1, which starts at
  // 64 KiB and is 36 KiB long, so 30 KiB are returned.
  const std::size_t length = static_cast<std::size_t>(std::min(kBlock, size_ - start));
  std::shared_ptr<const char> bytes;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (whole_) {
      const std::size_t in = static_cast<std::size_t>(offset - start);
      return Span{whole_, whole_.get() + offset, length - in};
    }
    for (Cached& c : cache_) {
      if (c.index == index) {
        // Each use takes a new clock value; the block with the smallest value is the one evicted.
        c.used = ++clock_;
        bytes = c.bytes;
        break;
      }
    }
  }
  if (!bytes) {
    // Read outside the lock: another reader may read the same block at the
    // same time, and both copies are the same bytes.
    std::shared_ptr<char> fresh(new char[length], std::default_delete<char[]>());
    const ssize_t got = PreadAll(file_->Fd(), fresh.get(), length, start);
    const std::size_t have = got < 0 ? 0 : static_cast<std::size_t>(got);
    // A short read leaves the rest of the block as NULs, just as a cut reads.
    std::memset(fresh.get() + have, 0, length - have);
    bytes = fresh;
    std::lock_guard<std::mutex> lock(mutex_);
    // Picks the least recently used slot; slots never filled hold 0 and are taken first.
    Cached* oldest = &cache_[0];
    for (Cached& c : cache_) {
      if (c.used < oldest->used) oldest = &c;
    }
    oldest->index = index;
    oldest->bytes = bytes;
    oldest->used = ++clock_;
  }
  const std::size_t in = static_cast<std::size_t>(offset - start);
  return Span{bytes, bytes.get() + in, length - in};
}

ssize_t FileBlocks::ReadFresh(int64_t offset, char* into, std::size_t n) const {
  if (const std::shared_ptr<const char> whole = Whole()) {
    if (offset < 0) {
      errno = EINVAL;
      return -1;
    }
    // An offset past the end reads 0 bytes.
    const int64_t from = std::min(offset, size_);
    const std::size_t have = std::min<std::size_t>(n, static_cast<std::size_t>(size_ - from));
    std::memcpy(into, whole.get() + from, have);
    return static_cast<ssize_t>(have);
  }
  return PreadAll(file_->Fd(), into, n, offset);
}

int64_t FileBlocks::NextData(int64_t offset) const {
  const off_t data = ::lseek(file_->Fd(), static_cast<off_t>(offset), SEEK_DATA);
  // ENXIO: no data after `offset`, a hole to the end (as opened).
  if (data < 0) return errno == ENXIO ? size_ : offset;
  // Clamped to the size as opened, since the file may have grown.
  return std::min<int64_t>(data, size_);
}

bool FileBlocks::Written() const {
  if (HeldWhole()) return false;
  // A descriptor that can no longer be looked at is not trusted either.
  const FileChange change = CompareIdentities(opened_, IdentityOfDescriptor(file_->Fd()));
  // Only a change of attributes counts as unchanged.
  return change != FileChange::kNone && change != FileChange::kAttributes;
}

}  // namespace ov
