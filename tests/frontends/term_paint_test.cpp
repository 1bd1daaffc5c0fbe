// Terminal updates, checked by playing them into a small model terminal.
#include "program/terminal/term_paint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "devices/cp437/cp437.h"
#include "devices/video/gentle.h"
#include "devices/video/render.h"

namespace {

using frontend::ColourDepth;
using frontend::TermPainter;

// What a terminal shows after the bytes it was sent: it understands cursor
// position (H), cursor forward (C), colours (m: 0, 38/48 with 2;r;g;b or
// 5;n), private modes (ignored) and UTF-8 text; anything else, or text past
// the right margin, fails the test.
struct ModelTerminal {
  struct Cell {
    char32_t ch = U'?';
    int64_t fg = -2, bg = -2;  // -2: never written; -1: the default colour
  };
  int columns, rows;
  std::vector<Cell> cells;
  int row = 0, column = 0;
  int64_t fg = -1, bg = -1;
  int synchronized_depth = 0;

  ModelTerminal(int c, int r) : columns(c), rows(r), cells(std::size_t(c * r)) {}
  Cell& at(int r, int c) { return cells[std::size_t(r * columns + c)]; }

  void play(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
      unsigned char b = uint8_t(s[i]);
      if (b == 0x1b) {
        ASSERT_LT(i + 1, s.size());
        ASSERT_EQ(s[i + 1], '[');
        std::size_t j = i + 2;
        bool priv = j < s.size() && s[j] == '?';
        if (priv) ++j;
        std::vector<int> params;
        int v = -1;
        for (; j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';'); ++j) {
          if (s[j] == ';') {
            params.push_back(v);
            v = -1;
          } else {
            v = (v < 0 ? 0 : v * 10) + (s[j] - '0');
          }
        }
        params.push_back(v);
        ASSERT_LT(j, s.size());
        control(priv, params, s[j]);
        i = j + 1;
        continue;
      }
      ASSERT_GE(b, 0x20) << "a control byte in the text";
      int more = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
      char32_t cp = more == 0 ? b : b & (0x3F >> more);
      for (int k = 1; k <= more; ++k) cp = cp << 6 | (uint8_t(s[i + std::size_t(k)]) & 0x3F);
      i += std::size_t(more) + 1;
      ASSERT_LT(column, columns) << "text past the right margin";
      at(row, column) = Cell{cp, fg, bg};
      ++column;
    }
  }

  void control(bool priv, const std::vector<int>& p, char final_byte) {
    if (priv) {
      ASSERT_EQ(p.size(), 1u);
      ASSERT_EQ(p[0], 2026);
      synchronized_depth += final_byte == 'h' ? 1 : -1;
      return;
    }
    switch (final_byte) {
      case 'H':
        row = (p[0] < 1 ? 1 : p[0]) - 1;
        column = (p.size() > 1 && p[1] > 0 ? p[1] : 1) - 1;
        ASSERT_LT(row, rows);
        ASSERT_LT(column, columns);
        break;
      case 'C': column += p[0] < 1 ? 1 : p[0]; break;
      case 'm':
        for (std::size_t k = 0; k < p.size(); ++k) {
          int code = p[k] < 0 ? 0 : p[k];
          if (code == 0) {
            fg = bg = -1;
          } else if (code == 38 || code == 48) {
            int64_t& target = code == 38 ? fg : bg;
            ASSERT_LT(k + 1, p.size());
            if (p[k + 1] == 2) {
              ASSERT_LT(k + 4, p.size());
              target = int64_t(p[k + 2]) << 16 | int64_t(p[k + 3]) << 8 | p[k + 4];
              k += 4;
            } else {
              ASSERT_EQ(p[k + 1], 5);
              ASSERT_LT(k + 2, p.size());
              target = p[k + 2];
              k += 2;
            }
          } else {
            FAIL() << "colour code " << code;
          }
        }
        break;
      default: FAIL() << "sequence " << final_byte;
    }
  }
};

