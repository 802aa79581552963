// Runs a step that must not block in a child process with an alarm, so that a
// step which does block fails its test instead of hanging the suite.
#pragma once

#include <csignal>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace ov::test {

constexpr unsigned kGuardSeconds = 10;

// The child's result string, or "<blocked>" when the alarm ended it, or
// "<crashed N>" for another signal.
inline std::string Guarded(const std::function<std::string()>& step) {
  int fds[2];
  if (::pipe(fds) != 0) return "<no pipe>";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ::alarm(kGuardSeconds);
    std::string result;
    try {
      result = step();
    } catch (...) {
      result = "<unexpected exception>";
    }
    (void)!::write(fds[1], result.data(), result.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string result;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) result.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status))
    return WTERMSIG(status) == SIGALRM ? "<blocked>" : "<crashed " + std::to_string(WTERMSIG(status)) + ">";
  return result;
}

}  // namespace ov::test
