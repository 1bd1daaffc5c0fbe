// term_paint.cpp - composing terminal cells from the screen and writing the
// difference.
#include "program/terminal/term_paint.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>

#include "devices/cp437/cp437.h"
#include "devices/video/gentle.h"

namespace frontend {
namespace {

constexpr char32_t Space = 0x20;
constexpr char32_t FullBlock = 0x2588;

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

// The largest pixel picture sent, each way: the window's largest start
// size; a larger terminal gets it centred.
constexpr int MostImageWidth = 1440, MostImageHeight = 1080;

uint32_t cga_line(int y) { return (y & 1 ? CgaOddBank : 0) + uint32_t(CgaLineBytes * (y >> 1)); }

bool mode6_pixel(const video::Screen& s, int x, int y) {
  return (s.memory[cga_line(y) + uint32_t(x >> 3)] >> (7 - (x & 7))) & 1;
}

int mode4_pixel(const video::Screen& s, int x, int y) {
  return (s.memory[cga_line(y) + uint32_t(x >> 2)] >> (6 - 2 * (x & 3))) & 3;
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

// The lit pixels of each code page 437 glyph, of the 8 x 16 drawn.
struct GlyphInk {
  double part[256];
  GlyphInk() {
    for (int code = 0; code < 256; ++code) {
      const uint8_t* rows = video::glyph_rows(uint8_t(code));
      int lit = 0;
      for (int r = 0; r < 16; ++r) lit += std::popcount(unsigned(rows[r]));
      part[code] = lit / 128.0;
    }
  }
};

// A cell's relative luminance as a screen shows it.
double cell_luminance(const Cell& c) {
  double cover = glyph_coverage(c.ch);
  return cover * video::relative_luminance(c.fg) + (1 - cover) * video::relative_luminance(c.bg);
}

}  // namespace

double glyph_coverage(char32_t ch) {
  if (ch == Space || ch == 0 || ch == 0xA0) return 0;
  if (ch >= 0x2581 && ch <= 0x2588) return (ch - 0x2580) / 8.0;  // lower eighths .. full
  if (ch >= 0x2589 && ch <= 0x258F) return (0x2590 - ch) / 8.0;  // left seven eighths ..
  if (ch == 0x2580 || ch == 0x2590) return 0.5;                  // upper, right halves
  if (ch >= 0x2591 && ch <= 0x2593) return (ch - 0x2590) / 4.0;  // shades
  if (ch == 0x2594 || ch == 0x2595) return 1 / 8.0;              // upper, right eighths
  if (ch >= 0x2596 && ch <= 0x259F) {
    // Quadrants: lower left, lower right, upper left, upper left and lower
    // left and lower right, ...
    constexpr int Quarters[10] = {1, 1, 1, 3, 2, 3, 3, 1, 2, 3};
    return Quarters[ch - 0x2596] / 4.0;
  }
  if (ch >= 0x1FB00 && ch <= 0x1FB3B) {
    // The sextants but blank, full and the two halves, in the order of
    // their six-bit pattern.
    int pattern = int(ch - 0x1FB00) + 1;
    if (pattern >= 0x15) ++pattern;
    if (pattern >= 0x2A) ++pattern;
    return std::popcount(unsigned(pattern)) / 6.0;
  }
  // A braille dot covers about a thirtieth of the cell in common fonts.
  if (ch >= 0x2800 && ch <= 0x28FF) return std::popcount(unsigned(ch - 0x2800)) / 30.0;
  int code = cp437_from_unicode(ch);
  if (code >= 0) {
    static const GlyphInk ink;
    return ink.part[code];
  }
  return 1 / 3.0;
}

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

TermPainter::TermPainter() = default;
TermPainter::~TermPainter() = default;

void TermPainter::configure(int columns, int rows, ColourDepth depth, bool synchronized) {
  columns_ = std::max(columns, 1);
  rows_ = std::max(rows, 1);
  depth_ = depth;
  synchronized_ = synchronized;
  target_.assign(std::size_t(columns_ * rows_), Cell{Space, White, Black});
  painted_rgb_.assign(2 * target_.size(), Black);
  shown_.assign(target_.size(), Cell{Space, 0, 0});
  image_.clear();
  painted_image_.clear();
  image_shown_ = false;
  invalidate();
}

void TermPainter::set_pixels(PixelKind kind, int cell_width, int cell_height, bool whole_show) {
  bool usable = kind != PixelKind::None && cell_width > 0 && cell_height > 0;
  pixel_kind_ = usable ? kind : PixelKind::None;
  cell_width_ = usable ? cell_width : 0;
  cell_height_ = usable ? cell_height : 0;
  whole_show_ = usable && whole_show;
  if (usable && !scaler_) {
    scaler_ = std::make_unique<video::SharpScaler>();
    frame_ = std::make_unique<video::Frame>();
  }
}

void TermPainter::invalidate() {
  all_unknown_ = true;
  cursor_known_ = false;
  pen_known_ = false;
  image_shown_ = false;
}

void TermPainter::paint(const video::Screen& screen, bool blink_visible, std::string& out) {
  compose(screen, blink_visible);
  emit(out);
}

void TermPainter::compose(const video::Screen& screen, bool blink_visible) {
  std::fill(target_.begin(), target_.end(), Cell{Space, White, Black});
  image_.clear();
  bool cga = screen.mode == video::ModeCga6 || screen.mode == video::ModeCga4;
  if (pixel_kind_ != PixelKind::None && (whole_show_ || cga))
    compose_pixels(screen, blink_visible);
  else if (cga)
    compose_cga(screen);
  else
    compose_text(screen, blink_visible);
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
      Cell& out = target_[std::size_t((top + r) * columns_ + left + c)];
      out.ch = hidden ? Space : cp437_to_unicode(ch);
      out.fg = video::TextPalette[fg];
      out.bg = video::TextPalette[bg];
    }
  }
}

