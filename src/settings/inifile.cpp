#include "settings/inifile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/text.h"

namespace ov {

namespace {

// Windows hands values back through a 2048-byte buffer, terminator included.
constexpr std::size_t kMaxValueLength = 2047;

// Symbolic links followed before giving up, as the kernel does (ELOOP).
constexpr int kMaxLinkDepth = 40;

// A settings file holds three short lines. One larger than this is damaged
// or not a settings file at all: it reads as all defaults and is never
// rewritten, so no file makes a read or a write take memory without bound.
constexpr off_t kMaxFileSize = off_t{16} << 20;

// What one read() asks for while streaming the file.
constexpr std::size_t kChunkSize = 64 * 1024;

constexpr std::string_view kLineEnd = "\r\n";

// Windows takes every control character around names and values for a blank
// (vertical tab and form feed too), and so does the rest of this program.
// CR and LF never reach Trim: they end lines.
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlankChar(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlankChar(s.back())) s.remove_suffix(1);
  return s;
}

char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

enum class LineKind { kOther, kSection, kKey };

// What one line says, its line end left out.
struct Parsed {
  LineKind kind = LineKind::kOther;
  std::string_view name;   // section or key name, blanks dropped
  std::string_view value;  // key lines: text after the first "=", blanks dropped
};

Parsed ParseText(std::string_view text) {
  Parsed line;
  text = Trim(text);
  if (text.empty() || text.front() == ';' || text.front() == '#') return line;

  if (text.front() == '[') {
    // Windows ends the name at the first ']', so "[Files] ; was [Old]" is
    // the section Files.
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return line;
    line.kind = LineKind::kSection;
    line.name = Trim(text.substr(1, close - 1));
    return line;
  }

  const std::size_t eq = text.find('=');
  if (eq == std::string_view::npos) return line;
  const std::string_view name = Trim(text.substr(0, eq));
  if (name.empty()) return line;
  line.kind = LineKind::kKey;
  line.name = name;
  line.value = Trim(text.substr(eq + 1));
  return line;
}

// Length of the line end at `pos` in `content`: CR LF, a lone LF or a lone CR
// (which Windows takes for a line end too); 0 when `pos` holds none.
std::size_t LineEndLength(std::string_view content, std::size_t pos) {
  if (pos >= content.size() || !IsLineEnd(content[pos])) return 0;
  return (content[pos] == '\r' && pos + 1 < content.size() && content[pos + 1] == '\n')
             ? 2
             : 1;
}

// Windows reads and writes a key only in the first section of its name; a
// later section of the same name is never looked at. The finder walks the
// file once, holding nothing but the current line.
class KeyFinder {
 public:
  KeyFinder(std::string_view section, std::string_view key)
      : section_(section), key_(key) {}

  enum class Step { kGoOn, kFoundKey, kPastSection };

  // Feeds the next line; says whether the search is over.
  Step Feed(const Parsed& line) {
    if (line.kind == LineKind::kSection) {
      if (inSection_) {
        inSection_ = false;
        return Step::kPastSection;
      }
      if (!seenSection_ && SameName(line.name, section_)) {
        inSection_ = seenSection_ = true;
        sectionHeader_ = true;
      }
      return Step::kGoOn;
    }
    sectionHeader_ = false;
    if (inSection_ && line.kind == LineKind::kKey && SameName(line.name, key_)) {
      return Step::kFoundKey;
    }
    return Step::kGoOn;
  }

  bool InSection() const { return inSection_; }
  // The line just fed was the header of the section looked for.
  bool AtHeader() const { return sectionHeader_; }

