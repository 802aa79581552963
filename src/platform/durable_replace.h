// Replacing a file's contents durably, for the settings file and the
// Notepad alike: the file is at every moment either the old one or the new
// one, never a truncated mix, and what a killed writer leaves behind is
// cleared away by the next.
#pragma once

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

// Replaces the contents of the file at `path` (its symbolic links followed,
// so that a link stays a link) with `content`, or creates it. Writes a
// temporary file beside it, syncs it and renames it over the file, keeping
// its permission bits (and owner, where allowed); a writable file in a
// folder that takes no new file is rewritten where it stands instead, its
// room reserved before anything is overwritten. A FIFO, device or socket is
// refused without being opened (ENotAFile). Throws Exception, in the words
// "Unable to save PATH. The file on disk was left as it was: REASON", when
// it fails; no temporary file remains then.
void ReplaceContents(const std::string& path, const std::string& content);

}  // namespace ov
