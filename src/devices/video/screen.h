// screen.h - what a colour adapter shows: its memory and the settings that
// decide how that memory looks.
//
// Every machine that runs the show hands its screen to the renderer in this
// form: the emulated PC copies it out of its adapter, the browser's machine
// out of its own video memory.  Plain data, no behaviour.
#pragma once

#include <cstdint>

#include "boundary/machine.h"

namespace video {

// Video modes the show sets (BIOS int 10h, AH = 00h).
constexpr uint8_t ModeText = 3;  // 80x25 colour text
constexpr uint8_t ModeCga4 = 4;  // 320x200, four colours
constexpr uint8_t ModeCga6 = 6;  // 640x200, two colours

struct Screen {
  uint8_t memory[VideoMemorySize];  // the 16 KiB at segment B800h
  uint8_t mode;                     // ModeText, ModeCga4 or ModeCga6
  bool bright_background;           // true after int 10h AX=1003h BL=0: bit 7 of an
                                    // attribute is background intensity, not blink
  uint8_t cursor_row;               // the console cursor (text mode)
  uint8_t cursor_column;
};

}  // namespace video
