// picture_words.cpp - the twin scenes of a figure, its words and its visor.
//
// Each stops the background effect, shows a picture of a figure, spells a
// short sentence word by word in block letters on rows 0..2, decodes the
// same figure wearing a visor into the ShadowPage and reveals it from the
// bottom up with a two-pass sparkle, and ends by flashing the whole page
// between white and black.  The two differ only in the table below.
#include "data/data.h"
#include "screen/block_words.h"
#include "screen/crunched.h"
#include "screen/text_screen.h"
#include "script/scenes.h"
#include "script/strips.h"
#include "shell/main_loop.h"

namespace {

struct PictureWords {
  const uint8_t* first_picture;  // decoded into the TextScreen at frame 2
  const uint16_t* first_length;
  const uint8_t* second_picture;  // decoded into the ShadowPage at frame 145
  const uint16_t* second_length;
  int16_t first_step;        // word steps: every 8th frame from here ...
  int16_t last_frame;        // ... to the scene's last frame
  int16_t step_base;         // step k = (f - step_base) / 8
  const char* const* words;  // by step k; null: the step draws nothing
  uint8_t word_count;        // steps 0..word_count - 1 that the list covers
  uint8_t white_phase;       // a flash frame f is white when f mod 4 equals this
};

// clang-format off
constexpr const char* OpinionWords[] = {
    nullptr, "minunkin", "mielest[", "simulari", "lumotuuri", "on", "nastan", "kevl", "rules",
    "juttu", "^^^",  // steps 11..15 have no word
};
// clang-format on

// "voi@ei" is six glyphs, the third the blank one.
// clang-format off
constexpr const char* IntruderWords[] = {
    nullptr,         "voi@ei",  "^^^",     "joku",          "saastainen",  "riivi|",
    "yritt[[",       "murtautua", "tietopankki", "palvelimeeni", "^^^", "parasta",
    "kutsua",        "apuun",   "virtuaalimies", nullptr, "virtuaalimies", nullptr,
    "virtuaalimies",  // steps 19..23 have no word
};
// clang-format on

// clang-format off
const PictureWords Opinion = {
    ProfileScreen, &ProfileScreenLength, ProfileVisorScreen, &ProfileVisorScreenLength,
    72, 184, 64, OpinionWords, uint8_t(sizeof OpinionWords / sizeof OpinionWords[0]), 1,
};
// clang-format on

// clang-format off
const PictureWords Intruder = {
    BustScreen, &BustScreenLength, BustVisorScreen, &BustVisorScreenLength,
    8, 191, 0, IntruderWords, uint8_t(sizeof IntruderWords / sizeof IntruderWords[0]), 3,
};
// clang-format on

// The visored figure, revealed upward from rows 21..22 to rows 0..1: green
// and bright tints first, the true colours two frames behind.
// clang-format off
constexpr UpwardWipe VisorWipes[] = {
    {146, 167, 167, 2, 2, 76, 0xAA},
    {148, 169, 169, 2, 2, 76, 0x00},
};
// clang-format on

constexpr int16_t FirstFlash = 171;

void play(const PictureWords& s, int16_t f) {
  if (f == 0) {
    EffectMode = 0;
    fill_screen(TextScreen, 0x0000);
    fill_screen(ShadowPage, 0x0000);
  }
  if (f == 2) decode_crunched(s.first_picture, TextScreen, *s.first_length);
  if (f == 3) fill_band_chars(223, 0);  // black half blocks over rows 0..2
  if (f >= s.first_step && f <= s.last_frame && f % 8 == 0) {
    show_word_band(0);  // the band drawn at the previous step
    clear_word_band();
    int16_t k = int16_t((f - s.step_base) / 8);
    if (k < s.word_count && s.words[k]) draw_block_word(s.words[k]);
  }
  if (f == 145) decode_crunched(s.second_picture, ShadowPage, *s.second_length);
  run_wipes(VisorWipes, 2, f);
  if (f >= FirstFlash && f <= s.last_frame && f % 2 == 1)
    fill_screen(TextScreen, f % 4 == s.white_phase ? 0xFFFF : 0x0000);
}

}  // namespace

void OpinionScene(int16_t f) { play(Opinion, f); }
void IntruderScene(int16_t f) { play(Intruder, f); }
