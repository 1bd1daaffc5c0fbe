// sparkle.cpp - the sparkle reveal (see sparkle.h).
#include "screen/sparkle.h"

#include "screen/text_screen.h"
#include "shell/random.h"

constexpr uint32_t RowBytes = 160;  // one text row of 80 cells
constexpr uint32_t CellBytes = 2;   // character, attribute

// Sets all 4000 ShadowPage bytes to 0.
void clear_shadow_page() {
  for (uint16_t i = 0; i < TextPageBytes; ++i) ShadowPage[i] = 0;
}

// Reveals one cell at byte offset: copies the character, draws, and writes
// the attribute with the drawn bits under mask added.  The caller has
// checked that the cell lies inside the page.
static void reveal_cell(uint16_t offset, uint8_t mask) {
  poke_video_byte(offset, ShadowPage[offset]);
  uint16_t r = random_draw();
  uint8_t attribute = uint8_t((r & mask) | ShadowPage[offset + 1]);
  poke_video_byte(uint16_t(offset + 1), attribute);
}

// Walks the rectangle row by row, left to right, in 32-bit byte offsets.
// A row ends at its first cell past the page (the rest of it lies further
// on), but the next row starts 160 bytes after this one's start, which for
// a row wider than 80 cells can lie inside the page again.
void sparkle_reveal(uint8_t start_row, uint8_t row_count, uint8_t start_column,
                    uint8_t column_count, uint8_t mask) {
  uint32_t row_offset = RowBytes * start_row + CellBytes * start_column;
  for (uint32_t row = 0; row < row_count; ++row, row_offset += RowBytes) {
    uint32_t offset = row_offset;
    for (uint32_t column = 0; column < column_count; ++column, offset += CellBytes) {
      if (offset + CellBytes > TextPageBytes) break;
      reveal_cell(uint16_t(offset), mask);
    }
  }
}
