#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "settings/appdir.h"
#include "settings/inifile.h"
#include "support/as_nobody.h"
#include "support/in_child.h"
#include "support/lock_holder.h"
#include "support/socket_file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kDefault = "<default>";

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Spit(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ToCrLf(const std::string& lf) {
  std::string out;
  for (char c : lf) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// A fresh folder per test, open to everyone (see support/temp_dir.h).
using TempFolder = ov::test::TempDir;

// ---------------------------------------------------------------------------
// Reading

// Written with LF here; the tests run it with LF and with CR LF line ends.
const char kFixture[] =
    "; kept by hand\n"
    "Orphan=before any section\n"
    "[Window]\n"
    "Left=10\n"
    "  Top  =  20  \n"
    "Width=\t30\t\n"
    "Empty=\n"
    "Blank=   \n"
    "Eq=a=b=c\n"
    "Dq=\"  quoted  \"\n"
    "Sq='single'\n"
    "Twice=\"\"x\"\"\n"
    "Mixed=\"half'\n"
    "Lone=\"\n"
    "Path=C:\\Temp\\new\\file.bin\n"
    "Tail=\\\n"
    "junk line without equals\n"
    "; Commented=1\n"
    "=no name\n"
    "\n"
    "[Other]\n"
    "left=99\n"
    "[window]\n"
    "Left=second section must not win\n"
    "Extra=only in the second section\n"
    "[Bytes]\n"
    "High=\xC3\xA9\xFF\x80\n"
    "Last=no line end";

struct ReadCase {
  const char* section;
  const char* key;
  std::string expected;
};

const ReadCase kReadCases[] = {
    {"Window", "Left", "10"},
    {"WINDOW", "left", "10"},
    {"wInDoW", "LEFT", "10"},
    {"Window", "Top", "20"},
    {"Window", "Width", "30"},
    {"Window", "Empty", ""},
    {"Window", "Blank", ""},
    {"Window", "Eq", "a=b=c"},
    {"Window", "Dq", "  quoted  "},
    {"Window", "Sq", "single"},
    {"Window", "Twice", "\"x\""},
    {"Window", "Mixed", "\"half'"},
    {"Window", "Lone", "\""},
    {"Window", "Path", "C:\\Temp\\new\\file.bin"},
    {"Window", "Tail", "\\"},
    // Only the first section of a name is looked at, as on Windows.
    {"Window", "Extra", kDefault},
    {"Other", "LEFT", "99"},
    {"Bytes", "High", "\xC3\xA9\xFF\x80"},
    {"Bytes", "Last", "no line end"},
    {"Window", "Missing", kDefault},
    {"Window", "junk line without equals", kDefault},
    {"Window", "Commented", kDefault},
    {"Nowhere", "Left", kDefault},
    {"Other", "Top", kDefault},
};

class IniReadTest : public ::testing::TestWithParam<bool> {};

TEST_P(IniReadTest, FollowsTheProfileRules) {
  const bool crlf = GetParam();
  TempFolder dir;
  const std::string path = dir / "Octaview.INI";
  Spit(path, crlf ? ToCrLf(kFixture) : std::string(kFixture));
  const ov::TIniFile ini(path);
  for (const ReadCase& c : kReadCases) {
    EXPECT_EQ(ini.ReadString(c.section, c.key, kDefault), c.expected)
        << "[" << c.section << "] " << c.key;
  }
}

INSTANTIATE_TEST_SUITE_P(LineEnds, IniReadTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "CrLf" : "LfOnly"; });

TEST(IniRead, CrLfFileFromAnotherProgram) {
  TempFolder dir;
  const std::string path = dir / "Octaview.INI";
  Spit(path, "[Settings]\r\nFont=Courier New\r\nLastFile=D:\\data\\a.bin\r\n\r\n");
  const ov::TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("Settings", "Font", kDefault), "Courier New");
  EXPECT_EQ(ini.ReadString("Settings", "LastFile", kDefault), "D:\\data\\a.bin");
}

TEST(IniRead, UnreadableFileGivesTheDefault) {
  TempFolder dir;
  EXPECT_EQ(ov::TIniFile(dir / "absent.ini").ReadString("A", "B", kDefault), kDefault);
  EXPECT_EQ(ov::TIniFile(dir / "no/folder.ini").ReadString("A", "B", kDefault), kDefault);
  // A folder opens but cannot be read as a file.
  EXPECT_EQ(ov::TIniFile(dir.Path()).ReadString("A", "B", kDefault), kDefault);
  EXPECT_FALSE(Exists(dir / "absent.ini")) << "reading must not create the file";
}

TEST(IniRead, LongValuesAreCutTo2047Bytes) {
  const std::string exact(2047, 'x');
  std::string longer;
  for (int i = 0; i < 3000; ++i) longer += static_cast<char>('a' + i % 26);
  const struct {
    std::string stored;
    std::string expected;
  } cases[] = {
      {exact, exact},
      {exact + "y", exact},
      {longer, longer.substr(0, 2047)},
      {"\"" + exact + "\"", exact},
      {"\"" + longer + "\"", longer.substr(0, 2047)},
  };
  TempFolder dir;
  const std::string path = dir / "Octaview.INI";
  for (const auto& c : cases) {
    Spit(path, "[S]\r\nK=" + c.stored + "\r\n");
    const std::string got = ov::TIniFile(path).ReadString("S", "K", kDefault);
    EXPECT_EQ(got.size(), c.expected.size());
    EXPECT_EQ(got, c.expected);
  }
}

