// window.h - the show in a window of its own (SDL2).
//
//   bool window_display_present()     a display is there to open a window on
//                                     (DISPLAY or WAYLAND_DISPLAY is set).
//   int run_window(options, may_fall_back)
//                                     runs the show in a window; the exit
//                                     status as run_live gives it.  When
//                                     the window cannot be opened: with
//                                     may_fall_back WindowUnavailable and no
//                                     message, otherwise one line on
//                                     standard error and 2.
//
// The window shows the 720 x 400 picture of the adapter at 4:3, letterboxed
// in black, scaled sharply: each picture pixel is first repeated to the
// smallest whole multiple that covers the window, then that is smoothed
// down to the window's size (so at whole multiples nothing is blurred).
// F11 and Alt+Enter switch full screen.  Closing the window ends the show
// as Esc does.
#pragma once

#include "program/options.h"

namespace frontend {

constexpr int WindowUnavailable = -1;

bool window_display_present();
int run_window(const Options& options, bool may_fall_back);

}  // namespace frontend
