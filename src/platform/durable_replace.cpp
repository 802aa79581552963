#include "platform/durable_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/fd.h"
#include "platform/file_kind.h"
#include "platform/fileio.h"

namespace ov {

namespace {

// Symbolic links followed before giving up, as the kernel does (ELOOP).
constexpr int kMaxLinkDepth = 40;

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && KindOfMode(st.st_mode) == FileKind::Folder;
}

// The names CreateTemporary gives: ".BASE.PID-COUNT.tmp".
bool IsTemporaryName(std::string_view name, const std::string& base) {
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

// A temporary file beside `target`, created exclusively, for reading and
// writing; none when the folder refuses it (errno says why).
UniqueFd CreateTemporary(const std::string& target, mode_t mode, std::string& tempPath) {
  static std::atomic<unsigned> counter{0};
  const std::string folder = FolderOf(target);
  const std::string base = target.substr(folder.size());
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = folder + "." + base + "." + std::to_string(::getpid()) + "-" +
               std::to_string(counter++) + ".tmp";
    UniqueFd fd(::open(tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (fd || errno != EEXIST) return fd;
  }
  return UniqueFd();
}

// A temporary file in $TMPDIR (else /tmp), for the copy of the new contents
// when the file's own folder takes none; readable by this user alone.
UniqueFd CreateTemporaryElsewhere(std::string& tempPath) {
  const char* env = std::getenv("TMPDIR");
  std::string folder = (env != nullptr && env[0] == '/') ? env : "/tmp";
  if (folder.back() != '/') folder += '/';
  std::string name = folder + "octaview-save-XXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) tempPath = name;
  return UniqueFd(fd);
}

// Errors of a folder that takes no new file (or no name this long).
bool FolderRefuses(int err) {
  return err == EACCES || err == EPERM || err == EROFS || err == ENAMETOOLONG;
}

// Removes the temporary file when it goes, unless it was handed on
// (renamed) or must be kept as the one complete copy of the new contents.
struct Temporary {
  std::string path;
  UniqueFd fd;
  bool keep = false;
  ~Temporary() {
    if (!path.empty() && !keep) ::unlink(path.c_str());
  }
};

void SyncFolderOf(const std::string& path) {
  const std::string folder = FolderOf(path);
  const UniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The contents are complete already; a failure here is not worth reporting.
  if (fd) ::fsync(fd.Get());
}

// A file's extended attributes (POSIX ACLs among them), by name, sorted.
using Attributes = std::vector<std::pair<std::string, std::string>>;

// False when they cannot all be read. A file system without extended
// attributes has none.
bool ReadAttributes(int fd, Attributes& out) {
  out.clear();
  std::vector<char> names;
  for (;;) {
    const ssize_t n = ::flistxattr(fd, nullptr, 0);
    if (n < 0) return errno == ENOTSUP;
    names.resize(static_cast<std::size_t>(n));
    if (n == 0) break;
    const ssize_t got = ::flistxattr(fd, names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      break;
    }
    if (errno != ERANGE) return false;  // ERANGE: one was added meanwhile
  }
  for (std::size_t at = 0; at < names.size();) {
    const std::string name(names.data() + at);
    at += name.size() + 1;
    std::string value;
    for (;;) {
      const ssize_t n = ::fgetxattr(fd, name.c_str(), nullptr, 0);
      if (n < 0) return false;
      value.resize(static_cast<std::size_t>(n));
      const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
      if (got >= 0) {
        value.resize(static_cast<std::size_t>(got));
        break;
      }
      if (errno != ERANGE) return false;
    }
    out.emplace_back(name, std::move(value));
  }
  std::sort(out.begin(), out.end());
  return true;
}

// Gives `temp` the owner, group, extended attributes and mode of the file
// `old` describes, open as `file`, and checks that they took. False when
// any of them cannot be carried over: renaming would then lose it.
bool CarryOver(int file, const struct stat& old, int temp) {
  struct stat st;
  if (::fstat(temp, &st) != 0) return false;
  // Only root, or an owner choosing one of its own groups, may give a file
  // away; another user's file is rewritten in place instead.
  if ((st.st_uid != old.st_uid || st.st_gid != old.st_gid) &&
      ::fchown(temp, old.st_uid, old.st_gid) != 0) {
    return false;
  }
  Attributes wanted;
  Attributes have;
  if (!ReadAttributes(file, wanted) || !ReadAttributes(temp, have)) return false;
  // The folder's default ACL may have given the new file one of its own.
  for (const auto& [name, value] : have) {
    if (!std::binary_search(wanted.begin(), wanted.end(), std::make_pair(name, value)) &&
        ::fremovexattr(temp, name.c_str()) != 0 && errno != ENODATA) {
      return false;
    }
  }
  for (const auto& [name, value] : wanted) {
    if (::fsetxattr(temp, name.c_str(), value.data(), value.size(), 0) != 0) return false;
  }
  // The mode after the ACL: the group bits of a file with an ACL are its
  // mask, so this sets the same mask again. fchown has cleared set-user-ID
  // and set-group-ID, which this puts back where allowed.
  if (::fchmod(temp, old.st_mode & 07777) != 0 || ::fstat(temp, &st) != 0) return false;
  return st.st_uid == old.st_uid && st.st_gid == old.st_gid &&
         (st.st_mode & 07777) == (old.st_mode & 07777) && ReadAttributes(temp, have) &&
         have == wanted;
}

// Whether the disk has room for the file open as `fd` to grow from
// `oldSize` to `newSize`: the room is reserved where the file system can,
// else the free space is looked at. 0, or the errno that says no.
int ReserveRoom(int fd, off_t oldSize, off_t newSize) {
  if (newSize <= oldSize) return 0;
  if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, newSize) == 0) return 0;
  if (errno != EOPNOTSUPP && errno != ENOSYS) return errno;
  struct statvfs vfs;
  if (::fstatvfs(fd, &vfs) != 0) return 0;  // nothing to judge by; the write will tell
  const auto free = static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize;
  return free < static_cast<unsigned long long>(newSize - oldSize) ? ENOSPC : 0;
}

// PwriteAll that counts the bytes it wrote in `done`, also when it fails.
int WriteAllAt(int fd, const char* data, std::size_t n, std::uint64_t& done) {
  std::size_t written = 0;
  const int err = PwriteAll(fd, data, n, static_cast<std::int64_t>(done), &written);
  done += written;
  return err;
}

// What went wrong while the contents were being written to the temporary
// file: a failed write, or a producer that broke its word on the size.
struct SinkFailure {};

class Saving {
 public:
  explicit Saving(std::string path) : path_(std::move(path)) {}