// The largest 4:3 rectangle of cells in the top `rows` rows, centred.
TermPainter::Area TermPainter::picture_area(int rows) const {
  Area a;
  a.rows = std::min(rows, columns_ * AspectHeight / (AspectWidth * CellTallness));
  a.columns = std::min(columns_, a.rows * AspectWidth * CellTallness / AspectHeight);
  a.left = (columns_ - a.columns) / 2;
  a.top = (rows - a.rows) / 2;
  return a;
}

// The CGA modes: the picture's own pixels (320 or 640 x 200) to libchafa,
// which stretches them over the area.
void TermPainter::compose_cga(const video::Screen& s) {
  Area a = picture_area(rows_);
  if (a.columns <= 0 || a.rows <= 0) return;
  bool six = s.mode == video::ModeCga6;
  int width = six ? Mode6Width : Mode4Width;
  source_.resize(std::size_t(width * CgaLines * 3));
  uint8_t* p = source_.data();
  for (int y = 0; y < CgaLines; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t rgb =
          six ? (mode6_pixel(s, x, y) ? White : Black) : video::Cga4Palette[mode4_pixel(s, x, y)];
      *p++ = uint8_t(rgb >> 16);
      *p++ = uint8_t(rgb >> 8);
      *p++ = uint8_t(rgb);
    }
  scratch_.resize(std::size_t(a.columns * a.rows));
  chafa_.draw(source_.data(), width, CgaLines, a.columns, a.rows, scratch_.data());
  for (int r = 0; r < a.rows; ++r)
    std::copy_n(scratch_.begin() + r * a.columns, a.columns,
                target_.begin() + (a.top + r) * columns_ + a.left);
}

// Pixels: the picture as the window draws it, scaled sharply into the
// area's pixels (at most MostImageWidth x MostImageHeight); the cells under
// it stay blank.  The area ends a row above the bottom: a picture that
// reaches the last row scrolls the terminal.
void TermPainter::compose_pixels(const video::Screen& s, bool blink_visible) {
  int rows = std::max(1, rows_ - 1);
  Area a;
  if (whole_show_) {
    a.columns = std::min(columns_, MostImageWidth / cell_width_);
    a.rows = std::min(rows, MostImageHeight / cell_height_);
    a.left = (columns_ - a.columns) / 2;
    a.top = (rows - a.rows) / 2;
  } else {
    a = picture_area(rows);
  }
  int width = a.columns * cell_width_, height = a.rows * cell_height_;
  if (width <= 0 || height <= 0) return;
  if ((scaler_->width() != width || scaler_->height() != height) &&
      !scaler_->set_size(width, height))
    return;
  video::render_screen(s, blink_visible, *frame_);
  image_.resize(std::size_t(width) * std::size_t(height));
  scaler_->scale(frame_->pixels, image_.data());
  image_width_ = width;
  image_height_ = height;
  image_area_ = a;
}

double TermPainter::composed_luminance() const {
  double sum = 0;
  for (const Cell& c : target_) sum += cell_luminance(c);
  double cells = double(target_.size());
  if (!image_.empty()) {
    double area = double(image_area_.columns * image_area_.rows);
    sum += area * (video::mean_luminance(image_.data(), image_.size()) - 0.0);
    // (The blank cells under the picture are black: they add nothing.)
  }
  return cells > 0 ? sum / cells : 0;
}

double TermPainter::shown_luminance() const {
  double sum = 0;
  for (std::size_t i = 0; i < target_.size(); ++i)
    sum += cell_luminance(Cell{target_[i].ch, painted_rgb_[2 * i], painted_rgb_[2 * i + 1]});
  if (image_shown_ && !painted_image_.empty())
    sum += double(image_area_.columns * image_area_.rows) *
           video::mean_luminance(painted_image_.data(), painted_image_.size());
  return target_.empty() ? 0 : sum / double(target_.size());
}

