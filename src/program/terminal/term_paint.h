// term_paint.h - the emulated screen as terminal cells, and the bytes that
// bring a terminal from what it shows to what the screen shows.
//
//   TermPainter p;
//   p.configure(columns, rows, depth, synchronized);  the terminal's size and
//                                  abilities; forgets what it shows
//   p.invalidate();                the terminal's content is unknown (after
//                                  a resize, a resume): the next paint
//                                  rewrites every cell
//   p.paint(screen, blink_visible, out);  appends to out the bytes of one
//                                  update: only the cells that differ from
//                                  what the terminal shows, with the fewest
//                                  cursor moves and colour changes
//   p.use_sextants(on);            the CGA banners in sextants (on) or in
//                                  quadrant blocks (off, the default)
//   p.set_mix(t);                  the next paint shows each cell's colours
//                                  only t (0..1) of the way, in linear
//                                  light, from the colours painted last to
//                                  the screen's (--gentle; 1 by default)
//
// Layout.  Text mode: the 80 x 25 page centred, one terminal cell per cell,
// CP437 as Unicode, the 16 text colours, attribute bit 7 a bright
// background or blinking (the foreground hidden in the off phase) as the
// adapter is set.  The CGA modes: the picture at 4:3 in the largest area
// that fits (terminal cells taken as twice as tall as wide), mode 6 in
// quadrant blocks (2 x 2 pixels a cell; U+2580..U+259F, which every common
// monospace font has) or in sextant characters (2 x 3 pixels a cell;
// U+1FB00 and on, finer where the terminal can draw them), a pixel lit
// where most of the picture under it is white; mode 4 in upper half blocks
// (1 x 2 pixels a cell, each the average colour of the picture under it).
// The rest of the terminal is black.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machines/linux/machine.h"

namespace frontend {

// How colours are written: 24-bit (SGR 38;2 and 48;2) or as the nearest of
// the 240 fixed entries of the 256-colour palette (SGR 38;5 and 48;5).
enum class ColourDepth { True, Indexed256 };

// The smallest terminal that holds the text page.
constexpr int TextColumns = 80;
constexpr int TextRows = 25;

class TermPainter {
 public:
  void configure(int columns, int rows, ColourDepth depth, bool synchronized);
  void invalidate();
  void paint(const video::Screen& screen, bool blink_visible, std::string& out);
  void use_sextants(bool on) { sextants_ = on; }
  void set_mix(double t) { mix_ = t; }

  // True if the screen shows a blinking cell (text mode, blinking enabled,
  // an attribute with bit 7 set), so that the phase changes the picture.
  static bool has_blinking_cells(const video::Screen& screen);

  // The colour key of 0x00RRGGBB in depth: the value itself, or the index
  // of the nearest 256-colour entry (16..255).
  static uint32_t colour_key(uint32_t rgb, ColourDepth depth);

 private:
  struct Cell {
    char32_t ch;
    uint32_t fg;  // colour keys
    uint32_t bg;
  };
  void compose(const video::Screen& screen, bool blink_visible);
  void compose_text(const video::Screen& screen, bool blink_visible);
  void compose_mode6(const video::Screen& screen);
  uint32_t shade(std::size_t cell, int layer, uint32_t rgb);
  void compose_mode4(const video::Screen& screen);
  void emit(std::string& out);
  void move_to(int row, int column, std::string& out);
  void set_pen(const Cell& c, std::string& out);
  void put(int row, int column, const Cell& c, std::string& out);

  int columns_ = 0, rows_ = 0;
  ColourDepth depth_ = ColourDepth::True;
  bool synchronized_ = false;
  bool sextants_ = false;
  double mix_ = 1.0;
  std::vector<uint32_t> painted_rgb_;  // the colours painted last, 2 a cell (fg, bg)
  std::vector<Cell> target_;           // what the screen shows, row by row
  std::vector<Cell> shown_;            // what the terminal shows
  bool all_unknown_ = true;
  int cursor_row_ = 0, cursor_column_ = 0;
  bool cursor_known_ = false;
  uint32_t pen_fg_ = 0, pen_bg_ = 0;
  bool pen_known_ = false;
};

}  // namespace frontend
