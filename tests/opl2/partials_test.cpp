// Feedback and connection change the partials as the manual describes:
// feedback adds harmonics to a modulator, FM puts sidebands on the carrier,
// additive connection sounds the two operators side by side.
#include <gtest/gtest.h>

#include <cmath>

#include "devices/opl2/opl2.h"
#include "measure.h"

using namespace measure;

namespace {

// fnum 512, block 4, multiplier 1: 388.4 Hz.
constexpr uint16_t Fnum = 512;
constexpr uint8_t Block = 4;
constexpr double F = Fnum * 49716.0 / (1 << (20 - Block));

// Channel 0 with the given multipliers, modulator total level, connection
// (C0h bit 0) and feedback (C0h bits 1-3); the carrier at full level.  A
// modulator total level of Mute keeps its envelope at silence (attack rate
// 0): total level 63 alone still leaves it at -47 dB, which is audible
// modulation.
constexpr int Mute = -1;
std::vector<int16_t> voice(uint8_t mod_mult, uint8_t car_mult, int mod_tl, bool additive,
                           uint8_t feedback) {
  opl2::Chip chip;
  power_up(chip);
  opl2::write(chip, op_reg(0x20, 0), uint8_t(0x20 | mod_mult));
  opl2::write(chip, op_reg(0x20, 3), uint8_t(0x20 | car_mult));
  opl2::write(chip, op_reg(0x40, 0), uint8_t(mod_tl == Mute ? 0 : mod_tl));
  opl2::write(chip, op_reg(0x60, 0), mod_tl == Mute ? 0x00 : 0xF0);
  opl2::write(chip, op_reg(0x60, 3), 0xF0);
  opl2::write(chip, 0xC0, uint8_t(feedback << 1 | (additive ? 1 : 0)));
  key(chip, 0, Fnum, Block, true);
  return run(chip, 8192);
}

// Energy in harmonics 2..8 relative to the fundamental.
double harmonic_ratio(const std::vector<int16_t>& x) {
  double fundamental = tone_amplitude(x, F);
  double sum = 0;
  for (int h = 2; h <= 8; ++h) {
    double a = tone_amplitude(x, F * h);
    sum += a * a;
  }
  return std::sqrt(sum) / fundamental;
}

// A lone sine (the modulator heard alone in additive connection, the
// carrier kept silent) is clean; feedback makes it richer with every step
// up to 5 (pi), and at 6 (2 pi) the harmonics are strong.  From 6 on the
// loop is past its regular range: the wave hangs on single steps of the
// arithmetic (the ones' complement of the negative half changes it), so
// only its strength is held there, not its order against 5.
TEST(Feedback, AddsHarmonicsStepByStep) {
  auto lone_modulator = [](uint8_t feedback) {
    opl2::Chip chip;
    power_up(chip);
    opl2::write(chip, op_reg(0x20, 0), 0x21);
    opl2::write(chip, op_reg(0x60, 0), 0xF0);
    opl2::write(chip, op_reg(0x60, 3), 0x00);  // the carrier stays silent
    opl2::write(chip, 0xC0, uint8_t(feedback << 1 | 1));
    key(chip, 0, Fnum, Block, true);
    return harmonic_ratio(run(chip, 8192));
  };
  double previous = lone_modulator(0);
  EXPECT_LT(previous, 0.003);  // below -50 dB
  for (uint8_t fb = 1; fb <= 5; ++fb) {
    double now = lone_modulator(fb);
    EXPECT_GT(now, previous) << "feedback " << int(fb);
    previous = now;
  }
  EXPECT_GT(previous, 0.7);           // feedback 5 (pi)
  EXPECT_GT(lone_modulator(6), 0.3);  // feedback 6 (2 pi): strong harmonics
  // Feedback 1 is a modulation of pi / 16 at full level: for so small an
  // index b, sin(x + b sin x) carries a second harmonic of b / 2.
  const double pi = 3.14159265358979323846;
  EXPECT_NEAR(lone_modulator(1), pi / 32, pi / 32 * 0.15);
}

// Additive: partials at the two operators' frequencies (f and 2f), each at
// one operator's level, and nothing at 3f.
TEST(Connection, AdditiveSoundsBothOperatorsAlone) {
  std::vector<int16_t> x = voice(1, 2, 0, true, 0);
  double one = 4084.0 / 32768.0;
  EXPECT_NEAR(tone_amplitude(x, F), one, one * 0.02);
  EXPECT_NEAR(tone_amplitude(x, 2 * F), one, one * 0.02);
  EXPECT_LT(tone_amplitude(x, 3 * F), one * 0.003);
}

// FM: the modulator at f moves the carrier at 2f, which puts sidebands at
// 2f +- f (f and 3f) and further out; a silenced modulator leaves the
// carrier a pure tone at 2f.
TEST(Connection, FmPutsSidebandsOnTheCarrier) {
  double one = 4084.0 / 32768.0;
  std::vector<int16_t> pure = voice(1, 2, Mute, false, 0);
  EXPECT_NEAR(tone_amplitude(pure, 2 * F), one, one * 0.02);
  EXPECT_LT(tone_amplitude(pure, F), one * 0.003);
  EXPECT_LT(tone_amplitude(pure, 3 * F), one * 0.003);
  std::vector<int16_t> fm = voice(1, 2, 16, false, 0);  // modulator 12 dB down
  EXPECT_GT(tone_amplitude(fm, F), one * 0.1);
  EXPECT_GT(tone_amplitude(fm, 3 * F), one * 0.1);
  EXPECT_LT(tone_amplitude(fm, 2 * F), tone_amplitude(pure, 2 * F));
}

// The depth of FM: the modulator's output moves the carrier's phase by
// output / 1024 cycles (a full-level modulator four cycles each way).  At
// total level 40 (-30 dB, an amplitude of 129) the index is 0.79 rad, and
// phase modulation by index b puts J1(b) / J0(b) of the carrier into each
// first sideband.
TEST(Connection, FmDepthFollowsTheBesselRatio) {
  std::vector<int16_t> fm = voice(1, 2, 40, false, 0);
  const double pi = 3.14159265358979323846;
  double amplitude = 4084 * std::pow(2.0, -40 * 32 / 256.0);
  double b = 2 * pi * amplitude / 1024;
  double expected = std::cyl_bessel_j(1.0, b) / std::cyl_bessel_j(0.0, b);
  EXPECT_NEAR(tone_amplitude(fm, 3 * F) / tone_amplitude(fm, 2 * F), expected, expected * 0.05);
  EXPECT_NEAR(tone_amplitude(fm, F) / tone_amplitude(fm, 2 * F), expected, expected * 0.05);
}

}  // namespace
