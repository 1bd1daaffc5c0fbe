// x11_watch.cpp - Xlib's handlers of a lost connection.  Kept apart from
// the window's code: Xlib's headers define names such as None and Status.
#include "program/window/x11_watch.h"

#include <atomic>

#ifdef LUMO_HAVE_X11

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>

namespace frontend {
namespace {

void (*lost_callback)() = nullptr;
void (*end_callback)() = nullptr;
pthread_t window_thread;
std::atomic<bool> lost{false};
std::atomic<bool> reported{false};

int on_io_error(Display*) {
  lost = true;
  if (!reported.exchange(true) && lost_callback) lost_callback();
  if (pthread_equal(pthread_self(), window_thread)) {
    if (end_callback) end_callback();
    std::fflush(nullptr);
    _exit(1);
  }
  return 0;  // another thread: back to Xlib, and on to the exit handler
}

// Called by Xlib after on_io_error returns; returning here instead of
// exiting leaves the connection marked broken, every later call on it
// failing at once.
void on_io_error_exit(Display*, void*) {}

}  // namespace

void watch_x11_connection(void (*on_lost)(), void (*end)()) {
  lost_callback = on_lost;
  end_callback = end;
  window_thread = pthread_self();
  XSetIOErrorHandler(on_io_error);
}

void survive_x11_loss(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    XSetIOErrorExitHandler(info.info.x11.display, on_io_error_exit, nullptr);
}

bool x11_connection_lost() { return lost.load(); }

}  // namespace frontend

#else

namespace frontend {

void watch_x11_connection(void (*)(), void (*)()) {}
void survive_x11_loss(SDL_Window*) {}
bool x11_connection_lost() { return false; }

}  // namespace frontend

#endif