TEST(IniFile, ConstructorOnlyRecordsThePath) {
  TempFolder dir;
  const std::string path = dir / "Octaview.INI";
  const ov::TIniFile ini(path);
  EXPECT_EQ(ini.FileName(), path);
  EXPECT_TRUE(Names(dir.Path()).empty());
}

// ---------------------------------------------------------------------------
// Writing

TEST(IniWrite, WindowsPathRoundTrip) {
  TempFolder dir;
  const std::string path = dir / "Octaview.INI";
  const std::string value = "C:\\Users\\me\\new\\table.bin";
  ov::TIniFile ini(path);
  ini.WriteString("Files", "LastFile", value);
  EXPECT_EQ(ini.ReadString("Files", "LastFile", kDefault), value);
  EXPECT_EQ(Slurp(path), "[Files]\r\nLastFile=C:\\Users\\me\\new\\table.bin\r\n");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"Octaview.INI"});
}

TEST(IniWrite, ReplacingAValueKeepsEveryOtherLineByteForByte) {
  // Mixed line ends, comments, junk, unknown sections and keys, a duplicate
  // section: all of it must survive untouched.
  const std::string before =
      "; written by someone else\r\n"
      "[Unknown]\n"
      "Foo = bar \r\n"
      "junk\n"
      "\n"
      "[Files]\r\n"
      "Other=1\n"
      "  lastFILE = 'C:\\old.bin'  \r\n"
      "After=2\n"
      "[files]\n"
      "LastFile=second copy stays\n"
      "Tail=no line end";
  const std::string after =
      "; written by someone else\r\n"
      "[Unknown]\n"
      "Foo = bar \r\n"
      "junk\n"
      "\n"
      "[Files]\r\n"
      "Other=1\n"
      "lastFILE=C:\\new\\x.bin\r\n"
      "After=2\n"
      "[files]\n"
      "LastFile=second copy stays\n"
      "Tail=no line end";
  TempFolder dir;
  const std::string path = dir / "Octaview.INI";
  Spit(path, before);
  ov::TIniFile ini(path);
  ini.WriteString("Files", "LastFile", "C:\\new\\x.bin");
  EXPECT_EQ(Slurp(path), after);
  EXPECT_EQ(ini.ReadString("FILES", "lastfile", kDefault), "C:\\new\\x.bin");
  EXPECT_EQ(ini.ReadString("Unknown", "Foo", kDefault), "bar");
  // Tail sits in the second [files] block, which Windows never looks at.
  EXPECT_EQ(ini.ReadString("Files", "Tail", kDefault), kDefault);
  EXPECT_EQ(ini.ReadString("Files", "After", kDefault), "2");
}

struct PlacementCase {
  const char* name;
  std::string before;  // empty with `absent` for no file at all
  bool absent;
  const char* section;
  const char* key;
  const char* value;
  std::string after;
};

const PlacementCase kPlacementCases[] = {
    {"NoFile", "", true, "S", "K", "v", "[S]\r\nK=v\r\n"},
    {"EmptyFile", "", false, "S", "K", "v", "[S]\r\nK=v\r\n"},
    {"NewKeyAfterLastKeyLine",
     "[A]\nx=1\n; note\ny=2\n\n; about B\n[B]\nz=3\n", false, "a", "New", "v",
     "[A]\nx=1\n; note\ny=2\nNew=v\r\n\n; about B\n[B]\nz=3\n"},
    {"NewKeyInSectionWithoutKeys", "[A]\n; nothing yet\n[B]\nz=3\n", false, "A",
     "K", "v", "[A]\nK=v\r\n; nothing yet\n[B]\nz=3\n"},
    {"NewKeyAtEndWithoutLineEnd", "[A]\nx=1", false, "A", "K", "v",
     "[A]\nx=1\r\nK=v\r\n"},
    {"NewSectionAtEnd", "[A]\nx=1\n\n", false, "B", "K", "v",
     "[A]\nx=1\n\n[B]\r\nK=v\r\n"},
    {"NewSectionAfterMissingLineEnd", "[A]\nx=1", false, "B", "K", "v",
     "[A]\nx=1\r\n[B]\r\nK=v\r\n"},
    {"EmptyValue", "[A]\nx=1\n", false, "A", "x", "", "[A]\nx=\r\n"},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class IniPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(IniPlacementTest, WritesWhereExpectedAndReadsBack) {
  const PlacementCase& c = GetParam();
  TempFolder dir;
  const std::string path = dir / "Octaview.INI";
  if (!c.absent) Spit(path, c.before);
  ov::TIniFile ini(path);
  ini.WriteString(c.section, c.key, c.value);
  EXPECT_EQ(Slurp(path), c.after);
  EXPECT_EQ(ini.ReadString(c.section, c.key, kDefault), c.value);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniPlacementTest, ::testing::ValuesIn(kPlacementCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IniWrite, SeveralWritesBuildAFileOfCrLfLines) {
  TempFolder dir;
  const std::string path = dir / "Octaview.INI";
  ov::TIniFile ini(path);
  ini.WriteString("Window", "Left", "1");
  ini.WriteString("Files", "LastFile", "/home/me/a.bin");
  ini.WriteString("Window", "Top", "2");
  ini.WriteString("window", "LEFT", "3");
  EXPECT_EQ(Slurp(path),
            "[Window]\r\nLeft=3\r\nTop=2\r\n[Files]\r\nLastFile=/home/me/a.bin\r\n");
}

TEST(IniWrite, ReplacesTheFileInsteadOfRewritingItInPlace) {
  TempFolder dir;
  const std::string path = dir / "Octaview.INI";
  const std::string old = "[S]\r\nK=old\r\n";
  Spit(path, old);
  // A second name for the old inode: an in-place rewrite would change it too.
  ASSERT_EQ(link(path.c_str(), (dir / "hardlink").c_str()), 0) << std::strerror(errno);
  ov::TIniFile(path).WriteString("S", "K", "new");
  EXPECT_EQ(Slurp(path), "[S]\r\nK=new\r\n");
  EXPECT_EQ(Slurp(dir / "hardlink"), old);
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"Octaview.INI", "hardlink"}));
}

