// The settings file's text rules, on the text alone: the input is the
// file's bytes. For any text:
// - looking up the three keys, names taken from the text and odd names never
//   fails, gives at most 2047 bytes, ignores the case of the names, and gives
//   the same whether the text is looked at whole or fed a line at a time, cut
//   at every CR and at every LF as a file is read;
// - writing a one-line value (made from the text's last line), then looking
//   it up, gives the value back, and leaves the other two keys reading as
//   before;
// - a write changes only its own key line, or adds the section header and
//   key line (and a line end to an unterminated last line); every other
//   line of the text stays byte for byte.
// Files, descriptors and temporary files are the unit tests' part
// (tests/settings).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "settings/profile_text.h"

namespace {

constexpr std::size_t kMaxValue = 2047;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "settings: %s\n", what.c_str());
  std::abort();
}

std::string FlipCase(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return s;
}

// The lookup as a file reader drives it: fed the text a line at a time, cut
// at every CR and at every LF, so CR LF gives an empty line between.
std::optional<std::string> FedLineByLine(const std::string& text, const std::string& section,
                                         const std::string& key) {
  ov::ProfileKeyLookup lookup(section, key);
  std::size_t pos = 0;
  for (;;) {
    const std::size_t end = text.find_first_of("\r\n", pos);
    const std::size_t stop = end == std::string::npos ? text.size() : end;
    if ((stop > pos || end != std::string::npos) && lookup.Feed(std::string_view(text).substr(pos, stop - pos))) break;
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return lookup.Value();
}

// Looks one key up the ways that must agree; gives the value, or `missing`
// set when the key is absent.
std::string ReadChecked(const std::string& text, const std::string& section, const std::string& key, bool& missing) {
  const std::string where = "[" + ov::Shown(section) + "] " + ov::Shown(key);
  std::optional<std::string> whole, flipped, fed;
  try {
    whole = ov::FindProfileValue(text, section, key);
    flipped = ov::FindProfileValue(text, FlipCase(section), FlipCase(key));
    fed = FedLineByLine(text, section, key);
  } catch (const std::exception& e) {
    Fail("looking up " + where + " failed: " + e.what());
  }
  missing = !whole;
  if (whole && whole->size() > kMaxValue) Fail(where + ": value longer than 2047");
  if (flipped != whole) Fail(where + ": the case of the names matters");
  if (fed != whole) {
    Fail(where + ": fed line by line it reads '" + (fed ? ov::Shown(*fed) : std::string("<missing>")) + "', whole '" +
         (whole ? ov::Shown(*whole) : std::string("<missing>")) + "'");
  }
  return whole ? *whole : std::string();
}

// The file's lines, each with its line end: CR LF, a lone LF or a lone CR.
std::vector<std::string> Lines(const std::string& content) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < content.size()) {
    std::size_t end = content.find_first_of("\r\n", pos);
    if (end == std::string::npos) {
      end = content.size();
    } else if (content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n') {
      end += 2;
    } else {
      end += 1;
    }
    lines.push_back(content.substr(pos, end - pos));
    pos = end;
  }
  return lines;
}

bool Terminated(const std::string& line) {
  return !line.empty() && (line.back() == '\n' || line.back() == '\r');
}

// Every control character around a name counts as a blank, as on Windows.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// The name of a "name=..." line, blanks dropped.
std::string KeyNameOf(const std::string& line) {
  const std::size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : Trim(line.substr(0, eq));
}

