// hit_points.cpp - the fight parody.
//
// A status line with two hit-point bars stays on row 0 while two pictures of
// the fight alternate below it every four frames, each new picture darkening
// one cell of one bar.  Then the right half of the status line turns red,
// the defeated figure is wiped away by a sparkle that leaves the score, a
// screen of large letters follows, and at the end the tunnel takes rows
// 0..23 for the greetings.
#include "data/data.h"
#include "screen/crunched.h"
#include "screen/text_screen.h"
#include "script/scenes.h"
#include "script/strips.h"
#include "shell/main_loop.h"

namespace {

// Row 0, one byte per cell: the left bar is cells 18..34, the right bar
// cells 43..58 (B1h medium shade), with light shades (B0h) at their outer
// ends and a small square (FEh) between them.
constexpr char StatusText[] =
    "PELU HiTPOiNTS: "                                                      // 0..15
    "\xB0\xB0"                                                              // 16..17
    "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1"  // 18..34
    "   \xFE    "                                                           // 35..42
    "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1"      // 43..58
    "\xB0\xB0 "                                                             // 59..61
    ":iSUKKi HiTPOiNTS";  // 62..78; the terminator is cell 79's 0
static_assert(sizeof StatusText == 80, "the status line is 80 cells, the last one 0");

constexpr char Score[8] = {'5', '0', '0', '0', ' ', 'p', 't', 's'};

constexpr uint8_t StatusColour = 0x0A;        // light green
constexpr uint8_t LoserColour = 0x0C;         // light red
constexpr uint8_t ScoreColour = 0x0E;         // yellow
constexpr uint16_t ScoreCell = 12 * 80 + 47;  // row 12, columns 47..54

// The wipe over the bust (rows 3..22, columns 25..78): flickering colour
// blocks first, black with the score two frames behind.
// clang-format off
constexpr UpwardWipe BustWipes[] = {
    {129, 147, 150, 2, 25, 54, 0xFF},
    {131, 149, 152, 2, 25, 54, 0x00},
};
// clang-format on

uint16_t character_byte(uint16_t cell) { return uint16_t(2 * cell); }
uint16_t attribute_byte(uint16_t cell) { return uint16_t(2 * cell + 1); }

void write_status_line() {
  for (uint16_t n = 0; n < 80; ++n) {
    poke_video_byte(character_byte(n), uint8_t(StatusText[n]));
    poke_video_byte(attribute_byte(n), StatusColour);
  }
}

void place_score() {
  for (uint16_t i = 0; i < 8; ++i) {
    ShadowPage[character_byte(uint16_t(ScoreCell + i))] = uint8_t(Score[i]);
    ShadowPage[attribute_byte(uint16_t(ScoreCell + i))] = ScoreColour;
  }
}

}  // namespace

void HitPointsScene(int16_t f) {
  if (f == 0) {
    fill_screen(TextScreen, 0x0000);
    fill_screen(ShadowPage, 0x0000);
    write_status_line();
    place_score();
  }
  // First pose: the right bar darkens from its left end, one cell a hit; the
  // word store also blanks the character of the next cell.
  if (f >= 4 && f <= 124 && f % 8 == 4) {
    decode_crunched(FightScreenA, TextScreen, FightScreenALength);
    uint16_t k = uint16_t(f / 8);
    poke_video_word(attribute_byte(uint16_t(43 + k)), 0x0000);
  }
  // Second pose: the left bar darkens from its right end.
  if (f >= 8 && f <= 120 && f % 8 == 0) {
    decode_crunched(FightScreenB, TextScreen, FightScreenBLength);
    uint16_t k = uint16_t(f / 8);
    poke_video_byte(attribute_byte(uint16_t(35 - k)), 0x00);
  }
  if (f == 128)
    for (uint16_t n = 40; n < 80; ++n) poke_video_byte(attribute_byte(n), LoserColour);
  run_wipes(BustWipes, 2, f);
  if (f == 170) {
    fill_screen(TextScreen, 0x0000);
    decode_crunched(ExclaimScreen, TextScreen, ExclaimScreenLength);
  }
  if (f == 195) {
    EffectMode = 3;  // tunnel only
    canvas_top = 0;
    fill_screen(TextScreen, 0x00B0);
  }
}
