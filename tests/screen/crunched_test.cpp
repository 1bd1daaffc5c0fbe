// The crunched-picture decoder: each code on a page with guard bytes.
#include "screen/crunched.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "screen/text_screen.h"

namespace {

// The guard and page fills differ from each other, so a mismatch in the dump also tells whether
// untouched page or guard space was expected there.
constexpr size_t Guard = 32;
constexpr uint8_t GuardByte = 0xEE;
constexpr uint8_t PageByte = 0x5A;

struct Cell {
  uint16_t index;  // cell number from the page start
  uint8_t character;
  uint8_t attribute;
};

// A page with guard bytes on both sides; every test decodes into it and
// compares the whole buffer with what it expects.
class Crunched : public ::testing::Test {
 protected:
  uint8_t buffer[Guard + TextPageBytes + Guard];
  uint8_t* page = buffer + Guard;
  uint8_t expected[sizeof buffer];

  // Tests also call this by hand to start another case in the same body. The copy comes last, so
  // the expected buffer begins identical to the decoder's and only cells a test names may change.
  void SetUp() override {
    std::memset(buffer, GuardByte, sizeof buffer);
    std::memset(page, PageByte, TextPageBytes);
    std::memcpy(expected, buffer, sizeof buffer);
  }
  // A cell is two bytes, character first: cell 1999 takes page bytes 3998 and 3999, the last two.
  void expect_cell(Cell c) {
    expected[Guard + 2 * c.index] = c.character;
    expected[Guard + 2 * c.index + 1] = c.attribute;
  }
  void expect_run(uint16_t first, uint16_t count, uint8_t character, uint8_t attribute) {
    for (uint16_t i = 0; i < count; ++i) expect_cell({uint16_t(first + i), character, attribute});
  }
  // A failed ASSERT leaves only this function, so a loop over cases carries on with the next one.
  // The byte printed counts from the page start: negative is the front guard, 4000 and up the rear
  // one.
  void check(const char* what) {
    for (size_t i = 0; i < sizeof buffer; ++i)
      ASSERT_EQ(buffer[i], expected[i]) << what << ": byte " << int(i) - int(Guard);
  }
};

struct Case {
  const char* name;
  std::vector<uint8_t> stream;
  int length;  // bytes to decode; -1: the whole stream
  std::vector<Cell> cells;
};

// The attribute starts at 0 and persists between codes. For 0A 17 41 10 42, 0A sets the
// foreground, 17 makes it 7A for the first character, and 10 brings it back to 0A for the second.
// Run counts are stored less one, so 1A 02 5A fills three cells.
TEST_F(Crunched, EachCodeWritesItsCells) {
  const Case cases[] = {
      {"lone character is black on black", {0x41}, -1, {{0, 0x41, 0x00}}},
      {"blank run n=0 is one blank", {0x0E, 0x19, 0x00}, -1, {{0, 0x20, 0x0E}}},
      {"character run n=0 is one cell", {0x1A, 0x00, 0x41, 0x42}, -1, {{0, 0x41, 0}, {1, 0x42, 0}}},
      {"foreground keeps background", {0x13, 0x0A, 0x41}, -1, {{0, 0x41, 0x3A}}},
      {"background keeps foreground",
       {0x0A, 0x17, 0x41, 0x10, 0x42},
       -1,
       {{0, 0x41, 0x7A}, {1, 0x42, 0x0A}}},
      {"foreground after toggle clears bit 7",
       {0x0C, 0x1B, 0x41, 0x05, 0x42},
       -1,
       {{0, 0x41, 0x8C}, {1, 0x42, 0x05}}},
      {"background after toggle keeps bit 7",
       {0x1B, 0x14, 0x41, 0x1B, 0x42},
       -1,
       {{0, 0x41, 0xC0}, {1, 0x42, 0x40}}},
      {"1Ch-1Fh are characters",
       {0x09, 0x1C, 0x1D, 0x1E, 0x1F},
       -1,
       {{0, 0x1C, 9}, {1, 0x1D, 9}, {2, 0x1E, 9}, {3, 0x1F, 9}}},
      {"FFh is a character", {0xFF}, -1, {{0, 0xFF, 0}}},
      {"line break goes to the next row start",
       {0x41, 0x42, 0x18, 0x43, 0x18, 0x18, 0x44},
       -1,
       {{0, 0x41, 0}, {1, 0x42, 0}, {80, 0x43, 0}, {240, 0x44, 0}}},
      {"only line breaks write nothing", {0x18, 0x18, 0x18, 0x18}, -1, {}},
      {"length cut inside a run finishes it",
       {0x41, 0x1A, 0x02, 0x5A, 0x42},
       2,
       {{0, 0x41, 0}, {1, 0x5A, 0}, {2, 0x5A, 0}, {3, 0x5A, 0}}},
      {"length cut inside a blank run finishes it",
       {0x19, 0x01, 0x42},
       1,
       {{0, 0x20, 0}, {1, 0x20, 0}}},
      {"length stops before the next element", {0x41, 0x42, 0x43}, 2, {{0, 0x41, 0}, {1, 0x42, 0}}},
      {"length 0 decodes nothing", {0x41}, 0, {}},
  };
  for (const Case& c : cases) {
    SetUp();
    // A negative length stands for the whole stream because 0 is itself a tested length.
    uint16_t length = uint16_t(c.length < 0 ? c.stream.size() : size_t(c.length));
    decode_crunched(c.stream.data(), page, length);
    for (const Cell& cell : c.cells) expect_cell(cell);
    check(c.name);
  }
}

// Count FF means 256 cells, three rows and 16 cells. The second run starts at cell 256 in mid-row
// and ends before cell 512.
TEST_F(Crunched, RunsOf256CellsContinueIntoTheNextRows) {
  const uint8_t stream[] = {0x0F, 0x1A, 0xFF, 0xB0, 0x19, 0xFF};
  decode_crunched(stream, page, sizeof stream);
  expect_run(0, 256, 0xB0, 0x0F);
  expect_run(256, 256, 0x20, 0x0F);
  check("two runs of 256");
}

// From cell 1920 only 80 of the run's 256 cells fit. The line break and character after it must be
// consumed without writing either.
TEST_F(Crunched, CellsPastThePageEndAreSkipped) {
  uint8_t stream[30];
  std::memset(stream, 0x18, 24);  // down to row 24
  const uint8_t tail[] = {0x04, 0x1A, 0xFF, 0x58, 0x18, 0x41};
  std::memcpy(stream + 24, tail, sizeof tail);
  decode_crunched(stream, page, sizeof stream);
  expect_run(1920, 80, 0x58, 0x04);
  check("run from row 24");

  SetUp();
  const uint8_t two[] = {0x41, 0x42};
  // The last argument is a byte offset: 3998 is cell 1999, so 41 lands there and 42 falls past the
  // page.
  decode_crunched(two, page, sizeof two, 3998);
  expect_cell({1999, 0x41, 0});
  check("start at the last cell");

  SetUp();
  decode_crunched(two, page, sizeof two, 3999);  // a cell would straddle the end
  check("start at byte 3999");

  SetUp();
  const uint8_t breaks[] = {0x18, 0x43};
  // One row is 160 bytes, and FFFF plus 160 in 16 bits would be 159, back inside the page, where
  // 43 would then show up.
  decode_crunched(breaks, page, sizeof breaks, 0xFFFF);  // no wrap to the start
  check("start at the top of the offset range");
}

// Byte offset 20 is cell 10, and the line break adds a full row to that start, giving cell 90
// rather than cell 80.
TEST_F(Crunched, StartOffsetMovesRowStartsToo) {
  const uint8_t stream[] = {0x41, 0x18, 0x42};
  decode_crunched(stream, page, sizeof stream, 20);
  expect_cell({10, 0x41, 0});
  expect_cell({90, 0x42, 0});
  check("start at cell 10");
}

}  // namespace
