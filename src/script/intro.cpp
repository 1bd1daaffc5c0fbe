// intro.cpp - the opening: a question in CGA banner letters, the answer as a
// four-colour picture, more banner lines, then text mode for good: the title
// revealed by sweeping sparkle strips, and a bust that changes into the same
// man wearing a visor, ending in a white and black flashing.
//
// The scene sets neither EffectMode nor canvas_top: the main loop draws
// nothing while it runs.  It leaves text mode 3 with bright backgrounds, a
// black page and the visored bust in the ShadowPage.
#include "boundary/machine.h"
#include "data/data.h"
#include "screen/cga.h"
#include "screen/crunched.h"
#include "screen/sparkle.h"
#include "screen/text_screen.h"
#include "script/scenes.h"
#include "script/strips.h"

namespace {

// Banner lines: at a frame, a text at a byte offset of the CGA memory (its
// first glyph lands 3 bytes to the right of the offset).  "@" is the blank
// glyph, "[" the A-umlaut, "]" the question mark, "^" the exclamation mark.
struct BannerLine {
  int16_t frame;
  uint16_t offset;
  const char* text;
};

// clang-format off
constexpr BannerLine Question[] = {
    {80, 1542, "ONKO@SINULLE"},  // line 38, first glyph at byte 25
    {96, 2191, "KOSKAAN"},       // line 54, byte 34
    {112, 2819, "K[YNYT@N[IN@]]"},  // line 70, byte 22
};
// clang-format on

// clang-format off
constexpr BannerLine Answer[] = {
    {260, 1539, "EI@H[T[[@SILL["},   // line 38, byte 22
    {276, 2185, "ONGELMAASI"},       // line 54, byte 28
    {292, 2831, "ON@NYT"},           // line 70, byte 34
    {308, 3462, "RATKAISU@^^^"},     // line 86, byte 25
    {334, 4736, "SE@ON@NIMELT[[N"},  // line 118, byte 19
};
// clang-format on

// The title: rows 0..8 swept by 2-column strips (random colours, then blue
// and bright tints 2 frames behind, then the true colours 5 frames behind),
// and rows 9..17 by 3-column strips starting 20 frames later.
// clang-format off
constexpr SidewaysSweep TitleSweeps[] = {
    {371, 409, 0, 9, 370, 2, 0xFF},  {373, 411, 0, 9, 372, 2, 0x99},
    {376, 414, 0, 9, 375, 2, 0x00},  {391, 428, 9, 9, 390, 3, 0xFF},
    {395, 432, 10, 7, 394, 3, 0x99}, {397, 434, 9, 9, 396, 3, 0x00},
};
// clang-format on

// The visored bust, revealed upward over the bust from rows 21..22 to 0..1:
// green and bright tints first, the true colours 6 frames behind.
// clang-format off
constexpr UpwardWipe VisorWipes[] = {
    {501, 522, 522, 2, 2, 76, 0xAA},
    {507, 528, 528, 2, 2, 76, 0x00},
};
// clang-format on

void draw_banner_lines(const BannerLine* lines, uint8_t count, int16_t f) {
  for (uint8_t i = 0; i < count; ++i)
    if (lines[i].frame == f) draw_banner_text(lines[i].offset, lines[i].text);
}

}  // namespace

void IntroScene(int16_t f) {
  if (f == 0 || f == 240) {  // mode 6, 640 x 200 in two colours
    set_video_mode(0x0006, 0);
    clear_cga_memory();
  }
  draw_banner_lines(Question, 3, f);
  if (f == 170) {  // mode 4, 320 x 200 in four colours
    set_video_mode(0x0004, 0);
    decode_cga_picture(CgaPicture, CgaPictureLength);
  }
  draw_banner_lines(Answer, 5, f);
  if (f == 360) {
    set_video_mode(0x0003, 0);  // colour text; the page is cleared
    set_video_mode(0x1003, 0);  // attribute bit 7: bright background, not blink
  }
  if (f == 370) {
    clear_shadow_page();
    decode_crunched(TitleScreen, ShadowPage, TitleScreenLength);
  }
  run_sweeps(TitleSweeps, 6, f);
  // Rows 18..23 (the logo and the notes) flash between random colours (f mod
  // 4 = 2) and their true colours (f mod 4 = 0), ending true at 460.
  if (f >= 441 && f <= 460) {
    if (f % 4 == 0) sparkle_reveal(18, 6, 0, 80, 0x00);
    if (f % 4 == 2) sparkle_reveal(18, 6, 0, 80, 0xFF);
  }
  if (f == 480) fill_screen(TextScreen, 0x0000);
  if (f == 482) decode_crunched(BustScreen, TextScreen, BustScreenLength);
  if (f == 483) fill_screen(ShadowPage, 0x0000);
  if (f == 500) decode_crunched(BustVisorScreen, ShadowPage, BustVisorScreenLength);
  run_wipes(VisorWipes, 2, f);
  // White at 551, black at 553, ... ending black at 569.
  if (f >= 551 && f <= 569 && f % 2 == 1) fill_screen(TextScreen, f % 4 == 3 ? 0xFFFF : 0x0000);
}
