// The window started with a file (`octaview FILE`, a file manager's Open
// With), and the window past the file-size limit.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/startup.h"
#include "support/ui_doubles.h"

namespace ov::test {
namespace {

TfrmOctaview* MainWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* found = qobject_cast<TfrmOctaview*>(w)) return found;
  return nullptr;
}

QString FieldText(TfrmOctaview* window, const char* name) {
  auto* field = window->findChild<QLineEdit*>(QString::fromLatin1(name));
  return field != nullptr ? field->text() : QStringLiteral("<no field>");
}

// Runs the program's window as main() does, with an editor recorded in the
// settings file in `dir` and `start`; once the event loop runs, `act` gets
// the window, which is then closed (Yes to "Confirm Close?"). Gives what the
// window asked of the user, up to the close.
std::vector<std::string> RunWindow(const std::string& dir, const StartOptions& start,
                                   const std::function<void(TfrmOctaview&)>& act) {
  WriteFile(dir + "/Octaview.INI", "[Options]\r\nEditor=/opt/tools/editor\r\n");
  EventLog log;
  ScriptedDialogs dialogs(log);
  RecordingLauncher launcher(log);
  RecordingHelp help(log);
  dialogs.answers = {mrYes};
  QTimer::singleShot(0, [&] {
    TfrmOctaview* window = MainWindow();
    if (window == nullptr) {
      ADD_FAILURE() << "no main window";
      QCoreApplication::quit();
      return;
    }
    act(*window);
    window->close();
  });
  TfrmOctaview::Services services;
  services.dialogs = &dialogs;
  services.launcher = &launcher;
  services.settingsPath = dir + "/Octaview.INI";
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  RunOctaview(*app, help, services, start);
  if (!log.entries.empty()) log.entries.pop_back();  // the help viewer told to close, as at every end
  return log.entries;
}

struct Started {
  std::vector<std::string> log;
  std::string input, total;  // the input and size fields once running
};

Started RunWith(const TempDir& dir, const StartOptions& start) {
  Started seen;
  seen.log = RunWindow(dir.Path(), start, [&](TfrmOctaview& window) {
    seen.input = FieldText(&window, "txtOpenFile").toStdString();
    seen.total = FieldText(&window, "txtTotal").toStdString();
  });
  return seen;
}

// Changes the working folder for a scope.
class InFolder {
 public:
  explicit InFolder(const std::string& dir) : was_(::getcwd(nullptr, 0)) { EXPECT_EQ(::chdir(dir.c_str()), 0); }
  ~InFolder() {
    if (was_ != nullptr) {
      EXPECT_EQ(::chdir(was_), 0);
    }
    std::free(was_);
  }

 private:
  char* was_;
};

