// replay_test.cpp - the replay's ticks, lines, orders and effects, watched
// through the chip's register writes.
//
// Many tests mark lines with a set-volume entry on channel 0 with no note:
// playing it writes 63 - parameter into channel 0's carrier level register
// 43h, so the parameter names the line that was played.
#include "music/replay.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "music/tune.h"
#include "rad_builder.h"

using radtest::Entry;
using radtest::Tune;
using radtest::Write;

namespace {

constexpr uint8_t MarkerRegister = 0x43;  // channel 0 carrier level

Entry marker(uint8_t id) { return {0, 0x00, 0x0C, id}; }

class Replay : public ::testing::Test {
 protected:
  void SetUp() override {
    radtest::reset_player();
    writes_ = &radtest::record_chip();
  }
  void start(const Tune& t) { start_bytes(radtest::build(t)); }
  void start_bytes(std::vector<uint8_t> bytes) {
    bytes_ = std::move(bytes);
    ASSERT_EQ(tune_init(bytes_.data(), uint32_t(bytes_.size())), 1);
    writes_->clear();
  }
  // One replay tick; the register writes it made.
  std::vector<Write> tick() {
    writes_->clear();
    replay_tick();
    return *writes_;
  }
  // The line marker that a tick's writes carry, or -1.
  static int marker_in(const std::vector<Write>& w) {
    for (const Write& x : w)
      if (x.reg == MarkerRegister) return 63 - (x.value & 0x3F);
    return -1;
  }
  // Runs ticks and lists (tick number from 1, marker) for every marked tick.
  std::vector<std::pair<int, int>> markers(int ticks) {
    std::vector<std::pair<int, int>> out;
    for (int i = 1; i <= ticks; i++) {
      int m = marker_in(tick());
      if (m >= 0) out.push_back({i, m});
    }
    return out;
  }
  std::vector<uint8_t> bytes_;
  std::vector<Write>* writes_ = nullptr;
};

using Marks = std::vector<std::pair<int, int>>;
using Bytes = std::initializer_list<uint8_t>;

TEST_F(Replay, NothingBeforeATuneIsAccepted) {
  replay_tick();
  EXPECT_TRUE(writes_->empty());
}

TEST_F(Replay, FirstTickPlaysLineZeroAndSpeedThreeSpacesLines) {
  Tune t;
  t.patterns.resize(1);
  radtest::add_line(t.patterns[0], 0, {marker(0)});
  radtest::add_line(t.patterns[0], 1, {marker(1)}, true);
  start(t);
  EXPECT_EQ(markers(6), (Marks{{1, 0}, {4, 1}}));
}

// Pitch slide 5 at speed 3: three ticks of +5 before the next line, which
// clears the slide.
TEST_F(Replay, PitchSlideRunsOnEveryTickOfItsLine) {
  Tune t;
  t.patterns.resize(1);
  radtest::add_line(t.patterns[0], 0, {{1, 0x49, 0x01, 5}});  // A, octave 4
  radtest::add_line(t.patterns[0], 1, {marker(1)}, true);
  start(t);
  const uint16_t a4 = 4 * 344 + 577 - 342;
  tick();
  EXPECT_EQ(get_pitch(1), a4 + 5);
  tick();
  tick();
  EXPECT_EQ(get_pitch(1), a4 + 15);
  tick();
  tick();
  EXPECT_EQ(get_pitch(1), a4 + 15);
}

// Set speed acts on its own line: the next line comes `speed` ticks on, 256
// for speed 0.
TEST_F(Replay, SetSpeedCountsFromItsOwnLine) {
  for (auto [param, next] : {std::pair{6, 7}, std::pair{0, 257}, std::pair{1, 2}}) {
    SCOPED_TRACE(param);
    radtest::reset_player();
    Tune t;
    t.patterns.resize(1);
    radtest::add_line(t.patterns[0], 0, {marker(0), {1, 0, 0x0F, uint8_t(param)}});
    radtest::add_line(t.patterns[0], 1, {marker(1)}, true);
    start(t);
    EXPECT_EQ(markers(next), (Marks{{1, 0}, {next, 1}}));
    EXPECT_EQ(speed, param);
  }
}

// A break to line 10 on line 20: the marker after the break is not played,
// the next line tick comes speed + 1 ticks later on line 10 of the next
// pattern, and that pattern's line-12 record plays on line 12.
TEST_F(Replay, PatternBreakSkipsToTheLineOfTheNextPattern) {
  Tune t;
  t.orders = {0, 1};
  t.patterns.resize(2);
  radtest::add_line(t.patterns[0], 20, {{1, 0, 0x0D, 10}, marker(20)}, true);
  radtest::add_line(t.patterns[1], 5, {marker(5)});
  radtest::add_line(t.patterns[1], 12, {marker(12)});
  radtest::add_line(t.patterns[1], 13, {marker(13)}, true);
  start(t);
  for (int i = 0; i < 60; i++) tick();  // lines 0..19
  EXPECT_EQ(marker_in(tick()), -1);     // line 20: the break
  EXPECT_EQ(order_index, 1);
  EXPECT_EQ(line_number, 10);
  EXPECT_EQ(speed_count, 3);
  // Lines 10 and 11 take ticks 4..9 after the break; line 12 comes on 10.
  EXPECT_EQ(markers(13), (Marks{{10, 12}, {13, 13}}));
}

// A break parameter of 64 or more does nothing: the marker after it plays
// and the next line of the same pattern follows after speed ticks.
TEST_F(Replay, BreakToLineSixtyFourOrAboveDoesNothing) {
  for (uint8_t param : Bytes{64, 99, 255}) {
    SCOPED_TRACE(int(param));
    radtest::reset_player();
    Tune t;
    t.orders = {0, 1};
    t.patterns.resize(2);
    radtest::add_line(t.patterns[0], 0, {{1, 0, 0x0D, param}, marker(0)});
    radtest::add_line(t.patterns[0], 1, {marker(1)}, true);
    radtest::add_line(t.patterns[1], 0, {marker(50)}, true);
    start(t);
    EXPECT_EQ(markers(6), (Marks{{1, 0}, {4, 1}}));
    EXPECT_EQ(order_index, 0);
  }
}

// Effects without an action still own their parameter byte (effect 0 has
// none), both where the entry is played and where a break passes over its
// record: the parameter 80h would otherwise be read as the line's last
// channel byte.  Line 0 plays the entry, then a marker, then breaks to line
// 2 of the next pattern, whose line-1 record holds the same entry.
TEST_F(Replay, EffectsWithoutActionConsumeTheirParameter) {
  for (uint8_t e : Bytes{0x0, 0x4, 0x6, 0x7, 0x8, 0x9, 0xB, 0xE}) {
    SCOPED_TRACE(int(e));
    radtest::reset_player();
    Tune t;
    t.flags = 0x01;
    t.orders = {0, 1};
    t.patterns.resize(2);
    const Entry quiet = {1, 0, e, 0x80};
    radtest::add_line(t.patterns[0], 0, {quiet, marker(0), {2, 0, 0x0D, 2}}, true);
    radtest::add_line(t.patterns[1], 1, {quiet, marker(1)});
    radtest::add_line(t.patterns[1], 2, {quiet, marker(2)}, true);
    start(t);
    EXPECT_EQ(tick(), (std::vector<Write>{{MarkerRegister, 63}}));
    EXPECT_EQ(markers(2), (Marks{{2, 2}}));
  }
}

// A break passes over records below its line only up to the pattern's last
// record: pattern 1 holds lines 1 and 4 (the last) and then bytes that look
// like a record for line 10, which is never played.
TEST_F(Replay, BreakSkippingStopsAtTheLastRecord) {
  struct Case {
    uint8_t line;  // break target
    Marks marks;   // markers in pattern 1, ticks counted from the break's
  };
  const Case cases[] = {{10, {}}, {4, {{3, 4}}}, {2, {{5, 4}}}, {0, {{4, 1}, {7, 4}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.line));
    radtest::reset_player();
    Tune t;
    t.flags = 0x01;
    t.orders = {0, 1};
    t.patterns.resize(2);
    radtest::add_line(t.patterns[0], 0, {{1, 0, 0x0D, c.line}}, true);
    radtest::add_line(t.patterns[1], 1, {marker(1)});
    radtest::add_line(t.patterns[1], 4, {marker(4)}, true);
    radtest::add_line(t.patterns[1], 10, {marker(10)});
    start(t);
    EXPECT_EQ(markers(2 + 63 - c.line), c.marks);  // the break, then lines L..62
    EXPECT_EQ(order_index, 1);
  }
}

// The last record on line 40 ends the pattern even when record-like bytes
// follow it; the next pattern starts after line 63.
TEST_F(Replay, LastRecordEndsThePattern) {
  Tune t;
  t.flags = 0x01;
  t.orders = {0, 1};
  t.patterns.resize(2);
  radtest::add_line(t.patterns[0], 0, {marker(0)});
  radtest::add_line(t.patterns[0], 40, {marker(40)}, true);
  radtest::add_line(t.patterns[0], 41, {marker(41)});
  radtest::add_line(t.patterns[1], 0, {marker(50)}, true);
  start(t);
  EXPECT_EQ(markers(70), (Marks{{1, 0}, {41, 40}, {65, 50}}));
}

// Order advance with a jump marker, with the wrap after the last entry,
// with markers in a circle and with a marker past the list; every pattern
// marks its line 0 with its own number (position 2's pattern has no data).
TEST_F(Replay, OrderAdvanceFollowsMarkersAndWraps) {
  struct Case {
    std::vector<uint8_t> orders;
    std::vector<int> patterns;    // pattern marked at each pattern start
    std::vector<uint16_t> index;  // order_index after each start
  };
  const Case cases[] = {
      {{0, 1, 0x80}, {0, 1, 0, 1}, {0, 1, 0, 1}},
      {{0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}},
      // A circle: silent patterns; each advance gives up after 129 reads,
      // which from position 1 ends on position 2.
      {{1, 0x82, 0x81}, {1, -1, 1, -1}, {0, 2, 0, 2}},
      {{1, 0x85}, {1, -1, 1}, {0, 5, 0}},        // past the list
      {{0, 2, 1}, {0, -1, 1, 0}, {0, 1, 2, 0}},  // pattern 2 has no data
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.orders));
    radtest::reset_player();
    Tune t;
    t.flags = 0x01;
    t.orders = c.orders;
    t.patterns.resize(3);
    radtest::add_line(t.patterns[0], 0, {marker(0)}, true);
    radtest::add_line(t.patterns[1], 0, {marker(1)}, true);
    start(t);
    for (size_t n = 0; n < c.patterns.size(); n++) {
      EXPECT_EQ(marker_in(tick()), c.patterns[n]) << n;
      EXPECT_EQ(order_index, c.index[n]) << n;
      for (int i = 1; i < 64; i++) tick();
    }
  }
}

