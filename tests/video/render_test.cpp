// Tests of the renderer: glyphs and their ninth column, text colours with
// bright backgrounds and blinking, the CGA memory layouts and their scaling.
#include "devices/video/render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using video::FrameHeight;
using video::FrameWidth;
using video::TextPalette;

constexpr uint32_t Black = 0x000000;
constexpr uint32_t Cyan = 0x55FFFF;
constexpr uint32_t Magenta = 0xFF55FF;
constexpr uint32_t White = 0xFFFFFF;

// A zeroed screen in a given mode and a frame to draw it into.
class Render : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(screen.get(), 0, sizeof *screen);
    screen->mode = video::ModeText;
    // Paint the frame with a colour no mode produces, so that a pixel the
    // renderer forgot shows up.
    for (uint32_t& p : frame->pixels) p = 0x123456;
  }
  void put_cell(int row, int column, uint8_t ch, uint8_t attr) {
    screen->memory[2 * (80 * row + column)] = ch;
    screen->memory[2 * (80 * row + column) + 1] = attr;
  }
  void render(bool blink_visible = true) { video::render_screen(*screen, blink_visible, *frame); }
  uint32_t at(int x, int y) const { return frame->pixels[y * FrameWidth + x]; }

  std::unique_ptr<video::Screen> screen = std::make_unique<video::Screen>();
  std::unique_ptr<video::Frame> frame = std::make_unique<video::Frame>();
};

// --- Glyphs ----------------------------------------------------------------

TEST(Glyphs, KnownShapes) {
  const uint8_t letter_a[16] = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
                                0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(0, std::memcmp(video::glyph_rows('A'), letter_a, 16));
  for (int r = 0; r < 16; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(video::glyph_rows(0xDB)[r], 0xFF);                  // full block
    EXPECT_EQ(video::glyph_rows(0xB0)[r], r % 2 ? 0x44 : 0x11);   // light shade: a quarter
    EXPECT_EQ(video::glyph_rows(0xC4)[r], r == 7 ? 0xFF : 0x00);  // horizontal line
    EXPECT_EQ(video::glyph_rows(0xDF)[r], r < 7 ? 0xFF : 0x00);   // upper half block
  }
}

TEST(Glyphs, BlankCharactersAndDistinctShapes) {
  for (int ch : {0x00, 0x20, 0xFF})
    for (int r = 0; r < 16; ++r) EXPECT_EQ(video::glyph_rows(uint8_t(ch))[r], 0) << ch << " " << r;
  // Every other character has a shape, and no two look the same, which a
  // font mapped by a wrong table (or half-filled) would break.
  int drawn = 0;
  for (int c = 0; c < 256; ++c) {
    if (c == 0x00 || c == 0x20 || c == 0xFF) continue;
    bool any = false;
    for (int r = 0; r < 16; ++r) any = any || video::glyph_rows(uint8_t(c))[r] != 0;
    drawn += any;
    for (int d = c + 1; d < 255; ++d) {
      if (d == 0x20) continue;
      EXPECT_NE(0, std::memcmp(video::glyph_rows(uint8_t(c)), video::glyph_rows(uint8_t(d)), 16))
          << std::hex << c << " and " << d;
    }
  }
  EXPECT_EQ(drawn, 253);
}

// The ninth pixel column of a cell, for each glyph row, against the eighth.
struct NinthColumnCase {
  uint8_t ch;
  bool extended;  // whether column 8 repeats column 7
};

class NinthColumn : public Render, public ::testing::WithParamInterface<NinthColumnCase> {};

TEST_P(NinthColumn, RepeatsTheEighthOnlyForLineCharacters) {
  const NinthColumnCase& c = GetParam();
  put_cell(3, 5, c.ch, 0x1E);  // yellow on blue
  render();
  const uint32_t fg = TextPalette[0xE], bg = TextPalette[0x1];
  int x0 = 5 * 9, y0 = 3 * 16;
  bool eighth_lit = false;
  for (int r = 0; r < 16; ++r) {
    bool lit = video::glyph_rows(c.ch)[r] & 1;
    eighth_lit = eighth_lit || lit;
    EXPECT_EQ(at(x0 + 7, y0 + r), lit ? fg : bg) << r;
    EXPECT_EQ(at(x0 + 8, y0 + r), c.extended && lit ? fg : bg) << r;
  }
  // Every case has pixels in its eighth column except 'A', whose ninth
  // column is blank for both reasons.
  EXPECT_EQ(eighth_lit, c.ch != 'A');
}