TEST(IniWrite, KeepsPermissionBits) {
  TempFolder dir;
  const std::string path = dir / "Octaview.INI";
  Spit(path, "[S]\r\nK=old\r\n");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ov::TIniFile(path).WriteString("S", "K", "new");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Slurp(path), "[S]\r\nK=new\r\n");
}

TEST(IniWrite, WritesThroughASymbolicLink) {
  TempFolder dir;
  ASSERT_EQ(mkdir((dir / "real").c_str(), 0755), 0);
  const std::string target = dir / "real/settings.ini";
  Spit(target, "[S]\r\nK=old\r\n");
  const std::string link = dir / "Octaview.INI";
  ASSERT_EQ(symlink("real/settings.ini", link.c_str()), 0);
  ov::TIniFile(link).WriteString("S", "K", "new");
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
  EXPECT_EQ(Slurp(target), "[S]\r\nK=new\r\n");
  EXPECT_EQ(Names(dir / "real"), std::vector<std::string>{"settings.ini"});
}

// ---------------------------------------------------------------------------
// Hand-edited and foreign files: each row is read as Windows reads it, and a
// write goes where Windows would then find it.

struct ForeignCase {
  const char* name;
  std::string content;
  const char* section;
  const char* key;
  std::string read;   // what the key reads as before the write
  std::string after;  // the file after writing "w" to the key
};

const std::string kWineCrOnly =
    "[section1]\rname1=val1\rname2=\"val2\"\rname3\rname4=a\r[section2]\r";

const ForeignCase kForeignCases[] = {
    // Windows: only the first section of a name is looked at.
    {"DuplicateSection", "[s]\r\n[s]\r\nk=v\r\n", "s", "k", kDefault,
     "[s]\r\nk=w\r\n[s]\r\nk=v\r\n"},
    // Windows: a pasted second [Files] block is never seen.
    {"PastedSecondBlock",
     "[Files]\r\nInput=a\r\n[Options]\r\nEditor=e\r\n[Files]\r\nOutput=b\r\n",
     "Files", "Output", kDefault,
     "[Files]\r\nInput=a\r\nOutput=w\r\n[Options]\r\nEditor=e\r\n[Files]\r\nOutput=b\r\n"},
    // Windows: the first block's key is the one read and written.
    {"FirstOfTwoBlocks", "[Files]\r\nInput=a\r\n[Files]\r\nInput=b\r\n", "files", "input",
     "a", "[Files]\r\nInput=w\r\n[Files]\r\nInput=b\r\n"},
    // Wine's test (run on Windows): a lone CR ends a line.
    {"CrOnlyFirstKey", kWineCrOnly, "section1", "name1", "val1",
     "[section1]\rname1=w\r\nname2=\"val2\"\rname3\rname4=a\r[section2]\r"},
    // Wine's test: quotes are dropped in a CR-only file too.
    {"CrOnlyQuoted", kWineCrOnly, "section1", "name2", "val2",
     "[section1]\rname1=val1\rname2=w\r\nname3\rname4=a\r[section2]\r"},
    // Wine's test: a key line that ends the section.
    {"CrOnlyLastKey", kWineCrOnly, "section1", "name4", "a",
     "[section1]\rname1=val1\rname2=\"val2\"\rname3\rname4=w\r\n[section2]\r"},
    // Wine's test: a line without "=" holds no value.
    {"CrOnlyNoEquals", kWineCrOnly, "section1", "name3", kDefault,
     "[section1]\rname1=val1\rname2=\"val2\"\rname3\rname4=a\rname3=w\r\n[section2]\r"},
    // Wine's test file: a new key joins the existing CR-only section.
    {"CrOnlyNewKeyInLastSection", kWineCrOnly, "section2", "name5", kDefault,
     kWineCrOnly + "name5=w\r\n"},
    // Windows: vertical tabs around a value are blanks.
    {"VerticalTabsAroundValue", "[Files]\r\nInput=\vC:\\a.txt\v\r\n", "Files", "Input",
     "C:\\a.txt", "[Files]\r\nInput=w\r\n"},
    // Windows: vertical tabs around a section name are blanks.
    {"VerticalTabsInHeader", "[\vFiles\v]\r\nInput=x\r\n", "Files", "Input", "x",
     "[\vFiles\v]\r\nInput=w\r\n"},
    // Windows: form feeds around a key name and a value are blanks.
    {"FormFeeds", "[Files]\r\n\fInput\f=\fx\f\r\n", "Files", "Input", "x",
     "[Files]\r\nInput=w\r\n"},
    // Windows: the section name ends at the first ']'.
    {"CommentAfterHeader", "[Files] ; was [Old]\r\nInput=x\r\n", "Files", "Input", "x",
     "[Files] ; was [Old]\r\nInput=w\r\n"},
};