// The longest chain a list of 255 entries can hold: a start position above
// 127 and then all 128 marker targets, 129 reads.  Position 0 and 1..126 are
// markers to the next position, 127 is pattern 1, 128 pattern 0 and 129 a
// marker to 0.  From the silent start (a marker as the first entry) the
// advance reaches 127 through 127 reads; then 128; then 129, 0, 1, ..., 127.
TEST_F(Replay, LongestMarkerChainStillReachesItsPattern) {
  Tune t;
  t.flags = 0x01;
  t.orders.assign(130, 0);
  for (uint8_t i = 0; i < 127; i++) t.orders[i] = uint8_t(0x80 | (i + 1));
  t.orders[127] = 1;
  t.orders[128] = 0;
  t.orders[129] = 0x80;
  t.patterns.resize(2);
  radtest::add_line(t.patterns[0], 0, {marker(0)}, true);
  radtest::add_line(t.patterns[1], 0, {marker(1)}, true);
  start(t);
  EXPECT_EQ(markers(3 * 64 + 1), (Marks{{65, 1}, {129, 0}, {193, 1}}));
  EXPECT_EQ(order_index, 127);
}

// The music loop's rewrite: 0 written while position 3 plays makes position
// 1 the next pattern; position 3 plays to its end.
TEST_F(Replay, WrittenOrderIndexTakesEffectAtTheNextAdvance) {
  Tune t;
  t.flags = 0x01;
  t.orders = {0, 1, 2, 3, 4};
  t.patterns.resize(5);
  for (uint8_t n = 0; n < 5; n++) radtest::add_line(t.patterns[n], 0, {marker(n)}, true);
  start(t);
  for (int i = 0; i < 3 * 64; i++) tick();
  EXPECT_EQ(order_index, 3);
  order_index = 0;
  EXPECT_EQ(markers(64), (Marks{{1, 3}}));
  EXPECT_EQ(marker_in(tick()), 1);
  EXPECT_EQ(order_index, 1);
}