 private:
  std::string_view section_;
  std::string_view key_;
  bool inSection_ = false;
  bool seenSection_ = false;
  bool sectionHeader_ = false;
};

// The file content with `key` in `section` set to `value`.
std::string WithValue(const std::string& content, std::string_view section,
                      std::string_view key, const std::string& value) {
  KeyFinder finder(section, key);
  // Where a new key goes: after the last key line of the section, or after
  // its header when it has none.
  std::size_t insertAt = std::string::npos;
  bool insertNeedsLineEnd = false;
  bool lastTerminated = true;

  std::size_t pos = 0;
  while (pos < content.size()) {
    std::size_t textEnd = pos;
    while (textEnd < content.size() && !IsLineEnd(content[textEnd])) ++textEnd;
    const std::size_t endLength = LineEndLength(content, textEnd);
    const std::size_t lineEnd = textEnd + endLength;
    const Parsed line = ParseText(std::string_view(content).substr(pos, textEnd - pos));
    lastTerminated = endLength != 0;

    const KeyFinder::Step step = finder.Feed(line);
    if (step == KeyFinder::Step::kFoundKey) {
      // Only this line is rewritten; the key keeps its spelling.
      std::string out = content.substr(0, pos);
      out.append(line.name).append("=").append(value).append(kLineEnd);
      out.append(content, lineEnd, std::string::npos);
      return out;
    }
    if (step == KeyFinder::Step::kPastSection) break;
    if (finder.AtHeader() || (finder.InSection() && line.kind == LineKind::kKey)) {
      insertAt = lineEnd;
      insertNeedsLineEnd = endLength == 0;
    }
    pos = lineEnd;
  }

  std::string added;
  if (insertAt == std::string::npos) {
    // A line with no line end (the last one of the file) gets one before
    // anything goes after it.
    insertAt = content.size();
    insertNeedsLineEnd = !lastTerminated;
    added.append("[").append(section).append("]").append(kLineEnd);
  }
  added.append(key).append("=").append(value).append(kLineEnd);

  std::string out = content.substr(0, insertAt);
  if (insertNeedsLineEnd) out.append(kLineEnd);
  out.append(added);
  out.append(content, insertAt, std::string::npos);
  return out;
}

// Closes a descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Opens an existing settings file with `flags` without ever blocking: only a
// path that names a regular file is opened at all (so no device or FIFO is
// opened), O_NONBLOCK and O_NOCTTY cover one swapped in meanwhile, and fstat
// checks what was really opened. -1 for anything but a regular file of at
// most kMaxFileSize bytes; errno is ENOENT only when nothing is there.
int OpenSettingsFile(const std::string& path, int flags, struct stat& st) {
  if (stat(path.c_str(), &st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) {
    errno = EINVAL;
    return -1;
  }
  const int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) errno = EINVAL;  // it was there a moment ago
    return -1;
  }
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileSize) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

// Hands out the lines of a file one at a time, holding only the line being
// looked at, so a read costs the longest line rather than the whole file.
// A lone CR, a lone LF and CR LF all end a line (an empty line between CR
// and LF changes nothing for a reader). Gives up past kMaxFileSize bytes, for
// a file that grows while it is read.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}

  // The next line without its line end, valid until the next call; false at
  // the end of the file or when the file could not be read to its end.
  bool Next(std::string_view& text) {
    for (;;) {
      while (scanned_ < buffer_.size() && !IsLineEnd(buffer_[scanned_])) ++scanned_;
      if (scanned_ < buffer_.size()) {
        text = std::string_view(buffer_).substr(start_, scanned_ - start_);
        start_ = ++scanned_;
        return true;
      }
      if (failed_) return false;
      if (atEnd_) {
        if (start_ == buffer_.size()) return false;
        text = std::string_view(buffer_).substr(start_);
        start_ = scanned_ = buffer_.size();
        return true;
      }
      Fill();
    }
  }

  bool Failed() const { return failed_; }

 private:
  void Fill() {
    // Only the unfinished line is kept.
    buffer_.erase(0, start_);
    scanned_ -= start_;
    start_ = 0;
    const std::size_t kept = buffer_.size();
    buffer_.resize(kept + kChunkSize);
    ssize_t n;
    do {
      n = read(fd_, &buffer_[kept], kChunkSize);
    } while (n < 0 && errno == EINTR);
    buffer_.resize(kept + (n > 0 ? static_cast<std::size_t>(n) : 0));
    if (n < 0) {
      failed_ = true;
    } else if (n == 0) {
      atEnd_ = true;
    } else {
      total_ += n;
      if (total_ > kMaxFileSize) failed_ = true;
    }
  }

  int fd_;
  std::string buffer_;
  std::size_t start_ = 0;    // first byte of the current line
  std::size_t scanned_ = 0;  // bytes from start_ on known to hold no line end
  off_t total_ = 0;
  bool atEnd_ = false;
  bool failed_ = false;
};

