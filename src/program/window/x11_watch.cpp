// x11_watch.cpp - Xlib's handler of a lost connection.  Kept apart from the
// window's code: Xlib's headers define names such as None and Status.
#include "program/window/x11_watch.h"

#ifdef LUMO_HAVE_X11

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

namespace frontend {
namespace {

void (*lost)() = nullptr;

int on_io_error(Display*) {
  if (lost) lost();
  std::fflush(nullptr);
  _exit(1);
}

}  // namespace

void watch_x11_connection(void (*on_lost)()) {
  lost = on_lost;
  XSetIOErrorHandler(on_io_error);
}

}  // namespace frontend

#else

namespace frontend {

void watch_x11_connection(void (*)()) {}

}  // namespace frontend

#endif
