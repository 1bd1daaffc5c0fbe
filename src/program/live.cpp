// live.cpp - choosing the live frontend.
#include "program/live.h"

#include <cstdio>
#include <cstdlib>

#include "program/session.h"
#include "program/terminal/terminal.h"
#include "program/tune_player/tune_player.h"
#include "program/window/window.h"

namespace frontend {

int run_live(const Options& options) {
  session_set_tune_player(tune_player_program);
  if (options.terminal) return run_terminal(options);
  if (options.window) return run_window(options, false);
  if (window_display_present()) {
    int status = run_window(options, true);
    // WindowUnavailable is the one status that falls through to the terminal; whatever else the
    // window returns, 0 or a signal's 128 + n included, ends the run without a second start.
    if (status != WindowUnavailable) return status;
  }
  return run_terminal(options);
}

}  // namespace frontend
