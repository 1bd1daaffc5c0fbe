// The envelope generator against the manual's rate tables, and the two
// LFOs against their documented depths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "devices/opl2/opl2.h"
#include "measure.h"

using namespace measure;

namespace {

// The manual's tables are worked out for a 3.6 MHz clock; this chip runs
// at 3.579545 MHz, so every time is longer by 3.6 / 3.579545.
constexpr double ClockScale = 3.6 / 3.579545;
// The manual's attack time 0-100 % and decay time 0-96 dB at rate 4 (the
// register rate 1 without key scaling), in ms; each step of the register
// rate halves them.
constexpr double AttackRate1Ms = 2826.24;
constexpr double DecayRate1Ms = 39280.64;

double ms(uint64_t samples) { return double(samples) * 1000.0 / opl2::SampleRate; }

// Samples until the carrier of channel 0 satisfies done, at most limit.
template <class Done>
uint64_t samples_until(opl2::Chip& chip, Done done, uint64_t limit) {
  int16_t s;
  uint64_t n = 0;
  while (!done(chip.op[3]) && n < limit) {
    opl2::generate(chip, &s, 1);
    ++n;
  }
  return n;
}

class AttackTime : public testing::TestWithParam<uint8_t> {};

// From silence to full level, at block 0 (no key scaling), against the
// manual's first column, within 5 %; at attack rate 14 within 11 %: there
// the chip's steps (2 units every sample, as the model checked against
// its die has them, tests/opl2/reference/) take 19 samples, 0.382 ms,
// where the table says 0.347 ms.
TEST_P(AttackTime, MatchesTheManual) {
  uint8_t ar = GetParam();
  opl2::Chip chip;
  power_up(chip);
  carrier_tone(chip, 0x100, 0, 1);
  opl2::write(chip, op_reg(0x60, 3), uint8_t(ar << 4));
  // Key off and on again so that the attack starts now, from 511.
  key(chip, 0, 0x100, 0, false);
  chip.op[3].envelope = 511;
  key(chip, 0, 0x100, 0, true);
  uint64_t n = samples_until(
      chip, [](const opl2::Operator& o) { return o.envelope == 0; }, 10u * opl2::SampleRate);
  double expected = AttackRate1Ms / std::exp2(ar - 1) * ClockScale;
  EXPECT_NEAR(ms(n), expected, expected * (ar == 14 ? 0.11 : 0.05)) << "AR " << int(ar);
}

INSTANTIATE_TEST_SUITE_P(Rates, AttackTime, testing::Values(1, 4, 8, 11, 12, 13, 14));

struct FallCase {
  bool release;  // release after key off, or decay to sustain level 15 (93 dB)
  uint8_t rate;
};

class FallTime : public testing::TestWithParam<FallCase> {};

// Decay and release take 511 steps of one unit (96 dB) at the measured step
// spacing; the manual's decay column is shorter by the same 6.6 % in every
// row, so the absolute time is checked within 8 % and the halving per rate
// exactly.
TEST_P(FallTime, MatchesTheManual) {
  const FallCase& f = GetParam();
  auto fall = [&](uint8_t rate) {
    opl2::Chip chip;
    power_up(chip);
    carrier_tone(chip, 0x100, 0, 1);
    if (f.release) {
      opl2::write(chip, op_reg(0x80, 3), rate);
      key(chip, 0, 0x100, 0, false);
      return samples_until(
          chip, [](const opl2::Operator& o) { return o.envelope >= 511; }, 100u * opl2::SampleRate);
    }
    opl2::write(chip, op_reg(0x80, 3), 0xF0);
    opl2::write(chip, op_reg(0x60, 3), uint8_t(0xF0 | rate));
    key(chip, 0, 0x100, 0, false);
    key(chip, 0, 0x100, 0, true);
    return samples_until(
        chip, [](const opl2::Operator& o) { return o.stage == opl2::Stage::Sustain; },
        100u * opl2::SampleRate);
  };
  uint64_t n = fall(f.rate);
  double expected =
      DecayRate1Ms / std::exp2(f.rate - 1) * ClockScale * (f.release ? 1.0 : 93.0 / 96.0);
  EXPECT_NEAR(ms(n), expected, expected * 0.08) << (f.release ? "RR " : "DR ") << int(f.rate);
  if (f.rate < 15) {
    double ratio = double(n) / double(fall(uint8_t(f.rate + 1)));
    EXPECT_NEAR(ratio, 2.0, 0.02);
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, FallTime,
                         testing::Values(FallCase{true, 1}, FallCase{true, 5}, FallCase{true, 10},
                                         FallCase{true, 13}, FallCase{true, 15}, FallCase{false, 3},
                                         FallCase{false, 9}));

// Key scale rate: the key scale number (block * 2 plus fnum bit 9, or bit 8
// with the note-select bit of 08h) adds to the rate in full with the KSR
// bit, its top two bits without.  A rate of 4h + l runs (4 + l) / 4 times
// as fast as 4h.
TEST(KeyScaleRate, RaisesTheRateByTheKeyScaleNumber) {
  auto attack = [](uint16_t fnum, uint8_t block, bool ksr, bool note_select) {
    opl2::Chip chip;
    power_up(chip);
    opl2::write(chip, 0x08, note_select ? 0x40 : 0x00);
    carrier_tone(chip, fnum, block, 1);
    opl2::write(chip, op_reg(0x20, 3), uint8_t(0x21 | (ksr ? 0x10 : 0)));
    opl2::write(chip, op_reg(0x60, 3), 0x40);  // attack rate 4
    key(chip, 0, fnum, block, false);
    chip.op[3].envelope = 511;
    key(chip, 0, fnum, block, true);
    return double(samples_until(
        chip, [](const opl2::Operator& o) { return o.envelope == 0; }, 10u * opl2::SampleRate));
  };
  double base = attack(0x100, 0, true, false);  // key scale number 0: rate 16
  // block 7, bit 9: number 15; rate 31 = 4 * 7 + 3 with KSR, 19 = 4 * 4 + 3 without.
  EXPECT_NEAR(base / attack(0x200, 7, true, false), 8.0 * 7 / 4, 0.5);
  EXPECT_NEAR(base / attack(0x200, 7, false, false), 7.0 / 4, 0.1);
  // bit 8 only counts with note select: rate 17 = 4 * 4 + 1.
  EXPECT_NEAR(base / attack(0x100, 0, true, true), 5.0 / 4, 0.1);
  EXPECT_NEAR(base / attack(0x100, 0, true, false), 1.0, 1e-9);
}

// Sustain levels are 3 dB steps (15 is 93 dB); with the sustain bit the
// level holds while the key is on, without it the note keeps falling at
// the release rate.
TEST(Sustain, HoldsAtTheLevelOnlyWithTheSustainBit) {
  for (bool hold : {true, false}) {
    for (int sl : {1, 4, 15}) {
      opl2::Chip chip;
      power_up(chip);
      carrier_tone(chip, 0x100, 0, 1);
      opl2::write(chip, op_reg(0x20, 3), hold ? 0x21 : 0x01);
      opl2::write(chip, op_reg(0x60, 3), 0xF8);  // decay rate 8
      opl2::write(chip, op_reg(0x80, 3), uint8_t(sl << 4 | 8));
      key(chip, 0, 0x100, 0, false);
      key(chip, 0, 0x100, 0, true);
      run(chip, opl2::SampleRate);  // one second: decay done, sustain reached
      uint16_t target = uint16_t((sl == 15 ? 31 : sl) * 16);
      if (hold) {
        EXPECT_GE(chip.op[3].envelope, target) << int(sl);
        EXPECT_LE(chip.op[3].envelope, target + 1) << int(sl);
      } else {
        EXPECT_EQ(chip.op[3].envelope, 511) << int(sl);
      }
    }
  }
}

// A key on during a release restarts the attack from the level the note
// has, never from silence: the envelope does not jump.
TEST(KeyOn, RetriggerAttacksFromTheCurrentLevel) {
  opl2::Chip chip;
  power_up(chip);
  carrier_tone(chip, 0x100, 0, 1);
  opl2::write(chip, op_reg(0x60, 3), 0x80);  // attack rate 8
  opl2::write(chip, op_reg(0x80, 3), 0x06);  // release rate 6
  key(chip, 0, 0x100, 0, false);
  key(chip, 0, 0x100, 0, true);
  run(chip, 4000);
  EXPECT_EQ(chip.op[3].envelope, 0);
  key(chip, 0, 0x100, 0, false);
  run(chip, 8000);
  uint16_t released = chip.op[3].envelope;
  EXPECT_GT(released, 50);
  EXPECT_LT(released, 511);
  key(chip, 0, 0x100, 0, true);
  EXPECT_EQ(chip.op[3].envelope, released);
  EXPECT_EQ(chip.op[3].stage, opl2::Stage::Attack);
  EXPECT_EQ(chip.op[3].phase, 0u);  // key on restarts the wave: its first sample reads one step in
  uint16_t before = released;
  for (int i = 0; i < 20; ++i) {
    run(chip, 64);
    EXPECT_LE(chip.op[3].envelope, before);
    before = chip.op[3].envelope;
  }
  EXPECT_LT(before, released);
}

// Tremolo (AM bit, depth by bit 7 of BDh): over one 3.7 Hz period the
// level swings by 4.875 dB deep and 1.125 dB shallow (the manual: 4.8 and
// 1 dB).  Measured on 64-sample windows, each one cycle of the tone.
TEST(Lfo, TremoloDepth) {
  for (bool deep : {true, false}) {
    opl2::Chip chip;
    power_up(chip);
    opl2::write(chip, 0xBD, deep ? 0x80 : 0x00);
    carrier_tone(chip, 512, 5, 1);
    opl2::write(chip, op_reg(0x20, 3), 0xA1);
    std::vector<int16_t> x = run(chip, 210 * 64);
    double lo = 1e9, hi = 0;
    for (int w = 0; w < 210; ++w) {
      std::vector<int16_t> win(x.begin() + w * 64, x.begin() + w * 64 + 64);
      lo = std::min(lo, rms(win));
      hi = std::max(hi, rms(win));
    }
    EXPECT_NEAR(decibels(hi, lo), deep ? 4.875 : 1.125, 0.1) << (deep ? "deep" : "shallow");
  }
}

// Vibrato (VIB bit, depth by bit 6 of BDh): eight steps of 1024 samples
// (6.07 Hz); at the top of the frequency number range the pitch moves by
// 7/1023 (11.8 cents) deep and 3/1023 shallow, up and then down.
TEST(Lfo, VibratoDepth) {
  for (bool deep : {true, false}) {
    opl2::Chip chip;
    power_up(chip);
    opl2::write(chip, 0xBD, deep ? 0x40 : 0x00);
    carrier_tone(chip, 1023, 4, 1);
    opl2::write(chip, op_reg(0x20, 3), 0x61);
    std::vector<int16_t> x = run(chip, 8 * 1024);
    auto window = [&](int k) {
      return zero_crossing_frequency(
          std::vector<int16_t>(x.begin() + k * 1024, x.begin() + k * 1024 + 1024));
    };
    double centre = window(0), up = window(2), down = window(6);
    double depth = deep ? 7.0 / 1023 : 3.0 / 1023;
    double half = deep ? 3.0 / 1023 : 1.0 / 1023;  // the steps between: half, rounded down
    EXPECT_NEAR(up / centre - 1, depth, 0.0005) << (deep ? "deep" : "shallow");
    EXPECT_NEAR(1 - down / centre, depth, 0.0005) << (deep ? "deep" : "shallow");
    EXPECT_NEAR(window(1) / centre - 1, half, 0.0003) << (deep ? "deep" : "shallow");
    EXPECT_NEAR(1 - window(7) / centre, half, 0.0003) << (deep ? "deep" : "shallow");
    EXPECT_NEAR(window(4) / centre, 1.0, 0.0005);
  }
}

}  // namespace
