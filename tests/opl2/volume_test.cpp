// The listener's volume after the card's output stage: its gain and
// rounding, the samples it has to clip, and the one line that says so.
#include "devices/sound/volume.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "measure.h"
#include "program/sound/clipping.h"
#include "program/sound/recorder.h"

using namespace measure;

namespace {

struct GainCase {
  int percent;
  int16_t in, out;
  bool clipped;
};

// percent / 100 rounded to the nearest value, halves away from zero; the
// 16-bit limit counted whenever the scaled value lies beyond it.  At 100
// every value passes as it is, the extremes included.
TEST(Volume, ScalesRoundsAndCountsWhatItClips) {
  const GainCase cases[] = {
      {100, 32767, 32767, false},   {100, -32768, -32768, false},
      {100, -1, -1, false},         {50, 3, 2, false},
      {50, -3, -2, false},          {50, 1, 1, false},
      {50, -1, -1, false},          {50, 32767, 16384, false},
      {0, 12345, 0, false},         {0, -32768, 0, false},
      {200, 16383, 32766, false},   {200, 16384, 32767, true},
      {200, -16384, -32768, false}, {200, -16385, -32768, true},
      {150, 21844, 32766, false},   {150, 21845, 32767, true},
      {150, -21846, -32768, true},  {101, 100, 101, false},
  };
  for (const GainCase& c : cases) {
    audio::Volume v;
    v.percent = c.percent;
    int16_t s = c.in;
    v.run(&s, 1);
    EXPECT_EQ(s, c.out) << c.percent << "% of " << c.in;
    EXPECT_EQ(v.clipped, c.clipped ? 1u : 0u) << c.percent << "% of " << c.in;
  }
}

// A loud chord recorded at 100, 50 and 200 %: half the level is 6.02 dB
// down, sample for sample the rounded half; at 200 % the peaks that
// doubling carries past 16 bits are counted, and only those.
TEST(Volume, TheRecorderAppliesItToEverySample) {
  auto record = [](int percent, uint64_t& clipped) {
    audio::Recorder rec;
    rec.set_volume(percent);
    for (int c = 0; c < 4; ++c) {
      rec.on_write(op_reg(0x20, opl2::carrier_of(c)), 0x21);
      rec.on_write(op_reg(0x60, opl2::carrier_of(c)), 0xF0);
      rec.on_write(op_reg(0x20, opl2::modulator_of(c)), 0x21);
      rec.on_write(op_reg(0x60, opl2::modulator_of(c)), 0xF0);
      rec.on_write(uint8_t(0xC0 + c), 0x01);  // additive: both operators heard
      rec.on_write(uint8_t(0xA0 + c), 0x00);
      rec.on_write(uint8_t(0xB0 + c), 0x2A);  // fnum 200h, block 2, key on: all in phase
    }
    for (int i = 0; i < 40; ++i) rec.on_tick(16384);
    clipped = rec.clipped();
    return rec.samples();
  };
  uint64_t clipped_full = 0, clipped_half = 0, clipped_double = 0;
  std::vector<int16_t> full = record(100, clipped_full);
  std::vector<int16_t> half = record(50, clipped_half);
  std::vector<int16_t> twice = record(200, clipped_double);
  ASSERT_EQ(full.size(), half.size());
  ASSERT_EQ(full.size(), twice.size());
  EXPECT_NEAR(decibels(rms(full), rms(half)), 6.02, 0.01);
  uint64_t beyond = 0;
  for (std::size_t i = 0; i < full.size(); ++i) {
    int h = full[i] >= 0 ? (full[i] + 1) / 2 : -((-full[i] + 1) / 2);
    ASSERT_EQ(half[i], h) << i;
    int d = 2 * full[i];
    beyond += d > 32767 || d < -32768;
    ASSERT_EQ(twice[i], d > 32767 ? 32767 : d < -32768 ? -32768 : d) << i;
  }
  EXPECT_GT(beyond, 1000u);
  EXPECT_EQ(clipped_full, 0u);
  EXPECT_EQ(clipped_half, 0u);
  EXPECT_EQ(clipped_double, beyond);
}

// The line at the end: nothing when nothing clipped; otherwise the volume,
// the count, the whole and the share.
TEST(Volume, TheClippingLine) {
  EXPECT_EQ(audio::clipping_report(200, 0, 6259381), "");
  EXPECT_EQ(audio::clipping_report(150, 1234, 6259381),
            "the volume of 150 % clipped 1234 of 6259381 samples (0.0197 %)");
  EXPECT_EQ(audio::clipping_report(200, 50, 100),
            "the volume of 200 % clipped 50 of 100 samples (50 %)");
}

}  // namespace
