// pane_picture.cpp - a capture's cells, drawn with FreeType, and the
// comparison of pictures.
#include "pane_picture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pane {
namespace {

// The 16 colours of SGR 30..37 and 90..97 (and the first 16 of 38;5), as
// xterm shows them.
constexpr uint32_t Basic[16] = {0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD,
                                0x00CDCD, 0xE5E5E5, 0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00,
                                0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Entry n of the 256-colour palette.
uint32_t indexed(int n) {
  // Numbers below 16 share the table the short codes use, so 38;5;1 and 31 give the same red.
  if (n < 16) return Basic[std::clamp(n, 0, 15)];
  if (n >= 232) {
    // The grey ramp runs in steps of 10: entry 232 is 0x080808 and entry 255 is 0xEEEEEE.
    uint32_t v = uint32_t(8 + 10 * (n - 232));
    return v << 16 | v << 8 | v;
  }
  constexpr uint32_t Levels[6] = {0, 95, 135, 175, 215, 255};
  // Entries 16..231 are a 6 x 6 x 6 cube with red changing slowest. Entry 208 becomes 192, which
  // splits into levels 5, 2 and 0: 255, 135, 0, or 0xFF8700.
  n -= 16;
  return Levels[n / 36] << 16 | Levels[n / 6 % 6] << 8 | Levels[n % 6];
}

// Applies the parameters of one SGR sequence.
void apply_sgr(const std::vector<int>& p, uint32_t& fg, uint32_t& bg) {
  // Parameters act from left to right on the caller's colours, so a later one wins. Codes without
  // a branch here, such as 1 for bold, change nothing.
  for (std::size_t k = 0; k < p.size(); ++k) {
    int code = p[k];
    if (code == 0) {
      fg = DefaultForeground;
      bg = DefaultBackground;
    } else if (code == 39) {
      fg = DefaultForeground;
    } else if (code == 49) {
      bg = DefaultBackground;
    } else if (code >= 30 && code <= 37) {
      fg = Basic[code - 30];
    } else if (code >= 90 && code <= 97) {
      fg = Basic[code - 90 + 8];
    } else if (code >= 40 && code <= 47) {
      bg = Basic[code - 40];
    } else if (code >= 100 && code <= 107) {
      bg = Basic[code - 100 + 8];
    } else if ((code == 38 || code == 48) && k + 1 < p.size()) {
      uint32_t& target = code == 38 ? fg : bg;
      if (p[k + 1] == 2 && k + 4 < p.size()) {
        target = uint32_t(p[k + 2] & 0xFF) << 16 | uint32_t(p[k + 3] & 0xFF) << 8 |
                 uint32_t(p[k + 4] & 0xFF);
        // Steps over the components, which would otherwise be read as codes of their own: a 0
        // among them would reset both colours.
        k += 4;
      } else if (p[k + 1] == 5 && k + 2 < p.size()) {
        target = indexed(p[k + 2]);
        k += 2;
      }
    }
  }
}

}  // namespace

std::vector<PaneCell> read_capture(const std::string& text, int columns, int rows) {
  std::vector<PaneCell> cells(std::size_t(columns * rows));
  // The colours live outside the loop because a sequence holds for all text after it, across line
  // ends too, until another one changes it.
  uint32_t fg = DefaultForeground, bg = DefaultBackground;
  int row = 0, column = 0;
  for (std::size_t i = 0; i < text.size() && row < rows;) {
    unsigned char b = uint8_t(text[i]);
    if (b == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
      std::vector<int> params;
      int v = 0;
      std::size_t j = i + 2;
      // An omitted parameter counts as 0, so a bare ESC [ m yields the list {0}, which is a reset.
      for (; j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == ';'); ++j) {
        if (text[j] == ';') {
          params.push_back(v);
          v = 0;
        } else {
          v = v * 10 + (text[j] - '0');
        }
      }
      params.push_back(v);
      // Sequences with another final byte are skipped without effect.
      if (j < text.size() && text[j] == 'm') apply_sgr(params, fg, bg);
      i = j + 1;
      continue;
    }
    if (b == '\n') {
      ++row;
      column = 0;
      ++i;
      continue;
    }
    // The lead byte tells how many continuation bytes follow, and the shifted mask drops its
    // length bits. For C3 A4, more is 1, the mask 0x1F leaves 3, and 3 << 6 | 0x24 gives U+00E4.
    int more = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t cp = more == 0 ? b : b & (0x3F >> more);
    for (int k = 1; k <= more && i + std::size_t(k) < text.size(); ++k)
      cp = cp << 6 | (uint8_t(text[i + std::size_t(k)]) & 0x3F);
    i += std::size_t(more) + 1;
    // Characters past the right edge are dropped, not wrapped; only a newline starts the next row.
    if (column < columns) cells[std::size_t(row * columns + column)] = PaneCell{cp, fg, bg};
    ++column;
  }
  return cells;
}