const uint8_t InstrumentBytes2[11] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5,
                                      0xA6, 0xA7, 0xA8, 0xA9, 0xAA};

// A note with an instrument on channel 4 (operators 29h and 2Ch): key off,
// the eleven instrument writes in their order, then A0h and B0h.
TEST_F(Replay, NoteWithInstrumentRetriggersInOrder) {
  Tune t;
  t.instruments = {{18, {}}};
  std::copy(InstrumentBytes2, InstrumentBytes2 + 11, t.instruments[0].bytes);
  t.patterns.resize(1);
  radtest::add_line(t.patterns[0], 0, {{4, 0xC2, 0x20, 0}}, true);  // D, octave 4, instrument 18
  start(t);
  freq_high[4] = 0x35;
  std::vector<Write> expected = {{0xB4, 0x15},       {0x29, 0xA1},
                                 {0x2C, 0xA0},       {0x49, 0xA3},
                                 {0x4C, 0xA2},       {0x69, 0xA5},
                                 {0x6C, 0xA4},       {0x89, 0xA7},
                                 {0x8C, 0xA6},       {0xE9, 0xAA},
                                 {0xEC, 0xA9},       {0xC4, 0xA8},
                                 {0xA4, 385 & 0xFF}, {0xB4, 0x20 | 4 << 2 | 1}};
  EXPECT_EQ(tick(), expected);
  EXPECT_EQ(carrier_level[4], 0xA2);
}

