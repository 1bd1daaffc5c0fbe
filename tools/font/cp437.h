// cp437.h - the console font's glyphs for the characters of IBM code page
// 437, found through their Unicode code points (Cp437CodePoints, in
// src/devices/cp437/cp437.h).
#pragma once

#include <cstdint>
#include <string>

#include "devices/cp437/cp437.h"
#include "psf.h"

namespace cp437 {

// The glyph size the text-mode renderer draws: 8 pixels by 16 rows.
constexpr int GlyphWidth = 8;
constexpr int GlyphHeight = 16;

// A second code point that fonts sometimes use for character c instead of
// Cp437CodePoints[c] (sharp s drawn as beta, micro sign as mu, and the like),
// or 0 when there is none.
uint16_t alternate_code_point(uint8_t c);

// Whether character c is drawn blank whatever the font says (00h, 20h, FFh).
bool is_blank(uint8_t c);

// Fills glyphs[c] with the rows of the font's glyph for CP437 character c,
// found through the font's Unicode table (Cp437CodePoints[c], else the
// alternate code point), so that the font's own glyph order does not
// matter; the blank characters get zero rows.  Fails, with the reason in
// error, when the font is not 8 x 16, has no Unicode table, or has no glyph
// for some character (all of those are named).
bool build_glyph_table(const psf::Font& font, uint8_t glyphs[256][GlyphHeight], std::string& error);

}  // namespace cp437
