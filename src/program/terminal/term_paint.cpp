// term_paint.cpp - composing terminal cells from the screen and writing the
// difference.
#include "program/terminal/term_paint.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "devices/cp437/cp437.h"
#include "devices/video/gentle.h"
#include "devices/video/render.h"

namespace frontend {
namespace {

constexpr char32_t Space = 0x20;
constexpr char32_t FullBlock = 0x2588;
constexpr char32_t UpperHalfBlock = 0x2580;
constexpr char32_t LeftHalfBlock = 0x258C;
constexpr char32_t RightHalfBlock = 0x2590;
// U+1FB00.. holds the sextants other than blank, full and the two halves,
// in the order of their six-bit pattern (bit 0 top left, bit 1 top right,
// bit 2 middle left, ... bit 5 bottom right).
constexpr char32_t SextantBase = 0x1FB00;
constexpr int SextantLeftColumn = 0x15;   // bits 0, 2, 4
constexpr int SextantRightColumn = 0x2A;  // bits 1, 3, 5
// The quadrant blocks by their four-bit pattern (bit 0 top left, bit 1 top
// right, bit 2 bottom left, bit 3 bottom right).
constexpr char32_t Quadrants[16] = {
    U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
    U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588'};

constexpr uint32_t Black = 0x000000;
constexpr uint32_t White = 0xFFFFFF;

// CGA graphics memory: 200 lines of 80 bytes, odd lines in the bank at
// 2000h.  Mode 6 has 640 one-bit pixels a line, mode 4 320 two-bit pixels.
constexpr int CgaLines = 200;
constexpr int CgaLineBytes = 80;
constexpr uint32_t CgaOddBank = 0x2000;
constexpr int Mode6Width = 640;
constexpr int Mode4Width = 320;

// The picture's shape, 4:3, and a terminal cell's, taken as 1:2.
constexpr int AspectWidth = 4, AspectHeight = 3, CellTallness = 2;

uint32_t cga_line(int y) { return (y & 1 ? CgaOddBank : 0) + uint32_t(CgaLineBytes * (y >> 1)); }

bool mode6_pixel(const video::Screen& s, int x, int y) {
  return (s.memory[cga_line(y) + uint32_t(x >> 3)] >> (7 - (x & 7))) & 1;
}

int mode4_pixel(const video::Screen& s, int x, int y) {
  return (s.memory[cga_line(y) + uint32_t(x >> 2)] >> (6 - 2 * (x & 3))) & 3;
}

// The source span [first, last) under output pixel i of n over a source of
// size source: never empty.
void span(int i, int n, int source, int& first, int& last) {
  first = i * source / n;
  last = std::max(first + 1, (i + 1) * source / n);
}

bool uses_fg(char32_t ch) { return ch != Space; }
bool uses_bg(char32_t ch) { return ch != FullBlock; }

// The 256-colour palette's fixed part: a 6 x 6 x 6 cube at 16..231 with
// the channel levels below, and 24 greys 8, 18, .. 238 at 232..255.
constexpr int CubeLevels[6] = {0, 95, 135, 175, 215, 255};

int nearest_level(int v) {
  int best = 0;
  for (int i = 1; i < 6; ++i)
    if (std::abs(CubeLevels[i] - v) < std::abs(CubeLevels[best] - v)) best = i;
  return best;
}

int distance2(int r1, int g1, int b1, int r2, int g2, int b2) {
  return (r1 - r2) * (r1 - r2) + (g1 - g2) * (g1 - g2) + (b1 - b2) * (b1 - b2);
}

// Appends the decimal digits of v (0..9999).
void append_number(std::string& out, int v) {
  char digits[8];
  int n = std::snprintf(digits, sizeof digits, "%d", v);
  out.append(digits, std::size_t(n));
}

}  // namespace

uint32_t TermPainter::colour_key(uint32_t rgb, ColourDepth depth) {
  if (depth == ColourDepth::True) return rgb;
  int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
  int ri = nearest_level(r), gi = nearest_level(g), bi = nearest_level(b);
  int cube = 16 + 36 * ri + 6 * gi + bi;
  int cube_d = distance2(r, g, b, CubeLevels[ri], CubeLevels[gi], CubeLevels[bi]);
  int grey = std::clamp(((r + g + b) / 3 - 8 + 5) / 10, 0, 23);
  int level = 8 + 10 * grey;
  int grey_d = distance2(r, g, b, level, level, level);
  return uint32_t(grey_d < cube_d ? 232 + grey : cube);
}

bool TermPainter::has_blinking_cells(const video::Screen& s) {
  return video::has_blinking_cells(s);
}

void TermPainter::configure(int columns, int rows, ColourDepth depth, bool synchronized) {
  columns_ = std::max(columns, 1);
  rows_ = std::max(rows, 1);
  depth_ = depth;
  synchronized_ = synchronized;
  target_.assign(std::size_t(columns_ * rows_), Cell{Space, 0, 0});
  painted_rgb_.assign(2 * target_.size(), Black);
  shown_.assign(target_.size(), Cell{Space, 0, 0});
  invalidate();
}

void TermPainter::invalidate() {
  all_unknown_ = true;
  cursor_known_ = false;
  pen_known_ = false;
}

void TermPainter::paint(const video::Screen& screen, bool blink_visible, std::string& out) {
  compose(screen, blink_visible);
  emit(out);
  mix_ = 1.0;
}

// The colour key of layer (0 foreground, 1 background) of a cell: rgb, or
// under a mix below 1 the colour that part of the way from the one painted
// there last; remembered as painted.
uint32_t TermPainter::shade(std::size_t cell, int layer, uint32_t rgb) {
  uint32_t& painted = painted_rgb_[2 * cell + std::size_t(layer)];
  if (mix_ < 1.0) rgb = video::mix_linear(painted, rgb, mix_);
  painted = rgb;
  return colour_key(rgb, depth_);
}

void TermPainter::compose(const video::Screen& screen, bool blink_visible) {
  Cell blank{Space, colour_key(White, depth_), colour_key(Black, depth_)};
  std::fill(target_.begin(), target_.end(), blank);
  if (screen.mode == video::ModeText)
    compose_text(screen, blink_visible);
  else if (screen.mode == video::ModeCga6)
    compose_mode6(screen);
  else if (screen.mode == video::ModeCga4)
    compose_mode4(screen);
}

// Text mode: the page centred; where the terminal is too small, its top
// left part.
void TermPainter::compose_text(const video::Screen& s, bool blink_visible) {
  int left = std::max(0, (columns_ - TextColumns) / 2);
  int top = std::max(0, (rows_ - TextRows) / 2);
  int width = std::min(TextColumns, columns_), height = std::min(TextRows, rows_);
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      const uint8_t* cell = s.memory + 2 * (r * TextColumns + c);
      uint8_t ch = cell[0], attr = cell[1];
      int fg = attr & 0x0F;
      int bg = attr >> 4 & 0x07;
      bool hidden = false;
      if (attr & 0x80) {
        if (s.bright_background)
          bg |= 0x08;
        else
          hidden = !blink_visible;
      }
      std::size_t at = std::size_t((top + r) * columns_ + left + c);
      Cell& out = target_[at];
      out.ch = hidden ? Space : cp437_to_unicode(ch);
      out.fg = shade(at, 0, video::TextPalette[fg]);
      out.bg = shade(at, 1, video::TextPalette[bg]);
    }
  }
}