// A page of random cells; bright backgrounds on.
std::unique_ptr<video::Screen> random_text_screen(uint32_t seed) {
  auto s = std::make_unique<video::Screen>();
  std::memset(s.get(), 0, sizeof *s);
  s->mode = video::ModeText;
  s->bright_background = true;
  std::mt19937 rng(seed);
  for (int i = 0; i < 4000; ++i) s->memory[i] = uint8_t(rng());
  return s;
}

// Checks that the model shows the page's cells at (top, left), with the
// colours the page asks for (where the glyph shows them).
void expect_shows_page(ModelTerminal& t, const video::Screen& s, int top, int left,
                       ColourDepth depth) {
  int wrong = 0;
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      uint8_t ch = s.memory[2 * (r * 80 + c)], attr = s.memory[2 * (r * 80 + c) + 1];
      const ModelTerminal::Cell& got = t.at(top + r, left + c);
      char32_t glyph = cp437_to_unicode(ch);
      int64_t fg = TermPainter::colour_key(video::TextPalette[attr & 15], depth);
      int64_t bg = TermPainter::colour_key(video::TextPalette[attr >> 4], depth);
      bool ok = got.ch == glyph && (glyph == U' ' || got.fg == fg) &&
                (glyph == U'\u2588' || got.bg == bg);
      if (!ok && ++wrong < 5) ADD_FAILURE() << "cell " << r << "," << c;
    }
  EXPECT_EQ(wrong, 0);
}

TEST(TermPainter, FirstUpdateDrawsThePageCentred) {
  for (ColourDepth depth : {ColourDepth::True, ColourDepth::Indexed256}) {
    auto s = random_text_screen(1);
    TermPainter p;
    p.configure(84, 27, depth, true);
    std::string out;
    p.paint(*s, true, out);
    ModelTerminal t(84, 27);
    t.play(out);
    expect_shows_page(t, *s, 1, 2, depth);
    EXPECT_EQ(t.synchronized_depth, 0);
    EXPECT_EQ(out.rfind("\x1b[?2026h", 0), 0u);  // the update opens synchronized output
    // The border is black.
    EXPECT_EQ(t.at(0, 0).ch, U' ');
    EXPECT_EQ(t.at(0, 0).bg, int64_t(TermPainter::colour_key(0, depth)));
    EXPECT_EQ(t.at(26, 83).ch, U' ');
  }
}

TEST(TermPainter, LaterUpdatesWriteOnlyWhatChanged) {
  auto s = random_text_screen(2);
  TermPainter p;
  p.configure(80, 25, ColourDepth::True, false);
  ModelTerminal t(80, 25);
  std::string out;
  p.paint(*s, true, out);
  t.play(out);

  out.clear();
  p.paint(*s, true, out);
  EXPECT_TRUE(out.empty()) << "an unchanged screen costs nothing";

  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    int changed = 1 + int(rng() % 40);
    for (int k = 0; k < changed; ++k) s->memory[rng() % 4000] = uint8_t(rng());
    out.clear();
    p.paint(*s, true, out);
    t.play(out);
    expect_shows_page(t, *s, 0, 0, ColourDepth::True);
    // A cell costs at most a move, one colour change and a character.
    EXPECT_LE(out.size(), std::size_t(changed) * 48) << "round " << round;
  }
}

TEST(TermPainter, InvalidateRewritesEverything) {
  auto s = random_text_screen(3);
  TermPainter p;
  p.configure(80, 25, ColourDepth::True, false);
  std::string first, again;
  p.paint(*s, true, first);
  p.invalidate();
  p.paint(*s, true, again);
  ModelTerminal t(80, 25);
  t.play(again);
  expect_shows_page(t, *s, 0, 0, ColourDepth::True);
}

TEST(TermPainter, BlinkingAndBrightBackgrounds) {
  auto s = random_text_screen(4);
  std::memset(s->memory, 0, 4000);
  s->memory[0] = 'A';
  s->memory[1] = 0x9E;  // bit 7, background 1, foreground 14
  for (bool bright : {false, true}) {
    s->bright_background = bright;
    EXPECT_EQ(TermPainter::has_blinking_cells(*s), !bright);
    for (bool phase : {true, false}) {
      TermPainter p;
      p.configure(80, 25, ColourDepth::True, false);
      std::string out;
      p.paint(*s, phase, out);
      ModelTerminal t(80, 25);
      t.play(out);
      bool hidden = !bright && !phase;
      EXPECT_EQ(t.at(0, 0).ch, hidden ? U' ' : U'A') << bright << phase;
      EXPECT_EQ(t.at(0, 0).bg, int64_t(video::TextPalette[bright ? 9 : 1]));
      if (!hidden) {
        EXPECT_EQ(t.at(0, 0).fg, int64_t(video::TextPalette[14]));
      }
    }
  }
}

