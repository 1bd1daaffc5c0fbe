// x11_watch.cpp - Xlib's handlers of a lost connection.  Kept apart from
// the window's code: Xlib's headers define names such as None and Status.
#include "program/window/x11_watch.h"

#include <atomic>

#ifdef LUMO_HAVE_X11

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

namespace frontend {
namespace {

void (*lost_callback)() = nullptr;
void (*end_callback)() = nullptr;
pthread_t window_thread;
std::atomic<bool> lost{false};
std::atomic<bool> reported{false};

// How long the window's thread may stay away from its loop after an ending
// signal before the watchman cuts the connection.  A loop that runs comes
// round at least every 100 ms (the window's longest wait for an event); a
// machine under load may take longer, and then the cut only ends the show
// through the same way out a little sooner.
constexpr double StuckSeconds = 2.0;
// How often the watchman looks, once a signal has come.
constexpr auto WatchStep = std::chrono::milliseconds(50);

using Clock = std::chrono::steady_clock;
std::atomic<int> connection_fd{-1};
std::atomic<int64_t> alive_at{0};  // Clock ticks at the loop's last round
std::atomic<int> ending_signal{0};
std::atomic<bool> cut{false};  // the watchman cut the connection
std::atomic<bool> watch_done{false};
sem_t wake_watchman;
std::thread watchman;

int64_t now_ticks() { return int64_t(Clock::now().time_since_epoch().count()); }

// Waits for an ending signal (or the end), then for the window's loop to
// come round; cuts the connection when it stays away StuckSeconds.
void watch() {
  while (sem_wait(&wake_watchman) != 0) {
  }
  int64_t since = now_ticks();
  auto stuck =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(StuckSeconds));
  while (!watch_done) {
    int64_t last = std::max(since, alive_at.load());
    if (now_ticks() - last > int64_t(stuck.count())) {
      cut = true;
      shutdown(connection_fd, SHUT_RDWR);
      return;
    }
    std::this_thread::sleep_for(WatchStep);
  }
}

int on_io_error(Display*) {
  lost = true;
  if (!cut && !reported.exchange(true) && lost_callback) lost_callback();
  if (pthread_equal(pthread_self(), window_thread)) {
    if (end_callback) end_callback();
    std::fflush(nullptr);
    _exit(cut ? 128 + ending_signal : 1);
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
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XSetIOErrorExitHandler(info.info.x11.display, on_io_error_exit, nullptr);
  connection_fd = ConnectionNumber(info.info.x11.display);
  alive_at = now_ticks();
  if (sem_init(&wake_watchman, 0, 0) == 0) watchman = std::thread(watch);
}

bool x11_connection_lost() { return lost.load(); }

void x11_window_alive() { alive_at = now_ticks(); }

// sem_post is async-signal-safe; the first signal's number is the status.
void x11_ending_signal(int sig) {
  int expected = 0;
  if (ending_signal.compare_exchange_strong(expected, sig) && connection_fd >= 0)
    sem_post(&wake_watchman);
}

void end_x11_watch() {
  if (!watchman.joinable()) return;
  watch_done = true;
  sem_post(&wake_watchman);
  watchman.join();
}

}  // namespace frontend

#else

namespace frontend {

void watch_x11_connection(void (*)(), void (*)()) {}
void survive_x11_loss(SDL_Window*) {}
bool x11_connection_lost() { return false; }
void x11_window_alive() {}
void x11_ending_signal(int) {}
void end_x11_watch() {}

}  // namespace frontend

#endif
