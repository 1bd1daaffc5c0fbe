// crunched.cpp - the crunched text-picture decoder (see crunched.h).
#include "screen/crunched.h"

#include "screen/text_screen.h"

// Code bytes of the stream; everything from CodeFirstCharacter up is a
// character of its own.
constexpr uint8_t CodeLastForeground = 0x0F;
constexpr uint8_t CodeLastBackground = 0x17;
constexpr uint8_t CodeLineBreak = 0x18;
constexpr uint8_t CodeBlankRun = 0x19;
constexpr uint8_t CodeCharacterRun = 0x1A;
constexpr uint8_t CodeToggle = 0x1B;

constexpr uint8_t BlankCharacter = 0x20;  // what a blank run writes
constexpr uint8_t AttributeBit7 = 0x80;   // blink or bright background
constexpr uint8_t AttributeBackground = 0x70;
constexpr uint8_t AttributeForeground = 0x0F;
constexpr uint32_t RowBytes = 160;  // one text row of 80 cells

// Decoder state: page being written, attribute, write position and row
// start as byte offsets into the page.  32-bit so that a stream can never
// wrap them back into the page.
static uint8_t* crunch_page;
static uint8_t crunch_attribute;
static uint32_t crunch_position;
static uint32_t crunch_row_start;

// Writes count cells of character with the current attribute at the write
// position and advances it by 2 per cell.  Cells not wholly inside the page
// are skipped (but still advance the position).
static void put_cells(uint8_t character, uint32_t count) {
  uint32_t position = crunch_position;
  crunch_position += 2 * count;
  if (position + 2 > TextPageBytes) return;
  uint32_t room = (TextPageBytes - position) / 2;
  if (count > room) count = room;
  uint8_t* cell = crunch_page + position;
  for (uint32_t i = 0; i < count; ++i, cell += 2) {
    cell[0] = character;
    cell[1] = crunch_attribute;
  }
}

// Carries out the element whose code byte is source[0], reading its operands
// from source[1..2].  Returns the element's size in bytes: 1, 2 or 3.
static uint16_t decode_element(const uint8_t* source) {
  uint8_t code = source[0];
  if (code <= CodeLastForeground) {
    crunch_attribute = uint8_t((crunch_attribute & AttributeBackground) | code);
  } else if (code <= CodeLastBackground) {
    uint8_t background = uint8_t((code - 0x10) << 4);
    crunch_attribute =
        uint8_t((crunch_attribute & (AttributeBit7 | AttributeForeground)) | background);
  } else if (code == CodeLineBreak) {
    crunch_row_start += RowBytes;
    crunch_position = crunch_row_start;
  } else if (code == CodeBlankRun) {
    put_cells(BlankCharacter, uint32_t(source[1]) + 1);
    return 2;
  } else if (code == CodeCharacterRun) {
    put_cells(source[2], uint32_t(source[1]) + 1);
    return 3;
  } else if (code == CodeToggle) {
    crunch_attribute = uint8_t(crunch_attribute ^ AttributeBit7);
  } else {
    put_cells(code, 1);
  }
  return 1;
}

/*
** Runs the stream element by element, subtracting each element's size from
** the remaining count until it reaches 0.  An element that the count cuts is
** finished before stopping.
*/
void decode_crunched(const uint8_t* source, uint8_t* page, uint16_t length, uint16_t start) {
  crunch_page = page;
  crunch_attribute = 0;
  crunch_position = start;
  crunch_row_start = start;
  uint16_t remaining = length;
  while (remaining > 0) {
    uint16_t size = decode_element(source);
    source += size;
    remaining = size >= remaining ? 0 : uint16_t(remaining - size);
  }
}
