// console.cpp - teletype output with the ANSI sequences of a DOS ANSI driver.
//
// Text goes to the cursor position of the 80x25 page with the current
// attribute; the cursor wraps at column 80 and the page scrolls up at the
// bottom.  Sequences understood, as ESC [ params letter: J (2 clears the page
// and homes the cursor), K (erase to end of line), H and f (position), A B C
// D (moves), s and u (save and restore), m (colours and intensity).  Others
// are read and ignored.  In the graphics modes output is dropped (the show
// prints nothing there) but the cursor still moves.
#include "devices/pc/console.h"

#include "devices/pc/pc.h"

namespace pc {
namespace {

constexpr int Columns = 80;
constexpr int Rows = 25;

int row = 0, column = 0;
int saved_row = 0, saved_column = 0;
uint8_t attribute = 0x07;

enum class Parse { Text, Escape, Sequence };
Parse state = Parse::Text;
int params[8];
int param_count = 0;

bool text_mode() { return video_mode() == video::ModeText; }

void put_cell(int r, int c, uint8_t ch, uint8_t attr) {
  uint32_t at = uint32_t(r * Columns + c) * 2;
  video_memory[at] = ch;
  video_memory[at + 1] = attr;
}

void scroll_up() {
  if (text_mode()) {
    for (int i = 0; i < (Rows - 1) * Columns * 2; ++i)
      video_memory[i] = video_memory[i + Columns * 2];
    for (int c = 0; c < Columns; ++c) put_cell(Rows - 1, c, ' ', attribute);
  }
}

void line_feed() {
  if (++row == Rows) {
    row = Rows - 1;
    scroll_up();
  }
}

void clear_page() {
  if (text_mode())
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Columns; ++c) put_cell(r, c, ' ', attribute);
  row = column = 0;
}

int param(int i, int fallback) { return i < param_count && params[i] > 0 ? params[i] : fallback; }

// ANSI colour numbers run red-green-blue upward; the adapter's bits are
// blue-green-red.
constexpr uint8_t AnsiToAdapter[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void select_graphic_rendition() {
  if (param_count == 0) {
    attribute = 0x07;
    return;
  }
  for (int i = 0; i < param_count; ++i) {
    int p = params[i];
    if (p == 0)
      attribute = 0x07;
    else if (p == 1)
      attribute |= 0x08;
    else if (p == 5)
      attribute |= 0x80;
    else if (p == 7)
      attribute = uint8_t((attribute & 0x88) | (attribute & 0x07) << 4 | (attribute & 0x70) >> 4);
    else if (p == 8)
      attribute = uint8_t((attribute & 0xF0) | (attribute >> 4 & 0x07));
    else if (p >= 30 && p <= 37)
      attribute = uint8_t((attribute & 0xF8) | AnsiToAdapter[p - 30]);
    else if (p >= 40 && p <= 47)
      attribute = uint8_t((attribute & 0x8F) | AnsiToAdapter[p - 40] << 4);
  }
}

void finish_sequence(uint8_t letter) {
  switch (letter) {
    case 'J':
      if (param(0, 0) == 2) clear_page();
      break;
    case 'K':
      if (text_mode())
        for (int c = column; c < Columns; ++c) put_cell(row, c, ' ', attribute);
      break;
    case 'H':
    case 'f':
      row = param(0, 1) - 1;
      column = param(1, 1) - 1;
      if (row >= Rows) row = Rows - 1;
      if (column >= Columns) column = Columns - 1;
      break;
    case 'A': row = row - param(0, 1) < 0 ? 0 : row - param(0, 1); break;
    case 'B': row = row + param(0, 1) >= Rows ? Rows - 1 : row + param(0, 1); break;
    case 'C': column = column + param(0, 1) >= Columns ? Columns - 1 : column + param(0, 1); break;
    case 'D': column = column - param(0, 1) < 0 ? 0 : column - param(0, 1); break;
    case 's':
      saved_row = row;
      saved_column = column;
      break;
    case 'u':
      row = saved_row;
      column = saved_column;
      break;
    case 'm': select_graphic_rendition(); break;
    default: break;
  }
}

}  // namespace

void console_reset() {
  row = column = saved_row = saved_column = 0;
  attribute = 0x07;
  state = Parse::Text;
}

void console_home() { row = column = 0; }

void console_cursor(uint8_t& r, uint8_t& c) {
  r = uint8_t(row);
  c = uint8_t(column);
}

void console_write(uint8_t byte) {
  switch (state) {
    case Parse::Escape:
      if (byte == '[') {
        state = Parse::Sequence;
        param_count = 0;
        params[0] = 0;
      } else {
        state = Parse::Text;
      }
      return;
    case Parse::Sequence:
      if (byte >= '0' && byte <= '9') {
        if (param_count == 0) param_count = 1;
        int& p = params[param_count - 1];
        if (p < 1000) p = p * 10 + (byte - '0');
      } else if (byte == ';') {
        if (param_count == 0) param_count = 1;
        if (param_count < 8) params[param_count++] = 0;
      } else if (byte >= 0x40 && byte <= 0x7E) {
        finish_sequence(byte);
        state = Parse::Text;
      } else if (byte != '?' && byte != '=') {
        state = Parse::Text;  // not a sequence after all
      }
      return;
    case Parse::Text: break;
  }
  switch (byte) {
    case 27: state = Parse::Escape; return;
    case '\r': column = 0; return;
    case '\n': line_feed(); return;
    case '\b':
      if (column > 0) --column;
      return;
    case '\a': return;
    case '\t':
      do console_write(' ');
      while (column % 8 != 0);
      return;
    default: break;
  }
  if (text_mode()) put_cell(row, column, byte, attribute);
  if (++column == Columns) {
    column = 0;
    line_feed();
  }
}

}  // namespace pc
