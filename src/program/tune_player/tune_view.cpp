// tune_view.cpp - drawing the tune player's page.
#include "program/tune_player/tune_view.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace frontend {
namespace {

constexpr int Columns = 80, Rows = 25;
constexpr int Channels = 9;
constexpr int PatternLines = 64;

// Attributes (background in the high nibble, foreground in the low one) in
// the text palette: the title bar white on blue, labels light grey, values
// white, the channel heads cyan, the line that plays yellow on blue, other
// pattern lines light grey with their numbers dark grey, level bars green.
constexpr uint8_t TitleAttr = 0x1F;
constexpr uint8_t LabelAttr = 0x07;
constexpr uint8_t ValueAttr = 0x0F;
constexpr uint8_t HeadAttr = 0x03;
constexpr uint8_t PlayingAttr = 0x1E;
constexpr uint8_t LineAttr = 0x07;
constexpr uint8_t NumberAttr = 0x08;
constexpr uint8_t BarAttr = 0x0A;
constexpr uint8_t PausedAttr = 0x4F;  // white on red

// Rows of the page (see tune_view.h).
constexpr int TitleRow = 0, KeysRow = 2, PositionRow = 3, HeadRow = 5, NoteRow = 6, BarRow = 7;
constexpr int FirstPatternRow = 9, PatternRows = 15;
// Columns: the line number, then a cell of eight columns per channel.
constexpr int CellLeft = 4, CellWidth = 8;

// CP437 characters: the lower half block and the middle dot.
constexpr char LowerHalf = char(0xDC);
constexpr char Dot = char(0xFA);

// RAD's twelve note names, note 1 (C sharp) to note 12 (C, an octave up).
constexpr char NoteNames[12][3] = {{'C', '#'}, {'D', '-'}, {'D', '#'}, {'E', '-'},
                                   {'F', '-'}, {'F', '#'}, {'G', '-'}, {'G', '#'},
                                   {'A', '-'}, {'A', '#'}, {'B', '-'}, {'C', '-'}};
// The OPL2 frequency numbers of notes 1..12 in their block.
constexpr uint16_t NoteFrequencies[12] = {363, 385, 408, 432, 458, 485,
                                          514, 544, 577, 611, 647, 686};
constexpr uint8_t KeyOffNote = 15;
constexpr uint8_t KeyOnBit = 0x20;

// RAD 1.0 pattern data: a line record starts with its line number (bit 7
// on the last record); each channel entry is the channel (bit 7 on the
// last entry), the note byte (bit 7 the instrument's bit 4), the
// instrument's low bits and the effect, and a parameter byte when the
// effect is not 0.
constexpr uint8_t LastFlag = 0x80;
constexpr uint8_t NumberBits = 0x3F;
constexpr uint8_t ChannelBits = 0x0F;

struct Entry {
  bool present = false;
  uint8_t note = 0, octave = 0, instrument = 0, effect = 0, parameter = 0;
};

class Page {
 public:
  explicit Page(uint8_t* bytes) : bytes_(bytes) {}
  void clear() {
    for (int i = 0; i < Columns * Rows; ++i) {
      bytes_[2 * i] = ' ';
      bytes_[2 * i + 1] = LabelAttr;
    }
  }
  void fill(int row, uint8_t attr) {
    for (int c = 0; c < Columns; ++c) put(row, c, ' ', attr);
  }
  void put(int row, int column, char ch, uint8_t attr) {
    if (row < 0 || row >= Rows || column < 0 || column >= Columns) return;
    bytes_[2 * (row * Columns + column)] = uint8_t(ch);
    bytes_[2 * (row * Columns + column) + 1] = attr;
  }
  // Writes text from column on; returns the column after it.
  int text(int row, int column, const char* s, uint8_t attr) {
    for (; *s; ++s) put(row, column++, *s, attr);
    return column;
  }