// Reads the rest of a file of at most kMaxFileSize bytes; false when it
// cannot, or when the file has grown past the bound.
bool ReadAll(int fd, std::string& out, off_t expectedSize) {
  out.clear();
  out.reserve(static_cast<std::size_t>(std::min(expectedSize, kMaxFileSize)) + 1);
  std::string chunk(kChunkSize, '\0');
  for (;;) {
    const ssize_t n = read(fd, chunk.data(), chunk.size());
    if (n > 0) {
      out.append(chunk, 0, static_cast<std::size_t>(n));
      if (out.size() > static_cast<std::size_t>(kMaxFileSize)) return false;
    } else if (n == 0) {
      return true;
    } else if (errno != EINTR) {
      return false;
    }
  }
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a path finally names once its symbolic links are followed, so
// that the rename replaces the target and leaves the link in place. A path
// whose links run too deep is returned as it stands; stat() then fails on it.
std::string FollowLinks(std::string path) {
  for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> buf(static_cast<std::size_t>(st.st_size) + 256);
    const ssize_t n = readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0 || static_cast<std::size_t>(n) >= buf.size()) return path;
    std::string target(buf.data(), static_cast<std::size_t>(n));
    path = (!target.empty() && target.front() == '/') ? target
                                                        : FolderOf(path) + target;
  }
  return path;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates `folder` and its missing parents, for the owner alone: a per-user
// settings folder (~/.config/octaview) need not exist before the first write.
bool MakeFolders(const std::string& folder) {
  if (folder.empty() || IsFolder(folder)) return true;
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    // Errors are judged once at the end: an existing parent may refuse
    // mkdir with EACCES rather than EEXIST.
    mkdir(folder.substr(0, slash + 1).c_str(), 0700);
  }
  return IsFolder(folder);
}

// Serialises the read-modify-write of every settings file in one folder, as
// Windows serialises its profile functions system-wide. The lock is taken on
// the folder, not on the file: the atomic replace renames a new inode over
// the file, so a second writer would lock the old inode and then read a
// content that is already gone. A lock file would need a writable folder and
// would be left lying about; the folder is there whenever the file is.
// Where the folder cannot be opened for reading (mode -r) the write goes on
// unlocked, as it did before; nothing else could be done there.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder)
      : fd_(open(folder.empty() ? "." : folder.c_str(),
                 O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC)) {
    if (fd_.get() < 0) return;
    int rc;
    do {
      rc = flock(fd_.get(), LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    locked_ = rc == 0;
  }

  // Removes the temporary files of writers killed between creating and
  // renaming them. Only under the lock: then no writer can be using one.
  void RemoveStaleTemporaries(const std::string& base) const {
    if (!locked_) return;
    const int dirFd = dup(fd_.get());
    if (dirFd < 0) return;
    DIR* dir = fdopendir(dirFd);
    if (dir == nullptr) {
      close(dirFd);
      return;
    }
    while (const dirent* entry = readdir(dir)) {
      if (!IsTemporaryName(entry->d_name, base)) continue;
      struct stat st;
      if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISREG(st.st_mode)) {
        unlinkat(dirfd(dir), entry->d_name, 0);
      }
    }
    closedir(dir);
  }

  // The folder, open for reading; -1 when it could not be opened.
  int FolderFd() const { return fd_.get(); }

  // The names CreateTemporary gives: ".BASE.PID-COUNT.tmp".
  static bool IsTemporaryName(std::string_view name, const std::string& base) {
    const std::string prefix = "." + base + ".";
    constexpr std::string_view suffix = ".tmp";
    if (name.size() <= prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - suffix.size()) != suffix) {
      return false;
    }
    const std::string_view middle =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const std::size_t dash = middle.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == middle.size()) return false;
    for (std::size_t i = 0; i < middle.size(); ++i) {
      if (i != dash && (middle[i] < '0' || middle[i] > '9')) return false;
    }
    return true;
  }

 private:
  Descriptor fd_;  // closing it releases the lock
  bool locked_ = false;
};

