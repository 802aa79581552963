// A settings file in the Windows private-profile format ("[section]" headers
// and "key=value" lines), read and written the way Windows'
// GetPrivateProfileString / WritePrivateProfileString do it.
#pragma once

#include <string>

namespace ov {

class TIniFile {
 public:
  // Only records the path; touches no file, cannot fail.
  explicit TIniFile(std::string path);

  // The value of `key` in `section`, or `def` when the file, the section or
  // the key is missing. Never fails and never blocks: an unreadable file, a
  // path that is not a regular file (FIFO, device, socket, folder) and a file
  // larger than 16 MiB all give `def`. Memory grows with the longest line
  // looked at, not with the file.
  // - Names match without regard to ASCII case; blanks (every byte up to
  //   32: space, tab, vertical tab, form feed, ...) around them are dropped.
  // - The value is the text after the first "=", without the blanks around it
  //   and without one enclosing pair of matching '"' or '\'' quotes.
  // - Backslashes are literal; bytes pass through unchanged.
  // - A value longer than 2047 bytes comes back cut to its first 2047.
  // - A present key with an empty value reads as "", not as `def`.
  // - CR LF, a lone LF and a lone CR all end a line.
  // - A section header's name ends at its first ']'.
  // - If a section appears more than once, only the first one is looked at,
  //   as on Windows.
  // - Lines that are neither "[section]" nor "key=value" (comments starting
  //   with ';' or '#', junk) are ignored.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& def) const;

  // Sets `key` in `section`, creating the file, the section (at the end of the
  // file) or the key (after the last key line of its section) when missing;
  // only the first section of a name is ever written to. A missing folder is
  // created (with its parents, mode 0700). An existing key keeps its spelling
  // from the file; only its line is rewritten. Every other line stays byte
  // for byte as it was, line end included; lines this writes end in CR LF.
  // The value is written as given.
  // The file is replaced atomically (temporary file in the same folder,
  // fsync, rename), keeping its permission bits; a symbolic link is written
  // through to its target. Where the folder refuses new files but the file
  // itself is writable, the file is rewritten in place, since no temporary
  // file can be made beside it.
  // Writers of one folder's settings files take turns (a lock on the folder
  // around the whole read-modify-write), and each removes the temporary
  // files that killed writers left behind. A writer waits for the lock for
  // at most about 2 s (FolderLock::kPatience), never blocking: a holder that
  // keeps it longer makes the write fail as below.
  // Throws ov::Exception("Unable to write to " + FileName()) on failure; the
  // old file is then left untouched and no temporary file remains. A
  // section, key or value holding CR or LF always fails this way, as does a
  // path that is not a regular file or a file larger than 16 MiB.
  void WriteString(const std::string& section, const std::string& key,
                   const std::string& value);

  const std::string& FileName() const;

 private:
  std::string path_;
};

}  // namespace ov