void TermPainter::emit(std::string& out) {
  std::size_t start = out.size();
  if (synchronized_) out += "\x1b[?2026h";
  std::size_t body = out.size();
  // A pixel picture that is to go: kitty deletes its images; a sixel
  // picture is only covered by text where text is written, so the screen
  // is cleared and every cell written again.
  if (image_.empty() && image_shown_) {
    if (pixel_kind_ == PixelKind::Kitty) {
      out += "\x1b_Ga=d\x1b\\";
    } else {
      out += "\x1b[0m\x1b[2J";
      all_unknown_ = true;
    }
    image_shown_ = false;
    painted_image_.clear();
  }
  emit_cells(out);
  emit_image(out);
  mix_ = 1.0;
  if (out.size() == body) {
    out.resize(start);  // nothing changed: nothing written
    return;
  }
  if (synchronized_) out += "\x1b[?2026l";
}

// The pixel picture, when it differs from the one shown (or is softened).
void TermPainter::emit_image(std::string& out) {
  if (image_.empty()) return;
  bool same_size = painted_image_.size() == image_.size();
  if (image_shown_ && same_size && mix_ >= 1.0 && painted_image_ == image_) return;
  if (!same_size) painted_image_.assign(image_.size(), Black);
  for (std::size_t i = 0; i < image_.size(); ++i)
    painted_image_[i] =
        mix_ < 1.0 ? video::mix_linear(painted_image_[i], image_[i], mix_) : image_[i];
  image_rgb_.resize(image_.size() * 3);
  uint8_t* p = image_rgb_.data();
  for (uint32_t rgb : painted_image_) {
    *p++ = uint8_t(rgb >> 16);
    *p++ = uint8_t(rgb >> 8);
    *p++ = uint8_t(rgb);
  }
  if (pixel_kind_ == PixelKind::Kitty) out += "\x1b_Ga=d\x1b\\";  // the one before, freed
  move_to(image_area_.top, image_area_.left, out);
  out += pixel_image(pixel_kind_, image_rgb_.data(), image_width_, image_height_,
                     image_area_.columns, image_area_.rows, cell_width_, cell_height_);
  cursor_known_ = false;  // the picture leaves the cursor where the terminal likes
  pen_known_ = false;
  image_shown_ = true;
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

// Rewrites the cells that differ, after the mix: each cell's colours as
// painted now (painted_rgb_) and as keys (want_).  Between two changed
// cells on a row, the unchanged ones are written over again instead of
// skipped when that takes fewer bytes than the cursor move and needs no
// colour change.
void TermPainter::emit_cells(std::string& out) {
  want_.resize(target_.size());
  for (std::size_t i = 0; i < target_.size(); ++i) {
    uint32_t fg = target_[i].fg, bg = target_[i].bg;
    if (mix_ < 1.0) {
      fg = video::mix_linear(painted_rgb_[2 * i], fg, mix_);
      bg = video::mix_linear(painted_rgb_[2 * i + 1], bg, mix_);
    }
    painted_rgb_[2 * i] = fg;
    painted_rgb_[2 * i + 1] = bg;
    want_[i] = Cell{target_[i].ch, colour_key(fg, depth_), colour_key(bg, depth_)};
  }
  auto same = [](const Cell& shown, const Cell& want) {
    return shown.ch == want.ch && (!uses_fg(want.ch) || shown.fg == want.fg) &&
           (!uses_bg(want.ch) || shown.bg == want.bg);
  };
  if (all_unknown_) {
    out += "\x1b[0m";
    pen_known_ = false;
    cursor_known_ = false;
  }
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) {
      const Cell& want = want_[std::size_t(r * columns_ + c)];
      if (!all_unknown_ && same(shown_[std::size_t(r * columns_ + c)], want)) continue;
      if (cursor_known_ && cursor_row_ == r && c > cursor_column_ && c - cursor_column_ <= 4) {
        // Bytes of rewriting the gap, or -1 if a gap cell needs other colours.
        std::size_t rewrite = 0;
        char bytes[4];
        for (int g = cursor_column_; g < c && rewrite != std::size_t(-1); ++g) {
          const Cell& k = want_[std::size_t(r * columns_ + g)];
          bool pen_fits =
              (!uses_fg(k.ch) || k.fg == pen_fg_) && (!uses_bg(k.ch) || k.bg == pen_bg_);
          rewrite = pen_known_ && pen_fits ? rewrite + utf8_encode(k.ch, bytes) : std::size_t(-1);
        }
        std::size_t move = c - cursor_column_ > 1 ? 4 : 3;
        if (rewrite != std::size_t(-1) && rewrite <= move)
          for (int g = cursor_column_; g < c; ++g)
            put(r, g, want_[std::size_t(r * columns_ + g)], out);
      }
      put(r, c, want, out);
    }
  }
  all_unknown_ = false;
}

}  // namespace frontend