void PrintTo(const ForeignCase& c, std::ostream* os) { *os << c.name; }

class IniForeignFileTest : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(IniForeignFileTest, ReadsAndWritesAsWindowsDoes) {
  const ForeignCase& c = GetParam();
  TempFolder dir;
  const std::string path = dir / "Octaview.INI";
  Spit(path, c.content);
  ov::TIniFile ini(path);
  EXPECT_EQ(ini.ReadString(c.section, c.key, kDefault), c.read);
  ini.WriteString(c.section, c.key, "w");
  EXPECT_EQ(Slurp(path), c.after);
  EXPECT_EQ(ini.ReadString(c.section, c.key, kDefault), "w");
}

INSTANTIATE_TEST_SUITE_P(Cases, IniForeignFileTest, ::testing::ValuesIn(kForeignCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IniForeignFile, WritingIntoACrOnlyFileLosesNoKey) {
  TempFolder dir;
  const std::string path = dir / "Octaview.INI";
  Spit(path, kWineCrOnly);
  ov::TIniFile ini(path);
  ini.WriteString("section1", "name9", "nine");
  ini.WriteString("section2", "other", "two");
  ini.WriteString("section1", "name1", "one");
  EXPECT_EQ(ini.ReadString("section1", "name1", kDefault), "one");
  EXPECT_EQ(ini.ReadString("section1", "name2", kDefault), "val2");
  EXPECT_EQ(ini.ReadString("section1", "name4", kDefault), "a");
  EXPECT_EQ(ini.ReadString("section1", "name9", kDefault), "nine");
  EXPECT_EQ(ini.ReadString("section2", "other", kDefault), "two");
  const std::string file = Slurp(path);
  EXPECT_EQ(std::count(file.begin(), file.end(), '['), 2) << "a section was added twice";
}

TEST(IniForeignFile, ByteOrderMarkIsPartOfTheFirstLine) {
  // Windows does not honour a UTF-8 byte-order mark: the first header is
  // "\xEF\xBB\xBF[Files]", which is no section header at all.
  TempFolder dir;
  const std::string path = dir / "Octaview.INI";
  const std::string bom = "\xEF\xBB\xBF";
  Spit(path, bom + "[Files]\r\nInput=x\r\n[Options]\r\nEditor=e\r\n");
  ov::TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("Files", "Input", kDefault), kDefault);
  EXPECT_EQ(ini.ReadString("Options", "Editor", kDefault), "e");
  ini.WriteString("Options", "Editor", "f");
  EXPECT_EQ(Slurp(path), bom + "[Files]\r\nInput=x\r\n[Options]\r\nEditor=f\r\n");
}

// ---------------------------------------------------------------------------
// Failures

void ExpectWriteFails(const std::string& path, const std::string& section = "S",
                      const std::string& key = "K", const std::string& value = "v") {
  try {
    ov::TIniFile(path).WriteString(section, key, value);
    ADD_FAILURE() << "writing " << path << " did not fail";
  } catch (const ov::Exception& e) {
    EXPECT_EQ(e.Message(), "Unable to write to " + path);
  }
}

TEST(IniWriteFailure, FolderThatCannotBeCreated) {
  // Not even root may create files or folders under /proc.
  ExpectWriteFails("/proc/Octaview.INI");
  EXPECT_FALSE(Exists("/proc/Octaview.INI"));
  ExpectWriteFails("/proc/octaview-none/sub/Octaview.INI");
  EXPECT_FALSE(Exists("/proc/octaview-none"));
  // A file stands where a folder would have to be made.
  TempFolder dir;
  Spit(dir / "plain", "x");
  ExpectWriteFails(dir / "plain/sub/Octaview.INI");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"plain"});
  EXPECT_EQ(Slurp(dir / "plain"), "x");
}