// Mode 6 in quadrant blocks or sextants.  The area is the largest 4:3
// rectangle of cells; each of its 2 x 2 or 2 x 3 pixels a cell is lit when
// at least half of the picture pixels under it are.
void TermPainter::compose_mode6(const video::Screen& s) {
  int height = std::min(rows_, columns_ * AspectHeight / (AspectWidth * CellTallness));
  int width = std::min(columns_, height * AspectWidth * CellTallness / AspectHeight);
  if (width <= 0 || height <= 0) return;
  int left = (columns_ - width) / 2, top = (rows_ - height) / 2;
  int tall = sextants_ ? 3 : 2;  // pixel rows a cell
  int px_width = 2 * width, px_height = tall * height;
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      int pattern = 0;
      for (int bit = 0; bit < 2 * tall; ++bit) {
        int px = 2 * c + (bit & 1), py = tall * r + bit / 2;
        int x0, x1, y0, y1;
        span(px, px_width, Mode6Width, x0, x1);
        span(py, px_height, CgaLines, y0, y1);
        int lit = 0, all = 0;
        for (int y = y0; y < y1; ++y)
          for (int x = x0; x < x1; ++x, ++all) lit += mode6_pixel(s, x, y);
        if (2 * lit >= all && lit > 0) pattern |= 1 << bit;
      }
      char32_t ch;
      if (!sextants_)
        ch = Quadrants[pattern];
      else if (pattern == 0)
        ch = Space;
      else if (pattern == 0x3F)
        ch = FullBlock;
      else if (pattern == SextantLeftColumn)
        ch = LeftHalfBlock;
      else if (pattern == SextantRightColumn)
        ch = RightHalfBlock;
      else
        ch = SextantBase +
             char32_t(pattern - 1 - (pattern > SextantLeftColumn) - (pattern > SextantRightColumn));
      std::size_t at = std::size_t((top + r) * columns_ + left + c);
      target_[at] = Cell{ch, shade(at, 0, White), shade(at, 1, Black)};
    }
  }
}

