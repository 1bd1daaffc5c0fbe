// terminal.h - the show in the terminal it was started from.
//
//   bool terminal_present()            standard input and output are a
//                                      terminal.
//   int run_terminal(options)          runs the show there; the exit status
//                                      as run_live gives it (2, with one
//                                      line on standard error, when there is
//                                      no terminal or it is smaller than
//                                      80 x 25).
//
// While the show runs the terminal is in its alternate screen with the
// cursor hidden and the keyboard raw (signals kept: Ctrl-C still interrupts,
// Ctrl-Z still suspends).  Everything is put back on every way out: the
// show's end, Esc, Ctrl-C, SIGTERM, SIGHUP, and around a suspension.
#pragma once

#include "program/options.h"

namespace frontend {

bool terminal_present();
int run_terminal(const Options& options);

}  // namespace frontend
