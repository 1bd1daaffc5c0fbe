// console.cpp - the teletype of the browser machine's DOS console.
#include "machines/browser/console.h"

#include "boundary/machine.h"
#include "machines/browser/browser.h"

namespace browser {
namespace {

constexpr int Columns = 80;
constexpr int Rows = 25;
constexpr uint8_t Blank = ' ';
constexpr uint8_t LightGrey = 0x07;  // the attribute DOS writes text in
constexpr uint8_t Escape = 27;

int row = 0;
int column = 0;

// Where the console stands in the middle of ESC [ ... letter.
enum class Parse : uint8_t { Text, Escape, Sequence };
Parse state = Parse::Text;
int first_param = 0;  // the first number of a sequence (0 when none)
int param_index = 0;  // which number is being read

bool text_mode() { return adapter_mode() == ModeText; }

void put_cell(int r, int c, uint8_t ch) {
  uint32_t at = uint32_t(r * Columns + c) * 2;
  video_memory[at] = ch;
  video_memory[at + 1] = LightGrey;
}

void clear_page() {
  if (text_mode())
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Columns; ++c) put_cell(r, c, Blank);
  row = column = 0;
}

// Line feed: the next row, the page moving up one row under the last.
void line_feed() {
  if (++row < Rows) return;
  row = Rows - 1;
  if (!text_mode()) return;
  for (int i = 0; i < (Rows - 1) * Columns * 2; ++i)
    video_memory[i] = video_memory[i + Columns * 2];
  for (int c = 0; c < Columns; ++c) put_cell(Rows - 1, c, Blank);
}

// One byte inside ESC [ ...: digits and semicolons are parameters; any
// other byte ends the sequence (a final letter, or a byte that makes it no
// sequence at all), and only "2J" does anything.
void sequence_byte(uint8_t byte) {
  if (byte >= '0' && byte <= '9') {
    if (param_index == 0 && first_param < 1000) first_param = first_param * 10 + (byte - '0');
    return;
  }
  if (byte == ';') {
    ++param_index;
    return;
  }
  if (byte == 'J' && first_param == 2) clear_page();
  state = Parse::Text;
}

}  // namespace

void console_reset() {
  row = column = 0;
  state = Parse::Text;
}

void console_home() { row = column = 0; }

uint8_t console_row() { return uint8_t(row); }
uint8_t console_column() { return uint8_t(column); }

void console_write(uint8_t byte) {
  if (state == Parse::Escape) {
    state = byte == '[' ? Parse::Sequence : Parse::Text;
    first_param = param_index = 0;
    return;
  }
  if (state == Parse::Sequence) {
    sequence_byte(byte);
    return;
  }
  switch (byte) {
    case Escape: state = Parse::Escape; return;
    case '\r': column = 0; return;
    case '\n': line_feed(); return;
    case '\b':
      if (column > 0) --column;
      return;
    default: break;
  }
  if (text_mode()) put_cell(row, column, byte);
  if (++column == Columns) {
    column = 0;
    line_feed();
  }
}

}  // namespace browser
