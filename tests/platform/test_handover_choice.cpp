#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/handover_choice.h"

namespace ov {
namespace {

// One call per full buffer, with the time the buffer before it took; the
// ways it answers, C (caller) or W (writer thread), as one string.
std::string Ways(HandoverChoice& choice, const std::vector<int64_t>& periods) {
  std::string ways;
  for (int64_t ns : periods) ways += choice.NextOnWriterThread(ns) ? 'W' : 'C';
  return ways;
}

TEST(HandoverChoice, TimesBothWaysThenKeepsTheClearlyFasterAndTimesAgain) {
  // One buffer settles after each change of way, two are timed each way, and
  // the choice is kept for three.
  HandoverChoice choice(HandoverChoice::Plan{1, 2, 3});
  // Each period is that of the buffer handed at the call before.
  const std::vector<int64_t> first = {
      0,           // nothing before the first buffer
      1,           // caller, settling: counted, it would make the caller look fast
      100, 100,    // caller, timed
      10'000,      // writer, settling: counted, it would make the writer look slow
      80, 80,      // writer, timed: a fifth faster
      1'000'000,   // kept: not timed
      1'000'000,
  };
  EXPECT_EQ(Ways(choice, first), "CCCWWWWWW");
  const std::vector<int64_t> second = {
      1'000'000,   // kept
      1'000'000'000,  // caller, settling
      100, 100,    // caller, timed
      0,           // writer, settling
      95, 95,      // writer, timed: only a twentieth faster, not worth its processor time
      1, 1,
  };
  EXPECT_EQ(Ways(choice, second), "CCCWWWCCC");
}

TEST(HandoverChoice, APlanWithoutRoomStillAlternates) {
  // Nothing to settle, one timed, one kept: no phase may be empty.
  HandoverChoice choice(HandoverChoice::Plan{0, 0, 0});
  EXPECT_EQ(Ways(choice, {0, 10, 5, 1, 10, 20, 1}), "CWWCWCC");
}

}  // namespace
}  // namespace ov
