// The terminal's byte budget.
#include "program/terminal/term_pace.h"

#include <gtest/gtest.h>

namespace {

using frontend::BytePacer;

TEST(BytePacer, BurstThenRate) {
  BytePacer p(1000, 500);  // 1000 bytes a second, bursts of 500
  EXPECT_TRUE(p.ready(0));
  p.spend(800);  // one update may overdraw the bucket
  EXPECT_FALSE(p.ready(0.1));
  EXPECT_NEAR(p.wait_seconds(0.1), 0.2, 1e-9);
  EXPECT_FALSE(p.ready(0.29));
  EXPECT_TRUE(p.ready(0.31));
  EXPECT_EQ(p.wait_seconds(0.31), 0.0);
}

TEST(BytePacer, IdleTimeSavesNoMoreThanTheBurst) {
  BytePacer p(1000, 500);
  EXPECT_TRUE(p.ready(0));
  EXPECT_TRUE(p.ready(100));  // a long pause fills only up to 500
  p.spend(501);
  EXPECT_FALSE(p.ready(100));
}

TEST(BytePacer, LongRunStaysWithinRatePlusBurst) {
  // Updates of 300 bytes offered every 10 ms for 10 s: what is sent stays
  // under burst + rate * time + one update.
  BytePacer p(10000, 2000);
  double sent = 0;
  for (int i = 0; i <= 1000; ++i) {
    double now = i * 0.01;
    if (p.ready(now)) {
      p.spend(300);
      sent += 300;
    }
  }
  EXPECT_LE(sent, 2000 + 10000 * 10.0 + 300);
  EXPECT_GE(sent, 10000 * 10.0 - 300);  // and the budget is used, not wasted
}

}  // namespace
