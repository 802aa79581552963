// Replacing a file's contents durably, for the settings file and the
// Notepad alike: a save changes what the file holds and nothing else about
// it (hard links, owner, group, mode, ACLs, extended attributes), and a
// failure leaves it as it was or says exactly what state it is in. What a
// killed writer leaves behind is cleared away by the next save.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "platform/errors.h"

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

// A file's extended attributes (POSIX ACLs among them), by name, sorted.
using ExtendedAttributes = std::vector<std::pair<std::string, std::string>>;

// What a file is besides its contents, as recorded while it was there.
struct FileAttributes {
  bool recorded = false;
  mode_t mode = 0;  // the permission, set-ID and sticky bits
  uid_t owner = 0;
  gid_t group = 0;
  ExtendedAttributes extended;
};

// Records what the file open as `fd` is: its mode, owner, group and extended
// attributes (ACLs among them). Not recorded when it cannot be read whole.
// An editor records it at open, for ReplaceContents to give a file that was
// deleted meanwhile.
FileAttributes RecordAttributes(int fd);

// The complete new contents of `path` kept by an in-place save that was
// stopped part-way (killed, a power cut, a failed write): then the file
// holds new bytes up to some point and old ones after it. "" when there is
// none. The copy is this user's regular file, beside the file (a hidden
// ".NAME.interrupted-save") or, when its folder takes no new file, in
// $TMPDIR; the next save that completes removes it. Links in `path` are
// followed, as ReplaceContents follows them.
std::string FindInterruptedSave(const std::string& path);

// Takes the next `n` bytes of the new contents.
using ContentSink = std::function<void(const char* data, std::size_t n)>;
// Hands the whole new contents, in order, to the sink it is given, in
// pieces of any size. It may read them from the very file being replaced:
// that file is not touched until the producer has returned. It may throw;
// an Exception it throws becomes the reason of the EReplaceFailed.
using ContentProducer = std::function<void(const ContentSink& put)>;

// A save that failed. Its message names the file and says what state the
// file is in:
//   "Unable to save PATH. The file on disk was left as it was: REASON"
// or, when the file was being rewritten in place and the rewrite stopped
// part-way, which of its bytes are new and where the complete new contents
// are kept.
class EReplaceFailed : public Exception {
 public:
  EReplaceFailed(std::string message, bool untouched, std::string keptCopy)
      : Exception(std::move(message)), untouched_(untouched), keptCopy_(std::move(keptCopy)) {}
  // True when the file on disk is exactly as it was before the save.
  bool FileUntouched() const { return untouched_; }
  // The temporary file that holds the complete new contents when the file
  // was left part-way; empty otherwise (no temporary file remains then).
  const std::string& KeptCopy() const { return keptCopy_; }

 private:
  bool untouched_;
  std::string keptCopy_;
};

// Replaces the contents of the file at `path` with the `size` bytes that
// `produce` hands over, or creates the file (0666 less the umask). Symbolic
// links are followed: the link stays, its target gets the contents. A FIFO,
// device or socket is refused without being opened (ENotAFile); a folder
// fails as "PATH is not a file".
//
// The new contents first go to a temporary file, written in full and
// synced: an unnamed one (O_TMPFILE) where the file system makes them,
// named only at the end, so that a save killed meanwhile leaves nothing
// behind; else a hidden ".NAME.PID-N.tmp", which a later save clears away
// once its writer is gone. Then, when everything the file is can be carried
// over to it (the file has one name, the owner and group, every extended
// attribute, which includes POSIX ACLs, and the mode, set-ID bits included,
// checked once set), the temporary file is renamed over the file: at every
// moment the path names the old file or the new one. Otherwise (a second
// hard link, another user's file, an attribute or a set-ID bit this user
// may not set, a folder that takes no new file, a file the rename cannot
// replace because it is mounted over, EBUSY, or on another file system,
// EXDEV) the file is rewritten where it stands, keeping its inode and all it
// is: after checking that the disk has room, the temporary file (beside it,
// or in $TMPDIR when its folder takes no new file) is given the name
// FindInterruptedSave looks for and copied over it, it is cut to the new
// length and synced.
//
// A file that is not there (deleted since it was opened) is made anew with
// `whenGone` when that was recorded (its mode, owner where allowed,
// extended attributes and ACLs), else with 0666 less the umask.
//
// The path is looked up when called: a file that another program put there
// since the caller read it is the one replaced. Throws EReplaceFailed.
// Returns what the save could not keep, for the user to be told (the
// contents are saved): "" normally, or a sentence such as "Its set-group-ID
// bit could not be kept: ..." when writing over it cleared a set-ID bit that
// this user may not set again.
std::string ReplaceContents(const std::string& path, std::uint64_t size, const ContentProducer& produce,
                            const FileAttributes& whenGone = {});

// The same for contents already in memory.
std::string ReplaceContents(const std::string& path, const std::string& content, const FileAttributes& whenGone = {});

// Makes the file `path`, which does not exist yet, with what `fill` writes
// to the descriptor it is given (open for reading and writing, at offset
// 0), with mode 0666 less the umask. The contents go to a temporary file
// beside it, which takes the name once written in full and synced, so that
// the name never holds a file half written; a file that another program
// made under that name meanwhile is never replaced. What `fill` throws
// passes through with the temporary file removed; a failure of its own
// throws EReplaceFailed, no file made.
void WriteNewFile(const std::string& path, const std::function<void(int fd)>& fill);

}  // namespace ov
