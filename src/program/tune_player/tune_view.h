// tune_view.h - the tune player's screen: what plays, as a small tracker
// view on the 80 x 25 colour text page.
//
//   TunePosition p = ...;             the replay's place and the channels
//   draw_tune_view(p, tune, page);    writes all 4000 bytes of the page
//
// The page (character, attribute; 160 bytes a row) is the one the show
// draws into, so the window and the terminal show it in the show's own
// font and colours.  Rows: 0 a title bar, "Playing FILE at RATE", 2 the
// keys, 3 the
// position (order, pattern, line, speed, time, paused), 5 to 7 the nine
// channels (the note each sounds and a bar of its carrier's level), 9 to 23
// fifteen lines of the playing pattern around the line that plays,
// highlighted.  Row 24 stays blank, so a terminal of 24 rows loses nothing.
#pragma once

#include <cstdint>

namespace frontend {

// Bytes of the text page: 80 x 25 cells of character and attribute.
constexpr int TunePageBytes = 80 * 25 * 2;

// What the view shows, taken from the replay between two ticks.
struct TunePosition {
  uint16_t order = 0;         // the order entry that plays
  uint16_t order_count = 1;   // entries in the order list
  int pattern = -1;           // the pattern that plays (0..31), -1 for none
  int line = -1;              // the line played last (0..63), -1 before the first
  uint8_t speed = 0;          // ticks a line (0 means 256)
  uint8_t freq_high[9] = {};  // the channels' B0h copies: key-on, block, frequency high bits
  uint8_t freq_low[9] = {};   // ... and A0h copies
  uint8_t level[9] = {};      // the carriers' volume 0..63 (63 loudest)
  double seconds = 0;         // time played
  bool paused = false;
  const char* file = "";  // the tune's file name, as given
  double tick_hz = 0;     // the timer's rate, ticks a second (0: not shown)
};

// The RAD 1.0 tune as the view reads it: its bytes and the offset of its
// pattern offset table (see music/tune.h).
struct TuneBytes {
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
  uint16_t pattern_table = 0;
};

// Writes the whole page for p.  Pattern data outside the tune's bytes, or
// a pattern without data, shows as empty lines.
void draw_tune_view(const TunePosition& p, const TuneBytes& tune, uint8_t* page);

// The name of a note as the tracker shows it: "C#4" for note 1 of octave
// 4 (RAD counts its octave from C sharp, so note 12 is the C above: "C-5"),
// "OFF" for 15, "---" for none (0, 13, 14).  Writes three characters.
void note_name(uint8_t note, uint8_t octave, char out[3]);

// The note a channel sounds from its B0h and A0h copies: the nearest of
// the twelve notes of its block, as note_name writes it, or "..." when the
// key is off.
void sounding_note(uint8_t freq_high, uint8_t freq_low, char out[3]);

}  // namespace frontend