PaneFont::~PaneFont() {
  // The face goes first: FT_Done_FreeType also destroys the faces of its library, so the other
  // order would release this one twice.
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool PaneFont::open(const std::string& path, int pixel_height) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return false;
  // Each handle is stored as soon as it exists, so the destructor releases it even when a later
  // step fails.
  library_ = library;
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), 0, &face) != 0) return false;
  face_ = face;
  if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixel_height)) != 0) return false;
  // A terminal's cell: the advance of the monospace face, and the line
  // from its ascender to its descender.
  cell_width_ = int((face->size->metrics.max_advance + 32) >> 6);
  // FreeType gives these metrics in 64ths of a pixel; adding 32 before the shift rounds to the
  // nearest pixel, so 800 (12.5 pixels) becomes 13.
  int ascender = int((face->size->metrics.ascender + 32) >> 6);
  // The descender is negative below the baseline, hence the sign change before it is added to the
  // height.
  int descender = int((-face->size->metrics.descender + 32) >> 6);
  cell_height_ = ascender + descender;
  baseline_ = ascender;
  return cell_width_ > 0 && cell_height_ > 0;
}

// Needs an open() that returned true, and cells that cover the whole requested rectangle.
PanePicture PaneFont::draw(const std::vector<PaneCell>& cells, int all_columns, int first_column,
                           int first_row, int columns, int rows) const {
  PanePicture p;
  p.width = columns * cell_width_;
  p.height = rows * cell_height_;
  p.pixels.assign(std::size_t(p.width) * std::size_t(p.height), 0);
  auto face = static_cast<FT_Face>(face_);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const PaneCell& cell = cells[std::size_t((first_row + r) * all_columns + first_column + c)];
      int x0 = c * cell_width_, y0 = r * cell_height_;
      // The background fills the whole cell first, because the glyph's bitmap usually covers only
      // part of it.
      for (int y = 0; y < cell_height_; ++y)
        std::fill_n(p.pixels.begin() + (y0 + y) * p.width + x0, cell_width_, cell.bg);
      // A space, or a character FreeType fails to load, stays plain background.
      if (cell.ch == U' ' || FT_Load_Char(face, cell.ch, FT_LOAD_RENDER) != 0) continue;
      const FT_Bitmap& bm = face->glyph->bitmap;
      // bitmap_top counts upwards from the baseline while picture rows count downwards, so it is
      // subtracted.
      int gx = x0 + face->glyph->bitmap_left, gy = y0 + baseline_ - face->glyph->bitmap_top;
      for (int y = 0; y < int(bm.rows); ++y)
        for (int x = 0; x < int(bm.width); ++x) {
          int px = gx + x, py = gy + y;
          // A glyph is clipped to its own cell, as terminals draw them.
          if (px < x0 || px >= x0 + cell_width_ || py < y0 || py >= y0 + cell_height_) continue;
          int a = bm.buffer[y * bm.pitch + x];
          uint32_t& out = p.pixels[std::size_t(py * p.width + px)];
          uint32_t mixed = 0;
          for (int shift = 0; shift <= 16; shift += 8) {
            int f = int(cell.fg >> shift & 0xFF), b = int(cell.bg >> shift & 0xFF);
            // Coverage 0 gives the background and 255 the foreground exactly; 127 rounds the
            // division. With f = 192, b = 0 and a = 128 the result is 96.
            mixed |= uint32_t((f * a + b * (255 - a) + 127) / 255) << shift;
          }
          out = mixed;
        }
    }
  return p;
}

