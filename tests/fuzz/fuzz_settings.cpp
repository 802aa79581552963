// The settings file: the input is the file's bytes. For any file:
// - ReadString of the three keys, and of names taken from the file and of odd
//   names, never fails, gives at most 2047 bytes, gives the default exactly
//   when the key is missing (whatever that default is) and ignores the case
//   of the names;
// - WriteString of a one-line value (made from the file's last line), then
//   ReadString, gives the value back, and leaves the other two keys reading
//   as before;
// - a write changes only its own key line, or adds the section header and
//   key line (and a line end to an unterminated last line); every other
//   line of the file stays byte for byte;
// - no descriptor and no temporary file outlives a call.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "settings/inifile.h"

namespace {

constexpr std::size_t kMaxValue = 2047;

std::string folder;
std::string iniPath;

// Removes the folder with whatever a faulty write left in it; also on the
// way out of a failed check, so that findings leave nothing in /dev/shm.
void RemoveFolder() {
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* e = readdir(dir)) {
      if (e->d_name[0] != '.' || (e->d_name[1] != '\0' && (e->d_name[1] != '.' || e->d_name[2] != '\0'))) {
        unlinkat(dirfd(dir), e->d_name, 0);
      }
    }
    closedir(dir);
  }
  rmdir(folder.c_str());
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "settings: %s\n", what.c_str());
  RemoveFolder();
  std::abort();
}

std::string Shown(const std::string& s) {
  std::string out;
  for (unsigned char c : s.substr(0, 200)) {
    char buf[8];
    std::snprintf(buf, sizeof buf, c >= 32 && c < 127 ? "%c" : "\\x%02X", c);
    out += buf;
  }
  return out + (s.size() > 200 ? "..." : "");
}

std::vector<std::string> Entries() {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) Fail("cannot list the folder");
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

int OpenDescriptors() {
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) Fail("cannot list /proc/self/fd");
  while (const dirent* e = readdir(dir)) {
    if (e->d_name[0] != '.') ++count;
  }
  closedir(dir);
  return count - 1;  // the listing's own descriptor
}

void CheckNothingLeft(int descriptors, const char* after) {
  if (OpenDescriptors() != descriptors) Fail(std::string("a descriptor outlived ") + after);
  const std::vector<std::string> names = Entries();
  if (names.size() != 1 || names[0] != "Octaview.INI") {
    std::string list;
    for (const std::string& n : names) list += " '" + Shown(n) + "'";
    Fail(std::string("files left after ") + after + ":" + list);
  }
}

void WriteFileBytes(const std::string& bytes) {
  const int fd = open(iniPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || close(fd) != 0) {
    Fail("cannot write the input file");
  }
}

std::string ReadFileBytes() {
  std::string out;
  const int fd = open(iniPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("the settings file is gone");
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  close(fd);
  return out;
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

// Reads one key the ways that must agree; gives the value, or `missing`
// set when the key is absent.
std::string ReadChecked(const ov::TIniFile& ini, const std::string& section, const std::string& key, bool& missing) {
  // Two defaults no value can equal: longer than any value read.
  const std::string defA(kMaxValue + 1, 'a'), defB(kMaxValue + 2, 'b');
  std::string a, b, flipped;
  try {
    a = ini.ReadString(section, key, defA);
    b = ini.ReadString(section, key, defB);
    flipped = ini.ReadString(FlipCase(section), FlipCase(key), defA);
  } catch (const std::exception& e) {
    Fail("ReadString [" + Shown(section) + "] " + Shown(key) + " failed: " + e.what());
  }
  missing = a == defA;
  if (missing != (b == defB)) Fail("ReadString [" + Shown(section) + "] " + Shown(key) + ": presence depends on the default");
  if (!missing && a != b) Fail("ReadString [" + Shown(section) + "] " + Shown(key) + ": value depends on the default");
  if (!missing && a.size() > kMaxValue) Fail("ReadString [" + Shown(section) + "] " + Shown(key) + ": value longer than 2047");
  if (flipped != a) Fail("ReadString [" + Shown(section) + "] " + Shown(key) + ": the case of the names matters");
  return a;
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
  const std::string where = "writing [" + section + "] " + key + "=" + Shown(value) + ": ";
  if (gone.size() > 1) Fail(where + "changed more than one line of the file");
  if (gone.size() == 1) {
    const std::string& old = gone[0];
    if (!Terminated(old)) {
      // The unterminated last line: kept, with a line end, before the new lines.
      if (added.empty() || added[0] != old + "\r\n") {
        // ... or it was the key's own line.
        if (added.size() != 1 || !CaseEqual(KeyNameOf(old), key) || added[0] != KeyNameOf(old) + "=" + value + "\r\n") {
          Fail(where + "changed the unterminated last line '" + Shown(old) + "'");
        }
        return;
      }
      added.erase(added.begin());
    } else {
      if (added.size() != 1 || !CaseEqual(KeyNameOf(old), key) || added[0] != KeyNameOf(old) + "=" + value + "\r\n") {
        Fail(where + "replaced the line '" + Shown(old) + "'");
      }
      return;
    }
  }
  int keyLines = 0;
  for (const std::string& line : added) {
    if (line == key + "=" + value + "\r\n") {
      ++keyLines;
    } else if (line != "[" + section + "]\r\n" && line != "\r\n") {
      Fail(where + "added the line '" + Shown(line) + "'");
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

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string tmpl = std::string(base) + "/octaview-fuzz.XXXXXX";
  if (mkdtemp(tmpl.data()) == nullptr) Fail("cannot make a folder");
  folder = tmpl;
  iniPath = folder + "/Octaview.INI";
  std::atexit(RemoveFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);
  WriteFileBytes(content);
  const int descriptors = OpenDescriptors();
  ov::TIniFile ini(iniPath);

  std::string values[3];
  bool missing[3];
  for (int i = 0; i < 3; ++i) values[i] = ReadChecked(ini, kKeys[i].section, kKeys[i].key, missing[i]);
  for (const auto& [section, key] : OddNames(content)) {
    bool absent;
    ReadChecked(ini, section, key, absent);
  }
  if (ReadFileBytes() != content) Fail("reading changed the file");
  CheckNothingLeft(descriptors, "the reads");

  // Each key in turn: written, read back, the others unchanged.
  const std::string value = ValueFrom(content);
  std::string before = content;
  for (int i = 0; i < 3; ++i) {
    try {
      ini.WriteString(kKeys[i].section, kKeys[i].key, value);
    } catch (const std::exception& e) {
      Fail(std::string("WriteString failed: ") + e.what());
    }
    CheckNothingLeft(descriptors, "a write");
    const std::string after = ReadFileBytes();
    CheckOnlyOwnLineChanged(before, after, kKeys[i].section, kKeys[i].key, value);
    values[i] = value;
    missing[i] = false;
    for (int j = 0; j < 3; ++j) {
      bool absent;
      const std::string got = ReadChecked(ini, kKeys[j].section, kKeys[j].key, absent);
      if (absent != missing[j] || (!absent && got != values[j])) {
        Fail(std::string("after writing ") + kKeys[i].key + "=" + Shown(value) + ", " + kKeys[j].key + " reads '" +
             (absent ? std::string("<missing>") : Shown(got)) + "', not '" +
             (missing[j] ? std::string("<missing>") : Shown(values[j])) + "'");
      }
    }
    before = after;
  }
  CheckNothingLeft(descriptors, "the writes");
  return 0;
}
