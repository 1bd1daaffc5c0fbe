// The synthesiser against the reference chip model, sample for sample:
// small register programs, each aimed at one behaviour of the chip's
// pipeline (when a write, a rate step or a stage change is first heard),
// and the show's whole register stream, channel by channel and mixed.
//
// One difference between the two is left out on purpose, because it is
// the model's chip and not ours: the model is an OPL3, whose waveform
// select has no enable bit.  With bit 5 of 01h clear it takes writes to
// E0h-F5h all the same (a half sine written so plays as a half sine, 1474
// of 3000 samples of a tone differing), where the YM3812 ignores them and
// keeps the waveform it has (tests/opl2/chip_test.cpp).  Every program
// here sets that bit before its first waveform write, and so does the show.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/opl2/reference/program.h"
#include "tests/opl2/reference/show_stream.h"

namespace {

using reference::Program;

// Register offsets of the modulator and the carrier of channels 0-8.
constexpr uint8_t ModulatorOffset[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
constexpr uint8_t CarrierOffset[9] = {0x03, 0x04, 0x05, 0x0B, 0x0C, 0x0D, 0x13, 0x14, 0x15};

// Adds a write heard from sample s on.
void put(Program& p, uint32_t s, uint8_t reg, uint8_t value) { p.push_back({s, reg, value}); }

// Channel c as one carrier heard alone, in additive connection beside a
// modulator that never sounds (attack rate 0, a half sine so that its
// silence is exactly 0): the carrier's 20h, 40h, 60h and 80h values and
// its waveform.  Waveform selection is enabled first.
void carrier_voice(Program& p, uint32_t s, int c, uint8_t r20, uint8_t r40, uint8_t r60,
                   uint8_t r80, uint8_t wave = 0) {
  put(p, s, 0x01, 0x20);
  put(p, s, uint8_t(0x20 + ModulatorOffset[c]), 0x01);
  put(p, s, uint8_t(0x40 + ModulatorOffset[c]), 0x3F);
  put(p, s, uint8_t(0x60 + ModulatorOffset[c]), 0x00);
  put(p, s, uint8_t(0xE0 + ModulatorOffset[c]), 0x01);
  put(p, s, uint8_t(0x20 + CarrierOffset[c]), r20);
  put(p, s, uint8_t(0x40 + CarrierOffset[c]), r40);
  put(p, s, uint8_t(0x60 + CarrierOffset[c]), r60);
  put(p, s, uint8_t(0x80 + CarrierOffset[c]), r80);
  put(p, s, uint8_t(0xE0 + CarrierOffset[c]), wave);
  put(p, s, uint8_t(0xC0 + c), 0x01);
}

// Sets channel c's frequency number and block with the key bit.
void note(Program& p, uint32_t s, int c, uint16_t fnum, uint8_t block, bool on) {
  put(p, s, uint8_t(0xA0 + c), uint8_t(fnum & 0xFF));
  put(p, s, uint8_t(0xB0 + c), uint8_t((on ? 0x20 : 0) | block << 2 | fnum >> 8));
}

// Expects program (its writes put in order of their samples) to sound the
// same through both for count samples, and to make some sound (a program
// that stays silent would prove nothing).
void expect_identical(Program program, uint32_t count, const std::string& what) {
  std::stable_sort(
      program.begin(), program.end(),
      [](const reference::Write& a, const reference::Write& b) { return a.sample < b.sample; });
  std::vector<int16_t> ours = reference::render_chip(program, count);
  std::vector<int16_t> model = reference::render_model(program, count);
  reference::Difference d = reference::compare(ours, model);
  EXPECT_EQ(d.count, 0u) << what << ": " << d.count << " of " << count
                         << " samples differ, the first at " << d.first << " (ours "
                         << (d.first >= 0 ? ours[std::size_t(d.first)] : 0) << ", the model's "
                         << (d.first >= 0 ? model[std::size_t(d.first)] : 0) << ")";
  bool sounds = false;
  for (int16_t x : model) sounds = sounds || (x != 0 && x != -1);
  EXPECT_TRUE(sounds) << what << ": the program makes no sound";
}

// The phase generator takes a new step in the sample the write reaches: a
// new frequency number (A0h), block (B0h, key held) or both, without a key
// on, and each move of the vibrato (every 1024 samples) are heard in the
// very next sample.
TEST(Reference, APhaseStepChangesInTheSampleItIsWrittenFor) {
  for (bool vibrato : {false, true}) {
    Program p;
    put(p, 0, 0xBD, 0x40);  // deep vibrato
    carrier_voice(p, 0, 0, vibrato ? 0x61 : 0x21, 0x00, 0xF0, 0x00);
    note(p, 0, 0, 0x241, 4, true);
    put(p, 1000, 0xA0, 0x80);
    put(p, 1701, 0xB0, 0x2E);
    note(p, 2500, 0, 0x1C3, 5, true);
    expect_identical(p, vibrato ? 12000 : 4000, vibrato ? "with vibrato" : "without vibrato");
  }
}

// Every rate 4..63 in every stage: the register rate r on four channels
// whose blocks 0, 2, 4 and 6 add a key scale offset of 0..3 (key scale rate
// off), each keyed on a sample later than the one before (so that the rate
// counter meets the stages at four phases), attack, decay to sustain level
// 8, the sustain falling at the release rate (sustain not held), key off
// and release.  The envelope moves after the sample its step belongs to, so
// it is heard from the next one; at rates 52-59 each sample's step is 1 or
// 2 (2 or 4 at 56-59) in the chip's pattern; from 60 on, 4 every sample.
class ReferenceRates : public testing::TestWithParam<int> {};

TEST_P(ReferenceRates, EveryStageStepsOnTheSamplesOfTheModel) {
  uint8_t r = uint8_t(GetParam());
  Program p;
  for (int c = 0; c < 4; ++c) {
    carrier_voice(p, 0, c, 0x01, 0x00, uint8_t(r << 4 | r), uint8_t(0x80 | r));
    note(p, uint32_t(1001 + c), c, 0x2A5, uint8_t(2 * c), true);
    note(p, uint32_t(20003 + c), c, 0x2A5, uint8_t(2 * c), false);
  }
  expect_identical(p, 40000, "register rate " + std::to_string(r));
}

INSTANTIATE_TEST_SUITE_P(AllRates, ReferenceRates, testing::Range(1, 16));

// An attack rate written while the attack runs takes over at once; at 60
// and above it is no jump to full level but 4 units every sample of the
// exponential attack (9 samples from silence).  Register rates 15 (at key
// scale offsets 0 and 3) and 13 (offset 2, rate 54), written into attacks
// at rate 32.
TEST(Reference, AnAttackRateWrittenDuringTheAttackTakesItsSteps) {
  Program p;
  const uint8_t block[3] = {0, 6, 4};
  const uint8_t rate[3] = {0xF0, 0xF0, 0xD0};
  for (int c = 0; c < 3; ++c) {
    carrier_voice(p, 0, c, 0x21, 0x00, 0x80, 0x00);
    note(p, 1000, c, 0x2A5, block[c], true);
    put(p, uint32_t(1100 + 7 * c), uint8_t(0x60 + CarrierOffset[c]), rate[c]);
  }
  expect_identical(p, 3000, "attack rate changed");
}

// An attack that reaches full level changes to the decay a sample later:
// the decay's first step waits one sample more than its rate would let it.
// Attack rate 10, decay rate 13 (a step every sample), at four blocks.
TEST(Reference, TheDecayStartsTheSampleAfterTheAttackEnds) {
  Program p;
  for (int c = 0; c < 4; ++c) {
    carrier_voice(p, 0, c, 0x21, 0x00, 0xAD, 0xF0);
    note(p, uint32_t(1000 + c), c, 0x3FF, uint8_t(2 * c), true);
  }
  expect_identical(p, 3000, "attack into decay");
}

// A key on is an immediate attack when its rate, with the key scale offset
// of the block written in the same B0h write, is 60 or more: attack rate
// 13 with the key scale rate bit at block 4 (offset 9) is rate 61.
TEST(Reference, AKeyOnTakesTheKeyScaleOfItsOwnBlock) {
  Program p;
  carrier_voice(p, 0, 0, 0x31, 0x00, 0xD2, 0x26);
  note(p, 0, 0, 0x2AE, 0, false);
  note(p, 100, 0, 0x2AE, 4, true);
  expect_identical(p, 2000, "key on with a new block");
}

// The note-select bit of 08h reaches a channel's key scale number only
// when that channel's frequency is written next: the decay keeps its rate
// until the A0h write.
TEST(Reference, NoteSelectIsTakenAtTheNextFrequencyWrite) {
  Program p;
  carrier_voice(p, 0, 0, 0x11, 0x00, 0xF4, 0xF0);
  note(p, 100, 0, 0x141, 6, true);
  put(p, 3000, 0x08, 0x40);
  put(p, 3500, 0xA0, 0x41);
  expect_identical(p, 20000, "note select");
}

// A key off and a key on in the same sample, with the instrument written
// between them (as the show's tune does): a new attack from the level the
// note had, the phase restarted.
TEST(Reference, ARetriggerWithinOneSampleStartsANewAttack) {
  Program p;
  carrier_voice(p, 0, 0, 0x21, 0x04, 0xD2, 0x26);
  note(p, 0, 0, 0x2AE, 4, true);
  note(p, 5000, 0, 0x2AE, 4, false);
  put(p, 5000, 0x63, 0xA2);
  note(p, 5000, 0, 0x2AE, 4, true);
  expect_identical(p, 8000, "retrigger");
}

// Tremolo: a triangle over 210 steps of 64 samples, rising 0..104 and
// falling 105..1 (210 - position), divided by 4 deep and 16 shallow.  A
// change of depth (BDh) is heard a sample late, from a sample between the
// tremolo's steps and from one of its steps.  Two whole periods.
TEST(Reference, TremoloFollowsTheTriangleAndItsDepth) {
  for (uint8_t wave : {uint8_t(0), uint8_t(1)}) {
    Program p;
    put(p, 0, 0xBD, 0x80);
    carrier_voice(p, 0, 0, 0xA1, 0x00, 0xF0, 0x00, wave);
    note(p, 0, 0, 0x241, 4, true);
    put(p, 13440 + 37, 0xBD, 0x00);
    put(p, 20032, 0xBD, 0x80);
    put(p, 23001, 0xBD, 0x00);
    expect_identical(p, 2 * 13440, wave ? "tremolo, half sine" : "tremolo, sine");
  }
}

// Voices faded below hearing: once both operators of a channel are quiet
// (attenuated past 13 doublings) it gives only 0s and, in a sine's
// negative half, -1s; with feedback, the modulator's own -1s move its
// phase index back into the negative half when the index is 0, or out of
// it at 512.  Eight channels, feedback 0-7, FM and additive, phase steps
// of half an index, one and two (which land on 0 and 512 exactly) and
// others, a half sine as the carrier of one and the modulator of another;
// each note held, released and heard long after it has gone quiet.  The
// ninth, feedback 7, goes quiet at once each time its total levels are
// written to the most attenuation (63) while it sounds, its last two loud
// outputs still in its feedback, and sounds again at total level 0.
TEST(Reference, QuietVoicesGiveTheModelsZerosAndMinusOnes) {
  struct Voice {
    uint16_t fnum;
    uint8_t block, modulator_wave, carrier_wave;
    bool additive;
  };
  // clang-format off
  const Voice voices[8] = {
      {0x200, 1, 0, 0, false}, {0x200, 2, 0, 0, false}, {0x200, 3, 0, 0, true},
      {0x2A5, 4, 0, 0, false}, {0x1C3, 5, 0, 0, true},  {0x3FF, 6, 0, 0, false},
      {0x241, 4, 0, 1, false}, {0x181, 3, 1, 0, false},
  };
  // clang-format on
  Program p;
  put(p, 0, 0x01, 0x20);
  for (int c = 0; c < 8; ++c) {
    const Voice& v = voices[c];
    uint8_t m = ModulatorOffset[c], k = CarrierOffset[c];
    put(p, 0, uint8_t(0x20 + m), 0x21);  // sustain held, multiplier 1
    put(p, 0, uint8_t(0x20 + k), 0x21);
    put(p, 0, uint8_t(0x40 + m), 0x10);
    put(p, 0, uint8_t(0x40 + k), 0x08);
    put(p, 0, uint8_t(0x60 + m), 0xF0);
    put(p, 0, uint8_t(0x60 + k), 0xF0);
    put(p, 0, uint8_t(0x80 + m), 0x07);  // sustain at full level, release rate 7
    put(p, 0, uint8_t(0x80 + k), 0x07);
    put(p, 0, uint8_t(0xE0 + m), v.modulator_wave);
    put(p, 0, uint8_t(0xE0 + k), v.carrier_wave);
    put(p, 0, uint8_t(0xC0 + c), uint8_t(c << 1 | (v.additive ? 1 : 0)));
    note(p, uint32_t(10 + c), c, v.fnum, v.block, true);
    note(p, uint32_t(3000 + 37 * c), c, v.fnum, v.block, false);
  }
  put(p, 0, 0x20 + 0x12, 0x21);
  put(p, 0, 0x20 + 0x15, 0x21);
  put(p, 0, 0x60 + 0x12, 0xF8);  // decay rate 8 to the sustain level
  put(p, 0, 0x60 + 0x15, 0xF8);
  put(p, 0, 0x80 + 0x12, 0xB7);  // sustain level 11: 33 dB, 176 units
  put(p, 0, 0x80 + 0x15, 0xB7);
  put(p, 0, 0xC8, 0x0E);
  note(p, 10, 8, 0x2A5, 4, true);
  for (uint32_t i = 0; i < 16; ++i) {
    uint32_t s = 10001 + 1999 * i;
    put(p, s, 0x40 + 0x12, 0x3F);  // 176 + 252 units: quiet
    put(p, s, 0x40 + 0x15, 0x3F);
    put(p, s + 1000, 0x40 + 0x12, 0x00);
    put(p, s + 1000, 0x40 + 0x15, 0x00);
  }
  expect_identical(p, 80000, "quiet voices");
}

// The show's whole register stream, from a run of the show: each channel
// alone (only its writes and the chip's own), then all nine mixed.
class ReferenceShow : public testing::TestWithParam<int> {};

TEST_P(ReferenceShow, EverySampleOfTheShowIsTheModels) {
  int c = GetParam();
  const reference::ShowStream& show = reference::show_stream();
  ASSERT_GT(show.samples, 120u * 49716);
  ASSERT_GT(show.writes.size(), 20000u);
  expect_identical(c < 0 ? show.writes : reference::channel_part(show.writes, c), show.samples,
                   c < 0 ? "the show, all channels" : "the show, channel " + std::to_string(c));
}

INSTANTIATE_TEST_SUITE_P(Channels, ReferenceShow, testing::Range(-1, 9),
                         [](const testing::TestParamInfo<int>& channel) {
                           return channel.param < 0 ? std::string("Mixed")
                                                    : "Channel" + std::to_string(channel.param);
                         });

}  // namespace