std::vector<double> grey_cells(const uint32_t* pixels, int width, int height, int out_width,
                               int out_height) {
  std::vector<double> sum(std::size_t(out_width * out_height), 0.0), count(sum.size(), 0.0);
  for (int y = 0; y < height; ++y) {
    // Integer scaling gives each source row to one output row: from 400 rows to 100, rows 0..3 go
    // to row 0.
    int oy = y * out_height / height;
    for (int x = 0; x < width; ++x) {
      uint32_t p = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
      double luma = 0.2126 * (p >> 16 & 0xFF) + 0.7152 * (p >> 8 & 0xFF) + 0.0722 * (p & 0xFF);
      std::size_t at = std::size_t(oy * out_width + x * out_width / width);
      sum[at] += luma;
      count[at] += 1;
    }
  }
  // An output finer than the source leaves some cells without pixels; they become 0 instead of a
  // division by zero.
  for (std::size_t i = 0; i < sum.size(); ++i) sum[i] = count[i] > 0 ? sum[i] / count[i] : 0;
  return sum;
}

Box lit_box(const uint32_t* pixels, int width, int height, int margin) {
  // Starts inside out, so the first lit pixel sets all four edges.
  Box b{width, height, 0, 0};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] != 0) {
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x + 1);
        b.y1 = std::max(b.y1, y + 1);
      }
  // A black picture returns before the margin is applied, since a large margin could turn the
  // inside-out box into one that looks filled.
  if (b.x0 >= b.x1) return b;
  return {std::max(0, b.x0 - margin), std::max(0, b.y0 - margin), std::min(width, b.x1 + margin),
          std::min(height, b.y1 + margin)};
}

namespace {

// The pixels of box of a picture whose rows are stride pixels, row by row.
std::vector<uint32_t> crop(const uint32_t* pixels, int stride, const Box& box) {
  std::vector<uint32_t> part;
  for (int y = box.y0; y < box.y1; ++y)
    part.insert(part.end(), pixels + y * stride + box.x0, pixels + y * stride + box.x1);
  return part;
}

}  // namespace

double box_correlation(const uint32_t* picture, const Box& box, const uint32_t* shown,
                       int shown_width, const Area& area) {
  // Scales the box from picture to screen pixels. With left 100, width 1280 and picture_width 640,
  // x = 10 lands on column 120.
  Box there{area.left + box.x0 * area.width / area.picture_width,
            box.y0 * area.height / area.picture_height,
            area.left + box.x1 * area.width / area.picture_width,
            box.y1 * area.height / area.picture_height};
  std::vector<uint32_t> words = crop(picture, area.picture_width, box);
  std::vector<uint32_t> seen = crop(shown, shown_width, there);
  // The crops are packed without a stride, so each box's own width is its row length. The common
  // grid lets boxes of different sizes be compared value by value.
  return correlation(grey_cells(seen.data(), there.x1 - there.x0, there.y1 - there.y0, 160, 100),
                     grey_cells(words.data(), box.x1 - box.x0, box.y1 - box.y0, 160, 100));
}

double correlation(const std::vector<double>& a, const std::vector<double>& b) {
  std::size_t n = std::min(a.size(), b.size());
  if (n == 0) return 0;
  double ma = 0, mb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    ma += a[i];
    mb += b[i];
  }
  // Subtracting the means and dividing by the spread cancels brightness and contrast: {0, 1, 2}
  // against {10, 30, 50} gives 40 / sqrt(2 * 800) = 1.
  ma /= double(n);
  mb /= double(n);
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) * (a[i] - ma);
    bb += (b[i] - mb) * (b[i] - mb);
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

}  // namespace pane