bool WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A temporary file beside `target`, created exclusively; -1 when the folder
// refuses it. New files get the usual 0666 less the umask, like any created
// file; a replaced file's mode is set from the old one afterwards.
int CreateTemporary(const std::string& target, std::string& tempPath) {
  static std::atomic<unsigned> counter{0};
  const std::string folder = FolderOf(target);
  const std::string base = target.substr(folder.size());
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = folder + "." + base + "." + std::to_string(getpid()) + "-" +
               std::to_string(counter++) + ".tmp";
    const int fd =
        open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

enum class ReplaceResult { kDone, kFolderRefused, kFailed };

// Writes `content` to a temporary file and renames it over `target`, so the
// settings file is at every moment either the old one or the new one, never
// a truncated mix. `old` is the replaced file's status, or null for a new one;
// `folderFd` the target's folder, open for reading, or -1.
ReplaceResult ReplaceFile(const std::string& target, const std::string& content,
                          const struct stat* old, int folderFd) {
  std::string tempPath;
  int fd = CreateTemporary(target, tempPath);
  if (fd < 0) {
    return (errno == EACCES || errno == EPERM || errno == EROFS)
               ? ReplaceResult::kFolderRefused
               : ReplaceResult::kFailed;
  }

  bool ok = true;
  if (old != nullptr) {
    // Keeping the owner only works for root or an owner changing the group
    // to one of its own; elsewhere the file simply becomes the writer's,
    // which is no reason to refuse the write.
    if (fchown(fd, old->st_uid, old->st_gid) != 0) {
    }
    ok = fchmod(fd, old->st_mode & 07777) == 0;
  }
  ok = ok && WriteAll(fd, content) && fsync(fd) == 0;
  ok = (close(fd) == 0) && ok;
  ok = ok && rename(tempPath.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(tempPath.c_str());
    return ReplaceResult::kFailed;
  }

  // Make the rename itself durable. The new content is complete already, so
  // a failure here is not worth reporting.
  if (folderFd >= 0) fsync(folderFd);
  return ReplaceResult::kDone;
}

// Rewrites an open file where it stands, as Windows does: for a writable
// file in a folder that refuses new files, where no replace is possible.
bool RewriteInPlace(int fd, const std::string& content, off_t oldSize) {
  const off_t newSize = static_cast<off_t>(content.size());
  // Reserve the room first, so that a full disk fails the write before the
  // old content is touched.
  if (newSize > oldSize && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, newSize) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS) {
    return false;
  }
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = pwrite(fd, content.data() + done, content.size() - done,
                             static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return ftruncate(fd, newSize) == 0 && fsync(fd) == 0;
}

}  // namespace

TIniFile::TIniFile(std::string path) : path_(std::move(path)) {}

const std::string& TIniFile::FileName() const { return path_; }

std::string TIniFile::ReadString(const std::string& section,
                                 const std::string& key,
                                 const std::string& def) const {
  struct stat st;
  const Descriptor fd(OpenSettingsFile(path_, O_RDONLY, st));
  if (fd.get() < 0) return def;

  KeyFinder finder(Trim(section), Trim(key));
  LineReader reader(fd.get());
  std::string_view text;
  while (reader.Next(text)) {
    const Parsed line = ParseText(text);
    const KeyFinder::Step step = finder.Feed(line);
    if (step == KeyFinder::Step::kPastSection) break;
    if (step != KeyFinder::Step::kFoundKey) continue;

    std::string_view value = line.value;
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    if (value.size() > kMaxValueLength) value = value.substr(0, kMaxValueLength);
    return std::string(value);
  }
  return def;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  const Exception failure("Unable to write to " + path_);
  // A line break would end the line early and let the rest pose as
  // sections and keys of its own (a file name choosing the editor, say).
  if (HoldsLineBreak(section) || HoldsLineBreak(key) || HoldsLineBreak(value)) throw failure;

  const std::string target = FollowLinks(path_);
  const std::string folder = FolderOf(target);
  if (!MakeFolders(folder)) throw failure;

  const FolderLock lock(folder);
  lock.RemoveStaleTemporaries(target.substr(folder.size()));

  std::string content;
  struct stat st;
  // Read and write access to the file itself: the folder may let us rename
  // over a file we may not write, which would override its owner's wish;
  // content we cannot read could not be carried over.
  const Descriptor fd(OpenSettingsFile(target, O_RDWR, st));
  const bool exists = fd.get() >= 0;
  if (!exists && errno != ENOENT) throw failure;
  if (exists && !ReadAll(fd.get(), content, st.st_size)) throw failure;

  const std::string updated = WithValue(content, Trim(section), Trim(key), value);
  switch (ReplaceFile(target, updated, exists ? &st : nullptr, lock.FolderFd())) {
    case ReplaceResult::kDone:
      return;
    case ReplaceResult::kFolderRefused:
      if (exists && RewriteInPlace(fd.get(), updated, st.st_size)) return;
      throw failure;
    case ReplaceResult::kFailed:
      throw failure;
  }
  throw failure;
}

}  // namespace ov