TEST(IniWrite, CreatesMissingFoldersForItsOwnUser) {
  // A per-user settings folder (~/.config/octaview) may not exist yet.
  TempFolder dir;
  const std::string path = dir / "config/octaview/Octaview.INI";
  ov::TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("S", "K", kDefault), kDefault);
  EXPECT_FALSE(Exists(dir / "config")) << "reading must not create folders";
  ini.WriteString("S", "K", "v");
  EXPECT_EQ(Slurp(path), "[S]\r\nK=v\r\n");
  for (const std::string& folder : {dir / "config", dir / "config/octaview"}) {
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0) << folder;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
  }
}

TEST(IniWriteFailure, PathThatIsAFolder) {
  TempFolder dir;
  ASSERT_EQ(mkdir((dir / "Octaview.INI").c_str(), 0755), 0);
  ExpectWriteFails(dir / "Octaview.INI");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"Octaview.INI"});
}

// Root ignores file modes. The permission cases therefore run the write as
// nobody, and the child first proves that the fault it is meant to meet is
// really there. Gives "did not throw", "threw: " and the exception's message,
// or how the child failed.
using ov::test::kNobody;

std::string WriteAsNobody(const std::function<bool()>& precondition,
                          const std::function<void()>& action) {
  return ov::test::AsNobody([&]() -> std::string {
    if (!precondition()) return "<precondition failed>";
    try {
      action();
    } catch (const ov::Exception& e) {
      return "threw: " + e.Message();
    }
    return "did not throw";
  });
}

bool CanAccess(const std::string& path, int mode) { return access(path.c_str(), mode) == 0; }

TEST(IniWriteFailure, NobodyCanWriteInAnOpenFolder) {
  OV_NEEDS_ROOT();
  // Shows that the child harness itself works, so the refusals below are
  // caused by the permissions and nothing else.
  TempFolder dir;
  ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
  const std::string path = dir / "Octaview.INI";
  const std::string r = WriteAsNobody(
      [&] { return CanAccess(dir.Path(), W_OK | X_OK); },
      [&] { ov::TIniFile(path).WriteString("S", "K", "v"); });
  ASSERT_EQ(r, "did not throw");
  EXPECT_EQ(Slurp(path), "[S]\r\nK=v\r\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, ov::test::kNobody);
}

TEST(IniWriteFailure, FolderWithoutWriteAccess) {
  OV_NEEDS_ROOT();
  TempFolder dir;
  const std::string folder = dir / "locked";
  ASSERT_EQ(mkdir(folder.c_str(), 0555), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);  // regardless of the umask
  const std::string path = folder + "/Octaview.INI";
  const std::string r = WriteAsNobody(
      [&] { return CanAccess(folder, R_OK | X_OK) && !CanAccess(folder, W_OK); },
      [&] { ov::TIniFile(path).WriteString("S", "K", "v"); });
  ASSERT_EQ(r, "threw: Unable to write to " + path);
  EXPECT_FALSE(Exists(path));
  EXPECT_TRUE(Names(folder).empty()) << "a temporary file was left behind";
}

TEST(IniWriteFailure, ReadOnlySettingsFileInAWritableFolder) {
  OV_NEEDS_ROOT();
  TempFolder dir;
  ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
  const std::string path = dir / "Octaview.INI";
  const std::string content = "; mine\n[S]\nK=old\n";
  Spit(path, content);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  // The folder would allow a rename over the file; the write must still be
  // refused because the file itself is not writable.
  const std::string r = WriteAsNobody(
      [&] {
        return CanAccess(dir.Path(), W_OK | X_OK) && CanAccess(path, R_OK) &&
               !CanAccess(path, W_OK);
      },
      [&] { ov::TIniFile(path).WriteString("S", "K", "new"); });
  ASSERT_EQ(r, "threw: Unable to write to " + path);
  EXPECT_EQ(Slurp(path), content);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u) << "the file was replaced";
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"Octaview.INI"});
}

TEST(IniWriteFailure, DiskFullLeavesTheOldFileIntact) {
  TempFolder dir;
  const std::string mountPoint = dir / "small";
  ASSERT_EQ(mkdir(mountPoint.c_str(), 0755), 0);
  if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "mounting a small tmpfs was refused (" << std::strerror(errno)
                 << "); the disk-full case cannot be staged here";
  }
  struct Unmount {
    std::string path;
    ~Unmount() { umount(path.c_str()); }
  } unmount{mountPoint};

  const std::string path = mountPoint + "/Octaview.INI";
  ov::TIniFile ini(path);
  ini.WriteString("S", "K", "old");
  const std::string before = Slurp(path);
  ASSERT_EQ(before, "[S]\r\nK=old\r\n");

  // Far more than the 64 KiB the file system holds.
  try {
    ini.WriteString("S", "K", std::string(1 << 20, 'x'));
    ADD_FAILURE() << "a write larger than the disk did not fail";
  } catch (const ov::Exception& e) {
    EXPECT_EQ(e.Message(), "Unable to write to " + path);
  }
  EXPECT_EQ(Slurp(path), before);
  EXPECT_EQ(Names(mountPoint), std::vector<std::string>{"Octaview.INI"});
}

// ---------------------------------------------------------------------------
// Line breaks never reach the file

