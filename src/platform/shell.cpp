#include "platform/shell.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/fd.h"

namespace ov {

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// How long a start waits to hear whether exec went through: an exec reads
// the program's first pages and its interpreter, milliseconds on a sound file
// system; 2 s as for the settings folder's lock.
constexpr std::chrono::milliseconds kExecPatience{2000};

// True when `fd` has something to read (data or its end) within `patience`.
bool AwaitReadable(int fd, std::chrono::milliseconds patience) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + patience;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd p = {fd, POLLIN, 0};
    const int n = ::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    if (n > 0) return true;
    if (n == 0 || errno != EINTR) return false;
  }
}

}  // namespace

std::string FindProgram(const std::string& name) {
  if (name.empty()) return std::string();
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  std::string::size_type start = 0;
  while (start <= dirs.size()) {
    auto end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (dir.empty()) dir = ".";
    std::string candidate = dir + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
    start = end + 1;
  }
  return std::string();
}

std::vector<std::string> ShellCommandFor(const std::string& file, const std::vector<std::string>& arguments) {
  if (file.empty()) return {};
  const std::string program = FindProgram(file);
  if (!program.empty()) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
  }
  if (!arguments.empty()) return {};
  const std::string opener = FindProgram("xdg-open");
  if (opener.empty()) return {};
  return {opener, file};
}

bool StartDetached(const std::vector<std::string>& argv, int* error) {
  int ignored = 0;
  int& failure = error != nullptr ? *error : ignored;
  failure = 0;
  if (argv.empty()) return false;
  // Everything the children use is prepared first: after fork only
  // async-signal-safe calls are allowed.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    failure = errno;
    return false;
  }
  UniqueFd reportRead(ends[0]);
  UniqueFd reportWrite(ends[1]);
  const int reportFd = reportWrite.Get();
  pid_t child = ::fork();
  if (child < 0) {
    failure = errno;
    return false;
  }
  if (child == 0) {
    // The middle child exits at once, so the program is adopted by init and
    // reaped there; we reap the middle child below.
    pid_t grandchild = ::fork();
    if (grandchild == 0) {
      ::setsid();
      int null = ::open("/dev/null", O_RDONLY);
      if (null >= 0) ::dup2(null, STDIN_FILENO);
      ::execv(args[0], args.data());
      const int execError = errno;
      (void)!::write(reportFd, &execError, sizeof execError);
      ::_exit(127);
    }
    if (grandchild < 0) {
      const int forkError = errno;
      (void)!::write(reportFd, &forkError, sizeof forkError);
      ::_exit(1);
    }
    ::_exit(0);
  }
  reportWrite.Reset();
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // The pipe closes without a byte when exec succeeded (close-on-exec);
  // otherwise it carries the errno of the step that failed. An exec can hang
  // in the kernel (a program on a stuck network file system); the window
  // that asked must not hang with it, so the answer is awaited for a bounded
  // time only.
  const bool answered = AwaitReadable(reportRead.Get(), kExecPatience);
  int reported = 0;
  ssize_t got = 0;
  if (answered) got = ReadRetrying(reportRead.Get(), &reported, sizeof reported);
  // Closed unread (by reportRead), the pipe lets a late failure report end
  // in SIGPIPE in the grandchild, which was about to exit anyway.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0) return true;
  failure = got == static_cast<ssize_t>(sizeof reported) && reported != 0 ? reported : ECHILD;
  return false;
}

namespace {

// Why ShellCommandFor found nothing to start for `file`.
std::string WhyNothingToStart(const std::string& name) {
  if (name.empty()) return "no program is named";
  if (name.find('/') == std::string::npos) return "no program of that name is in the PATH";
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) return "it does not exist";
  if (S_ISDIR(st.st_mode)) return "it is a folder, not a program";
  return "it is not a program that can be run";
}

}  // namespace

LaunchResult ShellLauncher::ShellExecute(const std::string& file, const std::vector<std::string>& arguments) {
  const std::vector<std::string> argv = ShellCommandFor(file, arguments);
  if (argv.empty()) return {false, WhyNothingToStart(file)};
  int error = 0;
  if (StartDetached(argv, &error)) return {};
  return {false, argv[0] + ": " + std::strerror(error)};
}

}  // namespace ov
