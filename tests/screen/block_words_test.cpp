// Block-letter words: centring, the band's untouched bytes, and the two
// copies into the page with their skip at the page's end.
#include "screen/block_words.h"

#include <gtest/gtest.h>

#include <cstring>

#include "data/data.h"
#include "machines/linux/machine.h"
#include "screen/text_screen.h"

namespace {

constexpr uint8_t Untouched = 0xEE;  // band and memory bytes nobody wrote

class BlockWords : public ::testing::Test {
 protected:
  void SetUp() override {
    machine::power_on();
    for (uint32_t i = 0; i < VideoMemorySize; ++i) video_memory[i] = uint8_t(i * 13 + 5);
    std::memset(WordBand, Untouched, sizeof WordBand);
  }
  // The band byte at glyph row r, column c of a glyph.
  static uint8_t glyph_byte(uint8_t glyph, int r, int c) {
    return BlockFont[15 * glyph + 5 * r + c];
  }
  // Checks the whole band: glyphs at the given first columns, Untouched
  // everywhere else.
  void expect_band(const char* word, int first_column) {
    uint8_t expected[WordBandCells];
    std::memset(expected, Untouched, sizeof expected);
    for (int i = 0; word[i] != 0; ++i)
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
          expected[80 * r + first_column + 6 * i + c] = glyph_byte(uint8_t(word[i] & 0x1F), r, c);
    for (uint16_t k = 0; k < WordBandCells; ++k)
      ASSERT_EQ(WordBand[k], expected[k]) << word << " element " << k;
  }
};

TEST_F(BlockWords, WordsAreCentredAndTouchOnlyTheirGlyphCells) {
  const struct {
    const char* word;
    int first, last;  // columns covered
  } cases[] = {{"a", 38, 42}, {"on", 35, 45}, {"komistukseksi", 2, 78}, {"tulevaisuuden", 2, 78}};
  for (const auto& c : cases) {
    SetUp();
    draw_block_word(c.word);
    int n = int(std::strlen(c.word));
    EXPECT_EQ(c.first, 41 - 3 * n);
    EXPECT_EQ(c.last, c.first + 6 * n - 2);
    expect_band(c.word, c.first);
    EXPECT_EQ(WordBand[c.last + 1], Untouched);
  }
}

TEST_F(BlockWords, EmptyWordDrawsNothing) {
  draw_block_word("");
  expect_band("", 0);
}

TEST_F(BlockWords, CaseDoesNotMatterAndAtSignClearsItsCells) {
  draw_block_word("On");
  uint8_t mixed[WordBandCells];
  std::memcpy(mixed, WordBand, sizeof mixed);
  draw_block_word("oN");
  EXPECT_EQ(0, std::memcmp(mixed, WordBand, sizeof mixed));
  // "o" from the font's table: cyan corners over white strokes.
  const uint8_t o_top[5] = {0x73, 0x0F, 0x0F, 0x0F, 0x73};
  EXPECT_EQ(0, std::memcmp(WordBand + 35, o_top, 5));

  SetUp();
  draw_block_word("@");
  for (int r = 0; r < 3; ++r)
    for (int c = 38; c <= 42; ++c) EXPECT_EQ(WordBand[80 * r + c], 0) << r << "," << c;
  EXPECT_EQ(WordBand[37], Untouched);
  EXPECT_EQ(WordBand[43], Untouched);
}

TEST_F(BlockWords, DrawingWithoutClearingKeepsThePreviousWordElsewhere) {
  clear_word_band();
  for (uint8_t b : WordBand) ASSERT_EQ(b, 0);
  draw_block_word("virtuaalimies");
  uint8_t before[WordBandCells];
  std::memcpy(before, WordBand, sizeof before);
  draw_block_word("on");
  for (int k = 0; k < WordBandCells; ++k) {
    int column = k % 80;
    bool in_on = (column >= 35 && column <= 39) || (column >= 41 && column <= 45);
    if (!in_on) {
      ASSERT_EQ(WordBand[k], before[k]) << k;
    }
  }
  EXPECT_EQ(WordBand[35], 0x73);  // the new "o" is there
}

TEST_F(BlockWords, GlyphsAtTheBandEdgesStayInsideIt) {
  // "_" selects index 31, which has no glyph: nothing is drawn.
  draw_block_glyph(10, '_');
  expect_band("", 0);
  // Index 76: the top row runs on into band row 1; the last element of the
  // bottom row would be element 240 and is skipped.
  draw_block_glyph(76, 'a');
  for (int c = 0; c < 4; ++c) EXPECT_EQ(WordBand[236 + c], glyph_byte(1, 2, c));
  EXPECT_EQ(WordBand[80], glyph_byte(1, 0, 4));
  // A 14-letter word starts at column -1: its first column is cut off.
  SetUp();
  draw_block_word("abcdefghijklmn");
  for (int c = 1; c < 5; ++c) EXPECT_EQ(WordBand[c - 1], glyph_byte(1, 0, c));
}

TEST_F(BlockWords, ShowAndFillTouchOnlyTheirBytesAndCommute) {
  clear_word_band();
  draw_block_word("lumo");
  uint8_t memory[VideoMemorySize];
  std::memcpy(memory, video_memory, sizeof memory);
  show_word_band(160);
  for (uint32_t i = 0; i < VideoMemorySize; ++i) {
    bool attribute_in_band = i >= 161 && i < 161 + 480 && (i - 161) % 2 == 0;
    uint8_t want = attribute_in_band ? WordBand[(i - 161) / 2] : memory[i];
    ASSERT_EQ(video_memory[i], want) << i;
  }
  fill_band_chars(223, 160);
  uint8_t show_then_fill[VideoMemorySize];
  std::memcpy(show_then_fill, video_memory, sizeof show_then_fill);
  for (uint32_t i = 160; i < 160 + 480; i += 2) ASSERT_EQ(video_memory[i], 223) << i;

  std::memcpy(video_memory, memory, sizeof memory);
  fill_band_chars(223, 160);
  show_word_band(160);
  EXPECT_EQ(0, std::memcmp(show_then_fill, video_memory, sizeof memory));
}

TEST_F(BlockWords, BandCopiesAtOffset3600SkipThe40CellsPastThePage) {
  clear_word_band();
  draw_block_word("v[litt[miseen");
  uint8_t memory[VideoMemorySize];
  std::memcpy(memory, video_memory, sizeof memory);
  fill_band_chars(176, 3600);
  show_word_band(3600);
  for (uint32_t i = 0; i < VideoMemorySize; ++i) {
    uint8_t want = memory[i];
    if (i >= 3600 && i < TextPageBytes) want = i % 2 == 0 ? 176 : WordBand[(i - 3601) / 2];
    ASSERT_EQ(video_memory[i], want) << i;
  }
}

}  // namespace