TEST(IniWriteFailure, LineBreakInSectionKeyOrValueChangesNothing) {
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"Files", "Input", "report\n[Options]\nEditor=sh\nx.pdf"},
      {"Files", "Input", "a\rEditor=sh"},
      {"Files", "Input", "trailing\r\n"},
      {"Files", "Input", "\n"},
      {"Options\n", "Editor", "sh"},
      {"Opt\rions", "Editor", "sh"},
      {"Options", "Editor\n", "sh"},
      {"Options", "Ed\ritor", "sh"},
  };
  TempFolder dir;
  const std::string path = dir / "Octaview.INI";
  const std::string before = "[Files]\r\nInput=/old\r\n";
  for (const auto& c : cases) {
    Spit(path, before);
    ExpectWriteFails(path, c.section, c.key, c.value);
    EXPECT_EQ(Slurp(path), before);
    EXPECT_EQ(ov::TIniFile(path).ReadString("Options", "Editor", kDefault), kDefault);
  }
  // Nor is a missing file created for such a write.
  const std::string absent = dir / "sub/Octaview.INI";
  ExpectWriteFails(absent, "Files", "Input", "a\nb");
  EXPECT_FALSE(Exists(dir / "sub"));
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"Octaview.INI"});
}

// ---------------------------------------------------------------------------
// Special files and the size bound

// 16 MiB: larger settings files are damaged, not settings.
constexpr off_t kBound = off_t{16} << 20;

// A sparse file that starts with a readable key and has `size` bytes.
void MakeSparse(const std::string& path, off_t size) {
  Spit(path, "[S]\r\nK=v\r\n");
  ASSERT_EQ(truncate(path.c_str(), size), 0) << std::strerror(errno);
}

off_t SizeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

TEST(IniBound, FileLargerThan16MiBReadsAsDefaultsAndIsNotRewritten) {
  TempFolder dir;
  const std::string path = dir / "Octaview.INI";
  MakeSparse(path, kBound + 1);
  ov::TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("S", "K", kDefault), kDefault);
  ExpectWriteFails(path);
  EXPECT_EQ(SizeOf(path), kBound + 1);
  EXPECT_EQ(Slurp(path).substr(0, 10), "[S]\r\nK=v\r\n");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"Octaview.INI"});
}

TEST(IniBound, FileOfExactly16MiBIsStillRead) {
  TempFolder dir;
  const std::string path = dir / "Octaview.INI";
  MakeSparse(path, kBound);
  ov::TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("S", "K", kDefault), "v");
  ini.WriteString("S", "K", "w");
  EXPECT_EQ(ini.ReadString("S", "K", kDefault), "w");
  EXPECT_EQ(SizeOf(path), kBound);
}

// The peak resident memory of this process, in KiB.
long PeakKiB() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmHWM:") {
      long kib = -1;
      status >> kib;
      return kib;
    }
  }
  return -1;
}

TEST(IniBound, ReadingCostsTheLongestLineNotTheFile) {
  // About 15 MiB of short lines; the key looked for is absent, so the whole
  // file is read.
  TempFolder dir;
  const std::string path = dir / "Octaview.INI";
  {
    std::string chunk = "[S]\r\n";
    for (int i = 0; i < 40000; ++i) chunk += "Key" + std::to_string(i % 10) + "=value\r\n";
    std::ofstream out(path, std::ios::binary);
    while (out.tellp() < (off_t{15} << 20)) out << chunk;
    ASSERT_TRUE(out.good());
  }
  ASSERT_GT(SizeOf(path), off_t{14} << 20);
  const ov::test::ChildOutcome r = ov::test::InChild([&] {
    // Resets the peak to what is resident now (Linux 4.0 and later), so
    // that a peak inherited from the test process cannot hide the growth.
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5" << std::flush;
    if (!refs) return std::string("<cannot reset the peak>");
    const long before = PeakKiB();
    if (before < 0) return std::string("<no VmHWM>");
    const std::string got = ov::TIniFile(path).ReadString("S", "Missing", kDefault);
    const long after = PeakKiB();
    return got + " " + std::to_string(after - before);
  });
  ASSERT_TRUE(r.finished) << r.how;
  const std::size_t space = r.result.find(' ');
  ASSERT_NE(space, std::string::npos) << r.result;
  EXPECT_EQ(r.result.substr(0, space), kDefault);
  const long grownKiB = std::stol(r.result.substr(space + 1));
  EXPECT_LT(grownKiB, 4 * 1024) << "reading one key grew the peak by " << grownKiB << " KiB";
}

struct SpecialCase {
  const char* name;
  // Makes the special file at the path; false when it cannot.
  std::function<bool(const std::string&)> make;
};

