// embedded_test.cpp - the show's own tune: its header, its patterns, and a
// whole run of the show under the music loop.
#include <gtest/gtest.h>

#include <set>

#include "data/data.h"
#include "music/replay.h"
#include "music/tune.h"
#include "rad_builder.h"

namespace {

constexpr int ShowFrames = 2291;   // the script ends the show at this frame
constexpr uint16_t MusicLoop = 3;  // the start-up sequence's music_loop

// What a walk over one pattern's records finds.
struct PatternFacts {
  int records = 0;
  int last_line = -1;
  bool well_formed = true;  // ascending lines, ends with the last flag inside the tune
  std::set<int> channels, instruments, notes, effects, speeds, portamentos;
};

PatternFacts walk(uint16_t offset) {
  PatternFacts f;
  uint32_t p = offset;
  for (;;) {
    if (p >= RadTuneLength) return f.well_formed = false, f;
    uint8_t line = RadTune[p++];
    if ((line & 0x7F) <= f.last_line || (line & 0x7F) > 63) f.well_formed = false;
    f.last_line = line & 0x7F;
    f.records++;
    for (;;) {
      if (p + 3 > RadTuneLength) return f.well_formed = false, f;
      uint8_t ch = RadTune[p], n = RadTune[p + 1], ie = RadTune[p + 2];
      p += 3;
      f.channels.insert(ch & 0x7F);
      if (n != 0) f.notes.insert(n & 0x0F);
      int inst = (n >> 7) << 4 | ie >> 4;
      if (inst != 0) f.instruments.insert(inst);
      if ((ie & 0x0F) != 0) {
        int e = ie & 0x0F;
        f.effects.insert(e);
        if (e == 0xF) f.speeds.insert(RadTune[p]);
        if (e == 0x3) f.portamentos.insert(RadTune[p]);
        p++;
      }
      if ((ch & 0x80) != 0) break;
    }
    if ((line & 0x80) != 0) return f;
  }
}

uint16_t pattern_offset(int n) {
  return uint16_t(RadTune[0x83 + 2 * n] | RadTune[0x84 + 2 * n] << 8);
}

TEST(EmbeddedTune, HeaderAndIndex) {
  radtest::reset_player();
  radtest::record_chip();
  ASSERT_EQ(tune_init(RadTune, RadTuneLength), 1);
  EXPECT_EQ(RadTune[16], 0x10);
  EXPECT_EQ(RadTune[17], 0x43);
  EXPECT_EQ(speed, 3);
  EXPECT_EQ(order_list, 0x74);
  EXPECT_EQ(pattern_table, 0x83);
  EXPECT_EQ(line_pos, 0xC3);
  for (int i = 0; i < 8; i++) {
    EXPECT_EQ(RadTune[18 + 12 * i], i + 1);
    EXPECT_EQ(InstrumentTable[i], 19 + 12 * i);
  }
  EXPECT_EQ(RadTune[18 + 12 * 8], 0);
  const uint8_t orders[15] = {0, 1, 2, 3, 11, 10, 9, 13, 4, 5, 6, 12, 10, 9, 14};
  ASSERT_EQ(order_count, 15);
  for (int i = 0; i < 15; i++) EXPECT_EQ(RadTune[0x74 + i], orders[i]) << i;
  for (int n = 0; n < 32; n++) EXPECT_EQ(pattern_offset(n) != 0, n <= 14) << n;
  EXPECT_EQ(pattern_offset(0), 0xC3);
}

// Patterns 0-5 are complete (a record on each of the 64 lines) on all nine
// channels; 0-3 use instruments 1-7 and only set volume and set speed 3 and
// 6; 4 and 5 add tone portamento.  Every pattern is well formed.
TEST(EmbeddedTune, PatternsKeepTheirLimits) {
  const std::set<int> nine = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  const std::set<int> seven = {1, 2, 3, 4, 5, 6, 7};
  for (int n = 0; n <= 14; n++) {
    SCOPED_TRACE(n);
    PatternFacts f = walk(pattern_offset(n));
    EXPECT_TRUE(f.well_formed);
    for (int note : f.notes) EXPECT_TRUE((note >= 1 && note <= 12) || note == 15) << note;
    for (int ch : f.channels) EXPECT_LE(ch, 8);
    for (int in : f.instruments) EXPECT_TRUE(in >= 1 && in <= 8) << in;
    if (n > 5) continue;
    EXPECT_EQ(f.records, 64);
    EXPECT_EQ(f.last_line, 63);
    EXPECT_EQ(f.channels, nine);
    EXPECT_TRUE(f.notes.count(15));
    if (n <= 3) {
      EXPECT_EQ(f.instruments, seven);
      for (int e : f.effects) EXPECT_TRUE(e == 0xC || e == 0xF) << e;
    } else {
      for (int in : f.instruments) EXPECT_LE(in, 7);
      for (int e : f.effects) EXPECT_TRUE(e == 0xC || e == 0xF || e == 0x3) << e;
      EXPECT_TRUE(f.effects.count(0x3));
    }
    for (int s : f.speeds) EXPECT_TRUE(s == 3 || s == 6) << s;
  }
  std::set<int> portamentos;
  for (int n : {4, 5}) {
    PatternFacts f = walk(pattern_offset(n));
    portamentos.insert(f.portamentos.begin(), f.portamentos.end());
  }
  EXPECT_EQ(portamentos, (std::set<int>{40, 60, 70, 80}));
}

// The whole show: 2291 replay ticks (one per frame), each followed by the
// timer service's music-loop rule.  Orders 0-3 play once, then 1-3 repeat;
// no sustained key is held longer than one bar of the opening.
TEST(EmbeddedTune, TheShowStaysInTheLoop) {
  radtest::reset_player();
  std::vector<radtest::Write>& writes = radtest::record_chip();
  ASSERT_EQ(tune_init(RadTune, RadTuneLength), 1);
  uint16_t last_order = 666;
  std::vector<uint16_t> visited;  // order_index at each change the rule sees;
                                  // the 0 after each 3 is its own reset
  int held[9] = {};               // ticks since the key went on, 0 when off
  int longest = 0;
  for (int frame = 0; frame < ShowFrames; frame++) {
    writes.clear();
    replay_tick();
    if (order_index != last_order) {
      last_order = order_index;
      visited.push_back(order_index);
    }
    if (MusicLoop == last_order) order_index = MusicLoop >> 4;
    ASSERT_LE(order_index, 3) << frame;
    for (const radtest::Write& w : writes)
      if (w.reg >= 0xB0 && w.reg <= 0xB8 && (w.value & 0x20) == 0) held[w.reg - 0xB0] = 0;
    for (int k = 0; k < 9; k++) {
      held[k] = (freq_high[k] & 0x20) != 0 ? held[k] + 1 : 0;
      if (k >= 4 && k != 7) longest = std::max(longest, held[k]);  // the sustaining voices
    }
  }
  // Opening 384 ticks (speed 6), then loop patterns of 192: ten advances.
  const std::vector<uint16_t> expected = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1};
  EXPECT_EQ(visited, expected);
  EXPECT_LE(longest, 16 * 6);  // one bar of the opening
}

}  // namespace
