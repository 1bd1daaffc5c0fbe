// The column bars: tables, the lit and dim pairs, the columns, the cursor
// and the sprites.
#include "effects/bars.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "data/data.h"
#include "screen/text_screen.h"
#include "shell/random.h"

namespace {

uint8_t cell(int row, int column) { return EffectCanvas[80 * row + column]; }

// Patterns of one value each, so that a column shows whether its pair was
// lit (44h) or dim (88h) and how tall it is, whatever the cursor.
class Bars : public ::testing::Test {
 protected:
  void SetUp() override {
    init_bars();
    std::memset(BarPatternLit, 0x44, sizeof BarPatternLit);
    std::memset(BarPatternDim, 0x88, sizeof BarPatternDim);
  }
  // The pattern value and the number of pattern rows in a canvas column.
  static void column_bar(int column, uint8_t* value, int* height) {
    *value = 0;
    *height = 0;
    for (int row = 0; row < 24; ++row)
      if (cell(row, column)) {
        *value = cell(row, column);
        ++*height;
      }
  }
};

TEST(InitBars, PhasesHeightsAndPatterns) {
  const uint8_t phases[40] = {255, 252, 249, 246, 243, 240, 237, 234, 231, 228, 225, 222, 219, 216,
                              213, 210, 207, 204, 201, 198, 195, 192, 189, 187, 185, 183, 181, 179,
                              177, 175, 173, 171, 169, 167, 165, 163, 161, 159, 157, 155};
  random_state = 777;
  init_bars();
  const uint32_t after = random_state;
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(BarPhase[i], phases[i]) << i;
    EXPECT_EQ(BarHeight[i], i / 2 + 1) << i;
  }
  // 1024 draws: lit pattern byte j, then dim pattern byte j.
  random_state = 777;
  for (int j = 0; j < 512; ++j) {
    ASSERT_EQ(BarPatternLit[j], random_draw() & 0x44) << j;
    ASSERT_EQ(BarPatternDim[j], random_draw() & 0x88) << j;
  }
  EXPECT_EQ(random_state, after);
}

TEST_F(Bars, DimPairsAndTheirHeights) {
  struct Case {
    uint16_t count;
    std::set<int> dim;
  };
  std::set<int> from16to21, at4, at16;
  for (int i = 16; i <= 21; ++i) from16to21.insert(i);
  at4 = {0, 1, 18, 19, 20, 21, 22};
  at16 = {0, 1, 2, 3, 4, 5, 22, 23, 24, 25, 26, 27, 28};
  const Case cases[] = {{0, from16to21}, {4, at4}, {16, at16}, {256, from16to21}, {260, at4}};
  for (const Case& c : cases) {
    draw_bars(c.count);
    int lit_height = 1;  // the height a dim pair takes
    for (int i = 0; i < 40; ++i) {
      const bool dim = c.dim.count(i) != 0;
      if (!dim) lit_height = BarHeight[i];
      for (int column : {40 + i, 40 - i}) {
        uint8_t value;
        int height;
        column_bar(column, &value, &height);
        SCOPED_TRACE(testing::Message()
                     << "count " << c.count << " pair " << i << " column " << column);
        EXPECT_EQ(value, dim ? 0x88 : 0x44);
        EXPECT_EQ(height, lit_height);
      }
    }
  }
}

TEST_F(Bars, ColumnsAreCentredAndFillTheCanvasRows) {
  struct Case {
    uint8_t height;
    int blank_above, blank_below;
  };
  const Case cases[] = {{1, 12, 11}, {2, 11, 11}, {6, 9, 9}, {19, 3, 2}, {20, 2, 2}};
  uint8_t pattern[512];
  for (int j = 0; j < 512; ++j) pattern[j] = uint8_t(j % 200 + 1);  // never 0
  for (const Case& c : cases) {
    std::memset(EffectCanvas, 0x5A, sizeof EffectCanvas);
    column_cursor = 250;  // pattern reads run past index 255
    draw_column(79, c.height, pattern);
    SCOPED_TRACE(testing::Message() << "height " << int(c.height));
    int row = 0;
    for (; row < c.blank_above; ++row) EXPECT_EQ(cell(row, 79), 0) << row;
    for (int k = 0; k < c.height; ++k, ++row) EXPECT_EQ(cell(row, 79), pattern[250 + k]) << row;
    for (; row < 24; ++row) EXPECT_EQ(cell(row, 79), 0) << row;
    EXPECT_EQ(row - c.blank_above - c.height, c.blank_below);
    for (int r = 0; r < 24; ++r) EXPECT_EQ(cell(r, 78), 0x5A) << r;  // other columns untouched
  }
}

