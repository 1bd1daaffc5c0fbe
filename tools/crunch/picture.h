// picture.h - a text picture as a person edits it, and its crunched stream.
//
// The source is UTF-8 text: `#` comment lines, then the sections [chars],
// [fg] and [bg], each 25 grid lines of `|` + 80 cells + `|`.  [chars] holds
// one CP437 character per cell written as Unicode (U+2400 for byte 00h);
// [fg] a hexadecimal colour 0..F or `.`; [bg] a colour 0..7 or `.`, the dot
// exactly where [fg] has one.  A dot marks a cell the picture does not
// describe: such cells form the tail of their row and their character is a
// blank.
//
//   Picture p; std::string error;
//   if (!parse_picture(text, p, error)) ...;
//   std::vector<uint8_t> stream = encode_picture(p);
//   uint8_t page[PageBytes]; decode_stream(stream.data(), stream.size(), page);
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace crunch {

constexpr int Rows = 25;
constexpr int Columns = 80;
constexpr size_t PageBytes = 2 * Rows * Columns;  // 4000: character, attribute

// One cell of the grid.  described is false for a `.` cell; then the
// character and colours mean nothing.
struct Cell {
  bool described;
  uint8_t character;   // CP437 code
  uint8_t foreground;  // 0..15
  uint8_t background;  // 0..7
};

struct Picture {
  Cell cells[Rows][Columns];
};

// The attribute byte of a described cell: background in bits 4-6,
// foreground in bits 0-3.
inline uint8_t attribute_of(const Cell& cell) {
  return uint8_t(cell.background << 4 | cell.foreground);
}

// Reads a source file's text into picture.  On a malformed source returns
// false with "line N: reason" in error (lines counted from 1).
bool parse_picture(const std::string& text, Picture& picture, std::string& error);

// The shortest stream this encoder knows for picture: a foreground code and
// background 0 first, then row by row the described cells with colour codes
// only where the colour changes and runs where they are shorter, each of the
// 25 rows closed by a line break.  No toggle code is ever written.
std::vector<uint8_t> encode_picture(const Picture& picture);

// Decodes size bytes of a crunched stream into page (PageBytes bytes) from
// its first cell, leaving unreached cells as they were.  Cells past the page
// are dropped; a run code cut off by the end of the stream writes nothing.
void decode_stream(const uint8_t* stream, size_t size, uint8_t* page);

// Whether decoding stream onto two pages of different filler bytes gives
// exactly the described cells of picture and leaves every other cell alone.
// On a mismatch returns false with the first bad cell named in error.
bool round_trips(const Picture& picture, const std::vector<uint8_t>& stream, std::string& error);

}  // namespace crunch
