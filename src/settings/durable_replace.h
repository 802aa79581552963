// Replacing a settings file durably: the file is at every moment either the
// old one or the new one, never a truncated mix, and what a killed writer
// leaves behind is cleared away by the next.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace ov {

// The folder part of `path`, ending in "/"; empty for a bare name.
std::string FolderOf(const std::string& path);

// The file a path finally names once its symbolic links are followed, so
// that the rename replaces the target and leaves the link in place. A path
// whose links run too deep is returned as it stands; stat() then fails on it.
std::string FollowLinks(std::string path);

// Creates `folder` and its missing parents, for the owner alone (0700): a
// per-user settings folder (~/.config/octaview) need not exist before the
// first write. True when the folder is there afterwards.
bool MakeFolders(const std::string& folder);

// Removes, from the folder open as `folderFd`, the temporary files that
// writers of `base` killed between creating and renaming them left behind.
// Only while holding the folder's lock: then no writer can be using one.
void RemoveStaleTemporaries(int folderFd, const std::string& base);

enum class ReplaceResult { kDone, kFolderRefused, kFailed };

// Writes `content` to a temporary file beside `target`, syncs it and renames
// it over `target`, then syncs the folder `folderFd` (-1 for none). `old` is
// the replaced file's status, whose permission bits (and owner, where
// allowed) the new file keeps; null for a new file, which gets 0666 less the
// umask. kFolderRefused when the folder takes no new file; no temporary file
// remains after a failure.
ReplaceResult ReplaceFile(const std::string& target, const std::string& content,
                          const struct stat* old, int folderFd);

// Rewrites the file open as `fd` (read and write) where it stands: for a
// writable file in a folder that refuses new files, where no replace is
// possible. The room is reserved first, so that a full
// disk fails the write before the old content is touched.
bool RewriteInPlace(int fd, const std::string& content, off_t oldSize);

}  // namespace ov
