// block_words.cpp - the word band and its block letters (see block_words.h).
#include "screen/block_words.h"

#include "data/data.h"
#include "screen/text_screen.h"

uint8_t WordBand[WordBandCells];

constexpr uint8_t GlyphMask = 0x1F;      // character code to glyph index
constexpr uint8_t BlockGlyphCount = 31;  // glyphs 0..30; 31 has none
constexpr uint8_t GlyphColumns = 5;
constexpr uint8_t GlyphBytes = 15;    // 3 rows of 5
constexpr int32_t LetterStep = 6;     // 5 glyph columns and a gap
constexpr int32_t CentreColumn = 41;  // a word of n starts at 41 - 3n

// Sets all 240 band bytes to 0.
void clear_word_band() {
  for (uint16_t i = 0; i < WordBandCells; ++i) WordBand[i] = 0;
}

// Copies one glyph into the band at index, row by row; elements that fall
// outside the band are skipped, and glyph index 31 draws nothing.
void draw_block_glyph(int16_t index, uint8_t ch) {
  uint8_t glyph = uint8_t(ch & GlyphMask);
  if (glyph >= BlockGlyphCount) return;
  const uint8_t* source = BlockFont + GlyphBytes * glyph;
  for (int32_t row = 0; row < WordBandRows; ++row) {
    for (int32_t column = 0; column < GlyphColumns; ++column) {
      int32_t element = index + int32_t(WordBandColumns) * row + column;
      if (element >= 0 && element < int32_t(WordBandCells)) WordBand[element] = *source;
      ++source;
    }
  }
}

// Counts the letters, then draws them left to right from column 41 - 3n at
// 6-column steps.  Letters whose start lies outside the band's 16-bit index
// range are not drawn at all (they would be wholly outside it).
void draw_block_word(const char* text) {
  int32_t count = 0;
  while (text[count] != 0) ++count;
  int32_t index = CentreColumn - 3 * count;
  for (int32_t i = 0; i < count; ++i, index += LetterStep) {
    if (index > -int32_t(WordBandCells) && index < int32_t(WordBandCells))
      draw_block_glyph(int16_t(index), uint8_t(text[i]));
  }
}

// Attribute bytes offset+1, offset+3, ... of TextScreen from the band,
// skipping bytes at or past the page's end.
void show_word_band(uint16_t offset) {
  for (uint32_t k = 0; k < WordBandCells; ++k) {
    uint32_t byte = uint32_t(offset) + 1 + 2 * k;
    if (byte >= TextPageBytes) break;
    TextScreen[byte] = WordBand[k];
  }
}

// Character bytes offset, offset+2, ... of TextScreen set to ch, skipping
// bytes at or past the page's end.
void fill_band_chars(uint8_t ch, uint16_t offset) {
  for (uint32_t k = 0; k < WordBandCells; ++k) {
    uint32_t byte = uint32_t(offset) + 2 * k;
    if (byte >= TextPageBytes) break;
    TextScreen[byte] = ch;
  }
}
