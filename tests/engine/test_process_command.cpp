#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/listing_job.h"
#include "engine/process_command.h"
#include "engine/progress_state.h"
#include "listing/listing.h"
#include "platform/errors.h"
#include "platform/fileio.h"
#include "platform/shell.h"
#include "settings/inifile.h"
#include "support/file_size_limit.h"
#include "support/in_child.h"
#include "support/temp_dir.h"

namespace ov {
namespace {

using test::Guarded;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// One log of everything the command does to its surroundings, in order.
struct Recorder : ProgressState, MessageSink, Launcher {
  std::vector<std::string> log;
  std::vector<int64_t> positions;
  std::function<void(int64_t)> onSetMax;  // lets a test act at a precise step
  std::function<void(int64_t)> onSetPosition;

  void SetMin(int64_t v) override {
    log.push_back("min " + std::to_string(v));
    ProgressState::SetMin(v);
  }
  void SetMax(int64_t v) override {
    log.push_back("max " + std::to_string(v));
    ProgressState::SetMax(v);
    if (onSetMax) onSetMax(v);
  }
  void SetPosition(int64_t v) override {
    positions.push_back(v);
    ProgressState::SetPosition(v);
    if (onSetPosition) onSetPosition(v);
  }
  void SetStatus(const std::string& s) override {
    log.push_back("status " + s);
    ProgressState::SetStatus(s);
  }
  void ShowMessage(const std::string& text) override { log.push_back("message " + text); }
  // What ShellExecute answers; a test may make the start fail.
  LaunchResult launchResult;
  LaunchResult ShellExecute(const std::string& file, const std::vector<std::string>& arguments) override {
    std::string entry = "launch " + file;
    for (const std::string& a : arguments) entry += "|" + a;
    log.push_back(entry);
    return launchResult;
  }
  bool Logged(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
};

int Entries(const char* folder) {
  int n = 0;
  DIR* d = ::opendir(folder);
  while (::readdir(d) != nullptr) ++n;
  ::closedir(d);
  return n;
}
int OpenDescriptors() { return Entries("/proc/self/fd"); }
int Threads() { return Entries("/proc/self/task") - 2; }

class ProcessCommandTest : public ::testing::Test {
 protected:
  ProcessCommandTest() {
    request.openFileText = request.inputFileName = dir / "input.bin";
    request.outFileText = request.outputFileName = dir / "listing.txt";
    request.editorFileName = "/opt/my editor/ed";
    request.settingsPath = dir / "Octaview.INI";
  }
  void Input(std::size_t n) {
    std::string bytes;
    for (std::size_t i = 0; i < n; ++i) bytes += static_cast<char>(i * 7);
    WriteFile(request.inputFileName, bytes);
    request.totalText = std::to_string(n);
  }
  ProcessOutcome Run() { return RunProcessCommand(request, rec, rec, &rec); }
  // The message of the error Run raises, or "" when it completes.
  std::string RunError() {
    try {
      Run();
      return "";
    } catch (const Exception& e) {
      return e.Message();
    }
  }
  std::string HeaderLine() {
    std::string text = ReadFile(request.outputFileName);
    return text.substr(0, text.find("\r\n"));
  }
  int64_t Segments() {
    std::string text = ReadFile(request.outputFileName);
    int64_t n = 0;
    for (std::size_t at = 0; (at = text.find("\r\nRAW| ", at)) != std::string::npos; ++at) ++n;
    return n;
  }

