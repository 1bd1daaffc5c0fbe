// The synthesiser's pitch, levels, waveforms and register map, measured on
// its output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "devices/opl2/opl2.h"
#include "measure.h"

using namespace measure;

namespace {

struct PitchCase {
  uint16_t fnum;
  uint8_t block;
  uint8_t mult;       // register value
  double multiplier;  // what it stands for
};

class Pitch : public testing::TestWithParam<PitchCase> {};

// fnum x 49716 / 2^(20 - block) x multiplier, within 0.1 %.
TEST_P(Pitch, MatchesTheFrequencyFormula) {
  const PitchCase& p = GetParam();
  opl2::Chip chip;
  power_up(chip);
  carrier_tone(chip, p.fnum, p.block, p.mult);
  double expected = p.fnum * 49716.0 / double(1 << (20 - p.block)) * p.multiplier;
  double measured = zero_crossing_frequency(run(chip, 8192));
  EXPECT_NEAR(measured, expected, expected * 0.001)
      << "fnum " << p.fnum << " block " << int(p.block);
}

INSTANTIATE_TEST_SUITE_P(Notes, Pitch,
                         testing::Values(PitchCase{577, 4, 1, 1.0},  // 437.7 Hz
                                         PitchCase{346, 5, 0, 0.5},  // half multiplier
                                         PitchCase{700, 2, 2, 2.0}, PitchCase{500, 3, 10, 10.0},
                                         PitchCase{400, 1, 11, 10.0},  // 11 is 10 again
                                         PitchCase{300, 1, 12, 12.0}, PitchCase{450, 0, 15, 15.0},
                                         PitchCase{1023, 6, 1, 1.0}));  // 3104 Hz

// Each step of total level is 0.75 dB (the chip's own step is 1/8 of a
// doubling, 0.753 dB).
TEST(Level, TotalLevelStepsAreThreeQuartersOfADecibel) {
  auto level = [](int tl) {
    opl2::Chip chip;
    power_up(chip);
    carrier_tone(chip, 577, 4, 1, uint8_t(tl));
    return rms(run(chip, 4096));
  };
  double full = level(0);
  for (int tl : {1, 4, 8, 16, 32}) {
    EXPECT_NEAR(decibels(full, level(tl)), 0.753 * tl, 0.05 + 0.002 * tl) << "TL " << int(tl);
  }
}

struct KslCase {
  uint8_t ksl;  // bits 6-7 of 40h
  uint16_t fnum;
  uint8_t block;
  double db;  // the manual's attenuation
};

class KeyScaleLevel : public testing::TestWithParam<KslCase> {};

// The manual's table: at block 7 the top four bits of the frequency number
// give 0 .. 21 dB at 3 dB per octave, each block lower 3 dB less; 1.5 and 6
// dB per octave scale it by 1/2 and 2.
TEST_P(KeyScaleLevel, AttenuatesAsTheManualsTable) {
  const KslCase& k = GetParam();
  auto level = [&](uint8_t ksl) {
    opl2::Chip chip;
    power_up(chip);
    carrier_tone(chip, k.fnum, k.block, 1);
    opl2::write(chip, op_reg(0x40, 3), uint8_t(ksl << 6));
    return rms(run(chip, 4096));
  };
  // The chip's decibel is a 32nd of a doubling (0.1881 dB for 0.1875):
  // 0.34 % more than the nominal figure.
  EXPECT_NEAR(decibels(level(0), level(k.ksl)), k.db * 1.0034, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Table, KeyScaleLevel,
                         testing::Values(KslCase{1, 0x3C0, 7, 21.0},    // top bits 15
                                         KslCase{1, 0x200, 7, 18.0},    // top bits 8
                                         KslCase{1, 0x0C0, 7, 13.875},  // top bits 3
                                         KslCase{1, 0x200, 4, 9.0},     // three blocks lower
                                         KslCase{1, 0x200, 1, 0.0},     // floored at 0
                                         KslCase{2, 0x200, 7, 9.0},     // 1.5 dB per octave
                                         KslCase{3, 0x200, 7, 36.0},    // 6 dB per octave
                                         KslCase{3, 0x3C0, 5, 30.0}));

// One cycle of each waveform, cut into its four quarters: the sign of the
// quarter's samples, and whether it rises.
TEST(Waveform, FourShapesBehindTheEnableBit) {
  struct Expect {
    int sign[4];  // +1, -1 or 0 for all samples of the quarter
  };
  const Expect shapes[4] = {{{1, 1, -1, -1}}, {{1, 1, 0, 0}}, {{1, 1, 1, 1}}, {{1, 0, 1, 0}}};
  for (uint8_t w = 0; w < 4; ++w) {
    opl2::Chip chip;
    power_up(chip);
    opl2::write(chip, op_reg(0xE0, 3), w);
    // fnum 256 << block 2 = 1024 phase units per sample: one 10-bit phase
    // step each sample, 1024 samples a cycle.
    carrier_tone(chip, 256, 2, 1);
    std::vector<int16_t> x = run(chip, 1024);
    for (int q = 0; q < 4; ++q) {
      int pos = 0, neg = 0, zero = 0;
      for (int i = q * 256 + 1; i < q * 256 + 255; ++i) {
        pos += x[i] > 0;
        neg += x[i] < 0;
        zero += x[i] == 0;
      }
      int sign = shapes[w].sign[q];
      EXPECT_EQ(pos, sign > 0 ? 254 : 0) << "wave " << int(w) << " quarter " << q;
      EXPECT_EQ(neg, sign < 0 ? 254 : 0) << "wave " << int(w) << " quarter " << q;
      EXPECT_EQ(zero, sign == 0 ? 254 : 0) << "wave " << int(w) << " quarter " << q;
    }
    // The peak of a full-level wave is the chip's largest output; sample
    // 254 reads phase 255 (the first sample after the key on is one step in).
    EXPECT_EQ(x[254], 4084) << "wave " << int(w);
    // The quarter pulse rises through its quarter and then drops to 0.
    if (w == 3) {
      EXPECT_LT(x[100], x[200]);
      EXPECT_LT(x[612], x[712]);
    }
  }
}

// The chip forms the negative half of the sine as the ones' complement of
// the positive half: half a cycle on, every sample is -m - 1 for the m
// half a cycle before, at any level.  With a step of one phase position a
// sample, sample k and sample k + 512 are half a cycle apart.
TEST(Waveform, NegativeHalfIsTheOnesComplement) {
  for (int tl : {0, 9, 40, 63}) {
    opl2::Chip chip;
    power_up(chip);
    carrier_tone(chip, 256, 2, 1, uint8_t(tl));
    std::vector<int16_t> x = run(chip, 1024);
    int mismatches = 0;
    for (int k = 0; k < 512; ++k) mismatches += x[k + 512] != -x[k] - 1;
    EXPECT_EQ(mismatches, 0) << "TL " << int(tl);
    EXPECT_GT(x[255], 0) << "TL " << int(tl);
  }
}

// So a sine that has died away still gives -1 through its negative half,
// while its phase runs on: half of its samples are -1 and the others 0.
// The waveforms without a negative half are 0 throughout.
TEST(Waveform, ASilentSineIsMinusOneThroughItsNegativeHalf) {
  for (int w : {0, 1, 2, 3}) {
    opl2::Chip chip;
    power_up(chip);
    opl2::write(chip, op_reg(0xE0, 3), uint8_t(w));
    carrier_tone(chip, 256, 2, 1);
    opl2::write(chip, op_reg(0x80, 3), 0x0F);  // release rate 15
    run(chip, 100);
    key(chip, 0, 256, 2, false);
    run(chip, 20000);  // far longer than the release
    ASSERT_EQ(chip.op[3].envelope, 511);
    std::vector<int16_t> x = run(chip, 4096);
    int minus_one = 0, zero = 0;
    for (int16_t v : x) {
      minus_one += v == -1;
      zero += v == 0;
    }
    EXPECT_EQ(minus_one, w == 0 ? 2048 : 0) << "wave " << int(w);
    EXPECT_EQ(zero, w == 0 ? 2048 : 4096) << "wave " << int(w);
  }
}

// With the enable bit of 01h clear the waveform registers are not taken:
// the operator stays a sine.
TEST(Waveform, IgnoredWithoutTheEnableBit) {
  opl2::Chip chip;
  opl2::reset(chip);
  opl2::write(chip, op_reg(0xE0, 3), 1);  // half sine, not taken
  carrier_tone(chip, 256, 2, 1);
  std::vector<int16_t> x = run(chip, 1024);
  EXPECT_LT(x[768], -4000);  // the negative half is there
}

// opl_reset's sequence (0 into 20h..F5h) after a chord: keys off, every
// rate 0, every frequency 0.  The phases and envelopes stop, so nothing
// moves any more: the output is constant (the card's coupling capacitor
// turns it into silence, see the sound output).  And from power-on the
// chip is silent outright.
TEST(Silence, AfterTheResetSequenceNothingMoves) {
  opl2::Chip chip;
  power_up(chip);
  EXPECT_EQ(rms(run(chip, 2048)), 0.0);
  for (int c = 0; c < 9; ++c) {
    opl2::write(chip, op_reg(0x20, opl2::carrier_of(c)), 0x21);
    opl2::write(chip, op_reg(0x60, opl2::carrier_of(c)), 0xF4);
    opl2::write(chip, op_reg(0x80, opl2::carrier_of(c)), 0x24);
    opl2::write(chip, op_reg(0x60, opl2::modulator_of(c)), 0xF4);
    key(chip, c, uint16_t(300 + 50 * c), 4, true);
  }
  EXPECT_GT(rms(run(chip, 2048)), 1000.0);
  for (int r = 0x20; r <= 0xF5; ++r) opl2::write(chip, uint8_t(r), 0);
  std::vector<int16_t> x = run(chip, 4096);
  for (int16_t v : x) ASSERT_EQ(v, x[0]);
}

// The operator layout: offsets 00h-05h, 08h-0Dh, 10h-15h; channel c has its
// modulator at offset (c / 3) * 8 + c % 3 and its carrier three above.
TEST(Registers, OperatorLayout) {
  int seen = 0;
  for (int offset = 0; offset < 0x20; ++offset) {
    int n = opl2::operator_index(uint8_t(offset));
    bool valid = offset < 0x16 && (offset & 7) < 6;
    EXPECT_EQ(n >= 0, valid) << offset;
    if (n >= 0) ++seen;
  }
  EXPECT_EQ(seen, 18);
  for (int c = 0; c < 9; ++c) {
    uint8_t mod = uint8_t((c / 3) * 8 + c % 3);
    EXPECT_EQ(opl2::operator_index(mod), opl2::modulator_of(c));
    EXPECT_EQ(opl2::operator_index(uint8_t(mod + 3)), opl2::carrier_of(c));
  }
  int registers = 0;
  for (int r = 0; r < 256; ++r) registers += opl2::is_chip_register(uint8_t(r));
  EXPECT_EQ(registers, 123);
}

// A tone on channel 4 (operators at offsets 09h and 0Ch) sounds at its own
// frequency: the layout reaches the right operators.
TEST(Registers, ChannelFourUsesOffsetsNineAndTwelve) {
  opl2::Chip chip;
  power_up(chip);
  opl2::write(chip, 0x40 + 0x09, 0x3F);
  opl2::write(chip, 0x20 + 0x0C, 0x21);
  opl2::write(chip, 0x60 + 0x0C, 0xF0);
  key(chip, 4, 600, 4, true);
  double expected = 600 * 49716.0 / double(1 << 16);
  EXPECT_NEAR(zero_crossing_frequency(run(chip, 8192)), expected, expected * 0.001);
}

// Registers the player never uses (timers, rhythm mode and its drum keys,
// composite sine mode, unused addresses) change nothing in a sounding note.
TEST(Registers, UnusedRegistersLeaveTheSoundAlone) {
  opl2::Chip a, b;
  power_up(a);
  power_up(b);
  carrier_tone(a, 577, 4, 1);
  carrier_tone(b, 577, 4, 1);
  for (int r : {0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x1F, 0x36, 0x3F, 0xA9, 0xAF, 0xB9, 0xBC, 0xC9,
                0xDF, 0xF6, 0xFF})
    opl2::write(b, uint8_t(r), 0xFF);
  opl2::write(b, 0x08, 0x80);  // composite sine mode
  opl2::write(b, 0xBD, 0x3F);  // rhythm mode with every drum key
  EXPECT_EQ(run(a, 4096), run(b, 4096));
}

// The sum of nine full-level additive channels (18 operators at 4084) is
// far beyond 16 bits: it stays at the limit and never wraps.
TEST(Output, NineLoudChannelsLimitInsteadOfWrapping) {
  opl2::Chip chip;
  power_up(chip);
  for (int c = 0; c < 9; ++c) {
    for (int n : {opl2::modulator_of(c), opl2::carrier_of(c)}) {
      opl2::write(chip, op_reg(0x20, n), 0x21);
      opl2::write(chip, op_reg(0x60, n), 0xF0);
    }
    opl2::write(chip, uint8_t(0xC0 + c), 0x01);
    key(chip, c, 256, 2, true);  // all in phase: the peaks add up
  }
  std::vector<int16_t> x = run(chip, 1024);
  EXPECT_EQ(x[255], 32767);
  EXPECT_EQ(x[767], -32768);
  for (int i = 1; i < 1024; ++i) ASSERT_LE(std::abs(x[i] - x[i - 1]), 4000) << i;
}

}  // namespace

namespace {

// The same writes at the same sample positions give the same samples
// however the generation is cut into pieces (blocks, quiet operators and
// LFO steps never depend on the caller's buffer size).
TEST(Output, PiecesOfAnySizeGiveTheSameSamples) {
  struct Write {
    uint32_t at;  // sample position
    uint8_t reg, value;
  };
  const Write song[] = {
      {0, 0x20, 0xE1},    {0, 0x23, 0x61},    {0, 0x40, 0x12},    {0, 0x63, 0xA4},
      {0, 0x60, 0xF3},    {0, 0x80, 0x35},    {0, 0x83, 0x26},    {0, 0xC0, 0x0C},
      {0, 0xBD, 0xC0},    {0, 0xE3, 0x02},    {0, 0xA0, 0x98},    {0, 0xB0, 0x31},
      {1500, 0xB0, 0x11}, {2100, 0xA0, 0x40}, {2100, 0xB0, 0x2E}, {5000, 0x43, 0x08},
      {6001, 0xB0, 0x0E}, {9000, 0xB0, 0x2E},
  };
  auto render = [&](uint32_t piece) {
    opl2::Chip chip;
    power_up(chip);
    std::vector<int16_t> x(12000);
    uint32_t pos = 0;
    std::size_t next = 0;
    while (pos < x.size()) {
      while (next < std::size(song) && song[next].at == pos) {
        opl2::write(chip, song[next].reg, song[next].value);
        ++next;
      }
      uint32_t until = next < std::size(song) ? song[next].at : uint32_t(x.size());
      uint32_t n = std::min(piece, until - pos);
      opl2::generate(chip, x.data() + pos, n);
      pos += n;
    }
    return x;
  };
  std::vector<int16_t> whole = render(12000);
  EXPECT_GT(rms(whole), 300.0);
  for (uint32_t piece : {1u, 7u, 64u, 100u, 1000u}) EXPECT_EQ(render(piece), whole) << piece;
}

}  // namespace

namespace {

// Writes of any value to any register, for a long while (rhythm mode, the
// timers, the test register, composite sine mode and the unused addresses
// among them), leave a chip that plays a clean note once the waveforms are
// enabled and the clearing sequence (0 into 20h..F5h) has run: the note
// after the garbage has the pitch and level of the note on a fresh chip.
// The frozen operators of the garbage leave a constant level, which the
// first difference removes.  The waveforms are enabled first because the
// chip ignores E0h writes while they are disabled and keeps the waveform
// it had: a clearing run with the bit clear may leave a half sine behind.
// The register and the value are drawn in that order, one statement each
// (as two arguments of one call their order would be the compiler's).
TEST(Registers, GarbageThenClearingGivesACleanNote) {
  opl2::Chip chip;
  power_up(chip);
  uint32_t state = 1;
  auto next = [&state] {
    state = state * 22695477u + 1u;
    return uint8_t(state >> 16);
  };
  int16_t scratch[64];
  for (int i = 0; i < 20000; ++i) {
    uint8_t reg = next();
    uint8_t value = next();
    opl2::write(chip, reg, value);
    if (i % 16 == 0) opl2::generate(chip, scratch, next() % 64);
  }
  opl2::write(chip, 0x01, 0x20);
  for (int r = 0x20; r <= 0xF5; ++r) opl2::write(chip, uint8_t(r), 0);
  opl2::write(chip, 0x08, 0x00);
  opl2::write(chip, 0xBD, 0x00);
  run(chip, 4096);
  carrier_tone(chip, 577, 4, 1, 8);
  auto difference = [](const std::vector<int16_t>& x) {
    std::vector<int16_t> d(x.size() - 1);
    for (std::size_t i = 1; i < x.size(); ++i) d[i - 1] = int16_t(x[i] - x[i - 1]);
    return d;
  };
  std::vector<int16_t> d = difference(run(chip, 8192));
  opl2::Chip fresh;
  power_up(fresh);
  carrier_tone(fresh, 577, 4, 1, 8);
  std::vector<int16_t> clean = difference(run(fresh, 8192));
  double expected = 577 * 49716.0 / (1 << 16);
  EXPECT_NEAR(zero_crossing_frequency(d), expected, expected * 0.001);
  EXPECT_NEAR(decibels(rms(d), rms(clean)), 0.0, 0.5);
}

}  // namespace