TEST(TermPainter, NearestOf256Colours) {
  struct Case {
    uint32_t rgb, index;
  } const cases[] = {
      {0x000000, 16},  {0xFFFFFF, 231}, {0xAA00AA, 127},
      {0x555555, 240}, {0x0000AA, 19},  {0x5555FF, 63},  // 95,95,255 in the cube beats the greys
  };
  for (const Case& c : cases)
    EXPECT_EQ(TermPainter::colour_key(c.rgb, ColourDepth::Indexed256), c.index)
        << std::hex << c.rgb;
  EXPECT_EQ(TermPainter::colour_key(0x123456, ColourDepth::True), 0x123456u);
}

// A CGA screen in mode m with every pixel of line y and column x given by
// pixel(x, y).
template <class F>
std::unique_ptr<video::Screen> cga_screen(uint8_t mode, F pixel) {
  auto s = std::make_unique<video::Screen>();
  std::memset(s.get(), 0, sizeof *s);
  s->mode = mode;
  int width = mode == video::ModeCga6 ? 640 : 320, bits = mode == video::ModeCga6 ? 1 : 2;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t at = (y & 1 ? 0x2000u : 0u) + uint32_t(80 * (y >> 1)) + uint32_t(x * bits / 8);
      int shift = 8 - bits - (x * bits) % 8;
      s->memory[at] = uint8_t(s->memory[at] | (pixel(x, y) << shift));
    }
  return s;
}

// Mode 6 at 80 x 25: the area is 66 x 25 cells from column 7, each cell
// over 640 / 66 x 8 picture pixels.  A picture that lights whole parts of
// cells: the quarters (the blocks' 2 x 2) or the sixths (sextants' 2 x 3)
// of each cell given by pattern(column, row); each cell is the glyph of
// its pattern in white on black.
template <class F>
std::unique_ptr<video::Screen> cells_picture(int parts_down, F pattern) {
  return cga_screen(video::ModeCga6, [&](int x, int y) {
    int c = x * 66 / 640, r = y / 8;
    int part_x = (x * 66 * 2 / 640) % 2, part_y = (y * parts_down / 8) % parts_down;
    return pattern(c, r) >> (part_y * 2 + part_x) & 1;
  });
}

TEST(TermPainter, Mode6CellsTakeTheQuadrantOrBlockThatFits) {
  // Cell (c, r) shows pattern (c + r) % 16: bit 0 top left, 1 top right,
  // 2 bottom left, 3 bottom right.
  constexpr char32_t Quadrants[16] = {
      U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
      U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588'};
  auto s = cells_picture(2, [](int c, int r) { return (c + r) % 16; });
  TermPainter p;
  p.configure(80, 25, ColourDepth::True, false);
  std::string out;
  p.paint(*s, true, out);
  ModelTerminal t(80, 25);
  t.play(out);
  // libchafa samples each cell on a grid of its own, so a cell's edge can
  // land a little beside the picture's: nearly all cells, in nearly white
  // and nearly black.
  int right = 0;
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 66; ++c) {
      const ModelTerminal::Cell& got = t.at(r, 7 + c);
      int pattern = (c + r) % 16;
      auto light = [](int64_t rgb) { return rgb >= 0 && (rgb & 0xFF) >= 0xC0; };
      auto dark = [](int64_t rgb) { return rgb >= 0 && (rgb & 0xFF) <= 0x30; };
      // The glyph, or its inverse in swapped colours (libchafa's choice).
      bool same = got.ch == Quadrants[pattern] && (pattern == 0 || light(got.fg)) &&
                  (pattern == 15 || dark(got.bg));
      bool inverse = got.ch == Quadrants[15 - pattern] && (pattern == 15 || dark(got.fg)) &&
                     (pattern == 0 || light(got.bg));
      right += same || inverse;
    }
  EXPECT_GE(right, 66 * 25 * 8 / 10);
  EXPECT_EQ(t.at(3, 6).ch, U' ');  // outside the area: black
  EXPECT_EQ(t.at(3, 6).bg, 0);
  EXPECT_EQ(t.at(3, 73).bg, 0);
}

