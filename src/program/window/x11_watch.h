// x11_watch.h - the end of the connection to the X server, taken over from
// Xlib.
//
// Xlib calls its handler of a lost connection (the server gone, the
// client killed by the window manager) from whatever call found it out, on
// whatever thread made that call, and its default prints a line and calls
// exit() in the middle of the program, its threads still running.  Here:
//
//   watch_x11_connection(on_lost, end)   after SDL_Init with the x11 driver
//   survive_x11_loss(window)             once the window exists
//   x11_connection_lost()                true once the connection is gone
//
// The first call that finds the connection gone runs on_lost() (one line,
// the break requested).  On the thread that called watch_x11_connection
// (the window's) it then runs end() (the show's way out: the program's
// shutdown on its CPU thread, waited for) and ends the process with status
// 1, never going back into Xlib.  On any other thread (SDL wakes the
// window's thread through the connection, from the thread that posts an
// event) it returns, and with survive_x11_loss() Xlib then returns too,
// instead of exiting, so that the thread goes on to the way out; the
// window's thread sees x11_connection_lost() and ends the show.  Xlib's
// handler is one for the process, so this reaches the connection SDL
// opened.  Without Xlib in the build, none of this does anything.
//
// A stopped X server (SIGSTOP: still there, answering nothing) holds the
// window's thread in Xlib's wait for a reply, which waits through every
// signal.  So:
//
//   x11_window_alive()          the window's loop, each time round
//   x11_ending_signal(sig)      from the ending signals' hook (signal-safe)
//   end_x11_watch()             when the window has made its last Xlib call
//
// After an ending signal a watchman thread gives the window's thread
// StuckSeconds (x11_watch.cpp) to come round its loop again; if it does
// not, the watchman cuts the connection (its socket shut down), so that
// Xlib's wait returns with an error and the handler above takes the show's
// way out, ending the process with 128 + sig instead of 1 and without the
// line of a lost display.
#pragma once

#include <SDL.h>

namespace frontend {

void watch_x11_connection(void (*on_lost)(), void (*end)());
void survive_x11_loss(SDL_Window* window);
bool x11_connection_lost();

void x11_window_alive();
void x11_ending_signal(int sig);
void end_x11_watch();

}  // namespace frontend