 private:
  uint8_t* bytes_;
};

// The entries of pattern n on each line, from the tune's bytes; a record or
// entry that does not fit inside the bytes ends the pattern.
void decode_pattern(const TuneBytes& t, int n, Entry lines[PatternLines][Channels]) {
  if (n < 0 || !t.bytes) return;
  uint32_t word = uint32_t(t.pattern_table) + 2u * uint32_t(n);
  if (word + 1 >= t.length) return;
  uint32_t pos = uint32_t(t.bytes[word] | t.bytes[word + 1] << 8);
  if (pos == 0) return;
  while (pos < t.length) {
    uint8_t line_byte = t.bytes[pos++];
    int line = line_byte & NumberBits;
    for (;;) {
      if (pos + 3 > t.length) return;
      uint8_t channel = t.bytes[pos], note = t.bytes[pos + 1], ie = t.bytes[pos + 2];
      pos += 3;
      uint8_t parameter = 0;
      if (ie & 0x0F) {
        if (pos >= t.length) return;
        parameter = t.bytes[pos++];
      }
      int k = channel & ChannelBits;
      if (k < Channels && line < PatternLines) {
        Entry& e = lines[line][k];
        e.present = true;
        e.note = note & 0x0F;
        e.octave = note >> 4 & 7;
        e.instrument = uint8_t((note & 0x80) >> 3 | ie >> 4);
        e.effect = ie & 0x0F;
        e.parameter = parameter;
      }
      if (channel & LastFlag) break;
    }
    if (line_byte & LastFlag) return;
  }
}

char hex_digit(int v) { return "0123456789ABCDEF"[v & 15]; }

// A pattern cell: "C#4 1F3" - note, instrument in two hexadecimal digits,
// effect; dots for a missing note, blanks for a missing instrument or
// effect, so that a quiet channel reads as a column of dots.
void draw_cell(Page& page, int row, int column, const Entry& e, uint8_t attr) {
  char note[3] = {Dot, Dot, Dot};
  if (e.present && e.note != 0) note_name(e.note, e.octave, note);
  for (int i = 0; i < 3; ++i) page.put(row, column + i, note[i], attr);
  bool instrument = e.present && e.instrument != 0;
  page.put(row, column + 4, instrument ? hex_digit(e.instrument >> 4) : ' ', attr);
  page.put(row, column + 5, instrument ? hex_digit(e.instrument) : ' ', attr);
  page.put(row, column + 6, e.present && e.effect ? hex_digit(e.effect) : ' ', attr);
}

void draw_position(Page& page, const TunePosition& p) {
  char text[96];
  int c = page.text(PositionRow, 1, "Order ", LabelAttr);
  std::snprintf(text, sizeof text, "%3u/%u", unsigned(p.order), unsigned(p.order_count));
  c = page.text(PositionRow, c, text, ValueAttr);
  c = page.text(PositionRow, c + 3, "Pattern ", LabelAttr);
  if (p.pattern >= 0)
    std::snprintf(text, sizeof text, "%2d", p.pattern);
  else
    std::snprintf(text, sizeof text, "--");
  c = page.text(PositionRow, c, text, ValueAttr);
  c = page.text(PositionRow, c + 3, "Line ", LabelAttr);
  if (p.line >= 0)
    std::snprintf(text, sizeof text, "%2d", p.line);
  else
    std::snprintf(text, sizeof text, "--");
  c = page.text(PositionRow, c, text, ValueAttr);
  c = page.text(PositionRow, c + 3, "Speed ", LabelAttr);
  std::snprintf(text, sizeof text, "%d", p.speed == 0 ? 256 : p.speed);
  c = page.text(PositionRow, c, text, ValueAttr);
  c = page.text(PositionRow, c + 3, "Time ", LabelAttr);
  long tenths = long(p.seconds * 10);
  std::snprintf(text, sizeof text, "%ld:%02ld.%ld", tenths / 600, tenths / 10 % 60, tenths % 10);
  c = page.text(PositionRow, c, text, ValueAttr);
  if (p.paused) page.text(PositionRow, c + 3, "PAUSED", PausedAttr);
}

void draw_channels(Page& page, const TunePosition& p) {
  for (int k = 0; k < Channels; ++k) {
    int column = CellLeft + k * CellWidth;
    char head[8];
    std::snprintf(head, sizeof head, "Ch %d", k + 1);
    page.text(HeadRow, column, head, HeadAttr);
    char note[3];
    sounding_note(p.freq_high[k], p.freq_low[k], note);
    bool on = p.freq_high[k] & KeyOnBit;
    for (int i = 0; i < 3; ++i) page.put(NoteRow, column + i, note[i], on ? ValueAttr : NumberAttr);
    // The level as a bar of up to seven half blocks, one for each nine steps.
    int bar = on ? (p.level[k] + 8) / 9 : 0;
    for (int i = 0; i < 7; ++i) page.put(BarRow, column + i, i < bar ? LowerHalf : ' ', BarAttr);
  }
}

void draw_pattern(Page& page, const TunePosition& p, const TuneBytes& t) {
  static Entry lines[PatternLines][Channels];
  for (auto& line : lines)
    for (Entry& e : line) e = Entry{};
  decode_pattern(t, p.pattern, lines);
  int centre = p.line < 0 ? 0 : p.line;
  int middle = FirstPatternRow + PatternRows / 2;
  for (int r = 0; r < PatternRows; ++r) {
    int row = FirstPatternRow + r;
    int line = centre + row - middle;
    bool playing = row == middle && p.line >= 0;
    if (playing) page.fill(row, PlayingAttr);
    if (line < 0 || line >= PatternLines) continue;
    char number[4];
    std::snprintf(number, sizeof number, "%02d", line);
    page.text(row, 1, number, playing ? PlayingAttr : NumberAttr);
    for (int k = 0; k < Channels; ++k)
      draw_cell(page, row, CellLeft + k * CellWidth, lines[line][k],
                playing ? PlayingAttr : LineAttr);
  }
}

}  // namespace

