// term_chafa.h - a picture as terminal cells or as terminal pixels, drawn
// by libchafa (Debian's libchafa-dev).
//
//   CellPicture p;
//   p.set_symbols(symbols);      which character sets the terminal shows
//   p.draw(rgb, width, height, columns, rows, cells);
//                                the picture (width x height pixels of 3
//                                bytes, R G B, row by row) stretched over
//                                columns x rows cells: for each cell the
//                                character and the two colours that fit
//                                the picture under it best
//   std::string pixel_image(kind, rgb, width, height, columns, rows,
//                           cell_width, cell_height)
//                                the same picture as the escape sequence
//                                that draws it as pixels over columns x
//                                rows cells from the cursor (sixel or the
//                                kitty graphics protocol)
//
// Symbols.  The quadrant blocks and the other block elements (U+2580 to
// U+259F: halves, eighths, quadrants), which every common monospace font
// has, DejaVu Sans Mono among them, always; the sextants (U+1FB00 and on,
// 2 x 3 in a cell) and the braille patterns (U+2800 and on, 2 x 4 dots) on
// request, where the terminal draws them.  libchafa compares every
// candidate glyph with the picture under the cell, with the two colours
// that fit it best, and keeps the closest, so an edge between two cells'
// pixels lands where the picture has it rather than on a 2 x 2 grid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace frontend {

// The character sets beyond the blocks, as bits.
enum : unsigned { SymbolsBlocks = 0, SymbolsSextants = 1, SymbolsBraille = 2 };

// One terminal cell: a character and its colours as 0x00RRGGBB.
struct Cell {
  char32_t ch;
  uint32_t fg;
  uint32_t bg;
};

// How a terminal takes pixels.
enum class PixelKind { None, Sixel, Kitty };

class CellPicture {
 public:
  CellPicture() = default;
  ~CellPicture();
  CellPicture(const CellPicture&) = delete;
  CellPicture& operator=(const CellPicture&) = delete;

  void set_symbols(unsigned symbols);
  unsigned symbols() const { return symbols_; }

  // Draws the picture into cells[0 .. columns * rows), row by row.
  // Nothing for an empty picture or area.
  void draw(const uint8_t* rgb, int width, int height, int columns, int rows, Cell* cells);

 private:
  void release();
  void prepare(int columns, int rows);
  unsigned symbols_ = SymbolsBlocks;
  int columns_ = 0, rows_ = 0;  // the canvas's size, 0 before the first
  void* canvas_ = nullptr;      // ChafaCanvas
};

// The escape sequence that draws the picture as pixels over columns x rows
// cells from the cursor, cells of cell_width x cell_height pixels; "" for
// PixelKind::None or an empty area.
std::string pixel_image(PixelKind kind, const uint8_t* rgb, int width, int height, int columns,
                        int rows, int cell_width, int cell_height);

}  // namespace frontend
