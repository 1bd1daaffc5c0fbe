// The interval timer's channel 0 as programs write it: the byte orders a
// control word selects, a reload value of 0, and what is not channel 0's.
#include "devices/timer/pit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Write {
  uint16_t port;
  uint8_t value;
};

struct Case {
  const char* what;
  std::vector<Write> writes;
  uint32_t divisor;  // after the writes
  int loads;         // how many writes set a divisor
};

// clang-format off
const Case Cases[] = {
    {"the show's rate: 36h, then 00h and 40h", {{0x43, 0x36}, {0x40, 0x00}, {0x40, 0x40}}, 0x4000, 1},
    {"the standard rate: a reload of 0 counts 65536", {{0x43, 0x36}, {0x40, 0x00}, {0x40, 0x00}}, 65536, 1},
    {"low byte then high byte without a control word", {{0x40, 0x34}, {0x40, 0x12}}, 0x1234, 1},
    {"a low byte alone waits for its high byte", {{0x43, 0x36}, {0x40, 0x34}}, 65536, 0},
    {"a control word starts the byte pair afresh", {{0x40, 0x11}, {0x43, 0x36}, {0x40, 0x34}, {0x40, 0x12}}, 0x1234, 1},
    {"access 1: the low byte only", {{0x43, 0x16}, {0x40, 0x80}}, 0x80, 1},
    {"access 2: the high byte only", {{0x43, 0x26}, {0x40, 0x5D}}, 0x5D00, 1},
    {"a counter latch keeps the byte order", {{0x43, 0x16}, {0x43, 0x00}, {0x40, 0x80}}, 0x80, 1},
    {"channel 2's control word is not channel 0's", {{0x43, 0x96}, {0x40, 0x34}, {0x40, 0x12}}, 0x1234, 1},
    {"other ports change nothing", {{0x42, 0x34}, {0x41, 0x12}, {0x20, 0x20}}, 65536, 0},
};
// clang-format on

TEST(Pit, WritesSetTheDivisorAsChannel0Takes) {
  for (const Case& c : Cases) {
    pit::Channel0 channel;
    int loads = 0;
    for (const Write& w : c.writes) loads += pit::write(channel, w.port, w.value) ? 1 : 0;
    EXPECT_EQ(channel.divisor, c.divisor) << c.what;
    EXPECT_EQ(loads, c.loads) << c.what;
  }
}

}  // namespace