TEST(CommandLine, ReadsOneFileAndTheOptions) {
  using Action = CommandLine::Action;
  const struct {
    std::vector<std::string> args;
    Action action;
    std::string file;   // "(none)" when no file is given
    std::string error;  // for a usage error
  } cases[] = {
      {{}, Action::RunWindow, "(none)", ""},
      {{"photo.jpg"}, Action::RunWindow, "photo.jpg", ""},
      {{"-"}, Action::RunWindow, "-", ""},
      {{"--", "-photo.jpg"}, Action::RunWindow, "-photo.jpg", ""},
      {{"two\nlines"}, Action::RunWindow, "two\nlines", ""},  // the window refuses it, as Browse does
      {{"--help"}, Action::PrintHelp, "(none)", ""},
      {{"-h"}, Action::PrintHelp, "(none)", ""},
      {{"photo.jpg", "--version"}, Action::PrintVersion, "photo.jpg", ""},
      {{"-V"}, Action::PrintVersion, "(none)", ""},
      {{"--bogus"}, Action::UsageError, "(none)", "unknown option '--bogus'"},
      {{"-\x01\n"}, Action::UsageError, "(none)", "unknown option '-\\x01\\n'"},
      {{"a", "b"}, Action::UsageError, "(none)", "extra operand 'b'"},
      {{"--", "a", "--help"}, Action::UsageError, "(none)", "extra operand '--help'"},
      {{"--notepad", "/tmp/list.txt"}, Action::RunNotepad, "(none)", ""},
      {{"--notepad"}, Action::UsageError, "(none)", "option '--notepad' needs a FILE"},
      {{"--notepad", "a", "b"}, Action::UsageError, "(none)", "extra operand 'b'"},
      {{"--notepad", "--help"}, Action::RunNotepad, "(none)", ""},  // a value is taken whatever it looks like
      {{"-hx"}, Action::UsageError, "(none)", "unknown option '-hx'"},
      {{"--he"}, Action::UsageError, "(none)", "unknown option '--he'"},
  };
  for (const auto& c : cases) {
    const CommandLine got = ParseCommandLine(c.args);
    const std::string shown = c.args.empty() ? "(no arguments)" : c.args.front() + " ...";
    EXPECT_EQ(got.action, c.action) << shown;
    if (c.action == Action::UsageError) {
      EXPECT_EQ(got.error, c.error) << shown;
    } else {
      EXPECT_EQ(got.start.inputFile.value_or("(none)"), c.file) << shown;
    }
    if (c.action == Action::RunNotepad) {
      EXPECT_EQ(got.notepadFile, c.args[1]) << shown;
    }
  }
  // --bytes: the Notepad on FILE's live listing, in the encoding asked for.
  const struct {
    std::vector<std::string> args;
    std::string error;  // empty: the Notepad shows FILE's bytes
    ListingEncoding encoding;
  } bytesCases[] = {
      {{"--bytes", "disk.img"}, "", ListingEncoding::Utf8},
      {{"--encoding", "Windows-1252", "--bytes", "disk.img"}, "", ListingEncoding::Windows1252},
      {{"--bytes=disk.img", "--encoding=utf-8"}, "", ListingEncoding::Utf8},
      {{"--bytes"}, "option '--bytes' needs a FILE", ListingEncoding::Utf8},
      {{"--bytes", "disk.img", "b"}, "extra operand 'b'", ListingEncoding::Utf8},
      {{"--bytes", "disk.img", "--notepad", "b"}, "one FILE for the Notepad", ListingEncoding::Utf8},
      {{"--encoding", "latin-1", "--bytes", "disk.img"}, "unknown encoding 'latin-1' (utf-8 or windows-1252)",
       ListingEncoding::Utf8},
      {{"--encoding"}, "option '--encoding' needs an ENCODING", ListingEncoding::Utf8},
      {{"--encoding", "utf-8", "disk.img"}, "option '--encoding' goes with --bytes", ListingEncoding::Utf8},
      {{"--encoding", "utf-8", "--notepad", "a.txt"}, "option '--encoding' goes with --bytes", ListingEncoding::Utf8},
  };
  for (const auto& c : bytesCases) {
    const CommandLine got = ParseCommandLine(c.args);
    const std::string shown = c.args.front() + " ...";
    if (!c.error.empty()) {
      EXPECT_EQ(got.action, Action::UsageError) << shown;
      EXPECT_EQ(got.error, c.error) << shown;
      continue;
    }
    EXPECT_EQ(got.action, Action::RunNotepad) << shown;
    EXPECT_TRUE(got.notepadBytes) << shown;
    EXPECT_EQ(got.notepadFile, "disk.img") << shown;
    EXPECT_EQ(got.encoding, c.encoding) << shown;
  }
  EXPECT_FALSE(ParseCommandLine({"--notepad", "a.txt"}).notepadBytes);
  // The file may follow an '=', as the value of any option of octaview-list may.
  const CommandLine joined = ParseCommandLine({"--notepad=/tmp/list.txt"});
  EXPECT_EQ(joined.action, Action::RunNotepad);
  EXPECT_EQ(joined.notepadFile, "/tmp/list.txt");
}

TEST(OpenWith, TheFileIsChosenAsBrowseWouldChooseIt) {
  TempDir dir;
  WriteFile(dir / "photo one.jpg", std::string(1234, 'p'));
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
  const std::string broken = dir / "two\nlines.bin";
  WriteFile(broken, "xy");
  const std::string close = "question: Confirm Close?";
  const struct {
    std::string argument, input, total;
    std::vector<std::string> log;
  } cases[] = {
      {dir / "photo one.jpg", dir / "photo one.jpg", "1234", {close}},
      // Relative to the folder it was started in, kept as a full path.
      {"photo one.jpg", dir / "photo one.jpg", "1234", {close}},
      // Refused with Browse's own messages, the name's field left empty and
      // the size as the window starts with it.
      {dir / "fifo", "", "0", {"message: " + dir / "fifo" + " is a FIFO (named pipe), not a file.", close}},
      {"/dev/zero", "", "0", {"message: /dev/zero is a character device, not a file.", close}},
      {broken, "", "0", {"message: " + dir / "two\\nlines.bin has a line break in its name. Rename it to list it.", close}},
      {dir / "missing.bin", dir / "missing.bin", "0", {"error: File not found.", close}},
  };
  InFolder here(dir.Path());
  ::alarm(30);  // a FIFO opened for measuring would block for ever
  for (const auto& c : cases) {
    StartOptions start;
    start.inputFile = c.argument;
    const Started seen = RunWith(dir, start);
    EXPECT_EQ(seen.input, c.input) << c.argument;
    EXPECT_EQ(seen.total, c.total) << c.argument;
    EXPECT_EQ(seen.log, c.log) << c.argument;
  }
  ::alarm(0);
}

