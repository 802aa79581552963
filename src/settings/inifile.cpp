#include "settings/inifile.h"

#include <fcntl.h>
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

namespace ov {

namespace {

// Windows hands values back through a 2048-byte buffer, terminator included.
constexpr std::size_t kMaxValueLength = 2047;

// Symbolic links followed before giving up, as the kernel does (ELOOP).
constexpr int kMaxLinkDepth = 40;

constexpr std::string_view kLineEnd = "\r\n";

// Windows takes every control character around names and values for a blank
// (vertical tab and form feed too), and so does the rest of this program.
// CR and LF never reach here: they end lines.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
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

// Reads the whole file; false with errno set when it cannot.
bool ReadWholeFile(const std::string& path, std::string& out) {
  out.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[8192];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      const int err = errno;
      close(fd);
      errno = err;
      return false;
    }
  }
  close(fd);
  return true;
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

// Writes `content` to a temporary file and renames it over `target`, so the
// settings file is at every moment either the old one or the new one, never
// a truncated mix. `old` is the replaced file's status, or null for a new one.
bool ReplaceFile(const std::string& target, const std::string& content,
                 const struct stat* old) {
  std::string tempPath;
  int fd = CreateTemporary(target, tempPath);
  if (fd < 0) return false;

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
    return false;
  }

  // Make the rename itself durable. The new content is complete already, so
  // a failure here is not worth reporting.
  const std::string folder = FolderOf(target);
  const int dirFd =
      open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return true;
}

}  // namespace

TIniFile::TIniFile(std::string path) : path_(std::move(path)) {}

const std::string& TIniFile::FileName() const { return path_; }

std::string TIniFile::ReadString(const std::string& section,
                                 const std::string& key,
                                 const std::string& def) const {
  std::string content;
  if (!ReadWholeFile(path_, content)) return def;
  KeyFinder finder(Trim(section), Trim(key));
  std::string_view rest = content;
  std::string_view value;
  bool found = false;
  while (!rest.empty() && !found) {
    std::size_t textEnd = 0;
    while (textEnd < rest.size() && !IsLineEnd(rest[textEnd])) ++textEnd;
    const Parsed line = ParseText(rest.substr(0, textEnd));
    rest.remove_prefix(std::min(rest.size(), textEnd + 1));
    const KeyFinder::Step step = finder.Feed(line);
    if (step == KeyFinder::Step::kPastSection) break;
    if (step == KeyFinder::Step::kFoundKey) {
      value = line.value;
      found = true;
    }
  }
  if (!found) return def;

  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  if (value.size() > kMaxValueLength) value = value.substr(0, kMaxValueLength);
  return std::string(value);
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  const Exception failure("Unable to write to " + path_);
  const std::string target = FollowLinks(path_);

  std::string content;
  struct stat st;
  const bool exists = stat(target.c_str(), &st) == 0;
  if (exists) {
    if (!S_ISREG(st.st_mode)) throw failure;
    // The folder may let us rename over a file we may not write; that would
    // override its owner's wish, so ask for write access to the file itself.
    // O_NONBLOCK keeps this from hanging should it be a FIFO after all.
    const int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw failure;
    close(fd);
    // Content we cannot read could not be carried over to the new file.
    if (!ReadWholeFile(target, content)) throw failure;
  } else if (errno != ENOENT) {
    throw failure;
  }

  const std::string updated = WithValue(content, Trim(section), Trim(key), value);
  if (!ReplaceFile(target, updated, exists ? &st : nullptr)) throw failure;
}

}  // namespace ov