// Every channel's registers: a note with an instrument and a set volume on
// channel k writes key off B0h+k, the instrument's operators in the
// modulator / carrier pairs of groups 20h, 40h, 60h, 80h and E0h, C0h+k,
// the note A0h+k and B0h+k, and last the carrier's 40h again.
TEST_F(Replay, EachChannelWritesItsOwnOperatorsAndChannelRegisters) {
  // Modulator offsets of channels 0..8; each carrier is 3 higher.
  const uint8_t modulator[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
  const uint8_t groups[5] = {0x20, 0x40, 0x60, 0x80, 0xE0};
  const uint8_t mod_byte[5] = {1, 3, 5, 7, 10}, car_byte[5] = {0, 2, 4, 6, 9};
  for (uint8_t k = 0; k < 9; k++) {
    SCOPED_TRACE(int(k));
    radtest::reset_player();
    Tune t;
    t.instruments = {{1, {}}};
    std::copy(InstrumentBytes2, InstrumentBytes2 + 11, t.instruments[0].bytes);
    t.patterns.resize(1);
    radtest::add_line(t.patterns[0], 0, {{k, 0x41, 0x1C, 40}}, true);  // C sharp, octave 4
    start(t);
    std::vector<Write> expected = {{uint8_t(0xB0 + k), 0x00}};
    for (int g = 0; g < 5; g++) {
      expected.push_back({uint8_t(groups[g] + modulator[k]), InstrumentBytes2[mod_byte[g]]});
      expected.push_back({uint8_t(groups[g] + modulator[k] + 3), InstrumentBytes2[car_byte[g]]});
    }
    expected.push_back({uint8_t(0xC0 + k), InstrumentBytes2[8]});
    expected.push_back({uint8_t(0xA0 + k), 363 & 0xFF});
    expected.push_back({uint8_t(0xB0 + k), 0x20 | 4 << 2 | 363 >> 8});
    expected.push_back({uint8_t(0x40 + modulator[k] + 3), uint8_t((0xA2 & 0xC0) | (63 - 40))});
    EXPECT_EQ(tick(), expected);
  }
}

// Notes 1..12 on channel 0, one a line, each at its own octave: A0h gets
// the frequency number's low byte, B0h key on, the block and its top bits.
TEST_F(Replay, EachNoteWritesItsFrequencyNumberAndBlock) {
  const uint16_t freq[13] = {0, 363, 385, 408, 432, 458, 485, 514, 544, 577, 611, 647, 686};
  Tune t;
  t.flags = 0x01;
  t.patterns.resize(1);
  for (uint8_t n = 1; n <= 12; n++)
    radtest::add_line(t.patterns[0], uint8_t(n - 1), {{0, uint8_t((n - 1) % 8 << 4 | n), 0x00, 0}},
                      n == 12);
  start(t);
  for (uint8_t n = 1; n <= 12; n++) {
    SCOPED_TRACE(int(n));
    uint8_t block = uint8_t((n - 1) % 8);
    std::vector<Write> w = tick();
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[1], (Write{0xA0, uint8_t(freq[n] & 0xFF)}));
    EXPECT_EQ(w[2], (Write{0xB0, uint8_t(0x20 | block << 2 | freq[n] >> 8)}));
  }
}

