// The sparkle reveal: which cells it copies, how many random numbers it
// draws and in which order, and what the mask adds.
#include "screen/sparkle.h"

#include <gtest/gtest.h>

#include <cstring>

#include "machines/linux/machine.h"
#include "screen/text_screen.h"
#include "shell/random.h"

namespace {

constexpr uint32_t Seed = 0x12345678;

class Sparkle : public ::testing::Test {
 protected:
  uint8_t before[VideoMemorySize];

  void SetUp() override {
    machine::power_on();
    for (uint32_t i = 0; i < VideoMemorySize; ++i) video_memory[i] = 0x11;
    for (uint16_t i = 0; i < TextPageBytes; ++i) ShadowPage[i] = uint8_t(i * 7 + i / 160);
    std::memcpy(before, video_memory, sizeof before);
    random_state = Seed;
  }
  // The random state after n draws from Seed.
  static uint32_t state_after(uint32_t n) {
    uint32_t saved = random_state;
    random_state = Seed;
    for (uint32_t i = 0; i < n; ++i) random_draw();
    uint32_t state = random_state;
    random_state = saved;
    return state;
  }
  // Checks all of video memory: cells of the rectangle (by cell number from
  // first, cells per row, rows) hold the hidden character and the hidden
  // attribute with the k-th draw of the run under mask added, k counted in
  // row-major order; everything else as before.
  void expect_revealed(uint32_t first, uint32_t columns, uint32_t rows, uint8_t mask) {
    uint8_t expected[VideoMemorySize];
    std::memcpy(expected, before, sizeof expected);
    uint32_t saved = random_state;
    random_state = Seed;
    for (uint32_t r = 0; r < rows; ++r)
      for (uint32_t c = 0; c < columns; ++c) {
        uint32_t offset = 2 * (first + 80 * r + c);
        if (offset >= TextPageBytes) continue;
        expected[offset] = ShadowPage[offset];
        expected[offset + 1] = uint8_t((random_draw() & mask) | ShadowPage[offset + 1]);
      }
    random_state = saved;
    for (uint32_t i = 0; i < VideoMemorySize; ++i) ASSERT_EQ(video_memory[i], expected[i]) << i;
  }
};

TEST_F(Sparkle, RectangleOf2By76TakesItsDrawsInRowMajorOrder) {
  sparkle_reveal(21, 2, 2, 76, 0xFF);
  expect_revealed(80 * 21 + 2, 76, 2, 0xFF);
  EXPECT_EQ(random_state, state_after(152));
}

TEST_F(Sparkle, MasksAddBitsOnlyAndMaskZeroCopiesTheTruePicture) {
  for (uint8_t mask : {uint8_t{0x00}, uint8_t{0x99}, uint8_t{0xAA}, uint8_t{0xFF}}) {
    SetUp();
    sparkle_reveal(3, 5, 10, 30, mask);
    expect_revealed(80 * 3 + 10, 30, 5, mask);
    EXPECT_EQ(random_state, state_after(150)) << int(mask);
  }
  SetUp();
  sparkle_reveal(0, 25, 0, 80, 0x00);
  EXPECT_EQ(0, std::memcmp(video_memory, ShadowPage, TextPageBytes));
}

TEST_F(Sparkle, FullMaskOverFullAttributeStaysFF) {
  for (uint16_t i = 1; i < TextPageBytes; i += 2) ShadowPage[i] = 0xFF;
  sparkle_reveal(0, 25, 0, 80, 0xFF);
  for (uint16_t i = 1; i < TextPageBytes; i += 2) ASSERT_EQ(video_memory[i], 0xFF) << i;
  EXPECT_EQ(random_state, state_after(2000));
}

TEST_F(Sparkle, EmptyOrOffPageRectanglesTouchNothingAndDrawNothing) {
  const struct {
    uint8_t row, rows, column, columns;
  } cases[] = {
      {0, 0, 0, 80}, {5, 3, 10, 0}, {25, 1, 0, 80}, {40, 255, 0, 255}, {255, 255, 255, 255}};
  for (const auto& c : cases) {
    SetUp();
    sparkle_reveal(c.row, c.rows, c.column, c.columns, 0xFF);
    EXPECT_EQ(random_state, Seed) << int(c.row) << " " << int(c.rows);
    EXPECT_EQ(0, std::memcmp(video_memory, before, sizeof before)) << int(c.row);
  }
}

TEST_F(Sparkle, CellsPastThePageTakeNoDrawAndWideRowsRunOn) {
  // Row 24, columns 70..89: the last ten cells of the page, then ten past it.
  sparkle_reveal(24, 3, 70, 20, 0xFF);
  expect_revealed(80 * 24 + 70, 20, 3, 0xFF);
  EXPECT_EQ(random_state, state_after(10));
  // Columns past 79 continue on the next row.
  SetUp();
  sparkle_reveal(0, 1, 75, 10, 0x00);
  expect_revealed(75, 10, 1, 0x00);
  EXPECT_EQ(video_memory[2 * 84], ShadowPage[2 * 84]);
  // A row that runs past the page does not end the rectangle: 120 columns
  // from row 23, column 60 leave the page after 100 cells, and the second
  // row starts back inside it at cell 1980 for 20 more.
  SetUp();
  sparkle_reveal(23, 2, 60, 120, 0xFF);
  expect_revealed(80 * 23 + 60, 120, 2, 0xFF);
  EXPECT_EQ(random_state, state_after(120));
}

TEST_F(Sparkle, ClearShadowPageZeroesAll4000Bytes) {
  clear_shadow_page();
  for (uint16_t i = 0; i < TextPageBytes; ++i) ASSERT_EQ(ShadowPage[i], 0) << i;
}

}  // namespace
