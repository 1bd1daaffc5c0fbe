// pane_picture.h - a terminal's cells as a picture: a tmux pane's capture
// read back into cells, drawn with a font the way a terminal draws them,
// and pictures compared at a small size.
//
//   std::vector<PaneCell> cells = read_capture(text, columns, rows);
//       text: `tmux capture-pane -e -p -N` (-N: the blanks at the ends
//       of the lines too, with their colours), UTF-8 with SGR colour sequences
//   PaneFont font;  font.open(path, pixel_height)   FreeType, one face
//   PanePicture p = font.draw(cells, columns, rows, first_column,
//                             first_row, columns_drawn, rows_drawn)
//   std::vector<double> g = grey_cells(pixels, width, height, 160, 100)
//   double r = correlation(a, b)
//   Box b = lit_box(pixels, width, height, margin)
//   double r = box_correlation(picture, b, shown, shown_width, area)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pane {

// A cell of a captured pane: its character and colours (0x00RRGGBB).
struct PaneCell {
  char32_t ch = U' ';
  uint32_t fg = 0xC0C0C0, bg = 0x000000;
};

// The colours tmux reports as "default": a light grey on black.
constexpr uint32_t DefaultForeground = 0xC0C0C0, DefaultBackground = 0x000000;

// The cells of a capture, columns x rows, row by row; cells past the end of
// a line are blank.  Understands SGR 0, 39, 49, 38/48 with 2;r;g;b or 5;n,
// and 30..37, 40..47, 90..97, 100..107.
std::vector<PaneCell> read_capture(const std::string& text, int columns, int rows);

// A picture, 0x00RRGGBB, row by row.
struct PanePicture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

// A monospace font drawn by FreeType.
class PaneFont {
 public:
  PaneFont() = default;
  ~PaneFont();
  PaneFont(const PaneFont&) = delete;
  PaneFont& operator=(const PaneFont&) = delete;
  // False when the font file cannot be read.
  bool open(const std::string& path, int pixel_height);
  int cell_width() const { return cell_width_; }
  int cell_height() const { return cell_height_; }
  // The cells [first_column, first_column + columns) x [first_row, ...) of
  // a capture of `all_columns` a row: each cell's background, then its
  // glyph in the foreground colour by the glyph's coverage.
  PanePicture draw(const std::vector<PaneCell>& cells, int all_columns, int first_column,
                   int first_row, int columns, int rows) const;

 private:
  void* library_ = nullptr;  // FT_Library
  void* face_ = nullptr;     // FT_Face
  int cell_width_ = 0, cell_height_ = 0, baseline_ = 0;
};

// The picture reduced to out_width x out_height grey values (Rec. 709 luma
// of the 8-bit values, 0..255), each the mean over the pixels under it.
std::vector<double> grey_cells(const uint32_t* pixels, int width, int height, int out_width,
                               int out_height);

// The normalised correlation of two series of the same length (-1..1; 0
// when either is constant).
double correlation(const std::vector<double>& a, const std::vector<double>& b);

// A rectangle of pixels, [x0, x1) x [y0, y1); empty where x0 >= x1.
struct Box {
  int x0, y0, x1, y1;
};

// The smallest box holding every pixel of the picture that is not black
// (0), grown by margin pixels each way within the picture; empty for a
// black picture.
Box lit_box(const uint32_t* pixels, int width, int height, int margin);

// Where a picture of picture_width x picture_height pixels is shown: its
// whole width over pixel columns [left, left + width) and its height over
// rows [0, height) of another picture.
struct Area {
  int left, width, height, picture_width, picture_height;
};

// How alike box of the picture (0x00RRGGBB, picture_width a row) and the
// same box as area places it in shown (shown_width a row) look: both
// reduced to 160 x 100 grey cells and correlated (-1..1).
double box_correlation(const uint32_t* picture, const Box& box, const uint32_t* shown,
                       int shown_width, const Area& area);

}  // namespace pane
