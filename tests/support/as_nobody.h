// Runs a step as the unprivileged user nobody in a child process, since root
// (which tests run as) ignores file permissions.
#pragma once

#include <functional>
#include <string>
#include <grp.h>
#include <unistd.h>

#include "support/in_child.h"

namespace ov::test {

constexpr uid_t kNobody = 65534;

// Runs `step` in a child that has given up root and gives back its result
// string. Returns "<child could not drop root>" when the drop failed, so a
// caller's comparison fails loudly instead of passing.
inline std::string AsNobody(const std::function<std::string()>& step) {
  const ChildOutcome outcome = InChild(
      [&] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0 ||
            ::getuid() != kNobody) {
          return std::string("<child could not drop root>");
        }
        return step();
      },
      60);
  return outcome.finished ? outcome.result : "<" + outcome.how + ">";
}

}  // namespace ov::test