  [[noreturn]] void Untouched(const std::string& reason) const {
    throw EReplaceFailed("Unable to save " + path_ + ". The file on disk was left as it was: " + reason,
                         true, {});
  }
  [[noreturn]] void Untouched(int err) const { Untouched(std::strerror(err)); }

  // The rewrite in place stopped after it began: the temporary file is
  // kept, and the message says what the file holds.
  [[noreturn]] void Touched(int err, const std::string& state, Temporary& temp) const {
    temp.keep = true;
    throw EReplaceFailed("Unable to save " + path_ + ": " + std::strerror(err) + ". " + state +
                             " The complete new contents are kept in " + temp.path + ".",
                         false, temp.path);
  }

  // Writes the contents `produce` hands over to `fd`, exactly `size` bytes.
  void Fill(int fd, std::uint64_t size, const ContentProducer& produce) const {
    // Room taken at once: a full disk fails here, before any writing.
    if (size > 0 && ::fallocate(fd, 0, 0, static_cast<off_t>(size)) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS) {
      Untouched(errno);
    }
    std::uint64_t written = 0;
    int err = 0;
    bool tooMany = false;
    std::vector<char> buffer;
    buffer.reserve(kPiece);
    const auto flush = [&] {
      if (err == 0) err = WriteAllAt(fd, buffer.data(), buffer.size(), written);
      buffer.clear();
      if (err != 0) throw SinkFailure{};
    };
    const ContentSink put = [&](const char* data, std::size_t n) {
      if (err != 0 || tooMany) throw SinkFailure{};
      if (n > size - written - buffer.size()) {
        tooMany = true;
        throw SinkFailure{};
      }
      while (n > 0) {
        const std::size_t take = std::min(n, kPiece - buffer.size());
        buffer.insert(buffer.end(), data, data + take);
        data += take;
        n -= take;
        if (buffer.size() == kPiece) flush();
      }
    };
    try {
      produce(put);
      flush();
    } catch (const SinkFailure&) {
      // Reported below, even when the producer caught it.
    } catch (const EReplaceFailed&) {
      throw;
    } catch (const Exception& e) {
      Untouched(e.Message());
    }
    if (err != 0) Untouched(err);
    if (tooMany || written != size) {
      Untouched("the new contents did not come to the " + std::to_string(size) + " bytes announced");
    }
    if (::fsync(fd) != 0) Untouched(errno);
  }

