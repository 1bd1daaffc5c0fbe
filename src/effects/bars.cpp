// bars.cpp - the column bars and their two sprites.
//
// Everything is table reads and stores into the EffectCanvas: the phases,
// heights and speckle patterns are made once by init_bars, and the only
// state that changes from call to call is column_cursor.
#include "effects/bars.h"

#include "data/data.h"
#include "screen/text_screen.h"
#include "shell/random.h"

uint8_t BarPhase[40];
uint8_t BarHeight[40];
uint8_t BarPatternLit[512];
uint8_t BarPatternDim[512];
uint8_t column_cursor;

namespace {

constexpr uint8_t Pairs = 40;
constexpr uint8_t CentreColumn = 40;
constexpr uint16_t PatternBytes = 512;
constexpr uint8_t LitBits = 0x44;        // red foreground and background
constexpr uint8_t DimBits = 0x88;        // the two intensity bits: dark grey
constexpr uint16_t DimWindow = 0x30;     // phase bits that are 0 while dim
constexpr uint8_t CursorBackStep = 250;  // cursor moves by height - 6 (mod 256)
constexpr int16_t LayoutRows = 25;       // a bar is centred as on 25 rows
constexpr int16_t CanvasRows = 24;       // but the canvas has only 24
constexpr uint16_t CanvasColumns = 80;
constexpr uint8_t SpriteSize = 8;
constexpr uint8_t FigureRow = 8;
constexpr uint8_t FigureLeft = 20;  // leftmost column of the walk
constexpr uint8_t SightLeft = 5;    // leftmost column of the sweep
constexpr uint8_t SightRow = 9;     // the cross-hair's middle row
constexpr uint8_t WalkStep = 4;     // columns a frame

}  // namespace

// Phases fall from 255 by (v >> 6) a pair, heights grow by one every second
// pair; then the two 512-byte speckle patterns, lit then dim byte by byte.
void init_bars() {
  uint8_t v = 255;
  for (uint8_t i = 0; i < Pairs; ++i) {
    BarPhase[i] = v;
    BarHeight[i] = uint8_t((i >> 1) + 1);
    v = uint8_t(v - (v >> 6));
  }
  for (uint16_t j = 0; j < PatternBytes; ++j) {
    BarPatternLit[j] = uint8_t(random_draw() & LitBits);
    BarPatternDim[j] = uint8_t(random_draw() & DimBits);
  }
}

// The bars for count, then the figure (row 8, walking between columns 48
// and 20 in steps of 4, a frame each) and the cross-hair (sweeping between
// columns 65 and 5, bobbing through rows 5..12 on the sine table).  Only
// the low 8 bits of count matter to the layout.
void bars_effect(uint16_t count) {
  draw_bars(count);
  const uint8_t m = uint8_t((count & 0xFF) >> 2);  // the frame, 0..63
  const uint8_t walk = uint8_t(m & 7);
  const uint8_t figure_column =
      uint8_t(FigureLeft + WalkStep * ((m & 8) ? walk : uint8_t(7 - walk)));
  or_sprite(FigureRow, figure_column, FigureSprite);
  const uint8_t sweep = uint8_t(m & 15);
  const uint8_t sight_column =
      uint8_t(SightLeft + WalkStep * ((m & 16) ? sweep : uint8_t(15 - sweep)));
  const uint8_t sight_row = uint8_t(SightRow + (SineTable[32 * walk] >> 5));
  or_sprite(sight_row, sight_column, SightSprite);
}

// Pair i is lit when bits 4 and 5 of (count & FFh) + phase are not both 0,
// and then sets the height that the dim pairs after it use (1 before any).
// Each pair draws column 40 + i, then column 40 - i.
void draw_bars(uint16_t count) {
  uint8_t height = 1;
  for (uint8_t i = 0; i < Pairs; ++i) {
    const uint16_t t = uint16_t((count & 0xFF) + BarPhase[i]);
    const uint8_t* pattern = BarPatternDim;
    if (t & DimWindow) {
      height = BarHeight[i];
      pattern = BarPatternLit;
    }
    draw_column(uint8_t(CentreColumn + i), height, pattern);
    draw_column(uint8_t(CentreColumn - i), height, pattern);
  }
}

// (25 - height) / 2 blank rows, height pattern bytes from column_cursor on
// (the index does not wrap: at most 255 + 19), then as many blank rows as
// fit above row 24.  The cursor then moves by height - 6, wrapping at 256.
void draw_column(uint8_t column, uint8_t height, const uint8_t* pattern) {
  const int16_t blank = int16_t((LayoutRows - height) >> 1);
  uint8_t* cell = EffectCanvas + column;
  int16_t row = 0;
  for (; row < blank; ++row, cell += CanvasColumns) *cell = 0;
  for (uint16_t k = 0; k < height; ++k, ++row, cell += CanvasColumns)
    *cell = pattern[column_cursor + k];
  for (; row < CanvasRows && row < 2 * blank + height; ++row, cell += CanvasColumns) *cell = 0;
  column_cursor = uint8_t(column_cursor + height + CursorBackStep);
}

// ORs the 64 sprite bytes into the 8x8 cells from row, column on (00h
// leaves a cell as it is).  The callers keep the sprite inside the canvas.
void or_sprite(uint8_t row, uint8_t column, const uint8_t* sprite) {
  for (uint8_t r = 0; r < SpriteSize; ++r) {
    uint8_t* cell = EffectCanvas + CanvasColumns * (row + r) + column;
    for (uint8_t k = 0; k < SpriteSize; ++k)
      cell[k] = uint8_t(cell[k] | sprite[SpriteSize * r + k]);
  }
}
