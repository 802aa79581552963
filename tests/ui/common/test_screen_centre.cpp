// Centring one span in another, as the About box centres its labels.
#include <gtest/gtest.h>

#include "ui/common/screen_centre.h"

namespace {

TEST(CentredLeft, HalfTheDifferenceTruncatedTowardZero) {
  const struct {
    int width, left;
  } cases[] = {{100, 170}, {101, 170}, {425, 8}, {427, 7}, {430, 6}, {0, 220}};
  for (const auto& c : cases) EXPECT_EQ(ov::CentredLeft(8, 425, c.width), c.left) << "width " << c.width;
}

}  // namespace
