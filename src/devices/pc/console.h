// console.h - the DOS console of the emulated PC: a teletype with an ANSI
// driver that writes into the text page at B800h.
#pragma once

#include <cstdint>

namespace pc {

// Cursor home, attribute 07h, no sequence half read.
void console_reset();
// Cursor home after a mode set; the attribute stays.
void console_home();
// One byte of console output: a CP437 character, or a control code (CR, LF,
// BS, TAB, BEL) or part of an ANSI escape sequence.
void console_write(uint8_t byte);
void console_cursor(uint8_t& row, uint8_t& column);

}  // namespace pc
