// tune_test.cpp - checking and indexing RAD 1.0 tunes.
#include "music/tune.h"

#include <gtest/gtest.h>

#include "machines/linux/machine.h"
#include "music/opl.h"
#include "music/replay.h"
#include "rad_builder.h"

using radtest::Entry;
using radtest::Tune;

namespace {

class TuneInit : public ::testing::Test {
 protected:
  void SetUp() override {
    radtest::reset_player();
    radtest::record_chip();
  }
  uint16_t init(const std::vector<uint8_t>& bytes) {
    return tune_init(bytes.data(), uint32_t(bytes.size()));
  }
};

// One pattern with a single record on line 0.
Tune small_tune() {
  Tune t;
  t.instruments = {{1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}};
  t.patterns.resize(1);
  radtest::add_line(t.patterns[0], 0, {{0, 0x41, 0x10, 0}}, true);
  return t;
}

TEST_F(TuneInit, AcceptsWhateverBytesFourToFifteenHold) {
  std::vector<uint8_t> bytes = radtest::build(small_tune());
  for (int i = 4; i < 16; i++) bytes[i] = uint8_t(0xA5 ^ i);
  EXPECT_EQ(init(bytes), 1);
  EXPECT_EQ(tune_base, bytes.data());
  EXPECT_EQ(speed, 3);
  EXPECT_EQ(InstrumentTable[0], 19);
  EXPECT_EQ(order_count, 1);
  EXPECT_EQ(order_list, 32);
  EXPECT_EQ(pattern_table, 33);
  EXPECT_EQ(line_pos, 33 + 64);
  EXPECT_EQ(order_index, 0);
  EXPECT_EQ(speed_count, 0);
  EXPECT_EQ(line_number, 0);
}

// A signature or version that differs rejects the tune: nothing of the
// replay changes, yet the chip has been cleared and set up.
TEST_F(TuneInit, RejectsWrongSignatureOrVersionAfterClearingTheChip) {
  for (int offset : {0, 1, 2, 3, 16}) {
    SCOPED_TRACE(offset);
    radtest::reset_player();
    std::vector<uint8_t> bytes = radtest::build(small_tune());
    bytes[offset] = uint8_t(bytes[offset] + 1);
    opl_write(0x40, 0x3F);
    opl_write(0xF5, 0x01);
    EXPECT_EQ(init(bytes), 0);
    EXPECT_EQ(tune_base, nullptr);
    EXPECT_EQ(InstrumentTable[0], NoPosition);
    for (int reg = 0x20; reg <= 0xF5; reg++) ASSERT_EQ(pc::opl_register(uint8_t(reg)), 0) << reg;
    EXPECT_EQ(pc::opl_register(0x01), 0x20);
  }
}

TEST_F(TuneInit, SkipsTheDescriptionToItsZeroByte) {
  Tune t = small_tune();
  t.description = {'a', 'b', 'c'};
  std::vector<uint8_t> bytes = radtest::build(t);
  ASSERT_EQ(bytes[22], 1);  // the first instrument number
  EXPECT_EQ(init(bytes), 1);
  EXPECT_EQ(InstrumentTable[0], 23);
  EXPECT_EQ(order_list, 36);
}

TEST_F(TuneInit, EmptyInstrumentListAndSpeedZero) {
  Tune t = small_tune();
  t.instruments.clear();
  t.flags = 0x40;
  std::vector<uint8_t> bytes = radtest::build(t);
  EXPECT_EQ(init(bytes), 1);
  EXPECT_EQ(speed, 0);
  EXPECT_EQ(order_count, 1);
  EXPECT_EQ(order_list, 20);  // count at 19, right after the list's zero
  for (uint16_t slot : InstrumentTable) EXPECT_EQ(slot, NoPosition);
}

TEST_F(TuneInit, FirstPatternWithoutDataGivesNoLinePosition) {
  Tune t = small_tune();
  t.orders = {1};
  std::vector<uint8_t> bytes = radtest::build(t);
  EXPECT_EQ(init(bytes), 1);
  EXPECT_EQ(line_pos, NoPosition);
}

// Headers that leave the tune's bytes are rejected and change nothing: each
// case cuts or spoils a valid tune at one place.
TEST_F(TuneInit, RejectsHeadersThatRunPastTheEnd) {
  struct Case {
    const char* what;
    void (*spoil)(std::vector<uint8_t>&, const Tune&);
  };
  const Case cases[] = {
      {"no flags byte", [](std::vector<uint8_t>& b, const Tune&) { b.resize(17); }},
      {"description without zero",
       [](std::vector<uint8_t>& b, const Tune&) {
         b[17] |= 0x80;
         for (size_t i = 18; i < b.size(); i++) b[i] = 'x';
       }},
      {"instrument data cut", [](std::vector<uint8_t>& b, const Tune&) { b.resize(25); }},
      {"instrument list unended", [](std::vector<uint8_t>& b, const Tune&) { b.resize(30); }},
      {"no order count",
       [](std::vector<uint8_t>& b, const Tune& t) { b.resize(radtest::order_count_offset(t)); }},
      {"empty order list",
       [](std::vector<uint8_t>& b, const Tune& t) { b[radtest::order_count_offset(t)] = 0; }},
      {"pattern table cut",
       [](std::vector<uint8_t>& b, const Tune& t) {
         b.resize(radtest::order_count_offset(t) + 2 + 63);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    radtest::reset_player();
    Tune t = small_tune();
    std::vector<uint8_t> bytes = radtest::build(t);
    c.spoil(bytes, t);
    EXPECT_EQ(init(bytes), 0);
    EXPECT_EQ(tune_base, nullptr);
    EXPECT_EQ(InstrumentTable[0], NoPosition);
  }
}

// A tune may end with its pattern offset table: no pattern has data, and
// the first pattern plays as one without data.  One byte less is rejected.
TEST_F(TuneInit, PatternTableMayEndTheTune) {
  Tune t;
  t.instruments = {{1, {}}};
  std::vector<uint8_t> bytes = radtest::build(t);
  ASSERT_EQ(bytes.size(), radtest::order_count_offset(t) + 2 + 64);
  std::vector<uint8_t> short_by_one(bytes.begin(), bytes.end() - 1);
  EXPECT_EQ(init(short_by_one), 0);
  EXPECT_EQ(init(bytes), 1);
  EXPECT_EQ(pattern_table + 64u, bytes.size());
  EXPECT_EQ(line_pos, NoPosition);
}

// A second accepted tune fills only the slots it defines: instrument 3 of
// the first tune keeps its slot.  The channel state stays as it was too.
TEST_F(TuneInit, SecondTuneKeepsInstrumentSlotsAndChannelState) {
  Tune first = small_tune();
  first.instruments = {{3, {}}};
  Tune second = small_tune();
  second.description = {'x', 'y'};
  second.instruments = {{5, {}}};
  std::vector<uint8_t> a = radtest::build(first), b = radtest::build(second);
  ASSERT_EQ(init(a), 1);
  ASSERT_EQ(InstrumentTable[2], 19);
  toneporta_speed[4] = 9;
  carrier_level[4] = 0x2A;
  ASSERT_EQ(init(b), 1);
  EXPECT_EQ(InstrumentTable[2], 19);
  EXPECT_EQ(InstrumentTable[4], 22);
  for (int n : {1, 2, 4, 6, 31}) EXPECT_EQ(InstrumentTable[n - 1], NoPosition) << n;
  EXPECT_EQ(toneporta_speed[4], 9);
  EXPECT_EQ(carrier_level[4], 0x2A);
}

TEST_F(TuneInit, RejectedTuneLeavesTheAcceptedOneInPlace) {
  std::vector<uint8_t> good = radtest::build(small_tune());
  ASSERT_EQ(init(good), 1);
  std::vector<uint8_t> bad = good;
  bad[16] = 0x11;
  EXPECT_EQ(init(bad), 0);
  EXPECT_EQ(tune_base, good.data());
  EXPECT_EQ(tune_length, good.size());
  EXPECT_EQ(tune_init(good.data(), MaxTuneLength + 1), 0);
  EXPECT_EQ(tune_init(nullptr, 100), 0);
  EXPECT_EQ(tune_base, good.data());
}

TEST_F(TuneInit, InstrumentNumbersAboveThirtyOneAreSkipped) {
  Tune t = small_tune();
  t.instruments = {{40, {}}, {2, {}}};
  std::vector<uint8_t> bytes = radtest::build(t);
  EXPECT_EQ(init(bytes), 1);
  EXPECT_EQ(InstrumentTable[1], 31);  // number 2 at offset 30
  EXPECT_EQ(order_count, 1);
}

}  // namespace
