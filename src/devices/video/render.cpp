// render.cpp - the adapter memory as the monitor shows it, in 720 x 400.
#include "devices/video/render.h"

#include <cmath>

#include "devices/video/font.h"

namespace video {
namespace {

// Text cells: 9 x 16 pixels, 80 x 25 of them fill the frame exactly.
constexpr int CellWidth = 9;
constexpr int CellHeight = 16;
constexpr int TextColumns = 80;
constexpr int TextRows = 25;

// The line-drawing characters whose ninth pixel column repeats the eighth,
// so that horizontal lines and blocks join from cell to cell.
constexpr uint8_t LineCharFirst = 0xC0;
constexpr uint8_t LineCharLast = 0xDF;

// CGA graphics: 200 lines of 80 bytes in two banks, even lines from offset
// 0, odd lines from 2000h; every line is shown twice in the 400-line frame.
constexpr int CgaLines = 200;
constexpr int CgaLineBytes = 80;
constexpr uint32_t CgaOddBank = 0x2000;
constexpr int Cga4Width = 320;
constexpr int Cga6Width = 640;

constexpr uint32_t Black = 0x000000;
constexpr uint32_t White = 0xFFFFFF;

// Byte offset of CGA line y (0..199) in video memory.
uint32_t cga_line_offset(int y) {
  return (y & 1 ? CgaOddBank : 0) + uint32_t(CgaLineBytes * (y >> 1));
}

// The source pixel of frame column x (0..719) for a line of width source
// pixels: the one under the centre of the frame pixel, so every source pixel
// lands on 2 or 3 (mode 4) or 1 or 2 (mode 6) whole frame pixels.
int source_column(int x, int width) { return (2 * x + 1) * width / (2 * FrameWidth); }

// Draws text cell (row, column): glyph rows in the foreground colour on the
// background colour, the ninth column as described above.
void draw_cell(uint8_t ch, uint32_t fg, uint32_t bg, int row, int column, Frame& frame) {
  const uint8_t* glyph = FontGlyphs[ch];
  bool extend = ch >= LineCharFirst && ch <= LineCharLast;
  uint32_t* out = frame.pixels + row * CellHeight * FrameWidth + column * CellWidth;
  for (int r = 0; r < CellHeight; ++r, out += FrameWidth) {
    uint8_t bits = glyph[r];
    for (int i = 0; i < 8; ++i) out[i] = (bits >> (7 - i)) & 1 ? fg : bg;
    out[8] = extend && (bits & 1) ? fg : bg;
  }
}

// Text mode: the page at offset 0, cells of character and attribute.
void render_text(const Screen& screen, bool blink_visible, Frame& frame) {
  for (int row = 0; row < TextRows; ++row) {
    for (int column = 0; column < TextColumns; ++column) {
      const uint8_t* cell = screen.memory + 2 * (row * TextColumns + column);
      uint8_t ch = cell[0];
      uint8_t attr = cell[1];
      uint32_t fg = TextPalette[attr & 0x0F];
      uint32_t bg;
      if (screen.bright_background) {
        bg = TextPalette[attr >> 4];
      } else {
        bg = TextPalette[(attr >> 4) & 0x07];
        if ((attr & 0x80) && !blink_visible) fg = bg;
      }
      draw_cell(ch, fg, bg, row, column, frame);
    }
  }
}

// Mode 4: four 2-bit pixels per byte, the leftmost in bits 7-6.
void render_cga4(const Screen& screen, Frame& frame) {
  int byte_of[FrameWidth];
  int shift_of[FrameWidth];
  for (int x = 0; x < FrameWidth; ++x) {
    int px = source_column(x, Cga4Width);
    byte_of[x] = px >> 2;
    shift_of[x] = 6 - 2 * (px & 3);
  }
  for (int y = 0; y < CgaLines; ++y) {
    const uint8_t* line = screen.memory + cga_line_offset(y);
    uint32_t* out = frame.pixels + 2 * y * FrameWidth;
    for (int x = 0; x < FrameWidth; ++x)
      out[x] = Cga4Palette[(line[byte_of[x]] >> shift_of[x]) & 3];
    for (int x = 0; x < FrameWidth; ++x) out[FrameWidth + x] = out[x];
  }
}

// Mode 6: eight 1-bit pixels per byte, the leftmost in bit 7, 1 white.
void render_cga6(const Screen& screen, Frame& frame) {
  int byte_of[FrameWidth];
  int shift_of[FrameWidth];
  for (int x = 0; x < FrameWidth; ++x) {
    int px = source_column(x, Cga6Width);
    byte_of[x] = px >> 3;
    shift_of[x] = 7 - (px & 7);
  }
  for (int y = 0; y < CgaLines; ++y) {
    const uint8_t* line = screen.memory + cga_line_offset(y);
    uint32_t* out = frame.pixels + 2 * y * FrameWidth;
    for (int x = 0; x < FrameWidth; ++x)
      out[x] = (line[byte_of[x]] >> shift_of[x]) & 1 ? White : Black;
    for (int x = 0; x < FrameWidth; ++x) out[FrameWidth + x] = out[x];
  }
}

}  // namespace

// The VGA's default text colours: the CGA's RGBI colours with dark yellow
// turned brown (AA5500h).
const uint32_t TextPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Mode 4 after a mode set: palette 1 at high intensity (background black).
const uint32_t Cga4Palette[4] = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};

void render_screen(const Screen& screen, bool blink_visible, Frame& frame) {
  switch (screen.mode) {
    case ModeCga4: render_cga4(screen, frame); break;
    case ModeCga6: render_cga6(screen, frame); break;
    default: render_text(screen, blink_visible, frame); break;
  }
}

bool blink_phase_at(double seconds) {
  // 16 retraces of the 70 Hz text mode per phase, the on phase first.
  constexpr double PhaseSeconds = 16.0 / 70.0;
  double phase = std::floor(seconds / PhaseSeconds);
  return std::fmod(phase, 2.0) == 0.0;
}

const uint8_t* glyph_rows(uint8_t ch) { return FontGlyphs[ch]; }

void draw_text_row(const uint8_t* cells, int row, Frame& frame) {
  if (row < 0 || row >= TextRows) return;
  for (int column = 0; column < TextColumns; ++column) {
    uint8_t ch = cells[2 * column], attr = cells[2 * column + 1];
    draw_cell(ch, TextPalette[attr & 0x0F], TextPalette[attr >> 4], row, column, frame);
  }
}

bool has_blinking_cells(const Screen& s) {
  constexpr int Cells = 80 * 25;
  if (s.mode != ModeText || s.bright_background) return false;
  for (int i = 0; i < Cells; ++i)
    if (s.memory[2 * i + 1] & 0x80) return true;
  return false;
}

}  // namespace video
