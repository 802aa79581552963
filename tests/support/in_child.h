// Runs a step in a forked child under an alarm, so that a call that would
// block for ever (an open() of a FIFO, a read of /dev/zero) fails its test
// instead of hanging the whole run.
#pragma once

#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace ov::test {

struct ChildOutcome {
  bool finished = false;  // the step returned and the child exited normally
  std::string result;     // what the step returned
  std::string how;        // how the child ended, for failure messages
};

inline ChildOutcome InChild(const std::function<std::string()>& step,
                            unsigned seconds = 10) {
  ChildOutcome outcome;
  int fds[2];
  if (::pipe(fds) != 0) {
    outcome.how = "no pipe";
    return outcome;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    outcome.how = "no fork";
    return outcome;
  }
  if (pid == 0) {
    ::close(fds[0]);
    ::alarm(seconds);
    std::string result;
    try {
      result = step();
    } catch (...) {
      result = "<unexpected exception>";
    }
    std::size_t done = 0;
    while (done < result.size()) {
      const ssize_t n = ::write(fds[1], result.data() + done, result.size() - done);
      if (n <= 0) ::_exit(2);
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) {
    outcome.result.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) {
    outcome.how = "waitpid failed";
  } else if (WIFSIGNALED(status)) {
    outcome.how = WTERMSIG(status) == SIGALRM
                      ? std::string("still blocked after the alarm")
                      : "killed by signal " + std::to_string(WTERMSIG(status));
  } else if (WEXITSTATUS(status) != 0) {
    outcome.how = "exited with " + std::to_string(WEXITSTATUS(status));
  } else {
    outcome.finished = true;
    outcome.how = "finished";
  }
  return outcome;
}

// The step's result in a child under an alarm, or how the child ended: a
// step that blocks fails instead of hanging the run.
inline std::string Guarded(const std::function<std::string()>& step, unsigned seconds = 10) {
  const ChildOutcome o = InChild(step, seconds);
  return o.finished ? o.result : "<" + o.how + ">";
}

}  // namespace ov::test
