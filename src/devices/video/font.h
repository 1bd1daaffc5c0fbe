// font.h - the text-mode font: 8 x 16 glyphs of the 256 CP437 characters.
//
// Generated at build time by tools/font from the system's console font:
// FontGlyphs[c][r] is row r (0 at the top) of character c, bit 7 the
// leftmost pixel.  Characters 00h, 20h and FFh are blank.
#pragma once

#include <cstdint>

namespace video {

extern const uint8_t FontGlyphs[256][16];

}  // namespace video
