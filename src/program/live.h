// live.h - the show in real time, for a person to watch: in a window (SDL2)
// or in the terminal.
#pragma once

#include "program/options.h"

namespace frontend {

// Picks the frontend (--window, --terminal, or the window where there is a
// display and the terminal otherwise), powers the machine on, runs the
// program on its own CPU thread with a real-time clock, shows the screen and
// feeds the keyboard until the program ends.  Returns the exit status: 0; 2
// when the chosen frontend cannot start (one line on standard error); 128 + n
// after signal n.
int run_live(const Options& options);

}  // namespace frontend