// Note 15 with an instrument: key off, instrument, and the key stays off.
// A note byte of 0 with an instrument changes nothing.  An undefined
// instrument loads nothing.  A channel above 8 is skipped.
TEST_F(Replay, KeyOffEmptyNotesAndUnknownInstruments) {
  Tune t;
  t.instruments = {{2, {}}};
  std::copy(InstrumentBytes2, InstrumentBytes2 + 11, t.instruments[0].bytes);
  t.patterns.resize(1);
  radtest::add_line(t.patterns[0], 0, {{2, 0x0F, 0x20, 0}});
  radtest::add_line(t.patterns[0], 1, {{3, 0x00, 0x50, 0}});
  radtest::add_line(t.patterns[0], 2, {{3, 0x41, 0x90, 0}});
  radtest::add_line(t.patterns[0], 3, {{12, 0x41, 0x20, 0}, marker(3)}, true);
  start(t);
  freq_high[2] = 0x2A;
  std::vector<Write> w = tick();
  ASSERT_EQ(w.size(), 12u);
  EXPECT_EQ(w[0], (Write{0xB2, 0x0A}));
  EXPECT_EQ(w[11], (Write{0xC2, 0xA8}));
  EXPECT_EQ(freq_high[2] & 0x20, 0);
  tick(), tick();
  EXPECT_TRUE(tick().empty());  // line 1
  tick(), tick();
  EXPECT_EQ(tick(),
            (std::vector<Write>{{0xB3, 0x00}, {0xA3, 363 & 0xFF}, {0xB3, 0x20 | 4 << 2 | 1}}));
  tick(), tick();
  EXPECT_EQ(tick(), (std::vector<Write>{{MarkerRegister, 60}}));  // line 3
}

