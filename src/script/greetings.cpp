// greetings.cpp - the last scene: greetings stacked over the tunnel, the
// tunnel climbing back over them, and the closing picture.
//
// It starts on the state the fight left: the tunnel over rows 0..23 through
// the light shade.  Rows above canvas_top are not presented, so they keep
// their last colours; the header and the names are drawn into them.
#include "data/data.h"
#include "screen/block_words.h"
#include "screen/crunched.h"
#include "screen/text_screen.h"
#include "script/scenes.h"
#include "shell/main_loop.h"

namespace {

constexpr const char* Header = "greetings^";
constexpr const char* Names[7] = {"ksr",    "haloparsi", "sulkavaara", "tinasirkus",
                                  "quibex", "lumpio",    "oksa"};

constexpr int16_t BandCells = 240;  // three rows of 80 cells
constexpr int16_t ScrollStep = 40;  // half a row a frame

}  // namespace

void GreetingsScene(int16_t f) {
  // The effect leaves row 0, then rows 0..1, then rows 0..2.
  if (f == 10 || f == 20 || f == 30) canvas_top = int16_t(canvas_top + 80);
  if (f == 40) {  // drawn, filled and shown in one frame
    clear_word_band();
    draw_block_word(Header);
    fill_band_chars(223, 0);
    show_word_band(0);
  }
  // Frames 50, 60, ... 110: name i on rows 3i..3i+2, pushing the effect down.
  if (f >= 50 && f <= 110 && f % 10 == 0) {
    uint16_t offset = uint16_t(2 * canvas_top);
    clear_word_band();
    draw_block_word(Names[f / 10 - 5]);
    fill_band_chars(223, offset);
    show_word_band(offset);
    canvas_top = int16_t(canvas_top + BandCells);
  }
  // The effect climbs back from 1880 to -40, turning the names' cells back
  // into light shades 240 at a time on every third frame.
  if (f >= 151 && f <= 199) {
    canvas_top = int16_t(canvas_top - ScrollStep);
    if (f % 3 == 0) fill_band_chars(176, uint16_t(2 * canvas_top));
  }
  if (f == 250) {
    EffectMode = 0;
    fill_screen(TextScreen, 0x0000);
  }
  if (f == 290) decode_crunched(ClosingScreen, TextScreen, ClosingScreenLength);
}
