// The tune player's page: note names, the sounding notes, and the tracker
// view drawn from a small hand-made pattern.
#include "program/tune_player/tune_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using frontend::TuneBytes;
using frontend::TunePosition;

TEST(TuneView, NoteNames) {
  struct Case {
    uint8_t note, octave;
    const char* name;
  } cases[] = {
      {1, 4, "C#4"},  {2, 0, "D-0"}, {11, 7, "B-7"}, {12, 3, "C-4"},  // note 12 is the C above
      {15, 5, "OFF"}, {0, 2, "---"}, {13, 1, "---"}, {14, 1, "---"},
  };
  for (const Case& c : cases) {
    char out[3];
    frontend::note_name(c.note, c.octave, out);
    EXPECT_EQ(std::string(out, 3), c.name) << int(c.note) << " " << int(c.octave);
  }
}

TEST(TuneView, SoundingNoteFromTheRegisters) {
  struct Case {
    uint8_t high, low;
    const char* name;
  } cases[] = {
      {0x20 | 4 << 2 | 1, 363 - 256, "C#4"},    // key on, block 4, frequency number 363
      {0x20 | 2 << 2 | 2, 686 - 512, "C-3"},    // 686: the C above block 2's notes
      {0x20 | 3 << 2 | 1, 390 - 256, "D-3"},    // between D (385) and D# (408), nearer D
      {0x20 | 3 << 2 | 1, 400 - 256, "D#3"},    // ... nearer D#
      {4 << 2 | 1, 363 - 256, "\xFA\xFA\xFA"},  // key off: dots
  };
  for (const Case& c : cases) {
    char out[3];
    frontend::sounding_note(c.high, c.low, out);
    EXPECT_EQ(std::string(out, 3), c.name) << std::hex << int(c.high) << " " << int(c.low);
  }
}

// A tune's bytes as the view reads them: a pattern table at offset 4 (32
// words) and the data of pattern 2 after it.
std::vector<uint8_t> tune_with_pattern_2(const std::vector<uint8_t>& data) {
  // Made at its whole size and then filled: growing the vector here is taken
  // by gcc 12 at -O3 for an out-of-bounds copy (a false -Warray-bounds).
  constexpr std::size_t PatternData = 4 + 64;
  std::vector<uint8_t> bytes(PatternData + data.size(), 0);
  bytes[0] = 'R';
  bytes[1] = 'A';
  bytes[2] = 'D';
  bytes[3] = ' ';
  bytes[4 + 2 * 2] = uint8_t(PatternData);
  bytes[4 + 2 * 2 + 1] = uint8_t(PatternData >> 8);
  for (std::size_t i = 0; i < data.size(); ++i) bytes[PatternData + i] = data[i];
  return bytes;
}