INSTANTIATE_TEST_SUITE_P(Cases, NinthColumn,
                         ::testing::Values(NinthColumnCase{0xC4, true},   // horizontal line
                                           NinthColumnCase{0xC0, true},   // first of the range
                                           NinthColumnCase{0xDB, true},   // full block
                                           NinthColumnCase{0xDF, true},   // last of the range
                                           NinthColumnCase{0xB0, false},  // light shade
                                           NinthColumnCase{0xB2, false},  // dark shade
                                           NinthColumnCase{0x08, false},  // inverse bullet
                                           NinthColumnCase{'A', false}));

// --- Text colours -------------------------------------------------------------

// A cell of the upper half block: rows 0-6 show the foreground, rows 7-15
// the background.
struct ColourCase {
  uint8_t attr;
  bool bright_background;
  bool blink_visible;
  uint32_t fg;  // seen on the glyph's pixels
  uint32_t bg;  // seen elsewhere in the cell
};

class TextColours : public Render, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(TextColours, ForegroundAndBackground) {
  const ColourCase& c = GetParam();
  screen->bright_background = c.bright_background;
  put_cell(10, 40, 0xDF, c.attr);
  render(c.blink_visible);
  EXPECT_EQ(at(40 * 9 + 3, 10 * 16 + 0), c.fg);
  EXPECT_EQ(at(40 * 9 + 8, 10 * 16 + 6), c.fg);
  EXPECT_EQ(at(40 * 9 + 3, 10 * 16 + 7), c.bg);
  EXPECT_EQ(at(40 * 9 + 8, 10 * 16 + 15), c.bg);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextColours,
                         ::testing::Values(
                             // Bright background: bit 7 is background intensity, both phases alike.
                             ColourCase{0xCE, true, true, 0xFFFF55, 0xFF5555},
                             ColourCase{0xCE, true, false, 0xFFFF55, 0xFF5555},
                             ColourCase{0xF0, true, false, 0x000000, 0xFFFFFF},
                             // Blinking: bit 7 set, dark background; the off phase hides the glyph.
                             ColourCase{0xCE, false, true, 0xFFFF55, 0xAA0000},
                             ColourCase{0xCE, false, false, 0xAA0000, 0xAA0000},
                             // Without bit 7 nothing blinks.
                             ColourCase{0x4E, false, false, 0xFFFF55, 0xAA0000},
                             ColourCase{0x17, false, false, 0xAAAAAA, 0x0000AA},
                             ColourCase{0x6F, true, true, 0xFFFFFF, 0xAA5500}));

TEST(Palette, StandardTextColours) {
  const uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(TextPalette[i], expected[i]) << i;
}

// Every cell lands in its own 9 x 16 block: a full block in each cell, its
// colour numbered by position, fills the whole frame with the right colours.
TEST_F(Render, TextCellsTileTheFrame) {
  screen->bright_background = true;
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column)
      put_cell(row, column, 0xDB, uint8_t((row * 80 + column) % 16));
  render();
  for (int y = 0; y < FrameHeight; ++y)
    for (int x = 0; x < FrameWidth; ++x)
      ASSERT_EQ(at(x, y), TextPalette[((y / 16) * 80 + x / 9) % 16]) << x << "," << y;
}

TEST(Blink, PhasesOfSixteenRetracesAt70Hz) {
  const struct {
    double seconds;
    bool visible;
  } cases[] = {
      {0.0, true},   {0.2, true},  {16 / 70.0 - 1e-6, true},     {16 / 70.0 + 1e-6, false},
      {0.45, false}, {0.46, true}, {32 / 70.0 * 10 + 0.1, true}, {32 / 70.0 * 10 + 0.3, false},
      {-0.1, false}};
  for (const auto& c : cases) EXPECT_EQ(video::blink_phase_at(c.seconds), c.visible) << c.seconds;
}

// --- CGA ----------------------------------------------------------------------

TEST(Palette, Mode4IsBrightPaletteOne) {
  EXPECT_EQ(video::Cga4Palette[0], Black);
  EXPECT_EQ(video::Cga4Palette[1], Cyan);
  EXPECT_EQ(video::Cga4Palette[2], Magenta);
  EXPECT_EQ(video::Cga4Palette[3], White);
}