// Names match without regard to ASCII case.
bool CaseEqual(const std::string& a, const std::string& b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Everything but the written key's line stays: the new file is the old one
// with at most one line replaced by "name=value" (name as spelt there),
// or with the section header, blank lines and the key line added, and an
// unterminated last line given its CR LF.
void CheckOnlyOwnLineChanged(const std::string& before, const std::string& after, const std::string& section,
                             const std::string& key, const std::string& value) {
  const std::vector<std::string> oldLines = Lines(before), newLines = Lines(after);
  std::size_t head = 0;
  while (head < oldLines.size() && head < newLines.size() && oldLines[head] == newLines[head]) ++head;
  std::size_t tail = 0;
  while (tail < oldLines.size() - head && tail < newLines.size() - head &&
         oldLines[oldLines.size() - 1 - tail] == newLines[newLines.size() - 1 - tail]) {
    ++tail;
  }
  const std::vector<std::string> gone(oldLines.begin() + static_cast<std::ptrdiff_t>(head),
                                      oldLines.end() - static_cast<std::ptrdiff_t>(tail));
  std::vector<std::string> added(newLines.begin() + static_cast<std::ptrdiff_t>(head),
                                 newLines.end() - static_cast<std::ptrdiff_t>(tail));
  const std::string where = "writing [" + section + "] " + key + "=" + ov::Shown(value) + ": ";
  if (gone.size() > 1) Fail(where + "changed more than one line of the file");
  if (gone.size() == 1) {
    const std::string& old = gone[0];
    if (!Terminated(old)) {
      // The unterminated last line: kept, with a line end, before the new lines.
      if (added.empty() || added[0] != old + "\r\n") {
        // ... or it was the key's own line.
        if (added.size() != 1 || !CaseEqual(KeyNameOf(old), key) || added[0] != KeyNameOf(old) + "=" + value + "\r\n") {
          Fail(where + "changed the unterminated last line '" + ov::Shown(old) + "'");
        }
        return;
      }
      added.erase(added.begin());
    } else {
      if (added.size() != 1 || !CaseEqual(KeyNameOf(old), key) || added[0] != KeyNameOf(old) + "=" + value + "\r\n") {
        Fail(where + "replaced the line '" + ov::Shown(old) + "'");
      }
      return;
    }
  }
  int keyLines = 0;
  for (const std::string& line : added) {
    if (line == key + "=" + value + "\r\n") {
      ++keyLines;
    } else if (line != "[" + section + "]\r\n" && line != "\r\n") {
      Fail(where + "added the line '" + ov::Shown(line) + "'");
    }
  }
  if (keyLines > 1 || (keyLines == 0 && !added.empty())) Fail(where + "added lines without exactly one key line");
}

// A one-line value from the file's last line: no CR, LF or NUL, nothing
// below 33 and no quotation mark at either end, at most 2047 bytes.
std::string ValueFrom(const std::string& content) {
  const std::vector<std::string> lines = Lines(content);
  std::string v;
  if (!lines.empty()) {
    for (char c : lines.back()) {
      if (c != '\r' && c != '\n' && c != '\0') v += c;
    }
  }
  auto edge = [](char c) { return static_cast<unsigned char>(c) <= 32 || c == '"' || c == '\''; };
  while (!v.empty() && edge(v.front())) v.erase(v.begin());
  while (!v.empty() && edge(v.back())) v.pop_back();
  if (v.size() > kMaxValue) v.resize(kMaxValue);
  while (!v.empty() && edge(v.back())) v.pop_back();
  return v.empty() ? std::string("/home/me/data.bin") : v;
}

// Names to read besides the three keys: each line's apparent section or
// key name, and a few that no sane file holds.
std::vector<std::pair<std::string, std::string>> OddNames(const std::string& content) {
  std::vector<std::pair<std::string, std::string>> names = {
      {"", ""},          {" ", " "},           {"Files", ""},       {"", "Input"},   {"[Files]", "Input"},
      {"Files", "Input="}, {"Files\n", "Input"}, {"Files", "Input\r"}, {"=", "="},    {"]", "["},
      {std::string(3000, 'F'), "Input"},        {"Options", std::string(3000, 'E')},
  };
  std::string section = "Files";
  int budget = 8;
  for (const std::string& raw : Lines(content)) {
    if (budget-- == 0) break;
    std::string line = raw;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    line = Trim(line);
    if (!line.empty() && line[0] == '[') {
      const std::size_t close = line.find(']');
      section = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    } else if (line.find('=') != std::string::npos) {
      names.emplace_back(section, KeyNameOf(line));
    }
  }
  return names;
}

struct Key {
  const char* section;
  const char* key;
};
constexpr Key kKeys[] = {{"Files", "Input"}, {"Files", "Output"}, {"Options", "Editor"}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);

  std::string values[3];
  bool missing[3];
  for (int i = 0; i < 3; ++i) values[i] = ReadChecked(content, kKeys[i].section, kKeys[i].key, missing[i]);
  for (const auto& [section, key] : OddNames(content)) {
    bool absent;
    ReadChecked(content, section, key, absent);
  }

  // Each key in turn: written, read back, the others unchanged.
  const std::string value = ValueFrom(content);
  std::string before = content;
  for (int i = 0; i < 3; ++i) {
    std::string after;
    try {
      after = ov::WithProfileValue(before, kKeys[i].section, kKeys[i].key, value);
    } catch (const std::exception& e) {
      Fail(std::string("writing failed: ") + e.what());
    }
    CheckOnlyOwnLineChanged(before, after, kKeys[i].section, kKeys[i].key, value);
    values[i] = value;
    missing[i] = false;
    for (int j = 0; j < 3; ++j) {
      bool absent;
      const std::string got = ReadChecked(after, kKeys[j].section, kKeys[j].key, absent);
      if (absent != missing[j] || (!absent && got != values[j])) {
        Fail(std::string("after writing ") + kKeys[i].key + "=" + ov::Shown(value) + ", " + kKeys[j].key + " reads '" +
             (absent ? std::string("<missing>") : ov::Shown(got)) + "', not '" +
             (missing[j] ? std::string("<missing>") : ov::Shown(values[j])) + "'");
      }
    }
    before = after;
  }
  return 0;
}
