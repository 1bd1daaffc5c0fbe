// session.h - what both live frontends share: the program on its CPU
// thread, the real-time clock, the newest finished picture, and the
// player's controls carried out on the machine.
//
//   session_start(options, wake)   powers the machine on, opens the clock
//                                  (the sound device, or the timer thread
//                                  when there is none: one warning line on
//                                  standard error then) and runs the program
//                                  on a thread of its own; wake() is called
//                                  (on the CPU thread) whenever a new
//                                  picture, a change of the player's state
//                                  or the end of the program is there to
//                                  be seen.
//   session_take_picture(out)      the newest picture, if it is newer than
//                                  the one taken last.
//   session_key(key)               a key from the frontend: the player's
//                                  controls (player/player.h) are carried
//                                  out here while the show runs; every other
//                                  key (and every key at the menu) goes to
//                                  the program.  The action is returned:
//                                  FullScreen and Screenshot are the
//                                  frontend's to carry out.
//   session_key(key, true)         the same key repeated by holding it:
//                                  dropped (PassOn returned, nothing done)
//                                  for the player's actions that happen
//                                  once a press (player::repeats).
//   session_view()                 what the player's status line shows.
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
//
// Seeks.  The show is the same on every run, so a seek runs the program
// again from its start in virtual time (as the headless recorder does, the
// menu answered with the keys the user gave it) up to the picture of the
// target frame, and from there on in real time: the picture and the sound
// are then exactly those of a run that had played to that frame.  The
// sound card takes up a state the scout kept near the target (scout.h)
// rather than run the chip from the start.  Meanwhile the device plays
// silence and no picture is shown.
#pragma once

#include <functional>
#include <string>

#include "devices/pc/keys.h"
#include "devices/video/screen.h"
#include "machines/linux/machine.h"
#include "player/player.h"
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

// The player's side.
player::Action session_key(keys::DosKey key, bool repeat = false);
struct PlayerView {
  bool controls = false;      // the show runs: the player's keys work
  bool seeking = false;       // a seek is under way: its picture is not there yet
  player::StatusLine status;  // frame, pause, volume
  double changed = -1e9;      // seconds (session_seconds) of the last change
};
PlayerView session_view();
// Seconds of a steady clock, the one session_view's `changed` counts in.
double session_seconds();
// True when the status line is to be shown at `now` (session_seconds):
// while paused, and for player::StatusSeconds after a change.
bool status_visible(const PlayerView& view, double now);

}  // namespace frontend
