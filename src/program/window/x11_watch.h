// x11_watch.h - the end of the connection to the X server, taken over from
// Xlib.
//
// Xlib calls its handler of a lost connection (the server gone, the
// client killed by the window manager) from whatever call found it out,
// and its default prints a line and calls exit() in the middle of the
// program, its threads still running.  watch_x11_connection(on_lost) puts
// a handler of this program's in its place: on_lost() runs (on the thread
// that was in Xlib, the window's), then the process ends with status 1
// without going back into Xlib, whose connection is of no use any more.
// Xlib's handler is one for the process, so this reaches the connection
// SDL opened too.  Without Xlib in the build it does nothing.
#pragma once

namespace frontend {

void watch_x11_connection(void (*on_lost)());

}  // namespace frontend