// With sextants the cells take 2 x 3 patterns; without, a sextant's
// pattern comes out as some other glyph.
TEST(TermPainter, Mode6CellsTakeSextantsWhereAsked) {
  // Patterns of one lit sixth each, in turn (the six-bit pattern's bit).
  auto s = cells_picture(3, [](int c, int r) { return 1 << ((c + r) % 6); });
  for (bool sextants : {true, false}) {
    TermPainter p;
    p.configure(80, 25, ColourDepth::True, false);
    p.set_symbols(sextants ? frontend::SymbolsSextants : frontend::SymbolsBlocks);
    std::string out;
    p.paint(*s, true, out);
    ModelTerminal t(80, 25);
    t.play(out);
    int exact = 0;
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 66; ++c) {
        int pattern = 1 << ((c + r) % 6);
        // U+1FB00.. in the order of the pattern, without the two halves.
        char32_t sextant = char32_t(0x1FB00 + pattern - 1 - (pattern > 0x15) - (pattern > 0x2A));
        exact += t.at(r, 7 + c).ch == sextant && (t.at(r, 7 + c).fg & 0xFF) >= 0xC0;
      }
    if (sextants)
      EXPECT_GE(exact, 66 * 25 / 2);
    else
      EXPECT_EQ(exact, 0);
  }
}

// A mix below 1 paints colours that part of the way, in linear light, from
// what was painted last; the next paint is whole again.
TEST(TermPainter, MixSoftensTheNextPaint) {
  auto black = std::make_unique<video::Screen>();
  std::memset(black.get(), 0, sizeof *black);
  black->mode = video::ModeText;
  auto white = std::make_unique<video::Screen>(*black);
  for (int i = 0; i < 2000; ++i) {
    black->memory[2 * i] = white->memory[2 * i] = ' ';
    white->memory[2 * i + 1] = 0x70;  // light grey background
  }
  TermPainter p;
  p.configure(80, 25, ColourDepth::True, false);
  ModelTerminal t(80, 25);
  std::string out;
  p.paint(*black, true, out);
  t.play(out);
  EXPECT_EQ(t.at(5, 5).bg, 0);
  out.clear();
  p.set_mix(0.25);
  p.paint(*white, true, out);
  t.play(out);
  uint32_t grey = video::TextPalette[7];
  double y = video::relative_luminance(uint32_t(t.at(5, 5).bg));
  EXPECT_NEAR(y, 0.25 * video::relative_luminance(grey), 0.01);
  out.clear();
  p.paint(*white, true, out);
  t.play(out);
  EXPECT_EQ(t.at(5, 5).bg, int64_t(grey));
}

// The mean colour a cell shows: its two colours by the part of the cell
// the glyph covers.
int64_t flat_colour(const ModelTerminal::Cell& c) {
  double cover = frontend::glyph_coverage(c.ch);
  if (cover > 0 && c.fg < 0) return -1;
  if (cover < 1 && c.bg < 0) return -1;
  int64_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    double f = cover > 0 ? double(c.fg >> shift & 0xFF) : 0;
    double b = cover < 1 ? double(c.bg >> shift & 0xFF) : 0;
    out |= int64_t(std::lround(cover * f + (1 - cover) * b)) << shift;
  }
  return out;
}

bool near(int64_t got, uint32_t want) {
  if (got < 0) return false;
  for (int shift = 0; shift <= 16; shift += 8)
    if (std::abs(int(got >> shift & 0xFF) - int(want >> shift & 0xFF)) > 16) return false;
  return true;
}

