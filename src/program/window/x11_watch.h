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
#pragma once

#include <SDL.h>

namespace frontend {

void watch_x11_connection(void (*on_lost)(), void (*end)());
void survive_x11_loss(SDL_Window* window);
bool x11_connection_lost();

}  // namespace frontend