// Mode 4 in upper half blocks: the top pixel in the foreground, the bottom
// one in the background, each the mean colour of the picture under it.
void TermPainter::compose_mode4(const video::Screen& s) {
  int height = std::min(rows_, columns_ * AspectHeight / (AspectWidth * CellTallness));
  int width = std::min(columns_, height * AspectWidth * CellTallness / AspectHeight);
  if (width <= 0 || height <= 0) return;
  int left = (columns_ - width) / 2, top = (rows_ - height) / 2;
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      uint32_t colour[2];
      for (int half = 0; half < 2; ++half) {
        int x0, x1, y0, y1;
        span(c, width, Mode4Width, x0, x1);
        span(2 * r + half, 2 * height, CgaLines, y0, y1);
        uint32_t sum[3] = {0, 0, 0}, n = 0;
        for (int y = y0; y < y1; ++y)
          for (int x = x0; x < x1; ++x, ++n) {
            uint32_t rgb = video::Cga4Palette[mode4_pixel(s, x, y)];
            sum[0] += rgb >> 16 & 0xFF;
            sum[1] += rgb >> 8 & 0xFF;
            sum[2] += rgb & 0xFF;
          }
        uint32_t mean =
            (sum[0] + n / 2) / n << 16 | (sum[1] + n / 2) / n << 8 | (sum[2] + n / 2) / n;
        colour[half] = shade(std::size_t((top + r) * columns_ + left + c), half, mean);
      }
      Cell& out = target_[std::size_t((top + r) * columns_ + left + c)];
      out = colour[0] == colour[1] ? Cell{Space, colour[0], colour[1]}
                                   : Cell{UpperHalfBlock, colour[0], colour[1]};
    }
  }
}

// Cursor position: ESC [ row ; column H, or a forward move on the same row
// when that is shorter, or nothing when the cursor is there already.
void TermPainter::move_to(int row, int column, std::string& out) {
  if (cursor_known_ && cursor_row_ == row && cursor_column_ == column) return;
  if (cursor_known_ && cursor_row_ == row && column > cursor_column_) {
    int gap = column - cursor_column_;
    out += "\x1b[";
    if (gap > 1) append_number(out, gap);
    out += 'C';
  } else {
    out += "\x1b[";
    append_number(out, row + 1);
    if (column > 0) {
      out += ';';
      append_number(out, column + 1);
    }
    out += 'H';
  }
  cursor_row_ = row;
  cursor_column_ = column;
  cursor_known_ = true;
}

