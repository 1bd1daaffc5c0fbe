#include "shell/random.h"

#include <gtest/gtest.h>

// The sequence that a seed of 1 gives (the same as the classic DOS C
// runtime's rand()).
TEST(Random, TheSequenceFromSeedOne) {
  random_state = 1;
  const uint16_t first[] = {346, 130, 10982, 1090, 11656, 7117, 17595, 6415};
  for (uint16_t expected : first) EXPECT_EQ(random_draw(), expected);
}
