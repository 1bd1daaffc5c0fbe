// psf.h - reading Linux console fonts (PC Screen Font, versions 1 and 2).
//
// A font file holds glyph bitmaps of one size and, optionally, a table that
// names the Unicode code points each glyph draws.  read_psf() takes the
// uncompressed bytes of a file; find_glyph() looks a code point up in the
// table.  Formats:
//   - version 1: magic 36h 04h, a mode byte (bit 0: 512 glyphs instead of
//     256, bits 1 and 2: a Unicode table follows), the glyph height in bytes;
//     glyphs are 8 pixels wide.  The table has, per glyph, little-endian
//     16-bit code points ended by FFFFh, with FFFEh starting the sequences
//     (combining forms) that are ignored here.
//   - version 2: magic 72h B5h 4Ah 86h and eight little-endian 32-bit
//     fields (version, header size, flags, glyph count, bytes per glyph,
//     height, width); flag bit 0 announces the table, whose entries are
//     UTF-8 strings ended by FFh, with FEh starting the sequences.
// Each glyph row is ceil(width / 8) bytes, the leftmost pixel in bit 7.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace psf {

struct Font {
  int glyph_count = 0;
  int width = 0;                // pixels
  int height = 0;               // rows
  int row_bytes = 0;            // bytes per row: (width + 7) / 8
  std::vector<uint8_t> glyphs;  // glyph_count * height * row_bytes bytes
  // Code point -> glyph pairs from the Unicode table, in file order; a code
  // point listed for several glyphs keeps its first one.
  std::vector<std::pair<uint32_t, int>> unicode;
};

// Parses a whole font file.  On a malformed file (bad magic, truncated
// glyphs or table, a glyph size that does not match the header) returns false
// with a one-line reason in error.  A font without a Unicode table parses,
// with an empty unicode list.
bool read_psf(const uint8_t* bytes, size_t size, Font& font, std::string& error);

// The glyph that the Unicode table gives code point cp, or -1.
int find_glyph(const Font& font, uint32_t cp);

// Row r of glyph g (row_bytes bytes).
const uint8_t* glyph_row(const Font& font, int g, int r);

}  // namespace psf
