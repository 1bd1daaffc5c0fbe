// dos_keys.h - the PC scan codes that DOS gives for extended keys (after a
// 0), shared by the window's and the terminal's keyboards.
#pragma once

#include <cstdint>

namespace frontend {

constexpr uint8_t ScanUp = 0x48, ScanDown = 0x50, ScanLeft = 0x4B, ScanRight = 0x4D;
constexpr uint8_t ScanHome = 0x47, ScanEnd = 0x4F, ScanPgUp = 0x49, ScanPgDn = 0x51;
constexpr uint8_t ScanIns = 0x52, ScanDel = 0x53, ScanShiftTab = 0x0F;
constexpr uint8_t ScanF1 = 0x3B;  // F1..F10 are 3Bh..44h
constexpr uint8_t ScanF11 = 0x85, ScanF12 = 0x86;

// Alt with a letter a..z: the scan code of the letter's key.
constexpr uint8_t AltLetter[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                   0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                   0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// Alt with the digits 1..9 and 0: 78h..81h.
constexpr uint8_t AltDigitOne = 0x78;

// The key codes DOS gives for Esc, Enter, Backspace and Tab.
constexpr uint8_t KeyEsc = 27, KeyEnter = 13, KeyBackspace = 8, KeyTab = 9;

}  // namespace frontend