TEST(TermPainter, Mode4CellsTakeThePicturesColours) {
  // Top half of the picture cyan (1), bottom half magenta (2).
  auto s = cga_screen(video::ModeCga4, [](int, int y) { return y < 100 ? 1 : 2; });
  TermPainter p;
  p.configure(80, 25, ColourDepth::True, false);  // area 66 x 25 from column 7
  std::string out;
  p.paint(*s, true, out);
  ModelTerminal t(80, 25);
  t.play(out);
  EXPECT_TRUE(near(flat_colour(t.at(0, 7)), video::Cga4Palette[1]));
  EXPECT_TRUE(near(flat_colour(t.at(24, 72)), video::Cga4Palette[2]));
  EXPECT_EQ(flat_colour(t.at(24, 73)), 0);  // outside: black

  // Alternate lines cyan and white, finer than a cell: the cells show
  // their mean.
  auto stripes = cga_screen(video::ModeCga4, [](int, int y) { return y & 1 ? 3 : 1; });
  out.clear();
  p.paint(*stripes, true, out);
  t.play(out);
  uint32_t cyan = video::Cga4Palette[1], white = video::Cga4Palette[3];
  auto mean = [&](int shift) { return ((cyan >> shift & 0xFF) + (white >> shift & 0xFF) + 1) / 2; };
  uint32_t expected = mean(16) << 16 | mean(8) << 8 | mean(0);
  EXPECT_TRUE(near(flat_colour(t.at(10, 10)), expected))
      << std::hex << uint32_t(t.at(10, 10).ch) << " " << t.at(10, 10).fg << " " << t.at(10, 10).bg;
}

}  // namespace

namespace {

// Where the terminal shows pixels, a CGA screen goes out as one picture
// (sixel: DCS ... q; kitty: APC G) at the top left of its area, a row
// short of the bottom, and only when it changes; a text page after it
// takes the picture away (kitty deletes it; sixels are cleared with the
// screen) and is written whole.
// The bytes without the pictures' strings (DCS and APC, to ST) and screen
// clears, for the model terminal.
std::string without_pictures(std::string s) {
  for (const char* start : {"\x1bP", "\x1b_"})
    for (std::size_t at; (at = s.find(start)) != std::string::npos;)
      s.erase(at, s.find("\x1b\\", at) + 2 - at);
  for (std::size_t at; (at = s.find("\x1b[2J")) != std::string::npos;) s.erase(at, 4);
  return s;
}

TEST(TermPainter, CgaPicturesAsPixelsWhereTheTerminalShowsThem) {
  auto banner = cga_screen(video::ModeCga6, [](int x, int y) { return x / 64 % 2 && y > 40; });
  auto page = random_text_screen(7);
  struct Case {
    frontend::PixelKind kind;
    const char* begins;  // the picture's sequence
    const char* goes;    // what takes it away
  } cases[] = {{frontend::PixelKind::Sixel, "\x1bP", "\x1b[2J"},
               {frontend::PixelKind::Kitty, "\x1b_G", "\x1b_Ga=d\x1b\\"}};
  for (const Case& c : cases) {
    TermPainter p;
    p.configure(80, 25, ColourDepth::True, false);
    p.set_pixels(c.kind, 10, 20, false);
    std::string out;
    p.paint(*banner, true, out);
    // The area: 64 x 24 cells from column 8 (row 1, column 9 on the wire).
    std::size_t at = out.find("\x1b[1;9H");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(out.compare(at + 6, std::strlen(c.begins), c.begins), 0);
    std::string again;
    p.paint(*banner, true, again);
    EXPECT_EQ(again, "") << "the same picture is not sent again";
    std::string text;
    p.paint(*page, true, text);
    EXPECT_NE(text.find(c.goes), std::string::npos);
    EXPECT_EQ(text.find(c.begins == std::string("\x1bP") ? "\x1bP" : "\x1b_Ga=T"),
              std::string::npos);
    ModelTerminal t(80, 25);
    t.play(without_pictures(out + text));
    expect_shows_page(t, *page, 0, 0, ColourDepth::True);
  }
  // Without pixels the same screen is cells.
  TermPainter cells;
  cells.configure(80, 25, ColourDepth::True, false);
  std::string out;
  cells.paint(*banner, true, out);
  EXPECT_EQ(out.find("\x1bP"), std::string::npos);
  EXPECT_EQ(out.find("\x1b_G"), std::string::npos);
}

}  // namespace
