// session.h - what both live frontends share: the program on its CPU
// thread, the real-time clock, and the newest finished picture.
//
//   session_start(options, wake)   powers the machine on, starts the clock
//                                  (the sound device, or the timer thread
//                                  when there is none: one warning line on
//                                  standard error then) and runs the program
//                                  on a thread of its own; wake() is called
//                                  (on the CPU thread)
//                                  whenever a new picture or the end of the
//                                  program is there to be seen.
//   session_take_picture(out)      the newest picture, if it is newer than
//                                  the one taken last.
//   session_done()                 true once the program has returned; also
//                                  looks after the clock (a sound device
//                                  that stops hands over to the timer
//                                  thread), so call it every loop pass.
//   session_finish()               waits for the program, stops the clock;
//                                  the exit status (0, or 128 + n after
//                                  signal n).
//
// A picture is taken at every moment the machine reports as settled (a key
// test at the start of a pass of the main loop, a console print, a key
// wait): the drawing of the pass before is complete then.  The CPU thread
// copies the video memory into a spare buffer and swaps it in under a lock
// that guards only the swap, so it never waits for the display.
#pragma once

#include <functional>
#include <string>

#include "machines/linux/machine.h"
#include "program/options.h"

namespace frontend {

void session_start(const Options& options, std::function<void()> wake);
// Lines (each ending in a newline) the user should read on standard error,
// appended to out: a missing sound device once the music is wanted.  The
// window prints them at once; the terminal when it has given the screen
// back.  False when there are none.
bool session_take_notices(std::string& out);
// The program that --play-tune runs instead of the show (the tune player,
// given by the program's main so that the session needs no player).
void session_set_tune_player(void (*program)(int seconds));
bool session_take_picture(video::Screen& out);
bool session_done();
int session_finish();

}  // namespace frontend