// The text of row r of a page, and its attribute at column c.
std::string row_text(const uint8_t* page, int r) {
  std::string s;
  for (int c = 0; c < 80; ++c) s += char(page[2 * (r * 80 + c)]);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
uint8_t attr(const uint8_t* page, int r, int c) { return page[2 * (r * 80 + c) + 1]; }

const std::vector<uint8_t> Pattern2 = {
    0x00,                    // line 0
    0x00, 0x41, 0x10,        //   channel 1: C#4, instrument 1
    0x88, 0x0F, 0x23, 0x10,  //   channel 9 (last): key off, instrument 2, effect 3, parameter 10h
    0x85,                    // line 5 (last record)
    0x84, 0xCC, 0x10,        //   channel 5 (last): C-5 (note 12 of octave 4), instrument 17
};

TEST(TuneView, PageShowsPositionChannelsAndThePatternAroundTheLine) {
  std::vector<uint8_t> bytes = tune_with_pattern_2(Pattern2);
  TuneBytes tune{bytes.data(), uint32_t(bytes.size()), 4};
  TunePosition p;
  p.order = 3;
  p.order_count = 12;
  p.pattern = 2;
  p.line = 5;
  p.speed = 6;
  p.seconds = 75.25;
  p.file = "song.rad";
  p.freq_high[0] = 0x20 | 4 << 2 | 1;
  p.freq_low[0] = 363 - 256;
  p.level[0] = 63;
  uint8_t page[frontend::TunePageBytes];
  frontend::draw_tune_view(p, tune, page);

  EXPECT_EQ(row_text(page, 0), "Playing song.rad");
  for (int c = 0; c < 80; ++c) EXPECT_EQ(attr(page, 0, c), 0x1F) << c;
  EXPECT_EQ(row_text(page, 2), " Space pauses   Left/Right order   m mute   9/0 volume   Esc ends");
  EXPECT_EQ(row_text(page, 3), " Order   3/12   Pattern  2   Line  5   Speed 6   Time 1:15.2");
  EXPECT_EQ(row_text(page, 6).substr(0, 7), "    C#4");
  EXPECT_EQ(row_text(page, 7).substr(0, 11),
            "    \xDC\xDC\xDC\xDC\xDC\xDC\xDC");  // a full level bar
  // The line that plays in the middle (row 16), highlighted across; line 0
  // five rows above it; rows before line 0 empty.
  std::string playing = row_text(page, 16);
  EXPECT_EQ(playing.substr(0, 3), " 05");
  EXPECT_EQ(playing.substr(36, 6), "C-5 11");
  for (int c = 0; c < 80; ++c) EXPECT_EQ(attr(page, 16, c), 0x1E) << c;
  std::string first = row_text(page, 11);
  EXPECT_EQ(first.substr(0, 9), " 00 C#4 0");
  EXPECT_EQ(first.substr(4, 6), "C#4 01");
  EXPECT_EQ(first.substr(68, 7), "OFF 023");
  EXPECT_EQ(row_text(page, 10), "");
  EXPECT_EQ(row_text(page, 24), "");
  EXPECT_EQ(row_text(page, 17).substr(0, 3), " 06");
  EXPECT_EQ(attr(page, 17, 1), 0x08);
}

TEST(TuneView, PausedAndBeforeTheFirstLine) {
  std::vector<uint8_t> bytes = tune_with_pattern_2(Pattern2);
  TuneBytes tune{bytes.data(), uint32_t(bytes.size()), 4};
  TunePosition p;
  p.pattern = 2;
  p.paused = true;
  p.file = "a.rad";
  uint8_t page[frontend::TunePageBytes];
  for (double hz : {18.2065, 49.9992}) {
    p.tick_hz = hz;
    frontend::draw_tune_view(p, tune, page);
    EXPECT_EQ(row_text(page, 0), hz < 20 ? "Playing a.rad at 18.2 Hz" : "Playing a.rad at 50 Hz");
  }
  std::string position = row_text(page, 3);
  EXPECT_NE(position.find("Line --"), std::string::npos) << position;
  EXPECT_NE(position.find("PAUSED"), std::string::npos) << position;
  // No line plays yet: line 0 in the middle, not highlighted.
  EXPECT_EQ(row_text(page, 16).substr(0, 9), " 00 C#4 0");
  EXPECT_EQ(attr(page, 16, 0), 0x07);
}

// Pattern data cut short anywhere shows what fits and no more.
TEST(TuneView, PatternCutShortShowsWhatFits) {
  for (std::size_t keep = 0; keep <= Pattern2.size(); ++keep) {
    std::vector<uint8_t> data(Pattern2.begin(), Pattern2.begin() + long(keep));
    std::vector<uint8_t> bytes = tune_with_pattern_2(data);
    TuneBytes tune{bytes.data(), uint32_t(bytes.size()), 4};
    TunePosition p;
    p.pattern = 2;
    p.line = 0;
    uint8_t page[frontend::TunePageBytes];
    frontend::draw_tune_view(p, tune, page);
    std::string line0 = row_text(page, 16);
    bool whole_entry = keep >= 4;
    EXPECT_EQ(line0.find("C#4") != std::string::npos, whole_entry) << keep << ": " << line0;
  }
}

}  // namespace