void note_name(uint8_t note, uint8_t octave, char out[3]) {
  if (note == KeyOffNote) {
    std::memcpy(out, "OFF", 3);
  } else if (note >= 1 && note <= 12) {
    out[0] = NoteNames[note - 1][0];
    out[1] = NoteNames[note - 1][1];
    out[2] = char('0' + (octave + (note == 12 ? 1 : 0)) % 10);
  } else {
    std::memcpy(out, "---", 3);
  }
}

void sounding_note(uint8_t freq_high, uint8_t freq_low, char out[3]) {
  if (!(freq_high & KeyOnBit)) {
    out[0] = out[1] = out[2] = Dot;
    return;
  }
  int block = freq_high >> 2 & 7;
  int f = (freq_high & 3) << 8 | freq_low;
  int best = 0;
  for (int i = 1; i < 12; ++i) {
    int d = f - NoteFrequencies[i], b = f - NoteFrequencies[best];
    if ((d < 0 ? -d : d) < (b < 0 ? -b : b)) best = i;
  }
  note_name(uint8_t(best + 1), uint8_t(block), out);
}

void draw_tune_view(const TunePosition& p, const TuneBytes& t, uint8_t* bytes) {
  Page page(bytes);
  page.clear();
  page.fill(TitleRow, TitleAttr);
  char title[96];
  std::snprintf(title, sizeof title, "Playing %s", p.file);
  int c = page.text(TitleRow, 0, title, TitleAttr);
  if (p.tick_hz > 0) {
    // The rate to a tenth, without the tenth when it is whole: 50 Hz, 18.2 Hz.
    double tenths = std::round(p.tick_hz * 10) / 10;
    char rate[32];
    std::snprintf(rate, sizeof rate, tenths == std::floor(tenths) ? " at %.0f Hz" : " at %.1f Hz",
                  tenths);
    page.text(TitleRow, c, rate, TitleAttr);
  }
  // The keys: the player's own (Space, Left and Right) and the live
  // frontends' (m, 9 and 0, q).
  static const char* const Keys[][2] = {
      {"Space", " pauses   "}, {"Left/Right", " order   "},
      {"m", " mute   "},       {"9/0", " volume   "},
      {"Esc", " ends"},
  };
  int k = 1;
  for (const auto& key : Keys) {
    k = page.text(KeysRow, k, key[0], ValueAttr);
    k = page.text(KeysRow, k, key[1], LabelAttr);
  }
  draw_position(page, p);
  draw_channels(page, p);
  draw_pattern(page, p, t);
}

}  // namespace frontend
