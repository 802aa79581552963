// Runs a step as the unprivileged user nobody in a child process, since root
// (which CI runs the tests as) ignores file permissions.
#pragma once

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <grp.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/in_child.h"

namespace ov::test {

constexpr uid_t kNobody = 65534;

// Runs `step` in a child (under the alarm of InChild) that has given up root
// and gives back its result string. Returns "<child could not drop root>"
// when the drop failed, so a caller's comparison fails loudly instead of
// passing.
inline std::string AsNobody(const std::function<std::string()>& step) {
  const ChildOutcome outcome = InChild(
      [&] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0 ||
            ::getuid() != kNobody || ::geteuid() != kNobody || ::getgid() != kNobody ||
            ::getegid() != kNobody) {
          return std::string("<child could not drop root>");
        }
        return step();
      },
      60);
  return outcome.finished ? outcome.result : "<" + outcome.how + ">";
}

// Whether a test that cannot run without root must fail rather than skip:
// CI sets OCTAVIEW_REQUIRE_ROOT_TESTS=1 so that it never skips them.
inline bool RootTestsRequired() {
  const char* v = std::getenv("OCTAVIEW_REQUIRE_ROOT_TESTS");
  return v != nullptr && std::strcmp(v, "1") == 0;
}

}  // namespace ov::test

// First line of a test that drops to nobody (AsNobody) or otherwise needs
// root: run by anyone else it is skipped with the reason, or fails when
// OCTAVIEW_REQUIRE_ROOT_TESTS=1.
#define OV_NEEDS_ROOT()                                                                         \
  do {                                                                                          \
    if (::geteuid() != 0) {                                                                     \
      if (::ov::test::RootTestsRequired()) {                                                    \
        FAIL() << "needs root to act as uid 65534, and OCTAVIEW_REQUIRE_ROOT_TESTS=1";          \
      }                                                                                         \
      GTEST_SKIP() << "needs root to act as uid 65534 (set OCTAVIEW_REQUIRE_ROOT_TESTS=1 to "   \
                      "make this a failure)";                                                   \
    }                                                                                           \
  } while (0)