  TempDir dir;
  ProcessRequest request;
  Recorder rec;
};

TEST_F(ProcessCommandTest, CompleteRunInItsOrder) {
  Input(100);
  EXPECT_EQ(Run(), ProcessOutcome::Completed);
  // SetPosition calls go to rec.positions; the rest, in order, to rec.log.
  const std::vector<std::string> expected = {
      "min 0", "max 99", "status Reading File", "max 2", "status Writing 2 Segments...", "status Complete",
      "message Done.\r\nWill now open with specified Editor....",
      // the editor starts only after the completion box
      "launch /opt/my editor/ed|" + request.outputFileName};
  EXPECT_EQ(rec.log, expected);
  EXPECT_EQ(rec.positions, (std::vector<int64_t>{0, 100, 99, 0, 1, 2}));
  EXPECT_EQ(rec.GetMin(), 0);
  EXPECT_EQ(rec.GetMax(), 2);
  EXPECT_EQ(rec.Position(), 2);
  EXPECT_EQ(HeaderLine(), std::string(30, ' ') + "File Name : " + request.inputFileName + " Size : 100 of 100 Bytes");
  EXPECT_EQ(Segments(), 2);
  TIniFile ini(request.settingsPath);
  EXPECT_EQ(ini.ReadString("Files", "Input", "?"), request.openFileText);
  EXPECT_EQ(ini.ReadString("Files", "Output", "?"), request.outFileText);
}

TEST_F(ProcessCommandTest, SizeChoices) {
  const struct {
    std::size_t fileSize;
    SizeChoice choice;
    const char* user;
    int64_t n;
    int segments;  // 50 bytes each, the last one partly filled
  } cases[] = {
      {100, SizeChoice::First1K, "", 100, 2},        {2000, SizeChoice::First1K, "", 1024, 21},
      {10000, SizeChoice::First8K, "", 8192, 164},   {120, SizeChoice::UserSpecified, "300", 120, 3},
      {700, SizeChoice::UserSpecified, "50", 50, 1}, {700, SizeChoice::UserSpecified, "$40", 64, 2},
      {700, SizeChoice::UserSpecified, " 0x10", 16, 1}, {10000, SizeChoice::TotalFile, "", 10000, 200},
      {50, SizeChoice::TotalFile, "", 50, 1},        {51, SizeChoice::TotalFile, "", 51, 2},
  };
  for (const auto& c : cases) {
    Input(c.fileSize);
    request.sizeChoice = c.choice;
    request.userText = c.user;
    rec = Recorder();
    ASSERT_EQ(Run(), ProcessOutcome::Completed) << c.fileSize << " " << c.user;
    EXPECT_EQ(HeaderLine(), std::string(30, ' ') + "File Name : " + request.inputFileName + " Size : " +
                                std::to_string(c.n) + " of " + std::to_string(c.fileSize) + " Bytes");
    EXPECT_EQ(Segments(), c.segments);
    EXPECT_TRUE(rec.Logged("status Writing " + std::to_string(c.segments) + " Segments..."));
  }
}

TEST_F(ProcessCommandTest, BlankFieldsStopBeforeAnythingIsTouched) {
  Input(10);
  const std::pair<std::string, std::string> cases[] = {{" \t ", "x"}, {"", "x"}, {"x", " "}};
  for (const auto& [in, out] : cases) {
    request.openFileText = in;
    request.outFileText = out;
    rec = Recorder();
    rec.SetPosition(500);
    rec.positions.clear();
    EXPECT_EQ(Run(), ProcessOutcome::Stopped);
    EXPECT_EQ(rec.log, std::vector<std::string>{in.find_first_not_of(" \t") == std::string::npos
                                                    ? "message No File to Process."
                                                    : "message No Destination File for Results."});
    EXPECT_EQ(rec.positions, std::vector<int64_t>{0});  // only the reset
  }
  struct stat st;
  EXPECT_NE(::stat(request.settingsPath.c_str(), &st), 0);
  EXPECT_NE(::stat(request.outputFileName.c_str(), &st), 0);
}

TEST_F(ProcessCommandTest, BadUserSizesLeaveAnEmptyListingAndClosedFiles) {
  Input(100);
  request.sizeChoice = SizeChoice::UserSpecified;
  const int before = OpenDescriptors();
  for (const char* text : {"0", "-5"}) {
    WriteFile(request.outputFileName, "previous listing");
    request.userText = text;
    rec = Recorder();
    EXPECT_EQ(Run(), ProcessOutcome::Stopped) << text;
    EXPECT_EQ(rec.log.back(), "message User Defined Size is not valid");
    EXPECT_EQ(ReadFile(request.outputFileName), "");
    EXPECT_EQ(TIniFile(request.settingsPath).ReadString("Files", "Input", ""), request.openFileText);
  }
  for (const char* text : {"", "12 ", "abc"}) {
    WriteFile(request.outputFileName, "previous listing");
    request.userText = text;
    EXPECT_EQ(RunError(), std::string("'") + text + "' is not a valid integer value");
    EXPECT_EQ(ReadFile(request.outputFileName), "");
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(ProcessCommandTest, EmptyInputGivesAHeaderOnlyListing) {
  Input(0);
  for (SizeChoice choice : {SizeChoice::First1K, SizeChoice::TotalFile}) {
    request.sizeChoice = choice;
    rec = Recorder();
    EXPECT_EQ(Run(), ProcessOutcome::Completed);
    EXPECT_TRUE(rec.Logged("max 0"));
    EXPECT_TRUE(rec.Logged("status Writing 0 Segments..."));
    EXPECT_EQ(rec.Status(), "Complete");
    EXPECT_EQ(rec.log.back().substr(0, 7), "launch ");
    const std::string text = ReadFile(request.outputFileName);
    EXPECT_EQ(text, std::string(30, ' ') + "File Name : " + request.inputFileName + " Size : 0 of 0 Bytes\r\n" +
                        std::string(30, ' ') + "Listed by Octaview File Reader, freeware from Tavrix\r\n");
  }
}

TEST_F(ProcessCommandTest, InputFailuresLeaveTheListingUntouched) {
  WriteFile(request.outputFileName, "keep me");
  request.inputFileName = dir / "vanished.bin";
  EXPECT_EQ(RunError(), "File not found");
  request.inputFileName = dir / "gone/vanished.bin";
  EXPECT_EQ(RunError(), "Invalid filename");
  EXPECT_EQ(ReadFile(request.outputFileName), "keep me");
  // The paths were recorded before the files were opened.
  EXPECT_EQ(TIniFile(request.settingsPath).ReadString("Files", "Output", ""), request.outFileText);
  EXPECT_FALSE(rec.Logged("status Reading File"));
}

TEST_F(ProcessCommandTest, ListingInAMissingFolderIsAnInvalidFilename) {
  Input(10);
  request.outputFileName = dir / "no-folder/listing.txt";
  const int before = OpenDescriptors();
  EXPECT_EQ(RunError(), "Invalid filename");
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(ProcessCommandTest, TheInputIsNeverItsOwnListing) {
  Input(300);
  const std::string original = ReadFile(request.inputFileName);
  ASSERT_EQ(::symlink(request.inputFileName.c_str(), (dir / "sym.txt").c_str()), 0);
  ASSERT_EQ(::link(request.inputFileName.c_str(), (dir / "hard.txt").c_str()), 0);
  for (const std::string& listing : {request.inputFileName, dir / "sym.txt", dir / "hard.txt",
                                     dir.Path() + "/../" + dir.Path().substr(5) + "/input.bin"}) {
    request.outputFileName = listing;
    EXPECT_EQ(RunError(), "I/O error 32") << listing;
    EXPECT_EQ(ReadFile(request.inputFileName), original) << listing;
  }
}

TEST_F(ProcessCommandTest, AnInputThatShrinksIsReadBeyondItsEnd) {
  Input(5000);
  request.sizeChoice = SizeChoice::TotalFile;
  // Cut the file after it was measured and before it is read.
  rec.onSetMax = [&](int64_t) {
    if (::truncate(request.inputFileName.c_str(), 1000) != 0) ADD_FAILURE() << "truncate";
    rec.onSetMax = nullptr;
  };
  EXPECT_EQ(RunError(), "Read beyond end of file");
  EXPECT_EQ(rec.Status(), "Reading File");
  EXPECT_EQ(ReadFile(request.outputFileName), "");
}

// Cut while the listing is being written, past its first 1 MiB block: the
// listing file, already partly written, ends empty rather than pass for a
// whole listing.
TEST_F(ProcessCommandTest, AnInputThatShrinksWhileListedLeavesAnEmptyListing) {
  Input(2200000);
  request.sizeChoice = SizeChoice::TotalFile;
  rec.onSetPosition = [&](int64_t k) {
    if (k == 100 && rec.Status().rfind("Writing", 0) == 0) {
      if (::truncate(request.inputFileName.c_str(), 1500000) != 0) ADD_FAILURE() << "truncate";
    }
  };
  EXPECT_EQ(RunError(), "Read beyond end of file");
  EXPECT_EQ(rec.Status(), "Writing 44000 Segments...");
  EXPECT_EQ(ReadFile(request.outputFileName), "");
}

TEST_F(ProcessCommandTest, AFullDiskFailsAndNothingStaysOpen) {
  Input(3000);
  request.sizeChoice = SizeChoice::TotalFile;
  // A device is never a listing, so the limit on a file's size stands in for
  // the full disk: the failure shows when the buffer is handed over.
  request.outputFileName = dir / "full.txt";
  const int before = OpenDescriptors();
  std::string error;
  {
    test::FileSizeLimit tiny(1000);
    ASSERT_TRUE(tiny.Applied());
    error = RunError();
  }
  EXPECT_EQ(error, EInOutError::TextFor(IoCodeForErrno(EFBIG, request.outputFileName)));
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_FALSE(rec.Logged("status Complete"));
  EXPECT_EQ(rec.log.back().substr(0, 7), "status ");  // no message, no launch after a failure

  // The same listing path works again once the failure is over.
  request.outputFileName = dir / "listing.txt";
  rec = Recorder();
  EXPECT_EQ(Run(), ProcessOutcome::Completed);
  EXPECT_EQ(Segments(), 60);
}

// Listings of several buffers, so that the failure meets the writer thread.
class LargeListingTest : public ProcessCommandTest {
 protected:
  LargeListingTest() {
    Input(400000);  // a listing of 7.5 MB: seven full buffers and a part
    request.sizeChoice = SizeChoice::TotalFile;
    const std::string path = request.outputFileName;
    request.outputFileName = dir / "reference.txt";
    EXPECT_EQ(Run(), ProcessOutcome::Completed);
    reference = ReadFile(request.outputFileName);
    request.outputFileName = path;
    rec = Recorder();
  }
  // Runs the command expecting a failure; describes the outcome in one line:
  // the message, whether files or threads were left behind, whether
  // completion was reported, and how the listing compares with the reference.
  std::string FailedRun() {
    const int fds = OpenDescriptors(), threads = Threads();
    std::string error = "<no failure>";
    try {
      if (toStdout) {
        // The window never lists to standard output; octaview-list does,
        // through the same job.
        ListingJob job;
        job.inputPath = job.shownName = request.inputFileName;
        job.toStandardOutput = true;
        RunListingJob(job, rec);
      } else {
        Run();
      }
    } catch (const Exception& e) {
      error = e.Message();
    } catch (const std::exception& e) {
      error = e.what();
    }
    std::string out = error;
    out += OpenDescriptors() == fds ? "|closed" : "|left open";
    out += Threads() == threads ? "|joined" : "|thread left";
    out += rec.Logged("status Complete") || rec.Logged("message Done.\r\nWill now open with specified Editor....")
               ? "|reported done"
               : "|not done";
    if (!toStdout) {
      const std::string text = ReadFile(request.outputFileName);
      out += reference.compare(0, text.size(), text) == 0 ? "|prefix" : "|not a prefix";
      listingSize = text.size();
    }
    return out;
  }
  std::string reference;
  std::size_t listingSize = 0;
  bool toStdout = false;
};

TEST_F(LargeListingTest, AFailedWriteLeavesExactlyWhatReachedTheSystem) {
  // A full device as standard output (a device is never a listing file);
  // and a file size limit that cuts a write short at an odd byte, which the
  // system reports as EFBIG.
  toStdout = true;
  EXPECT_EQ(test::Guarded([&] {
              const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
              if (full < 0 || ::dup2(full, STDOUT_FILENO) < 0) return std::string("<no /dev/full>");
              ::close(full);
              return FailedRun();
            }, 120),
            "Disk full|closed|joined|not done");
  toStdout = false;

  request.outputFileName = dir / "limited.txt";
  const rlim_t limit = (rlim_t{2} << 20) + 1234;
  const std::string outcome = test::Guarded([&] {
    const rlimit r = {limit, limit};
    std::signal(SIGXFSZ, SIG_IGN);
    if (::setrlimit(RLIMIT_FSIZE, &r) != 0) return std::string("<no limit>");
    const std::string failed = FailedRun();
    return failed + "|" + std::to_string(listingSize);
  }, 120);
  const std::string tooLarge = EInOutError::TextFor(IoCodeForErrno(EFBIG, request.outputFileName));
  EXPECT_EQ(outcome, tooLarge + "|closed|joined|not done|prefix|" + std::to_string(limit));
}

TEST_F(LargeListingTest, AFullFileSystemLeavesExactlyWhatReachedIt) {
  const std::string mountPoint = dir / "small";
  ASSERT_EQ(::mkdir(mountPoint.c_str(), 0755), 0);
  request.outputFileName = mountPoint + "/listing.txt";
  const std::string outcome = test::Guarded([&] {
    // A namespace of the child's own, so the mount goes with it.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=2m") != 0)
      return "<cannot mount a tmpfs: " + std::string(std::strerror(errno)) + ">";
    const std::string failed = FailedRun();
    return failed + (listingSize > 0 ? "|something written" : "|nothing written");
  }, 120);
  if (outcome.rfind("<cannot mount", 0) == 0) GTEST_SKIP() << outcome;
  EXPECT_EQ(outcome, "Disk full|closed|joined|not done|prefix|something written");
}

TEST_F(LargeListingTest, AnErrorMidWayStopsTheWriterAndClosesBothFiles) {
  // Thrown from the progress display at segment 6000, 5.6 MB into the listing.
  rec.onSetPosition = [&](int64_t k) {
    if (k == 6000 && rec.Status().rfind("Writing", 0) == 0) throw std::runtime_error("display gone");
  };
  EXPECT_EQ(FailedRun(), "display gone|closed|joined|not done|prefix");
  // Only whole buffers went out: at least the first, and whole pages.
  EXPECT_GE(listingSize, std::size_t{1} << 20);
  EXPECT_EQ(listingSize % 4096, 0u);
}

TEST_F(ProcessCommandTest, UnwritableSettingsStopBeforeAnyFileIsOpened) {
  Input(10);
  request.settingsPath = "/proc/octaview/Octaview.INI";  // a folder no one can create
  EXPECT_EQ(RunError(), "Unable to write to /proc/octaview/Octaview.INI");
  struct stat st;
  EXPECT_NE(::stat(request.outputFileName.c_str(), &st), 0);
}

TEST_F(ProcessCommandTest, SparseInputOverFourGiBListsItsFirstKilobyte) {
  const int64_t size = (int64_t{5} << 30) + 3;
  int fd = ::open(request.inputFileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "ABC", 3), 3);
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
  request.totalText = std::to_string(size);
  EXPECT_EQ(Run(), ProcessOutcome::Completed);
  EXPECT_EQ(HeaderLine(), std::string(30, ' ') + "File Name : " + request.inputFileName + " Size : 1024 of 5368709123 Bytes");
  EXPECT_EQ(Segments(), 21);
  const std::string text = ReadFile(request.outputFileName);
  EXPECT_NE(text.find("\r\nRAW| A  B  C  NULNUL"), std::string::npos);
}

TEST_F(ProcessCommandTest, NoLauncherMeansNoLaunch) {
  Input(10);
  EXPECT_EQ(RunProcessCommand(request, rec, rec, nullptr), ProcessOutcome::Completed);
  EXPECT_EQ(rec.log.back(), "message Done.\r\nWill now open with specified Editor....");
}

TEST_F(ProcessCommandTest, AnEditorThatCannotStartIsReportedAfterDoneAndTheListingStays) {
  Input(10);
  rec.launchResult = {false, "it does not exist"};
  EXPECT_EQ(Run(), ProcessOutcome::Completed);
  const std::vector<std::string> tail(rec.log.end() - 3, rec.log.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "message Done.\r\nWill now open with specified Editor....",
                      "launch /opt/my editor/ed|" + request.outputFileName,
                      "message Could not start the editor \"/opt/my editor/ed\": it does not exist.\r\n"
                      "The listing is kept in " + request.outputFileName + "."}));
  EXPECT_EQ(Segments(), 1);
}

// The real launcher: each way a program may fail to start gives its reason.
TEST_F(ProcessCommandTest, TheShellLauncherSaysWhyNoEditorStarted) {
  Input(10);
  const std::string notExecutable = dir / "plain.txt";
  WriteFile(notExecutable, "not a program");
  const std::string badInterpreter = dir / "bad-interpreter";
  WriteFile(badInterpreter, "#!/no/such/interpreter\n");
  ASSERT_EQ(::chmod(badInterpreter.c_str(), 0755), 0);
  const std::string emptyPath = dir / "empty-path";
  ASSERT_EQ(::mkdir(emptyPath.c_str(), 0755), 0);
  const struct {
    std::string editor, path, reason;
  } cases[] = {
      {dir / "deleted-editor", "", "it does not exist"},
      {dir.Path(), "", "it is a folder, not a program"},
      {notExecutable, "", "it is not a program that can be run"},
      {badInterpreter, "", badInterpreter + ": No such file or directory"},
      {"no-such-editor-anywhere", emptyPath, "no program of that name is in the PATH"},
      // The settings file's NotePad.EXE means Octaview's Notepad only to the
      // window's editor choice (tests/ui/main_window/test_editor_launch.cpp):
      // here it is one more name that no program has.
      {"NotePad.EXE", emptyPath, "no program of that name is in the PATH"},
  };
  const std::string savedPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  ShellLauncher shell;
  for (const auto& c : cases) {
    if (!c.path.empty()) ::setenv("PATH", c.path.c_str(), 1);
    request.editorFileName = c.editor;
    rec.log.clear();
    EXPECT_EQ(RunProcessCommand(request, rec, rec, &shell), ProcessOutcome::Completed) << c.editor;
    ::setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(rec.log.back(), "message Could not start the editor \"" + c.editor + "\": " + c.reason +
                                  ".\r\nThe listing is kept in " + request.outputFileName + ".");
    EXPECT_EQ(Segments(), 1) << c.editor;
  }
}

TEST_F(ProcessCommandTest, TheEncodingSettingChoosesHowTheListingIsWritten) {
  WriteFile(request.inputFileName, "a\xE9\x7F");
  request.totalText = "3";
  const std::string utf8Row = "\r\nRAW| a  \xC3\xA9  DEL\r\n";
  const std::string windowsRow = "\r\nRAW| a  \xE9  \x7F  \r\n";
  const struct {
    const char* settings;
    const std::string& row;
  } cases[] = {
      {"", utf8Row},
      {"[Options]\r\nEncoding=Windows-1252\r\n", windowsRow},
      {"[options]\r\nencoding = WINDOWS-1252\r\n", windowsRow},
      {"[Options]\r\nEncoding=windows-1252\r\n", windowsRow},
      {"[Options]\r\nEncoding=utf-8\r\n", utf8Row},
      {"[Options]\r\nEncoding=latin1\r\n", utf8Row},
      {"[Options]\r\nEncoding=\r\n", utf8Row},
      {"[Files]\r\nEncoding=Windows-1252\r\n", utf8Row},  // only [Options] counts
  };
  for (const auto& c : cases) {
    WriteFile(request.settingsPath, c.settings);
    EXPECT_EQ(Run(), ProcessOutcome::Completed) << c.settings;
    EXPECT_NE(ReadFile(request.outputFileName).find(c.row), std::string::npos) << c.settings;
  }
}

// A line break in a chosen name would forge lines of the settings file: here
// an Editor key where none was recorded, which the next run would start on
// the listing. Nothing may be written, wherever the line break is.
TEST_F(ProcessCommandTest, LineBreakNamesAreRefusedBeforeAnythingIsWritten) {
  Input(10);
  const std::string settings = "[Files]\r\nInput=/old/in.bin\r\nOutput=/old/out.txt\r\n";
  const std::string forged = dir / "report\n[Options]\nEditor=sh\nx.pdf";
  const std::string withCr = dir / "list\r[Options]\rEditor=sh.txt";
  WriteFile(forged, "abc");
  // Every control character of the name is shown escaped in the message.
  const std::string forgedShown = dir.Path() + "/report\\n[Options]\\nEditor=sh\\nx.pdf";
  const std::string withCrShown = dir.Path() + "/list\\r[Options]\\rEditor=sh.txt";
  struct Case {
    std::string ProcessRequest::*field;
    std::string name, shown;
  };
  const Case cases[] = {{&ProcessRequest::openFileText, forged, forgedShown},
                        {&ProcessRequest::inputFileName, forged, forgedShown},
                        {&ProcessRequest::outFileText, withCr, withCrShown},
                        {&ProcessRequest::outputFileName, withCr, withCrShown},
                        {&ProcessRequest::outputFileName, forged, forgedShown}};
  for (const Case& c : cases) {
    WriteFile(request.settingsPath, settings);
    ProcessRequest kept = request;
    request.*c.field = c.name;
    rec = Recorder();
    EXPECT_EQ(Run(), ProcessOutcome::Stopped) << c.name;
    EXPECT_EQ(rec.log,
              std::vector<std::string>{"message " + c.shown + " has a line break in its name. Rename it to list it."});
    EXPECT_EQ(ReadFile(request.settingsPath), settings);
    EXPECT_EQ(TIniFile(request.settingsPath).ReadString("Options", "Editor", ""), "");
    EXPECT_EQ(::access(kept.outputFileName.c_str(), F_OK), -1);
    EXPECT_EQ(::access(withCr.c_str(), F_OK), -1);
    EXPECT_EQ(ReadFile(forged), "abc");
    request = kept;
  }
}

// A file of /proc or sysfs states a size of 0 or a page, which the window
// shows as its total: Process reads it to its end instead, as cat does, and
// the header gives what was read.
TEST_F(ProcessCommandTest, FilesOfProcAndSysfsAreReadToTheirEnd) {
  for (const std::string file : {"/proc/version", "/sys/devices/system/cpu/possible"}) {
    const std::string bytes = ReadFile(file);
    ASSERT_FALSE(bytes.empty()) << file << " cannot be read";
    request.inputFileName = file;
    request.totalText = "0";
    request.sizeChoice = SizeChoice::TotalFile;
    EXPECT_EQ(RunError(), "") << file;
    EXPECT_EQ(HeaderLine(), std::string(30, ' ') + "File Name : " + file + " Size : " + std::to_string(bytes.size()) +
                                " of " + std::to_string(bytes.size()) + " Bytes");
    EXPECT_EQ(Segments(), static_cast<int64_t>((bytes.size() + 49) / 50)) << file;
  }
}

// FIFOs and devices, as input or as listing, are refused at once: nothing is
// created or emptied, no byte is read or written.
TEST_F(ProcessCommandTest, SpecialFilesAreRefusedAtOnce) {
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const auto runGuarded = [this] { return Guarded([this] { return RunError(); }); };

  request.inputFileName = fifo;
  EXPECT_EQ(runGuarded(), fifo + " is a FIFO (named pipe), not a file.");
  request.inputFileName = "/dev/zero";
  EXPECT_EQ(runGuarded(), "/dev/zero is a character device, not a file.");
  EXPECT_EQ(::access(request.outputFileName.c_str(), F_OK), -1);

  request.inputFileName = dir / "input.bin";
  Input(100);
  request.outputFileName = fifo;
  EXPECT_EQ(runGuarded(), fifo + " is a FIFO (named pipe), not a file.");
  request.outputFileName = "/dev/null";
  EXPECT_EQ(runGuarded(), "/dev/null is a character device, not a file.");
  struct stat st;
  ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(ReadFile(request.inputFileName).size(), 100u);
}

// A second writer of one listing, a window and octaview-list say, fails with
// the sharing violation and leaves the first one's listing whole.
TEST_F(ProcessCommandTest, ASecondWriterOfTheListingFailsAndEmptiesNothing) {
  Input(100);
  auto first = CreateOutputFile(request.outputFileName);
  first->Write("the first writer's listing");
  first->Flush();
  EXPECT_EQ(RunError(), "I/O error 32");
  EXPECT_FALSE(rec.Logged("status Reading File"));
  EXPECT_EQ(ReadFile(request.outputFileName), "the first writer's listing");
  first->Close();
  rec = Recorder();
  EXPECT_EQ(Run(), ProcessOutcome::Completed);
  EXPECT_EQ(Segments(), 2);
}

TEST(ProgressStateRange, RefusesAMaximumBelowTheMinimum) {
  ProgressState bar;
  EXPECT_EQ(bar.GetMin(), 0);
  EXPECT_EQ(bar.GetMax(), 1024);
  try {
    bar.SetMax(-1);
    FAIL();
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "TProgressBar property out of range");
  }
  EXPECT_EQ(bar.GetMax(), 1024);
  EXPECT_THROW(bar.SetMin(2000), EInvalidOperation);
  EXPECT_EQ(bar.GetMin(), 0);
  bar.SetPosition(5000);
  EXPECT_EQ(bar.ShownPosition(), 1024);
  bar.SetPosition(-3);
  EXPECT_EQ(bar.ShownPosition(), 0);
}

}  // namespace
}  // namespace ov
