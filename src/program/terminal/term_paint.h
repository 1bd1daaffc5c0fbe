// term_paint.h - the emulated screen as terminal cells, and the bytes that
// bring a terminal from what it shows to what the screen shows.
//
//   TermPainter p;
//   p.configure(columns, rows, depth, synchronized);  the terminal's size and
//                                  abilities; forgets what it shows
//   p.set_pixels(kind, cell_width, cell_height, whole_show);
//                                  the terminal shows pixels (sixel or the
//                                  kitty graphics protocol) in cells of that
//                                  many pixels: the CGA pictures as pixels,
//                                  and with whole_show every picture
//   p.set_symbols(symbols);        the character sets of the CGA pictures
//                                  beyond the blocks (term_chafa.h)
//   p.invalidate();                the terminal's content is unknown (after
//                                  a resize, a resume): the next update
//                                  rewrites every cell
//   p.paint(screen, blink_visible, out);  compose() then emit(): appends to
//                                  out the bytes of one update
//
// An update in steps, for a caller that measures or draws on the picture
// before it goes out (--gentle, an overlay):
//   p.compose(screen, blink_visible);  the cells (and the pixel picture)
//                                  that the screen should look like
//   p.cells(), p.columns(), p.rows()   those cells, row by row, colours as
//                                  0x00RRGGBB, free to be drawn over
//   p.composed_luminance()         their mean relative luminance (0..1) as
//                                  a screen shows them (glyph_coverage)
//   p.set_mix(t);                  the next emit() shows each colour only t
//                                  (0..1) of the way, in linear light, from
//                                  the colour painted last to the composed
//                                  one (--gentle; 1 by default, reset by
//                                  every emit)
//   p.emit(out);                   the bytes: only the cells that differ
//                                  from what the terminal shows, with the
//                                  fewest cursor moves and colour changes,
//                                  then the pixel picture if it changed
//   p.shown_luminance()            the mean relative luminance of what the
//                                  last emit() left on the screen
//
// Layout.  Text mode: the 80 x 25 page centred, one terminal cell per cell,
// CP437 as Unicode, the 16 text colours, attribute bit 7 a bright
// background or blinking (the foreground hidden in the off phase) as the
// adapter is set.  The CGA modes: the picture at 4:3 in the largest area
// that fits (terminal cells taken as twice as tall as wide), each cell the
// glyph and two colours that libchafa finds closest to the picture under
// it; where the terminal shows pixels, that area as the picture itself, one
// row short of the bottom (a picture that reaches the last row makes the
// terminal scroll, and so does the next row of text it would move to).
// With whole_show every picture is drawn as the window draws it, into the
// largest 4:3 area of the terminal's pixels.  The rest of the terminal is
// black.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "devices/video/render.h"
#include "devices/video/scale.h"
#include "devices/video/screen.h"
#include "program/terminal/term_chafa.h"

namespace frontend {

// How colours are written: 24-bit (SGR 38;2 and 48;2) or as the nearest of
// the 240 fixed entries of the 256-colour palette (SGR 38;5 and 48;5).
enum class ColourDepth { True, Indexed256 };

// The smallest terminal that holds the text page.
constexpr int TextColumns = 80;
constexpr int TextRows = 25;

// The part (0..1) of a cell that a character covers with its foreground
// colour, as a screen shows it: the block elements, quadrants, sextants and
// braille patterns by their shapes, the characters of code page 437 by the
// adapter's glyphs (9 x 16 pixels), others as a third.
double glyph_coverage(char32_t ch);

class TermPainter {
 public:
  TermPainter();
  ~TermPainter();

  void configure(int columns, int rows, ColourDepth depth, bool synchronized);
  void set_pixels(PixelKind kind, int cell_width, int cell_height, bool whole_show);
  void set_symbols(unsigned symbols) { chafa_.set_symbols(symbols); }
  void invalidate();
  void paint(const video::Screen& screen, bool blink_visible, std::string& out);

  void compose(const video::Screen& screen, bool blink_visible);
  Cell* cells() { return target_.data(); }
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  double composed_luminance() const;
  void set_mix(double t) { mix_ = t; }
  void emit(std::string& out);
  double shown_luminance() const;

  // True if the screen shows a blinking cell (text mode, blinking enabled,
  // an attribute with bit 7 set), so that the phase changes the picture.
  static bool has_blinking_cells(const video::Screen& screen);

  // The colour key of 0x00RRGGBB in depth: the value itself, or the index
  // of the nearest 256-colour entry (16..255).
  static uint32_t colour_key(uint32_t rgb, ColourDepth depth);

 private:
  // The area of cells a picture at 4:3 takes, and its pixel picture.
  struct Area {
    int left = 0, top = 0, columns = 0, rows = 0;
  };
  Area picture_area(int rows) const;
  void compose_text(const video::Screen& screen, bool blink_visible);
  void compose_cga(const video::Screen& screen);
  void compose_pixels(const video::Screen& screen, bool blink_visible);
  void emit_cells(std::string& out);
  void emit_image(std::string& out);
  void move_to(int row, int column, std::string& out);
  void set_pen(const Cell& c, std::string& out);
  void put(int row, int column, const Cell& c, std::string& out);

  int columns_ = 0, rows_ = 0;
  ColourDepth depth_ = ColourDepth::True;
  bool synchronized_ = false;
  double mix_ = 1.0;
  CellPicture chafa_;
  std::vector<uint8_t> source_;        // a CGA picture, 3 bytes a pixel
  std::vector<Cell> scratch_;          // libchafa's cells of the area
  std::vector<Cell> target_;           // what the screen shows, colours as RGB
  std::vector<uint32_t> painted_rgb_;  // the colours painted last, 2 a cell (fg, bg)
  std::vector<Cell> want_;             // target_ after the mix, colours as keys
  std::vector<Cell> shown_;            // what the terminal shows, colours as keys
  bool all_unknown_ = true;
  int cursor_row_ = 0, cursor_column_ = 0;
  bool cursor_known_ = false;
  uint32_t pen_fg_ = 0, pen_bg_ = 0;
  bool pen_known_ = false;

  // Pixels: the kind the terminal takes, its cell size, the whole show.
  PixelKind pixel_kind_ = PixelKind::None;
  int cell_width_ = 0, cell_height_ = 0;
  bool whole_show_ = false;
  // The pixel picture composed (empty: none) over image_area_, the one
  // painted last (after the mix) and whether the terminal shows it.
  std::vector<uint32_t> image_, painted_image_;
  int image_width_ = 0, image_height_ = 0;
  Area image_area_;
  bool image_shown_ = false;
  std::vector<uint8_t> image_rgb_;
  std::unique_ptr<video::SharpScaler> scaler_;
  std::unique_ptr<video::Frame> frame_;
};

}  // namespace frontend
