// cga.cpp - CGA banner letters and picture decoder (see cga.h).
#include "screen/cga.h"

#include "boundary/machine.h"
#include "data/data.h"
#include "screen/text_screen.h"

constexpr uint32_t CgaBytes = 0x4000;     // both banks with their gaps
constexpr uint16_t ClearedBytes = 16000;  // what clear_cga_memory zeroes
constexpr uint32_t LineBytes = 80;
constexpr uint32_t OddBank = 0x2000;  // odd lines start here
constexpr uint8_t GlyphMask = 0x1F;   // character code to glyph index
constexpr uint8_t GlyphRows = 10;
constexpr uint8_t GlyphRowBytes = 3;  // 24 pixels in mode 6
constexpr uint8_t GlyphBytes = GlyphRows * GlyphRowBytes;
constexpr uint8_t FirstRunCode = 0xC0;  // C0h..FFh: run of b - BFh

// Zeroes the first 16000 bytes, a word at a time.
void clear_cga_memory() {
  for (uint16_t offset = 0; offset < ClearedBytes; offset += 2) poke_video_word(offset, 0);
}

// Byte offset of glyph row r drawn with its top row at offset: even rows in
// the even bank, odd rows in the odd bank, both 80 bytes a line pair.
static uint32_t banner_row_offset(uint16_t offset, uint8_t row) {
  if (row % 2 == 0) return offset + LineBytes * (row / 2);
  return offset + OddBank + LineBytes * ((row - 1) / 2);
}

// Writes the glyph's 30 bytes row by row; bytes at or past the adapter's
// 16 KiB are skipped.
void draw_banner_glyph(uint16_t offset, uint8_t ch) {
  const uint8_t* source = BannerFont + GlyphBytes * (ch & GlyphMask);
  for (uint8_t row = 0; row < GlyphRows; ++row) {
    uint32_t line = banner_row_offset(offset, row);
    for (uint8_t i = 0; i < GlyphRowBytes; ++i, ++source) {
      if (line + i < CgaBytes) poke_video_byte(uint16_t(line + i), *source);
    }
  }
}

// Steps 3 bytes before every glyph, in 16-bit offsets as the show's
// positions are.
void draw_banner_text(uint16_t offset, const char* text) {
  for (; *text != 0; ++text) {
    offset = uint16_t(offset + GlyphRowBytes);
    draw_banner_glyph(offset, uint8_t(*text));
  }
}

// One run per step: a literal byte, or a count and value.  Output goes
// straight into video_memory as block fills, cut at 4000h.
void decode_cga_picture(const uint8_t* picture, uint16_t length) {
  uint32_t output = 0;
  uint32_t input = 0;
  while (output < CgaBytes && input < length) {
    uint8_t code = picture[input++];
    uint8_t value = code;
    uint32_t count = 1;
    if (code >= FirstRunCode) {
      if (input >= length) return;
      count = uint32_t(code) - (FirstRunCode - 1);
      value = picture[input++];
    }
    if (count > CgaBytes - output) count = CgaBytes - output;
    for (uint32_t i = 0; i < count; ++i) video_memory[output + i] = value;
    output += count;
  }
}
