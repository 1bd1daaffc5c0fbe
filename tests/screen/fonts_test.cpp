// The two fonts: the properties every glyph keeps, and a few rows read from
// their tables.
#include <gtest/gtest.h>

#include "data/data.h"

namespace {

// Each glyph takes 15 bytes, and each byte holds two colours, one per nibble: 73 is colours 3 and
// 7. In the last five bytes the high nibble must be 0.
TEST(Fonts, BlockGlyphsUseFourColoursAndEndInABlackLowerHalf) {
  for (int g = 0; g < 31; ++g)
    for (int i = 0; i < 15; ++i) {
      uint8_t b = BlockFont[15 * g + i];
      for (uint8_t colour : {uint8_t(b & 0x0F), uint8_t(b >> 4)}) {
        ASSERT_TRUE(colour == 0 || colour == 3 || colour == 7 || colour == 15) << g << " " << i;
      }
      if (i >= 10) {
        ASSERT_EQ(b >> 4, 0) << "glyph " << g << " bottom row";
      }
      if (g == 0) {
        ASSERT_EQ(b, 0);
      }
    }
  const uint8_t a[15] = {0x73, 0x0F, 0x0F, 0x0F, 0x73, 0x7F, 0x0F, 0x0F,
                         0x0F, 0x7F, 0x0F, 0,    0,    0,    0x0F};
  const uint8_t exclaim[15] = {0, 0x7F, 0x7F, 0, 0, 0, 0x0F, 0x0F, 0, 0, 0, 0x0F, 0x0F, 0, 0};
  // The samples are glyph 1 and glyph 30, the last of the 31, so a shifted or shortened table
  // shows up at either end.
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(BlockFont[15 + i], a[i]) << i;
    EXPECT_EQ(BlockFont[15 * 30 + i], exclaim[i]) << i;
  }
}

// A glyph is ten rows of three bytes, 24 bits a row. The mask 03 on the third byte takes the two
// lowest bits, leaving 22 usable columns.
TEST(Fonts, BannerGlyphsLeaveTheirTwoRightmostColumnsBlank) {
  for (int g = 0; g < 32; ++g)
    for (int r = 0; r < 10; ++r) {
      ASSERT_EQ(BannerFont[30 * g + 3 * r + 2] & 0x03, 0) << g << " row " << r;
      if (g == 0) {
        ASSERT_EQ(BannerFont[3 * r] | BannerFont[3 * r + 1] | BannerFont[3 * r + 2], 0);
      }
    }
  // "M" row 5 is FDFEFC; the full stop's last row 07F800.
  EXPECT_EQ(BannerFont[30 * 13 + 15], 0xFD);
  EXPECT_EQ(BannerFont[30 * 13 + 16], 0xFE);
  EXPECT_EQ(BannerFont[30 * 13 + 17], 0xFC);
  // Row 9 of glyph 31 starts at byte 957, so these three are the last of the 960 bytes.
  EXPECT_EQ(BannerFont[30 * 31 + 27], 0x07);
  EXPECT_EQ(BannerFont[30 * 31 + 28], 0xF8);
  EXPECT_EQ(BannerFont[30 * 31 + 29], 0x00);
}

}  // namespace