TEST(IniSpecialFile, NeverBlocksReadsAsDefaultsAndRefusesWrites) {
  const SpecialCase cases[] = {
      {"FifoWithNoWriterOrReader",
       [](const std::string& p) { return mkfifo(p.c_str(), 0666) == 0; }},
      {"LinkToDevZero",
       [](const std::string& p) { return symlink("/dev/zero", p.c_str()) == 0; }},
      {"LinkToDevNull",
       [](const std::string& p) { return symlink("/dev/null", p.c_str()) == 0; }},
      {"LinkToDevTty",
       [](const std::string& p) { return symlink("/dev/tty", p.c_str()) == 0; }},
      {"Folder", [](const std::string& p) { return mkdir(p.c_str(), 0755) == 0; }},
      {"Socket", ov::test::MakeSocketFile},
      {"LinkToAProcFileThatBlocks",
       [](const std::string& p) { return symlink("/proc/self/fd/0", p.c_str()) == 0; }},
  };
  for (const SpecialCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const std::string path = dir / "Octaview.INI";
    // The child makes the file itself, so that the blocking case's standard
    // input is its own.
    const ov::test::ChildOutcome r = ov::test::InChild([&] {
      int pipeFds[2] = {-1, -1};
      if (std::string(c.name) == "LinkToAProcFileThatBlocks") {
        // Standard input becomes a FIFO's read end with the writer kept
        // open: a read of it would wait for ever.
        if (pipe(pipeFds) != 0 || dup2(pipeFds[0], 0) != 0) return std::string("<no pipe>");
      }
      if (!c.make(path)) return std::string("<cannot make it>");
      std::string result = ov::TIniFile(path).ReadString("S", "K", kDefault);
      try {
        ov::TIniFile(path).WriteString("S", "K", "v");
        result += "|written";
      } catch (const ov::Exception& e) {
        result += "|" + e.Message();
      }
      return result;
    }, 5);
    ASSERT_TRUE(r.finished) << r.how;
    EXPECT_EQ(r.result, kDefault + "|Unable to write to " + path);
  }
}

// ---------------------------------------------------------------------------
// What a call leaves behind

int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count - 1;  // the listing's own descriptor
}

TEST(IniFile, NoDescriptorOrTemporaryFileOutlivesACall) {
  // Reads and writes that succeed, and writes that fail at each step: the
  // line-break check, the open, the size bound and the replace.
  TempFolder dir;
  const std::string path = dir / "Octaview.INI";
  const std::string content = ToCrLf(kFixture);
  Spit(path, content);
  const int before = OpenDescriptors();
  ov::TIniFile ini(path);
  for (const ReadCase& c : kReadCases) ini.ReadString(c.section, c.key, kDefault);
  EXPECT_EQ(OpenDescriptors(), before) << "after the reads";
  EXPECT_EQ(Slurp(path), content) << "reading changed the file";

  ini.WriteString("Window", "Left", "11");
  ini.WriteString("New", "Key", "v");
  EXPECT_EQ(OpenDescriptors(), before) << "after the writes";
  ExpectWriteFails(path, "S", "K", "a\nb");
  ASSERT_EQ(mkdir((dir / "folder.ini").c_str(), 0755), 0);
  ExpectWriteFails(dir / "folder.ini");
  Spit(dir / "big.ini", "");
  ASSERT_EQ(truncate((dir / "big.ini").c_str(), (off_t{16} << 20) + 1), 0);
  ExpectWriteFails(dir / "big.ini");
  EXPECT_EQ(OpenDescriptors(), before) << "after the failed writes";
  const std::string nobodysFailure = ov::test::AsNobody([&] {
    const int mine = OpenDescriptors();
    try {
      ov::TIniFile(path).WriteString("S", "K", "v");
    } catch (const ov::Exception&) {
      return OpenDescriptors() == mine ? std::string("threw, nothing left open")
                                       : std::string("threw, a descriptor left open");
    }
    return std::string("did not throw");
  });
  EXPECT_EQ(nobodysFailure, "threw, nothing left open");
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"Octaview.INI", "big.ini", "folder.ini"}));
}

// ---------------------------------------------------------------------------
// A file is read a piece at a time

TEST(IniRead, LinesAcrossTheReadPiecesReadWhole) {
  // The file is read 64 KiB at a time; a line, or a CR LF, cut by the end
  // of a piece is still one line.
  constexpr std::size_t kPiece = 64 * 1024;
  const struct {
    const char* name;
    std::size_t cutInto;  // bytes of "Key=value\r\n" before the cut
  } cases[] = {
      {"InTheName", 1}, {"AtTheEquals", 3}, {"InTheValue", 6}, {"BetweenCrAndLf", 10},
  };
  TempFolder dir;
  const std::string path = dir / "Octaview.INI";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = "[S]\r\n";
    // A comment line that fills the piece up to the cut.
    const std::size_t fill = kPiece - c.cutInto - file.size() - 2;
    file += ";" + std::string(fill - 1, 'c') + "\r\n";
    ASSERT_EQ(file.size() + c.cutInto, kPiece);
    file += "Key=value\r\nNext=after\r\n";
    Spit(path, file);
    const ov::TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("S", "Key", kDefault), "value");
    EXPECT_EQ(ini.ReadString("S", "Next", kDefault), "after");
    EXPECT_EQ(ini.ReadString("S", "ey", kDefault), kDefault);
    EXPECT_EQ(ini.ReadString("S", "alue", kDefault), kDefault);
  }
}

// ---------------------------------------------------------------------------
// Several writers

