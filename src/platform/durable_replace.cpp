#include "platform/durable_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/errors.h"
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

// A temporary file beside `target`, created exclusively; none when the
// folder refuses it (errno says why). New files get the usual 0666 less the
// umask, like any created file.
UniqueFd CreateTemporary(const std::string& target, std::string& tempPath) {
  static std::atomic<unsigned> counter{0};
  const std::string folder = FolderOf(target);
  const std::string base = target.substr(folder.size());
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = folder + "." + base + "." + std::to_string(::getpid()) + "-" +
               std::to_string(counter++) + ".tmp";
    UniqueFd fd(::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd || errno != EEXIST) return fd;
  }
  return UniqueFd();
}

enum class ReplaceResult { kDone, kFolderRefused, kFailed };

// Writes `content` to a temporary file beside `target`, syncs it and renames
// it over `target`, then syncs the folder `folderFd` (-1 for none). `old` is
// the replaced file's status, whose permission bits (and owner, where
// allowed) the new file keeps; null for a new file, which gets 0666 less the
// umask. kFolderRefused when the folder takes no new file; no temporary file
// remains after a failure.
ReplaceResult ReplaceFile(const std::string& target, const std::string& content,
                          const struct stat* old, int folderFd) {
  std::string tempPath;
  UniqueFd fd = CreateTemporary(target, tempPath);
  if (!fd) {
    return (errno == EACCES || errno == EPERM || errno == EROFS) ? ReplaceResult::kFolderRefused
                                                                 : ReplaceResult::kFailed;
  }

  bool ok = true;
  if (old != nullptr) {
    // Keeping the owner only works for root or an owner changing the group
    // to one of its own; elsewhere the file simply becomes the writer's,
    // which is no reason to refuse the write.
    if (::fchown(fd.Get(), old->st_uid, old->st_gid) != 0) {
    }
    ok = ::fchmod(fd.Get(), old->st_mode & 07777) == 0;
  }
  ok = ok && WriteAll(fd.Get(), content.data(), content.size()) == 0 && ::fsync(fd.Get()) == 0;
  // A failed close can be the first word of a failed write.
  ok = fd.Close() == 0 && ok;
  ok = ok && ::rename(tempPath.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(tempPath.c_str());
    return ReplaceResult::kFailed;
  }

  // Make the rename itself durable. The new content is complete already, so
  // a failure here is not worth reporting.
  if (folderFd >= 0) ::fsync(folderFd);
  return ReplaceResult::kDone;
}

// Rewrites the file open as `fd` (read and write) where it stands: for a
// writable file in a folder that refuses new files, where no replace is
// possible. The room is reserved first, so that a full disk fails the write
// before the old content is touched.
bool RewriteInPlace(int fd, const std::string& content, off_t oldSize) {
  const off_t newSize = static_cast<off_t>(content.size());
  if (newSize > oldSize && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, newSize) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS) {
    return false;
  }
  return ::lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, content.data(), content.size()) == 0 &&
         ::ftruncate(fd, newSize) == 0 && ::fsync(fd) == 0;
}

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

void ReplaceContents(const std::string& path, const std::string& content) {
  const std::string failure = "Unable to save " + path + ". The file on disk was left as it was";
  // No FIFO, device or socket: a save replaces a file and never opens one.
  RefuseAsListing(path);
  const std::string target = FollowLinks(path);
  const std::string folder = FolderOf(target);
  struct stat old;
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) throw Exception(path + " is not a file");
  // The folder may let us rename over a file its owner has not let us write.
  if (exists && ::access(target.c_str(), W_OK) != 0) throw Exception(failure + ": " + std::strerror(errno));
  const UniqueFd folderFd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  switch (ReplaceFile(target, content, exists ? &old : nullptr, folderFd.Get())) {
    case ReplaceResult::kDone:
      return;
    case ReplaceResult::kFolderRefused: {
      // A writable file in a folder that takes no new file: rewritten where
      // it stands, its room reserved before anything is overwritten.
      if (exists) {
        const UniqueFd fd(::open(target.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (fd && RewriteInPlace(fd.Get(), content, old.st_size)) return;
      }
      throw Exception(failure + ": the folder takes no new file");
    }
    case ReplaceResult::kFailed:
      break;
  }
  throw Exception(failure);
}

}  // namespace ov
