/*
 * Keeps settings reads non-blocking and bounded. OpenSettingsFile checks the path with stat before
 * opening, then checks the descriptor with fstat. LineReader and ReadAllBounded read in 64 KiB
 * chunks through ReadRetrying, and give up once more than kMaxSettingsFileSize bytes have come in.
 */
#include "settings/bounded_read.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

#include "platform/file_kind.h"

namespace ov {

namespace {

// What one read() asks for.
constexpr std::size_t kChunkSize = 64 * 1024;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

UniqueFd OpenSettingsFile(const std::string& path, int flags, struct stat& st) {
  if (::stat(path.c_str(), &st) != 0) return UniqueFd();
  if (KindOfMode(st.st_mode) != FileKind::Regular) {
    errno = EINVAL;
    return UniqueFd();
  }
  UniqueFd fd(::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) {
    if (errno == ENOENT) errno = EINVAL;  // it was there a moment ago
    return fd;
  }
  if (::fstat(fd.Get(), &st) != 0 || KindOfMode(st.st_mode) != FileKind::Regular ||
      st.st_size > kMaxSettingsFileSize) {
    fd.Reset();
    errno = EINVAL;
    return UniqueFd();
  }
  return fd;
}

bool LineReader::Next(std::string_view& text) {
  for (;;) {
    while (scanned_ < buffer_.size() && !IsLineEnd(buffer_[scanned_])) ++scanned_;
    if (scanned_ < buffer_.size()) {
      text = std::string_view(buffer_).substr(start_, scanned_ - start_);
      start_ = ++scanned_;
      return true;
    }
    // Complete lines already buffered are still handed out after a failure, but an unfinished tail
    // never is.
    if (failed_) return false;
    if (atEnd_) {
      // A file ending in a line end leaves start_ at the buffer's end, so no empty extra line
      // follows.
      if (start_ == buffer_.size()) return false;
      text = std::string_view(buffer_).substr(start_);
      start_ = scanned_ = buffer_.size();
      return true;
    }
    Fill();
  }
}

void LineReader::Fill() {
  // Only the unfinished line is kept.
  buffer_.erase(0, start_);
  // start_ and scanned_ are offsets into buffer_, so both shift by the erased prefix.
  scanned_ -= start_;
  start_ = 0;
  const std::size_t kept = buffer_.size();
  buffer_.resize(kept + kChunkSize);
  const ssize_t n = ReadRetrying(fd_, &buffer_[kept], kChunkSize);
  // Shrinks back to the bytes read, so a failed or empty read leaves only the kept line.
  buffer_.resize(kept + (n > 0 ? static_cast<std::size_t>(n) : 0));
  if (n < 0) {
    failed_ = true;
  } else if (n == 0) {
    atEnd_ = true;
  } else {
    total_ += n;
    // total_ counts every byte read, not what the buffer keeps, so a growing file fails even when
    // its lines are short.
    if (total_ > kMaxSettingsFileSize) failed_ = true;
  }
}

bool ReadAllBounded(int fd, std::string& out, off_t expectedSize) {
  out.clear();
  // Capped at the bound, so a huge st_size cannot reserve more.
  out.reserve(static_cast<std::size_t>(std::min(expectedSize, kMaxSettingsFileSize)) + 1);
  std::string chunk(kChunkSize, '\0');
  for (;;) {
    const ssize_t n = ReadRetrying(fd, chunk.data(), chunk.size());
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(chunk, 0, static_cast<std::size_t>(n));
    // Checked after appending: out may exceed the bound by up to one chunk before false is
    // returned.
    if (out.size() > static_cast<std::size_t>(kMaxSettingsFileSize)) return false;
  }
}

}  // namespace ov