// Tone portamento to note 1 at octave 4 (target 1397): no key and no
// instrument, the step a tick, B0h then A0h, landing exactly on the target
// from below and from above, whether or not the step divides the distance.
TEST_F(Replay, TonePortamentoLandsOnItsTarget) {
  struct Case {
    uint8_t from;   // note byte of the sounding note
    uint8_t param;  // step
    int steps;      // ticks until it lands
  };
  for (Case c : {Case{0x31, 40, 9}, Case{0x51, 40, 9}, Case{0x51, 48, 8}}) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.from) << " " << std::dec << int(c.param));
    radtest::reset_player();
    Tune t;
    t.flags = 0x0C;  // speed 12: room for the whole glide in one line
    t.instruments = {{1, {}}};
    t.patterns.resize(1);
    radtest::add_line(t.patterns[0], 0, {{1, c.from, 0x00, 0}});
    radtest::add_line(t.patterns[0], 1, {{1, 0x41, 0x13, c.param}}, true);
    start(t);
    tick();
    const int from = (c.from >> 4) * 344 + 363 - 342;
    const int dir = from < 1397 ? 1 : -1;
    ASSERT_EQ(get_pitch(1), from);
    for (int i = 1; i < 12; i++) tick();
    for (int step = 1; step <= c.steps; step++) {
      std::vector<Write> w = tick();
      uint16_t want = uint16_t(step < c.steps ? from + dir * c.param * step : 1397);
      ASSERT_EQ(w.size(), 2u) << step;
      EXPECT_EQ(w[0].reg, 0xB1);
      EXPECT_EQ(w[1].reg, 0xA1);
      EXPECT_EQ(get_pitch(1), want) << step;
      EXPECT_EQ(freq_high[1] & 0x20, 0x20);
    }
    EXPECT_EQ(toneporta_target[1], 1397);
    EXPECT_EQ(toneporta_on[1], 0);
    EXPECT_TRUE(tick().empty());
  }
}

// Effect 3 without a note goes on towards the stored target: with P 0 at
// the stored step (10), otherwise at P, which is stored.  Line 1 glides
// from 1053 towards 1397 for three ticks (1083); line 2 glides three more.
TEST_F(Replay, TonePortamentoWithoutANoteContinues) {
  struct Case {
    uint8_t param;
    uint8_t speed_after;
  };
  for (Case c : {Case{0, 10}, Case{20, 20}}) {
    SCOPED_TRACE(int(c.param));
    radtest::reset_player();
    Tune t;
    t.patterns.resize(1);
    radtest::add_line(t.patterns[0], 0, {{1, 0x31, 0x00, 0}});
    radtest::add_line(t.patterns[0], 1, {{1, 0x41, 0x03, 10}});
    radtest::add_line(t.patterns[0], 2, {{1, 0x00, 0x03, c.param}});
    radtest::add_line(t.patterns[0], 3, {marker(3)}, true);
    start(t);
    for (int i = 0; i < 6; i++) tick();
    ASSERT_EQ(get_pitch(1), 1083);
    tick();
    EXPECT_EQ(toneporta_on[1], 1);
    EXPECT_EQ(toneporta_speed[1], c.speed_after);
    EXPECT_EQ(get_pitch(1), 1083 + c.speed_after);
    tick(), tick();
    EXPECT_EQ(get_pitch(1), 1083 + 3 * c.speed_after);
    EXPECT_EQ(tick(), (std::vector<Write>{{MarkerRegister, 60}}));  // line 3: no glide
  }
}