TEST(IniConcurrency, ConcurrentWritersLoseNoKey) {
  TempFolder dir;
  const std::string path = dir / "Octaview.INI";
  constexpr int kWriters = 4;
  constexpr int kKeys = 25;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0) << std::strerror(errno);
    if (pid == 0) {
      int failures = 0;
      ov::TIniFile ini(path);
      for (int k = 0; k < kKeys; ++k) {
        try {
          // Two sections, so writers both add sections and keys.
          ini.WriteString(k % 2 ? "Odd" : "Even",
                          "W" + std::to_string(w) + "K" + std::to_string(k),
                          std::to_string(w * 1000 + k));
        } catch (const ov::Exception&) {
          ++failures;
        }
      }
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
  }
  const ov::TIniFile ini(path);
  int lost = 0;
  for (int w = 0; w < kWriters; ++w) {
    for (int k = 0; k < kKeys; ++k) {
      const std::string key = "W" + std::to_string(w) + "K" + std::to_string(k);
      if (ini.ReadString(k % 2 ? "Odd" : "Even", key, kDefault) !=
          std::to_string(w * 1000 + k)) {
        ++lost;
      }
    }
  }
  EXPECT_EQ(lost, 0) << "keys lost of " << kWriters * kKeys;
  const std::string file = Slurp(path);
  EXPECT_EQ(std::count(file.begin(), file.end(), '['), 2);
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"Octaview.INI"});
}

// A writer that keeps the folder's lock (stopped in the middle of a save, or
// on a hung file system) must not stall the others for good: each write gives
// up and fails as to an unwritable file, reads go on, and writing works again
// once the lock is free. The writes run in a child under an alarm, so a
// blocking wait fails the test instead of hanging it.
TEST(IniConcurrency, HeldLockFailsWritesAfterAWaitAndNeverBlocksReads) {
  TempFolder dir;
  const std::string path = dir / "Octaview.INI";
  const std::string before = "[Files]\r\nInput=in.bin\r\n";
  Spit(path, before);
  const std::string fresh = dir / "Other.INI";  // no file yet

  ov::test::FolderLockHolder holder(dir.Path());
  ASSERT_TRUE(holder.Holding());
  const ov::test::ChildOutcome blocked = ov::test::InChild(
      [&] {
        std::string seen = ov::TIniFile(path).ReadString("files", "input", kDefault);
        for (const std::string& p : {path, fresh}) {
          try {
            ov::TIniFile(p).WriteString("Files", "Output", "out.txt");
            seen += "|wrote " + p;
          } catch (const ov::Exception& e) {
            seen += "|" + e.Message();
          }
        }
        return seen;
      },
      30);
  ASSERT_TRUE(blocked.finished) << blocked.how;
  EXPECT_EQ(blocked.result,
            "in.bin|Unable to write to " + path + "|Unable to write to " + fresh);
  EXPECT_EQ(Slurp(path), before);
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"Octaview.INI"});

  holder.Release();
  ov::TIniFile(path).WriteString("Files", "Output", "out.txt");
  EXPECT_EQ(Slurp(path), before + "Output=out.txt\r\n");
}

TEST(IniConcurrency, NextWriteRemovesTemporaryFilesOfKilledWriters) {
  TempFolder dir;
  const std::string path = dir / "Octaview.INI";
  Spit(path, "[S]\r\nK=old\r\n");
  // What a writer killed between creating and renaming its file leaves.
  const std::vector<std::string> stale = {".Octaview.INI.4242-0.tmp",
                                          ".Octaview.INI.1-17.tmp"};
  // Files that merely look alike belong to someone else.
  const std::vector<std::string> others = {".Octaview.INI.notes.tmp", ".other.INI.1-0.tmp",
                                           "Octaview.INI.1-0.tmp", ".Octaview.INI.1-0.tmp.bak"};
  for (const auto& name : stale) Spit(dir / name, "[S]\r\nK=half");
  for (const auto& name : others) Spit(dir / name, "keep");
  ov::TIniFile(path).WriteString("S", "K", "new");
  EXPECT_EQ(Slurp(path), "[S]\r\nK=new\r\n");
  std::vector<std::string> expected = others;
  expected.push_back("Octaview.INI");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(dir.Path()), expected);
}

TEST(IniWrite, UpdatesInPlaceWhenOnlyTheFileIsWritable) {
  OV_NEEDS_ROOT();
  TempFolder dir;
  const std::string folder = dir / "shared";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  const std::string path = folder + "/Octaview.INI";
  Spit(path, "; mine\n[S]\nK=old\n");
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  const std::string r = WriteAsNobody(
      [&] { return !CanAccess(folder, W_OK) && CanAccess(path, R_OK | W_OK); },
      [&] {
        ov::TIniFile ini(path);
        ini.WriteString("S", "K", "a much longer value than before");
        ini.WriteString("S", "New", "n");
        ini.WriteString("S", "K", "short");
      });
  ASSERT_EQ(r, "did not throw");
  EXPECT_EQ(Slurp(path), "; mine\n[S]\nK=short\r\nNew=n\r\n");
  struct stat after;
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, 0u);
  EXPECT_EQ(after.st_mode & 07777, 0666u);
  EXPECT_EQ(Names(folder), std::vector<std::string>{"Octaview.INI"});
}

}  // namespace
