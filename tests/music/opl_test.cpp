// opl_test.cpp - register writes, clearing and set-up of the OPL2 chip.
#include "music/opl.h"

#include <gtest/gtest.h>

#include "machines/linux/machine.h"
#include "rad_builder.h"

using radtest::Write;

namespace {

// The 214 writes that clear 20h..F5h, in ascending order.
std::vector<Write> clearing() {
  std::vector<Write> w;
  for (int reg = 0x20; reg <= 0xF5; reg++) w.push_back({uint8_t(reg), 0});
  return w;
}

TEST(Opl, WriteIsAddressThenDataOnThePortPair) {
  radtest::record_chip();
  pc::set_port_log(true);
  pc::clear_port_log();
  opl_write(0xB3, 0x2A);
  size_t count = 0;
  const pc::PortWrite* log = pc::port_log(count);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(log[0].port, 0x388);
  EXPECT_EQ(log[0].value, 0xB3);
  EXPECT_EQ(log[1].port, 0x389);
  EXPECT_EQ(log[1].value, 0x2A);
  EXPECT_EQ(pc::opl_register(0xB3), 0x2A);
  pc::set_port_log(false);
}

TEST(Opl, ResetClearsTwentyToF5AndNothingElse) {
  auto& writes = radtest::record_chip();
  opl_write(0x01, 0x20);
  opl_write(0x08, 0x40);
  opl_write(0xF5, 0x03);
  writes.clear();
  opl_reset();
  EXPECT_EQ(writes.size(), 214u);
  EXPECT_EQ(writes, clearing());
  EXPECT_EQ(pc::opl_register(0x01), 0x20);  // below 20h untouched
  EXPECT_EQ(pc::opl_register(0x08), 0x40);
  EXPECT_EQ(pc::opl_register(0xF5), 0x00);
}

TEST(Opl, SetupClearsThenWaveformSelectCsmAndRhythm) {
  auto& writes = radtest::record_chip();
  opl_setup();
  std::vector<Write> expected = clearing();
  expected.push_back({0x01, 0x20});
  expected.push_back({0x08, 0x00});
  expected.push_back({0xBD, 0x00});
  EXPECT_EQ(writes, expected);
}

TEST(Opl, StopTwiceWritesTheSameZerosAgain) {
  auto& writes = radtest::record_chip();
  replay_stop();
  replay_stop();
  std::vector<Write> expected = clearing();
  std::vector<Write> twice = expected;
  twice.insert(twice.end(), expected.begin(), expected.end());
  EXPECT_EQ(writes, twice);
}

}  // namespace