// Tone portamento with a note byte whose note has no frequency (13, 14, 15,
// or 0 with octave bits) does nothing at all: no write on any tick of its
// line, target, step and flag as they were.
TEST_F(Replay, TonePortamentoToNoNoteDoesNothing) {
  for (uint8_t note : Bytes{0x4D, 0x4E, 0x4F, 0x40}) {
    SCOPED_TRACE(int(note));
    radtest::reset_player();
    Tune t;
    t.instruments = {{1, {}}};
    t.patterns.resize(1);
    radtest::add_line(t.patterns[0], 0, {{1, 0x31, 0x00, 0}});
    radtest::add_line(t.patterns[0], 1, {{1, 0x41, 0x03, 10}});
    radtest::add_line(t.patterns[0], 2, {{1, note, 0x13, 20}}, true);
    start(t);
    for (int i = 0; i < 6; i++) tick();
    for (int i = 0; i < 3; i++) EXPECT_TRUE(tick().empty()) << i;
    EXPECT_EQ(toneporta_target[1], 1397);
    EXPECT_EQ(toneporta_speed[1], 10);
    EXPECT_EQ(toneporta_on[1], 0);
    EXPECT_EQ(get_pitch(1), 1083);
  }
}

// Effect 5 with a note keys the note and slides it towards the target of
// the last tone portamento on the channel, from the same tick on.
TEST_F(Replay, PortamentoWithVolumeSlideUsesTheStoredTarget) {
  Tune t;
  t.patterns.resize(1);
  radtest::add_line(t.patterns[0], 0, {{1, 0x41, 0x03, 40}});
  radtest::add_line(t.patterns[0], 1, {{1, 0x21, 0x05, 0}}, true);
  start(t);
  tick(), tick(), tick();
  std::vector<Write> w = tick();
  ASSERT_EQ(w.size(), 5u);
  EXPECT_EQ(w[0].reg, 0xB1);                          // key off
  EXPECT_EQ(w[2], (Write{0xB1, 0x20 | 2 << 2 | 1}));  // note on
  EXPECT_EQ(get_pitch(1), 2 * 344 + 363 - 342 + 40);
}

// Volume slides from attenuation 10 (volume 53), key scale level kept.
TEST_F(Replay, VolumeSlidesStopAtTheirEnds) {
  struct Case {
    uint8_t param;
    int after_one;  // attenuation after the line tick, -1 for no write
    int at_end;     // after the line's 16 ticks
  };
  for (Case c : {Case{5, 15, 63}, Case{55, 5, 0}, Case{50, -1, 10}}) {
    SCOPED_TRACE(c.param);
    radtest::reset_player();
    Tune t;
    t.flags = 0x10;
    t.patterns.resize(1);
    radtest::add_line(t.patterns[0], 0, {{2, 0, 0x0C, 53}});
    radtest::add_line(t.patterns[0], 1, {{2, 0, 0x0A, c.param}}, true);
    start(t);
    carrier_level[2] = 0x40;
    for (int i = 0; i < 16; i++) tick();
    ASSERT_EQ(carrier_level[2], 0x40 | 10);
    std::vector<Write> w = tick();
    if (c.after_one < 0) {
      EXPECT_TRUE(w.empty());
    } else {
      EXPECT_EQ(w, (std::vector<Write>{{0x45, uint8_t(0x40 | c.after_one)}}));
    }
    for (int i = 1; i < 16; i++) tick();
    EXPECT_EQ(carrier_level[2], 0x40 | c.at_end);
  }
}

// Effect 5 sets the volume slide exactly as effect A does, from
// attenuation 10: below 50 quieter by P, above 50 louder by P - 50, 0 and
// 50 no slide.
TEST_F(Replay, PortamentoVolumeSlideMatchesVolumeSlide) {
  struct Case {
    uint8_t param;
    int8_t slide;
    int attenuation;  // after the line's first tick
  };
  const Case cases[] = {{5, 5, 15}, {49, 49, 59}, {50, 0, 10}, {55, -5, 5}, {0, 0, 10}};
  for (uint8_t e : Bytes{0x5, 0xA}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "effect " << int(e) << " param " << int(c.param));
      radtest::reset_player();
      Tune t;
      t.patterns.resize(1);
      radtest::add_line(t.patterns[0], 0, {{2, 0, 0x0C, 53}});
      radtest::add_line(t.patterns[0], 1, {{2, 0, e, c.param}}, true);
      start(t);
      tick(), tick(), tick();
      tick();
      EXPECT_EQ(volume_slide[2], c.slide);
      EXPECT_EQ(carrier_level[2], c.attenuation);
    }
  }
}

