// crunched.h - expands a crunched text picture into a text page.
//
// A crunched picture is a byte stream of elements, each opened by a code
// byte:
//
//   00h-0Fh        foreground: attribute bits 0-3 = code, bit 7 cleared,
//                  background bits 4-6 kept
//   10h-17h        background: attribute bits 4-6 = code - 10h, the rest kept
//   18h            line break: the row start moves down 160 bytes and the
//                  write position jumps to it
//   19h n          n + 1 blanks (character 20h) in the current attribute
//   1Ah n ch       n + 1 cells of character ch in the current attribute
//   1Bh            toggle attribute bit 7 (blink or bright background)
//   1Ch-FFh        one cell: the byte itself as the character
//
// The attribute starts at 00h (black on black) on every decode.  A cell is
// written character first, then attribute, and the write position advances
// by 2; rows are not limited to 80 cells.  Cells the stream never reaches
// keep what the page held.  There is no end marker: the caller passes the
// stream's length.
//
// Usage:  decode_crunched(BustScreen, TextScreen, BustScreenLength);
#pragma once

#include <cstdint>

// Decodes length bytes of the stream at source into the 4000-byte page at
// page (TextScreen or ShadowPage), starting at byte start of the page (the
// show always starts at 0, so line breaks lead to column 0).
//
// Edges:
//  - A cell is written only when both its bytes lie inside the page; a cell
//    at or past byte 4000 is skipped, while the stream is still read to its
//    end.  Positions never wrap.
//  - When the length runs out between a run code and its operands, that last
//    element is still read whole (up to 2 bytes past length) and decoding
//    stops after it.  On element boundaries exactly length bytes are read.
//  - A length of 0 decodes nothing and reads nothing.
void decode_crunched(const uint8_t* source, uint8_t* page, uint16_t length, uint16_t start = 0);