  // Copies the complete new contents from `temp` over the file open as
  // `file`, keeping its inode and everything else it is.
  void RewriteInPlace(int file, Temporary& temp, std::uint64_t size) const {
    struct stat now;
    if (::fstat(file, &now) != 0) Untouched(errno);
    const auto newSize = static_cast<off_t>(size);
    if (const int err = ReserveRoom(file, now.st_size, newSize)) {
      Untouched(err == ENOSPC ? std::string("there is no room on the disk for its new contents")
                              : std::strerror(err));
    }
    // The kept copy must outlive a crash in the middle of the copy.
    SyncFolderOf(temp.path);

    std::vector<char> buffer(kPiece);
    std::uint64_t done = 0;
    while (done < size) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, size - done));
      const ssize_t got = PreadAll(temp.fd.Get(), buffer.data(), want, static_cast<std::int64_t>(done));
      // The temporary file holds all `size` bytes: ending sooner is a fault of the disk.
      const int readErr = got < 0 ? errno : static_cast<std::size_t>(got) < want ? EIO : 0;
      if (readErr != 0 && done == 0) Untouched(readErr);
      int err = readErr;
      if (err == 0) err = WriteAllAt(file, buffer.data(), want, done);
      if (err != 0) {
        if (done == 0) Untouched(err);
        Touched(err,
                "Its first " + std::to_string(done) + " bytes are the new contents (of " +
                    std::to_string(size) + "); from there on it holds what it held before.",
                temp);
      }
    }
    // Cut even when it looks the right length: what another program
    // appended meanwhile was not in the contents this save was given.
    if (::ftruncate(file, newSize) != 0) {
      Touched(errno,
              "It holds the new contents in full, followed by what it held before from byte " +
                  std::to_string(size) + " on.",
              temp);
    }
    if (::fsync(file) != 0) {
      Touched(errno, "The new contents were written over it, but the disk may not hold all of them.", temp);
    }
  }

 private:
  static constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::string path_;
};

}  // namespace

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FollowLinks(std::string path) {
  for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> buf(static_cast<std::size_t>(st.st_size) + 256);
    const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0 || static_cast<std::size_t>(n) >= buf.size()) return path;
    std::string target(buf.data(), static_cast<std::size_t>(n));
    path = (!target.empty() && target.front() == '/') ? target : FolderOf(path) + target;
  }
  return path;
}

bool MakeFolders(const std::string& folder) {
  if (folder.empty() || IsFolder(folder)) return true;
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    // Errors are judged once at the end: an existing parent may refuse
    // mkdir with EACCES rather than EEXIST.
    ::mkdir(folder.substr(0, slash + 1).c_str(), 0700);
  }
  return IsFolder(folder);
}

void RemoveStaleTemporaries(int folderFd, const std::string& base) {
  UniqueFd own(::dup(folderFd));
  if (!own) return;
  DIR* dir = ::fdopendir(own.Get());
  if (dir == nullptr) return;
  own.Release();  // the stream owns it now
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTemporaryName(entry->d_name, base)) continue;
    struct stat st;
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        KindOfMode(st.st_mode) == FileKind::Regular) {
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

void ReplaceContents(const std::string& path, std::uint64_t size, const ContentProducer& produce) {
  const Saving saving(path);
  // No FIFO, device or socket: a save replaces a file and never opens one.
  RefuseAsListing(path);
  const std::string target = FollowLinks(path);

  struct stat old;
  UniqueFd file;
  if (::stat(target.c_str(), &old) == 0) {
    if (!S_ISREG(old.st_mode)) throw EReplaceFailed(path + " is not a file", true, {});
    // Opening it is the access check: the folder may let us rename over a
    // file its owner has not let us write. O_NONBLOCK and O_NOCTTY cover a
    // FIFO or a terminal swapped in meanwhile, which fstat then refuses.
    file.Reset(::open(target.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file && errno == EACCES) file.Reset(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file) saving.Untouched(errno);
    if (::fstat(file.Get(), &old) != 0) saving.Untouched(errno);
    if (!S_ISREG(old.st_mode)) throw EReplaceFailed(path + " is not a file", true, {});
  } else if (errno != ENOENT) {
    saving.Untouched(errno);
  }

  // Every length and offset below goes to the system as an off_t.
  if (size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) saving.Untouched(EFBIG);

  // The complete new contents first, in a file of their own: the file being
  // replaced may be where the producer reads them from.
  Temporary temp;
  // A new file gets the usual 0666 less the umask; a copy of an existing
  // one is for this user alone until it is given the file's own mode.
  temp.fd = CreateTemporary(target, file ? 0600 : 0666, temp.path);
  const bool beside = static_cast<bool>(temp.fd);
  if (!beside) {
    const int err = errno;
    temp.path.clear();
    if (!file || !FolderRefuses(err)) {
      saving.Untouched(FolderRefuses(err) && err != ENAMETOOLONG ? std::string("the folder takes no new file")
                                                                 : std::strerror(err));
    }
    temp.fd = CreateTemporaryElsewhere(temp.path);
    if (!temp.fd) {
      saving.Untouched(std::string("the folder takes no new file, and no temporary copy could be made: ") +
                       std::strerror(errno));
    }
  }
  saving.Fill(temp.fd.Get(), size, produce);

  // The path must still name the file looked at: one put there since
  // carries attributes the copy was not given, and writing over the one
  // looked at would save into a file the path no longer names.
  const auto stillThere = [&] {
    if (file && !NamesSameFile(file.Get(), target)) {
      saving.Untouched("another program replaced it while it was being saved");
    }
  };
  if (beside && (!file || (old.st_nlink == 1 && CarryOver(file.Get(), old, temp.fd.Get())))) {
    if (const int err = temp.fd.Close()) saving.Untouched(err);
    stillThere();
    if (::rename(temp.path.c_str(), target.c_str()) != 0) saving.Untouched(errno);
    temp.path.clear();
    SyncFolderOf(target);
    return;
  }
  stillThere();
  saving.RewriteInPlace(file.Get(), temp, size);
}

void ReplaceContents(const std::string& path, const std::string& content) {
  ReplaceContents(path, content.size(), [&](const ContentSink& put) { put(content.data(), content.size()); });
}

}  // namespace ov