// Set volume 70 on a note with an instrument: the instrument's level is
// loaded first, then the volume is capped at 63 (attenuation 0), key scale
// level bits kept.
TEST_F(Replay, SetVolumeAboveTopIsLoudest) {
  Tune t;
  t.instruments = {{1, {0, 0, 0xC0 | 20, 0, 0, 0, 0, 0, 0, 0, 0}}};
  t.patterns.resize(1);
  radtest::add_line(t.patterns[0], 0, {{0, 0x41, 0x1C, 70}}, true);
  start(t);
  std::vector<Write> w = tick();
  EXPECT_EQ(w.back(), (Write{0x43, 0xC0}));
  EXPECT_EQ(w[4], (Write{0x43, 0xC0 | 20}));  // the instrument's own level
}

// Note 12 at octave 3 goes out as block 3, frequency number 686; a slide
// step of +1 then writes it as block 4, frequency number 343, B0h first.
TEST_F(Replay, NoteTwelveWrapsIntoTheNextBlockOnASlide) {
  Tune t;
  t.patterns.resize(1);
  radtest::add_line(t.patterns[0], 0, {{5, 0x3C, 0x01, 1}}, true);
  start(t);
  std::vector<Write> expected = {{0xB5, 0x00},
                                 {0xA5, 686 & 0xFF},
                                 {0xB5, 0x20 | 3 << 2 | 686 >> 8},
                                 {0xB5, 0x20 | 4 << 2 | 343 >> 8},
                                 {0xA5, 343 & 0xFF}};
  EXPECT_EQ(tick(), expected);
}

// Slides past either end of the scale stop at its ends.
TEST_F(Replay, PitchStaysOnTheScale) {
  Tune t;
  t.patterns.resize(1);
  radtest::add_line(t.patterns[0], 0, {{0, 0x7C, 0x01, 100}});  // C above block 7
  radtest::add_line(t.patterns[0], 1, {{1, 0x01, 0x02, 100}}, true);
  start(t);
  tick();
  EXPECT_EQ(get_pitch(0), MaxPitch);
  EXPECT_EQ(freq_high[0] & 0xE0, 0x20);
  tick(), tick();
  tick();
  EXPECT_EQ(get_pitch(1), 0);
  EXPECT_EQ(freq_high[1] & 0xE0, 0x20);
}

// A line record cut by the tune's end plays nothing and ends the pattern;
// a pattern offset past the end is a pattern without data.
TEST_F(Replay, DataOutsideTheTuneIsNeverPlayed) {
  Tune t;
  t.flags = 0x01;
  t.orders = {0, 1};
  t.patterns.resize(2);
  radtest::add_line(t.patterns[0], 0, {marker(0)}, true);
  radtest::add_line(t.patterns[1], 0, {marker(1)});
  radtest::add_line(t.patterns[1], 1, {marker(2), marker(3)}, true);
  std::vector<uint8_t> bytes = radtest::build(t);
  bytes.resize(bytes.size() - 1);  // line 1 loses its last byte
  start_bytes(bytes);
  EXPECT_EQ(markers(70), (Marks{{1, 0}, {65, 1}}));
  uint32_t word = pattern_table;
  bytes_[word] = 0xFF, bytes_[word + 1] = 0xFF;  // pattern 0 beyond the end
  EXPECT_EQ(markers(64 * 2), (Marks{{64 - 6 + 64 + 1, 1}}));
}

}  // namespace
