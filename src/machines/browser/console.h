// console.h - the browser machine's DOS console: a teletype that writes the
// show's console texts into the text page.
//
// What the show prints is a fixed handful of lines (its menu, "Calculating"
// and a row of dots, the clearing sequence), so the console knows what those
// need and no more: printable CP437 bytes at the cursor in light grey on
// black (07h), wrapping at column 80 and scrolling the page up at the bottom;
// CR, LF and BS; and ANSI sequences ESC [ params letter, of which ESC [2J
// clears the page and homes the cursor and every other one is read and
// dropped.  In the graphics modes nothing is written but the cursor moves.
#pragma once

#include <cstdint>

namespace browser {

// Cursor home, no sequence half read.  At power-on.
void console_reset();
// Cursor home, after a BIOS mode set.
void console_home();
// One byte of console output.
void console_write(uint8_t byte);
// Where the cursor stands (row 0..24, column 0..79).
uint8_t console_row();
uint8_t console_column();

}  // namespace browser
