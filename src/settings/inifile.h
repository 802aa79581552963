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
  // the key is missing. Never fails: an unreadable file gives `def`.
  // - Names match without regard to ASCII case; blanks around them are dropped.
  // - The value is the text after the first "=", without the blanks around it
  //   and without one enclosing pair of matching '"' or '\'' quotes.
  // - Backslashes are literal; bytes pass through unchanged.
  // - A value longer than 2047 bytes comes back cut to its first 2047.
  // - A present key with an empty value reads as "", not as `def`.
  // - If a section appears more than once, the first matching key in file
  //   order wins.
  // - Lines that are neither "[section]" nor "key=value" (comments starting
  //   with ';' or '#', junk) are ignored.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& def) const;

  // Sets `key` in `section`, creating the file, the section (at the end of the
  // file) or the key (after the last key line of its section) when missing.
  // An existing key keeps its spelling from the file; only its line is
  // rewritten. Every other line stays byte for byte as it was, line end
  // included; lines this writes end in CR LF. The value is written as given.
  // The file is replaced atomically (temporary file in the same folder,
  // fsync, rename), keeping its permission bits; a symbolic link is written
  // through to its target.
  // Throws ov::Exception("Unable to write to " + FileName()) on failure; the
  // old file is then left untouched and no temporary file remains.
  void WriteString(const std::string& section, const std::string& key,
                   const std::string& value);

  const std::string& FileName() const;

 private:
  std::string path_;
};

}  // namespace ov
