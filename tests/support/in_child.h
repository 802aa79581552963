// Runs a step in a child process, for tests that change what is process-wide
// (resource limits, mount namespace) or that must not leave the test process
// in a changed state; the child's result string comes back through a pipe.
#pragma once

#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace ov::test {

inline std::string InChild(const std::function<std::string()>& step) {
  int fds[2];
  if (::pipe(fds) != 0) return "<no pipe>";
  pid_t pid = ::fork();
  if (pid < 0) return "<no child>";
  if (pid == 0) {
    ::close(fds[0]);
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
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result += "<child died>";
  return result;
}

}  // namespace ov::test
