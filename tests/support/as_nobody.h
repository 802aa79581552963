// Runs a step as the unprivileged user nobody in a child process, since root
// (which tests run as) ignores file permissions.
#pragma once

#include <functional>
#include <string>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ov::test {

constexpr uid_t kNobody = 65534;

// Runs `step` in a child that has given up root; the child's result string
// comes back through a pipe. Returns "<child could not drop root>" when the
// drop failed, so a caller's comparison fails loudly instead of passing.
inline std::string AsNobody(const std::function<std::string()>& step) {
  int fds[2];
  if (::pipe(fds) != 0) return "<no pipe>";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string result;
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0 || ::getuid() != kNobody) {
      result = "<child could not drop root>";
    } else {
      try {
        result = step();
      } catch (...) {
        result = "<unexpected exception>";
      }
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
  return result;
}

}  // namespace ov::test
