// The phase generator to the sample: where a note's wave starts after a
// key on, and the increment the chip forms from the frequency number, the
// block and the multiplier (with the low bits its shifts drop).
#include <gtest/gtest.h>

#include <vector>

#include "devices/opl2/opl2.h"
#include "measure.h"

using namespace measure;

namespace {

// The first sample of x below 0, or -1.
int first_negative(const std::vector<int16_t>& x) {
  for (std::size_t i = 0; i < x.size(); ++i)
    if (x[i] < 0) return int(i);
  return -1;
}

// Upward zero crossings in x: whole cycles of a lone sine.
int cycles(const std::vector<int16_t>& x) {
  int n = 0;
  for (std::size_t i = 1; i < x.size(); ++i) n += x[i - 1] < 0 && x[i] >= 0;
  return n;
}

struct KeyOnCase {
  uint16_t fnum;
  uint8_t block, mult;
  bool vibrato;        // deep vibrato, keyed on at sample 2048 (its +7 position)
  int first_negative;  // the first sample after the key on in the negative half
};

class KeyOn : public testing::TestWithParam<KeyOnCase> {};

// Sample k after a key on reads the phase (k + 1) x step: the chip clears
// the phase and adds the step in the same sample.  The wave's negative
// half begins at phase 2^19 (in 1/2^20 of a cycle), so with a step of 1024
// (fnum 256, block 2, x1) sample 511 is the first negative one; it would
// be 512 if the first sample read phase 0.  With the vibrato the step of
// the first sample is already the vibrato's: fnum 1023 + 7 at block 1 is a
// step of 2060, first negative sample 254 (with 2046, the step without
// vibrato, it would be 256).
TEST_P(KeyOn, FirstSampleIsOneStepIn) {
  const KeyOnCase& k = GetParam();
  opl2::Chip chip;
  power_up(chip);
  opl2::write(chip, 0xBD, 0x40);  // deep vibrato
  carrier_tone(chip, k.fnum, k.block, k.mult);
  key(chip, 0, k.fnum, k.block, false);
  opl2::write(chip, op_reg(0x20, 3), uint8_t((k.vibrato ? 0x60 : 0x20) | k.mult));
  if (k.vibrato) run(chip, 2048);
  key(chip, 0, k.fnum, k.block, true);
  std::vector<int16_t> x = run(chip, 1000);
  EXPECT_GT(x[0], 0);
  EXPECT_EQ(first_negative(x), k.first_negative);
}

INSTANTIATE_TEST_SUITE_P(Steps, KeyOn,
                         testing::Values(KeyOnCase{256, 2, 1, false, 511},  // step 1024
                                         KeyOnCase{512, 2, 1, false, 255},  // step 2048
                                         KeyOnCase{128, 2, 2, false, 511},  // 512 x 2
                                         KeyOnCase{300, 3, 1, false,
                                                   218},  // 2400: 2^19 / 2400 = 218.45
                                         KeyOnCase{1023, 1, 1, true, 254}));

// A retrigger (key off, key on at once) starts the wave again from the
// same place: the first sample after every key on reads the phase one
// step in, wherever the phase had got to.
TEST(KeyOn, RetriggerRestartsAtTheSamePlace) {
  opl2::Chip chip;
  power_up(chip);
  carrier_tone(chip, 256, 2, 1);
  std::vector<int16_t> first = run(chip, 600);
  for (int gap : {1, 77, 300}) {
    run(chip, std::size_t(gap));
    key(chip, 0, 256, 2, false);
    key(chip, 0, 256, 2, true);
    std::vector<int16_t> again = run(chip, 600);
    EXPECT_EQ(first_negative(again), 511) << gap;
    EXPECT_EQ(again, first) << gap;
  }
}

struct IncrementCase {
  uint16_t fnum;
  uint8_t block, mult;  // register value (0 is x1/2)
  int cycles;           // upward crossings in 2^20 + 1 samples: the step in 1/2^20 of a cycle
};

class Increment : public testing::TestWithParam<IncrementCase> {};

// The chip's increment is ((fnum << block) >> 1) x the multiplier, on a
// 19-bit phase: the 2^20 + 1 samples from a key on (the first one step in)
// end at phase 2^20 + 1 steps, so a lone sine crosses zero upwards exactly
// as many times as its step in 1/2^20 of a cycle.  At block 0 the frequency number's
// lowest bit is lost, and so it is at block 1 with the multiplier 1/2
// (at block 0 with 1/2 the two lowest); from block 2 on with 1/2, and from
// block 1 on otherwise, nothing is.
TEST_P(Increment, DropsTheBitsTheShiftsDrop) {
  const IncrementCase& c = GetParam();
  opl2::Chip chip;
  power_up(chip);
  carrier_tone(chip, c.fnum, c.block, c.mult);
  EXPECT_EQ(cycles(run(chip, (1u << 20) + 1)), c.cycles)
      << "fnum " << c.fnum << " block " << int(c.block) << " mult " << int(c.mult);
}

INSTANTIATE_TEST_SUITE_P(Blocks, Increment,
                         testing::Values(IncrementCase{685, 0, 1, 684},  // 685 would keep the bit
                                         IncrementCase{684, 0, 1, 684},
                                         IncrementCase{685, 1, 0, 684},   // x1/2: 685
                                         IncrementCase{687, 0, 0, 342},   // x1/2: 343.5
                                         IncrementCase{343, 0, 2, 684},   // x2: 686
                                         IncrementCase{685, 1, 1, 1370},  // nothing lost
                                         IncrementCase{685, 2, 0, 1370},
                                         IncrementCase{341, 0, 15, 340 * 15}));

}  // namespace