TEST(OpenWith, WithoutAFileTheWindowStartsWithNoInputChosen) {
  TempDir dir;
  const Started seen = RunWith(dir, StartOptions{});
  EXPECT_EQ(seen.input, "");
  EXPECT_EQ(seen.total, "0");
  EXPECT_EQ(seen.log, std::vector<std::string>{"question: Confirm Close?"});
}

// One run of the window that lists all of `input` into `listing` and
// closes; the log goes to standard output. This binary runs it in a child
// of its own, under prlimit, which leaves SIGXFSZ as it is.
const char kListingRun[] = "OV_TEST_LISTING_RUN";

// Disabled: only its parent test runs it, by name.
TEST(FileSizeLimit, DISABLED_ListingRunOfAChild) {
  const char* run = std::getenv(kListingRun);
  ASSERT_NE(run, nullptr) << "a step of the file-size-limit test, run in its child";
  const std::string dir = run;
  const std::string listing = dir + "/listing.txt";
  StartOptions start;
  start.inputFile = dir + "/input.bin";
  const std::vector<std::string> log = RunWindow(dir, start, [&](TfrmOctaview& window) {
    WindowProbe(window).OutputFileName() = listing;
    window.findChild<QLineEdit*>(QStringLiteral("txtOutFile"))->setText(QString::fromStdString(listing));
    window.findChild<QRadioButton*>(QStringLiteral("rbTotal"))->click();
    window.findChild<QPushButton*>(QStringLiteral("cmdProcess"))->click();
  });
  for (const std::string& e : log) std::printf("%s\n", e.c_str());
}

struct ChildRun {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
};

ChildRun RunListingChild(const TempDir& dir, const std::string& limit) {
  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return {};
  exe[n] = '\0';
  const std::string cmd = std::string(kListingRun) + "='" + dir.Path() + "' timeout 120 " + limit + " '" + exe +
                          "' --gtest_also_run_disabled_tests --gtest_filter=FileSizeLimit.DISABLED_ListingRunOfAChild --gtest_brief=1 > '" + dir / "child.out" +
                          "' 2>&1";
  const int raw = std::system(cmd.c_str());
  ChildRun r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  r.out = ReadFile(dir / "child.out");
  return r;
}

// Past the limit the window shows I/O error 223 and runs on to its close,
// the listing holding exactly the bytes written before the limit.
TEST(FileSizeLimit, PastTheLimitTheWindowShowsError223AndKeepsWhatWasWritten) {
  TempDir whole, limited;
  std::string bytes(20000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  WriteFile(whole / "input.bin", bytes);
  WriteFile(limited / "input.bin", bytes);

  const ChildRun full = RunListingChild(whole, "");
  ASSERT_EQ(full.status, 0) << full.out;
  const std::string listing = ReadFile(whole / "listing.txt");
  ASSERT_GT(listing.size(), 5000u);

  const ChildRun cut = RunListingChild(limited, "prlimit --fsize=5000");
  EXPECT_EQ(cut.status, 0) << cut.out;
  EXPECT_NE(cut.out.find("error: I/O error 223.\nquestion: Confirm Close?\n"), std::string::npos) << cut.out;
  EXPECT_EQ(cut.out.find("launch:"), std::string::npos) << cut.out;
  // The same input in a folder of the same name's length: the same header.
  ASSERT_EQ(whole.Path().size(), limited.Path().size());
  std::string expected = listing.substr(0, 5000);
  const std::string written = ReadFile(limited / "listing.txt");
  ASSERT_EQ(written.size(), 5000u);
  // The header names the input; its folder differs between the two runs.
  const std::size_t at = expected.find(whole.Path());
  ASSERT_NE(at, std::string::npos);
  expected.replace(at, whole.Path().size(), limited.Path());
  EXPECT_EQ(written, expected);
}

}  // namespace
}  // namespace ov::test