// Mode 4: byte 1Bh holds pixels 0, 1, 2, 3 from the left.  Source pixel p
// covers the frame columns whose centres fall on it: 0-1, 2-3, 4-6, 7-8.
TEST_F(Render, Mode4PixelsAndBanks) {
  screen->mode = video::ModeCga4;
  screen->memory[0x0000] = 0x1B;                 // line 0, pixels 0-3
  screen->memory[0x2000] = 0xE4;                 // line 1: the same colours reversed
  screen->memory[0x2000 + 80 * 99 + 79] = 0x03;  // line 199, pixel 319 white
  render();
  const uint32_t line0[9] = {Black, Black, Cyan, Cyan, Magenta, Magenta, Magenta, White, White};
  const uint32_t line1[9] = {White, White, Magenta, Magenta, Cyan, Cyan, Cyan, Black, Black};
  for (int x = 0; x < 9; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(at(x, 0), line0[x]);
    EXPECT_EQ(at(x, 1), line0[x]);
    EXPECT_EQ(at(x, 2), line1[x]);
    EXPECT_EQ(at(x, 3), line1[x]);
    EXPECT_EQ(at(x, 4), Black);
  }
  EXPECT_EQ(at(719, 398), White);
  EXPECT_EQ(at(719, 399), White);
  EXPECT_EQ(at(717, 399), Black);  // pixel 318
  EXPECT_EQ(at(719, 397), Black);  // line 198
}

// Mode 6: one bit per pixel, bit 7 leftmost, even lines from 0, odd lines
// from 2000h.
TEST_F(Render, Mode6BitsOnBothBanks) {
  screen->mode = video::ModeCga6;
  screen->memory[0x0000] = 0x80;                // line 0, pixel 0
  screen->memory[0x2000 + 79] = 0x01;           // line 1, pixel 639
  screen->memory[80 * 99 + 40] = 0x40;          // line 198, pixel 321
  screen->memory[0x2000 + 80 * 99 + 0] = 0xFF;  // line 199, pixels 0-7
  render();
  for (int y : {0, 1}) {
    EXPECT_EQ(at(0, y), White);
    EXPECT_EQ(at(1, y), Black);
    EXPECT_EQ(at(719, y), Black);
  }
  for (int y : {2, 3}) {
    EXPECT_EQ(at(0, y), Black);
    EXPECT_EQ(at(719, y), White);
    EXPECT_EQ(at(718, y), Black);
  }
  // Pixel 321 covers frame column 361 alone: (2x + 1) * 640 / 1440 = 321.
  for (int y : {396, 397}) {
    EXPECT_EQ(at(360, y), Black);
    EXPECT_EQ(at(361, y), White);
    EXPECT_EQ(at(362, y), Black);
  }
  // Pixels 0-7 of line 199 span frame columns 0..8 (pixel 7 reaches 8).
  for (int y : {398, 399})
    for (int x = 0; x < 12; ++x) EXPECT_EQ(at(x, y), x <= 8 ? White : Black) << x << "," << y;
}

// Nearest-neighbour widening shows every source pixel as whole frame
// columns, 2 or 3 of them in mode 4 and 1 or 2 in mode 6, with no blend.
struct WideningCase {
  uint8_t mode;
  uint8_t pattern;  // alternates neighbouring pixels
  int source_width;
  int min_run, max_run;
};

class Widening : public Render, public ::testing::WithParamInterface<WideningCase> {};

TEST_P(Widening, EverySourcePixelKeepsItsColumns) {
  const WideningCase& c = GetParam();
  screen->mode = c.mode;
  for (int y = 0; y < 200; ++y)
    for (int b = 0; b < 80; ++b)
      screen->memory[(y & 1 ? 0x2000 : 0) + 80 * (y / 2) + b] = c.pattern;
  render();
  for (int y = 0; y < FrameHeight; y += 57) {
    int runs = 0, run = 0;
    for (int x = 0; x < FrameWidth; ++x) {
      uint32_t p = at(x, y);
      ASSERT_TRUE(p == Black || p == White || p == Cyan || p == Magenta) << x;
      ++run;
      if (x + 1 == FrameWidth || at(x + 1, y) != p) {
        EXPECT_GE(run, c.min_run) << x;
        EXPECT_LE(run, c.max_run) << x;
        ++runs;
        run = 0;
      }
    }
    EXPECT_EQ(runs, c.source_width) << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Widening,
                         ::testing::Values(WideningCase{video::ModeCga4, 0x1B, 320, 2, 3},
                                           WideningCase{video::ModeCga4, 0xCC, 320, 2, 3},
                                           WideningCase{video::ModeCga6, 0xAA, 640, 1, 2}));

}  // namespace
