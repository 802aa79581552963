#include "settings/inifile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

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

// One line of the file, as offsets into the content so that a write can put
// back every untouched line exactly as it was.
struct Line {
  std::size_t begin = 0;  // first byte of the line
  std::size_t end = 0;    // just past its line end (or the end of the content)
  bool terminated = false;  // ends in "\n"
  LineKind kind = LineKind::kOther;
  std::string_view name;   // section or key name, blanks dropped
  std::string_view value;  // key lines: text after the first "=", blanks dropped
};

Line ParseLine(std::string_view content, std::size_t begin) {
  Line line;
  line.begin = begin;
  const std::size_t nl = content.find('\n', begin);
  line.terminated = nl != std::string_view::npos;
  const std::size_t textEnd = line.terminated ? nl : content.size();
  line.end = line.terminated ? nl + 1 : content.size();

  std::string_view text = content.substr(begin, textEnd - begin);
  // A CR before the LF (or a stray one at the very end) belongs to the line
  // end, never to a value.
  while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  text = Trim(text);
  if (text.empty() || text.front() == ';' || text.front() == '#') return line;

  if (text.front() == '[') {
    const std::size_t close = text.rfind(']');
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

std::vector<Line> SplitLines(std::string_view content) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  while (pos < content.size()) {
    lines.push_back(ParseLine(content, pos));
    pos = lines.back().end;
  }
  return lines;
}

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

// Index of the first line holding `key` inside any section named `section`,
// in file order; kNotFound when there is none.
std::size_t FindKey(const std::vector<Line>& lines, std::string_view section,
                    std::string_view key) {
  bool inSection = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (line.kind == LineKind::kSection) {
      inSection = SameName(line.name, section);
    } else if (inSection && line.kind == LineKind::kKey &&
               SameName(line.name, key)) {
      return i;
    }
  }
  return kNotFound;
}

// Index of the line after which a new key of `section` goes: the last key
// line of the first section of that name, or its header when it has no key.
std::size_t FindInsertionLine(const std::vector<Line>& lines,
                              std::string_view section) {
  std::size_t header = kNotFound;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind == LineKind::kSection && SameName(lines[i].name, section)) {
      header = i;
      break;
    }
  }
  if (header == kNotFound) return kNotFound;
  std::size_t last = header;
  for (std::size_t i = header + 1; i < lines.size(); ++i) {
    if (lines[i].kind == LineKind::kSection) break;
    if (lines[i].kind == LineKind::kKey) last = i;
  }
  return last;
}

// The file content with `key` in `section` set to `value`.
std::string WithValue(const std::string& content, std::string_view section,
                      std::string_view key, const std::string& value) {
  const std::vector<Line> lines = SplitLines(content);

  const std::size_t keyLine = FindKey(lines, section, key);
  if (keyLine != kNotFound) {
    const Line& line = lines[keyLine];
    std::string out = content.substr(0, line.begin);
    out.append(line.name).append("=").append(value).append(kLineEnd);
    out.append(content, line.end, std::string::npos);
    return out;
  }

  std::string added;
  const std::size_t after = FindInsertionLine(lines, section);
  if (after == kNotFound) {
    added.append("[").append(section).append("]").append(kLineEnd);
  }
  added.append(key).append("=").append(value).append(kLineEnd);

  // A line with no line end (the last one of the file) gets one before
  // anything goes after it.
  const std::size_t at = after == kNotFound ? content.size() : lines[after].end;
  const bool needsLineEnd = after == kNotFound
                                ? (!lines.empty() && !lines.back().terminated)
                                : !lines[after].terminated;
  std::string out = content.substr(0, at);
  if (needsLineEnd) out.append(kLineEnd);
  out.append(added);
  out.append(content, at, std::string::npos);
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
  const std::vector<Line> lines = SplitLines(content);
  const std::size_t i = FindKey(lines, Trim(section), Trim(key));
  if (i == kNotFound) return def;

  std::string_view value = lines[i].value;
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
