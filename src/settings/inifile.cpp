// The settings file as its users see it: the text rules (profile_text), read
// from a file opened without blocking and within a size bound (bounded_read),
// written under the folder's lock (folder_lock) by the durable replace of
// platform/durable_replace.
#include "settings/inifile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string_view>
#include <utility>

#include "platform/durable_replace.h"
#include "platform/errors.h"
#include "platform/fd.h"
#include "platform/text.h"
#include "settings/bounded_read.h"
#include "settings/folder_lock.h"
#include "settings/profile_text.h"

namespace ov {

TIniFile::TIniFile(std::string path) : path_(std::move(path)) {}

const std::string& TIniFile::FileName() const { return path_; }

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
  struct stat st;
  const UniqueFd fd = OpenSettingsFile(path_, O_RDONLY, st);
  if (!fd) return def;

  ProfileKeyLookup lookup(section, key);
  LineReader reader(fd.Get());
  std::string_view line;
  while (reader.Next(line)) {
    if (lookup.Feed(line)) break;
  }
  return lookup.Value() ? *lookup.Value() : def;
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
  // Another writer that keeps the folder's lock past the wait is stopped or
  // stuck: the write fails, as to a file that takes no writing.
  if (lock.Busy()) throw failure;
  if (lock.Held()) RemoveStaleTemporaries(lock.FolderFd(), target.substr(folder.size()));

  std::string content;
  struct stat st;
  // Read and write access to the file itself: the folder may let us rename
  // over a file we may not write, which would override its owner's wish;
  // content we cannot read could not be carried over.
  const UniqueFd fd = OpenSettingsFile(target, O_RDWR, st);
  if (!fd && errno != ENOENT) throw failure;
  if (fd && !ReadAllBounded(fd.Get(), content, st.st_size)) throw failure;

  const std::string updated = WithProfileValue(content, section, key, value);
  try {
    ReplaceContents(target, updated);
  } catch (const EReplaceFailed& e) {
    // Left part-way, the message says what the file holds and where the
    // complete new contents are.
    if (!e.FileUntouched()) throw;
    throw failure;
  } catch (const Exception&) {
    throw failure;
  }
}

}  // namespace ov