// One SGR sequence for the colours c needs that the pen lacks.
void TermPainter::set_pen(const Cell& c, std::string& out) {
  bool fg = uses_fg(c.ch) && (!pen_known_ || pen_fg_ != c.fg);
  bool bg = uses_bg(c.ch) && (!pen_known_ || pen_bg_ != c.bg);
  if (!pen_known_) fg = bg = true;  // a fresh pen sets both
  if (!fg && !bg) return;
  out += "\x1b[";
  auto colour = [&](bool background, uint32_t key) {
    out += background ? "48;" : "38;";
    if (depth_ == ColourDepth::True) {
      out += "2;";
      append_number(out, int(key >> 16 & 0xFF));
      out += ';';
      append_number(out, int(key >> 8 & 0xFF));
      out += ';';
      append_number(out, int(key & 0xFF));
    } else {
      out += "5;";
      append_number(out, int(key));
    }
  };
  if (fg) colour(false, c.fg);
  if (fg && bg) out += ';';
  if (bg) colour(true, c.bg);
  out += 'm';
  if (fg) pen_fg_ = c.fg;
  if (bg) pen_bg_ = c.bg;
  pen_known_ = true;
}

void TermPainter::put(int row, int column, const Cell& c, std::string& out) {
  move_to(row, column, out);
  set_pen(c, out);
  char bytes[4];
  out.append(bytes, utf8_encode(c.ch, bytes));
  shown_[std::size_t(row * columns_ + column)] = Cell{c.ch, pen_fg_, pen_bg_};
  if (++cursor_column_ == columns_) cursor_known_ = false;  // at the margin: wrap pending
}

// Rewrites the cells that differ.  Between two changed cells on a row, the
// unchanged ones are written over again instead of skipped when that takes
// fewer bytes than the cursor move and needs no colour change.
void TermPainter::emit(std::string& out) {
  auto same = [](const Cell& shown, const Cell& want) {
    return shown.ch == want.ch && (!uses_fg(want.ch) || shown.fg == want.fg) &&
           (!uses_bg(want.ch) || shown.bg == want.bg);
  };
  std::size_t start = out.size();
  if (synchronized_) out += "\x1b[?2026h";
  std::size_t body = out.size();
  if (all_unknown_) {
    out += "\x1b[0m";
    pen_known_ = false;
    cursor_known_ = false;
  }
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) {
      const Cell& want = target_[std::size_t(r * columns_ + c)];
      if (!all_unknown_ && same(shown_[std::size_t(r * columns_ + c)], want)) continue;
      if (cursor_known_ && cursor_row_ == r && c > cursor_column_ && c - cursor_column_ <= 4) {
        // Bytes of rewriting the gap, or -1 if a gap cell needs other colours.
        std::size_t rewrite = 0;
        char bytes[4];
        for (int g = cursor_column_; g < c && rewrite != std::size_t(-1); ++g) {
          const Cell& k = target_[std::size_t(r * columns_ + g)];
          bool pen_fits =
              (!uses_fg(k.ch) || k.fg == pen_fg_) && (!uses_bg(k.ch) || k.bg == pen_bg_);
          rewrite = pen_known_ && pen_fits ? rewrite + utf8_encode(k.ch, bytes) : std::size_t(-1);
        }
        std::size_t move = c - cursor_column_ > 1 ? 4 : 3;
        if (rewrite != std::size_t(-1) && rewrite <= move)
          for (int g = cursor_column_; g < c; ++g)
            put(r, g, target_[std::size_t(r * columns_ + g)], out);
      }
      put(r, c, want, out);
    }
  }
  all_unknown_ = false;
  if (out.size() == body) {
    out.resize(start);  // nothing changed: nothing written
    return;
  }
  if (synchronized_) out += "\x1b[?2026l";
}

}  // namespace frontend
