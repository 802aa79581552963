#include "settings/profile_text.h"

#include <cstddef>

#include "platform/text.h"

namespace ov {

namespace {

// Windows hands values back through a 2048-byte buffer, terminator included.
constexpr std::size_t kMaxValueLength = 2047;

constexpr std::string_view kLineEnd = "\r\n";

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Windows takes every control character around names and values for a blank
// (vertical tab and form feed too), and so does the rest of this program.
// CR and LF never reach Trim: they end lines.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlankChar(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlankChar(s.back())) s.remove_suffix(1);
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

// Length of the line end at `pos` in `text`: CR LF, a lone LF or a lone CR
// (which Windows takes for a line end too); 0 when `pos` holds none.
std::size_t LineEndLength(std::string_view text, std::size_t pos) {
  if (pos >= text.size() || !IsLineEnd(text[pos])) return 0;
  return (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
}

// End of the line text that starts at `pos`: its first CR or LF, or the end.
std::size_t TextEnd(std::string_view text, std::size_t pos) {
  while (pos < text.size() && !IsLineEnd(text[pos])) ++pos;
  return pos;
}

}  // namespace

struct ProfileKeyLookup::Line {
  LineKind kind = LineKind::kOther;
  std::string_view name;   // section or key name, blanks dropped
  std::string_view value;  // key lines: text after the first "=", blanks dropped

  explicit Line(std::string_view text) {
    text = Trim(text);
    if (text.empty() || text.front() == ';' || text.front() == '#') return;

    if (text.front() == '[') {
      // Windows ends the name at the first ']', so "[Files] ; was [Old]" is
      // the section Files.
      const std::size_t close = text.find(']');
      if (close == std::string_view::npos) return;
      kind = LineKind::kSection;
      name = Trim(text.substr(1, close - 1));
      return;
    }

    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) return;
    const std::string_view keyName = Trim(text.substr(0, eq));
    if (keyName.empty()) return;
    kind = LineKind::kKey;
    name = keyName;
    value = Trim(text.substr(eq + 1));
  }
};

ProfileKeyLookup::ProfileKeyLookup(std::string_view section, std::string_view key)
    : section_(Trim(section)), key_(Trim(key)) {}

// Windows reads and writes a key only in the first section of its name; a
// later section of the same name is never looked at.
ProfileKeyLookup::Step ProfileKeyLookup::Advance(const Line& line) {
  if (line.kind == LineKind::kSection) {
    if (inSection_) {
      inSection_ = false;
      return Step::kPastSection;
    }
    if (!seenSection_ && SameName(line.name, section_)) {
      inSection_ = seenSection_ = true;
      atHeader_ = true;
    }
    return Step::kGoOn;
  }
  atHeader_ = false;
  if (inSection_ && line.kind == LineKind::kKey && SameName(line.name, key_)) {
    return Step::kFoundKey;
  }
  return Step::kGoOn;
}

bool ProfileKeyLookup::Feed(std::string_view text) {
  if (value_) return true;
  const Line line(text);
  switch (Advance(line)) {
    case Step::kGoOn:
      return false;
    case Step::kPastSection:
      return true;
    case Step::kFoundKey:
      break;
  }
  std::string_view value = line.value;
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  if (value.size() > kMaxValueLength) value = value.substr(0, kMaxValueLength);
  value_ = std::string(value);
  return true;
}

std::optional<std::string> FindProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key) {
  ProfileKeyLookup lookup(section, key);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = TextEnd(text, pos);
    if (lookup.Feed(text.substr(pos, end - pos))) break;
    pos = end + LineEndLength(text, end);
  }
  return lookup.Value();
}

std::string WithProfileValue(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view value) {
  ProfileKeyLookup finder(section, key);
  // Where a new key goes: after the last key line of the section, or after
  // its header when it has none.
  std::size_t insertAt = std::string_view::npos;
  bool insertNeedsLineEnd = false;
  bool lastTerminated = true;

  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t textEnd = TextEnd(text, pos);
    const std::size_t endLength = LineEndLength(text, textEnd);
    const std::size_t lineEnd = textEnd + endLength;
    const ProfileKeyLookup::Line line(text.substr(pos, textEnd - pos));
    lastTerminated = endLength != 0;

    const ProfileKeyLookup::Step step = finder.Advance(line);
    if (step == ProfileKeyLookup::Step::kFoundKey) {
      // Only this line is rewritten; the key keeps its spelling.
      std::string out(text.substr(0, pos));
      out.append(line.name).append("=").append(value).append(kLineEnd);
      out.append(text.substr(lineEnd));
      return out;
    }
    if (step == ProfileKeyLookup::Step::kPastSection) break;
    if (finder.atHeader_ || (finder.inSection_ && line.kind == LineKind::kKey)) {
      insertAt = lineEnd;
      insertNeedsLineEnd = endLength == 0;
    }
    pos = lineEnd;
  }

  std::string added;
  if (insertAt == std::string_view::npos) {
    // A line with no line end (the last one of the text) gets one before
    // anything goes after it.
    insertAt = text.size();
    insertNeedsLineEnd = !lastTerminated;
    added.append("[").append(finder.section_).append("]").append(kLineEnd);
  }
  added.append(finder.key_).append("=").append(value).append(kLineEnd);

  std::string out(text.substr(0, insertAt));
  if (insertNeedsLineEnd) out.append(kLineEnd);
  out.append(added);
  out.append(text.substr(insertAt));
  return out;
}

}  // namespace ov
