// The text rules of a settings file in the Windows private-profile format
// ("[section]" headers and "key=value" lines): where a key's value is and how
// a write changes the text, as GetPrivateProfileString and
// WritePrivateProfileString do it. Strings in, strings out: no file is
// touched here, so the rules can be tested and fuzzed on text alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ov {

// Looks one key up in lines fed one at a time, so that a reader of a file
// need hold no more than the line being looked at.
// - Names match without regard to ASCII case; blanks (every byte up to 32)
//   around them are dropped, in the names asked for as in the text.
// - The value is the text after the first "=", without the blanks around it
//   and without one enclosing pair of matching '"' or '\'' quotes, cut to its
//   first 2047 bytes; backslashes are literal, bytes pass through unchanged.
// - Only the first section of a name is looked at.
// - A section header's name ends at its first ']'; lines that are neither
//   "[section]" nor "key=value" (comments, junk) are ignored.
class ProfileKeyLookup {
 public:
  // Keeps views of the names: they must outlive the lookup.
  ProfileKeyLookup(std::string_view section, std::string_view key);

  // Feeds the next line, its line end left out (an empty line between the
  // CR and the LF of a CR LF changes nothing). True once the search is over:
  // the key was found or its section has ended.
  bool Feed(std::string_view line);

  // The value, once Feed has found the key; nothing otherwise.
  const std::optional<std::string>& Value() const { return value_; }

 private:
  // A write walks the text with the same rules.
  friend std::string WithProfileValue(std::string_view, std::string_view, std::string_view,
                                      std::string_view);
  struct Line;  // what one line says
  enum class Step { kGoOn, kFoundKey, kPastSection };
  Step Advance(const Line& line);

  std::string_view section_;
  std::string_view key_;
  bool inSection_ = false;
  bool seenSection_ = false;
  bool atHeader_ = false;  // the line just fed was the header looked for
  std::optional<std::string> value_;
};

// The value of `key` in `section` of `text`, or nothing when the section or
// the key is missing. CR LF, a lone LF and a lone CR all end a line.
std::optional<std::string> FindProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key);

// `text` with `key` in `section` set to `value` (written as given):
// - an existing key keeps its spelling; only its line is rewritten;
// - a missing key goes after the last key line of the first section of its
//   name, or after its header when the section has none;
// - a missing section goes at the end, after a CR LF given to an unterminated
//   last line;
// - every other line stays byte for byte, line end included; lines written
//   here end in CR LF.
// The caller keeps CR and LF out of the names and the value.
std::string WithProfileValue(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view value);

}  // namespace ov
