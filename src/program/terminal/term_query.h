// term_query.h - reading a terminal's answers to the start-up queries.
//
// At the start the terminal frontend sends a mode report request for
// synchronized output (DEC private mode 2026: ESC [ ? 2026 $ p), a query
// of the kitty graphics protocol (a one-pixel image that is only asked
// about: ESC _ G i=31,s=1,v=1,a=q,t=d,f=24;AAAA ESC \), a request for the
// size of a cell in pixels (ESC [ 16 t), and last a primary device
// attributes request (ESC [ c), which every terminal answers; the answers
// arrive in that order, and a terminal that knows none of the others
// answers the last one only.
//
//   bool device_attributes_seen(answer)   the answer to ESC [ c (ESC [ ? ...
//                                         c) is in: nothing more will come.
//   bool synchronized_output_known(answer)
//                                         the mode report says the terminal
//                                         has mode 2026 (ESC [ ? 2026 ; n $ y
//                                         with n 1 set, 2 reset or 3 always
//                                         set; 0 unknown and 4 never).
//
// What the environment says about the terminal:
//   bool terminal_can_draw(term)    TERM names a terminal that places its
//                                   cursor: not unset, empty or "dumb".
//   bool terminal_draws_sextants(term, term_program)
//                                   the terminal draws the sextant
//                                   characters itself, whatever its font:
//                                   kitty (TERM xterm-kitty), foot (TERM
//                                   foot, foot-extra) and WezTerm
//                                   (TERM_PROGRAM WezTerm).  Others are
//                                   left to their fonts, which mostly lack
//                                   them.  Either argument may be null.
#pragma once

#include <string>

namespace frontend {

bool device_attributes_seen(const std::string& answer);
bool synchronized_output_known(const std::string& answer);
bool kitty_graphics_known(const std::string& answer);
bool sixel_known(const std::string& answer);
bool cell_pixels(const std::string& answer, int& width, int& height);
bool terminal_can_draw(const char* term);
bool terminal_draws_sextants(const char* term, const char* term_program);

}  // namespace frontend
