// cp437.h - the PC's character set, code page 437, as Unicode.
//
//   Cp437CodePoints[code]
//       The code point of each code in the usual mapping of the PC's
//       screen: the graphic symbols for 01h..1Fh and 7Fh, U+0000 for 00h and
//       U+00A0 for FFh.  The one table of the project; the console-font
//       converter and the picture encoder read it too.
//   char32_t cp437_to_unicode(uint8_t code);
//       The code point that shows the glyph of code: the graphic symbols for
//       01h..1Fh and 7Fh (as the adapter draws them, not as controls), a
//       space for 00h and FFh (both are blank on the adapter).
//   int cp437_from_unicode(char32_t code_point);
//       The code whose glyph the code point names, or -1 if none has it.
//       Plain ASCII maps to itself; 00h..1Fh and 7Fh map to themselves too,
//       so typed control keys stay what they are.
//   size_t utf8_encode(char32_t code_point, char out[4]);
//       The UTF-8 bytes of a code point (at most U+10FFFF); their count.
//   size_t cp437_utf8(uint8_t code, char out[4]);
//       The two steps above together.
//   size_t utf8_decode(const char* text, char32_t& code_point);
//       The first character of zero-terminated UTF-8 text: its code point,
//       and the bytes it takes (0 at the end of the text).  A malformed or
//       cut-off sequence gives U+FFFD for its first byte alone.
//
// Hosted code, shared by the terminal frontend, the build's converters and
// anything else that turns the text page into text.
#pragma once

#include <cstddef>
#include <cstdint>

extern const char32_t Cp437CodePoints[256];

char32_t cp437_to_unicode(uint8_t code);
int cp437_from_unicode(char32_t code_point);
std::size_t utf8_encode(char32_t code_point, char out[4]);
std::size_t cp437_utf8(uint8_t code, char out[4]);
std::size_t utf8_decode(const char* text, char32_t& code_point);