TEST(DrawColumn, CursorMovesByHeightMinusSix) {
  struct Case {
    uint8_t start, height, after;
  };
  const Case cases[] = {{100, 6, 100}, {100, 1, 95}, {2, 1, 253}, {250, 20, 8}};
  for (const Case& c : cases) {
    column_cursor = c.start;
    draw_column(1, c.height, BarPatternLit);
    EXPECT_EQ(column_cursor, c.after) << int(c.start) << " + " << int(c.height);
  }
}

TEST_F(Bars, ColumnZeroIsLeftAndAllOthersAreRewritten) {
  std::memset(EffectCanvas, 0x5A, sizeof EffectCanvas);  // a value no bar or sprite can make
  bars_effect(123);
  for (int row = 0; row < 24; ++row) {
    EXPECT_EQ(cell(row, 0), 0x5A) << row;
    for (int column = 1; column < 80; ++column)
      ASSERT_NE(cell(row, column), 0x5A) << row << "," << column;
  }
}

TEST_F(Bars, CountAndCountPlus256DrawTheSame) {
  bars_effect(77);
  std::vector<uint8_t> first(EffectCanvas, EffectCanvas + 1920);
  bars_effect(77 + 256);
  EXPECT_EQ(std::vector<uint8_t>(EffectCanvas, EffectCanvas + 1920), first);
}

// The sprites over an empty background, where they show as they are.
TEST_F(Bars, SpritePositionsAndPictures) {
  const char* figure[8] = {"...##...", "..####..", "...##...", "########",
                           "..####..", "..#..#..", "..#..#..", ".##..##."};
  const char* sight[8] = {"...##...", "...##...", "...##...", "###..###",
                          "###..###", "...##...", "...##...", "...##..."};
  struct Case {
    uint16_t count;
    int figure_column, sight_row, sight_column;
  };
  const Case cases[] = {
      {0, 48, 9, 65}, {3, 48, 9, 65},  {8, 40, 12, 57},  {12, 36, 11, 53}, {36, 24, 11, 29},
      {56, 44, 5, 9}, {84, 28, 6, 25}, {252, 48, 6, 65}, {20, 28, 6, 45},  {64 + 256, 48, 9, 5},
  };
  std::memset(BarPatternLit, 0, sizeof BarPatternLit);
  std::memset(BarPatternDim, 0, sizeof BarPatternDim);
  for (const Case& c : cases) {
    std::memset(EffectCanvas, 0, sizeof EffectCanvas);  // column 0 is not drawn
    bars_effect(c.count);
    SCOPED_TRACE(testing::Message() << "count " << c.count);
    for (int row = 0; row < 24; ++row)
      for (int column = 0; column < 80; ++column) {
        const int fr = row - 8, fc = column - c.figure_column;
        const int sr = row - c.sight_row, sc = column - c.sight_column;
        uint8_t want = 0;
        if (fr >= 0 && fr < 8 && fc >= 0 && fc < 8 && figure[fr][fc] == '#') want |= 0xBB;
        if (sr >= 0 && sr < 8 && sc >= 0 && sc < 8 && sight[sr][sc] == '#') want |= 0xFF;
        ASSERT_EQ(cell(row, column), want) << row << "," << column;
      }
  }
}

// The sprites are ORed over the bars, never stored.
TEST_F(Bars, SpritesMixWithTheBars) {
  random_state = 99;
  init_bars();  // real speckle this time
  const uint8_t cursor = column_cursor;
  draw_bars(40);
  std::vector<uint8_t> bars(EffectCanvas, EffectCanvas + 1920);
  column_cursor = cursor;
  bars_effect(40);  // m = 10: figure at column 28, cross-hair at row 12, column 25
  int mixed = 0;
  for (int k = 0; k < 1920; ++k) {
    const int row = k / 80, column = k % 80;
    uint8_t sprite = 0;
    if (row >= 8 && row < 16 && column >= 28 && column < 36)
      sprite |= FigureSprite[8 * (row - 8) + column - 28];
    if (row >= 12 && row < 20 && column >= 25 && column < 33)
      sprite |= SightSprite[8 * (row - 12) + column - 25];
    ASSERT_EQ(EffectCanvas[k], bars[k] | sprite) << row << "," << column;
    if (sprite == 0xBB && bars[k] != 0) ++mixed;
  }
  EXPECT_GT(mixed, 0);  // some figure cells lie over speckle
}

}  // namespace
