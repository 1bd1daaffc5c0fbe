// render.h - the adapter's picture as a monitor shows it.
//
// Every mode is drawn into one frame of 720 x 400 pixels, the raster of the
// VGA text mode, meant to be shown at 4:3:
//   - text mode 3: 80 x 25 cells of 9 x 16 pixels, CP437 glyphs from the
//     build's 8 x 16 font, the ninth column repeating the eighth for the line
//     characters C0h..DFh and blank otherwise; the 16-colour text palette;
//     attribute bit 7 a bright background after int 10h 1003h, and blinking
//     (foreground hidden in the off phase, background from bits 4..6 only)
//     otherwise;
//   - CGA mode 4 (320 x 200, black, cyan, magenta, white) and mode 6
//     (640 x 200, black and white): lines doubled, columns widened to 720 by
//     nearest-neighbour, so edges stay sharp.
// Any mode other than 4 and 6 is drawn as text mode 3.  The text cursor is
// not drawn, so that a frame depends on video memory, the background
// setting and the blink phase alone.
#pragma once

#include <cstdint>

#include "devices/video/screen.h"

namespace video {

constexpr int FrameWidth = 720;
constexpr int FrameHeight = 400;

// One frame, 0x00RRGGBB per pixel, row by row from the top left.
struct Frame {
  uint32_t pixels[FrameWidth * FrameHeight];
};

// The 16 text colours and the four mode-4 colours, as 0x00RRGGBB.
extern const uint32_t TextPalette[16];
extern const uint32_t Cga4Palette[4];

// Draws screen into frame.  blink_visible selects the phase of blinking
// text (true: the on phase); it matters only while blinking is enabled.
void render_screen(const Screen& screen, bool blink_visible, Frame& frame);

// Draws a row of 80 text cells (character, attribute; bright backgrounds)
// over text row `row` (0..24) of frame, as text mode draws them: for
// what a frontend puts over the picture (the player's status line).
void draw_text_row(const uint8_t* cells, int row, Frame& frame);

// True when screen shows a blinking cell: text mode with blinking enabled
// (no bright backgrounds) and a cell whose attribute has bit 7 set, so its
// picture changes with the blink phase alone.
bool has_blinking_cells(const Screen& screen);

// The blink phase at a moment of the show: the adapter toggles every 16
// vertical retraces at 70 Hz, about 0.229 s on and 0.229 s off.
bool blink_phase_at(double seconds);

// The 8 x 16 glyph rows of CP437 character ch (bit 7 the leftmost pixel).
const uint8_t* glyph_rows(uint8_t ch);

}  // namespace video
