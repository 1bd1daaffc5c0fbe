// session.cpp - the CPU thread, the clock and the picture exchange of the
// live frontends.
#include "program/session.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "program/live_audio.h"
#include "program/run/show_run.h"

namespace frontend {
namespace {

// Three screens: the CPU fills `back`, the newest finished one is `ready`,
// the frontend reads `front`.  Only the exchange of the indices is locked.
std::unique_ptr<video::Screen[]> screens;
int back = 0, ready = 1, front = 2;
bool ready_is_new = false;
std::mutex exchange;

// The last picture published, to skip publishing a copy that equals it.
std::unique_ptr<video::Screen> published;
bool published_any = false;

std::function<void()> wake_frontend;
std::thread cpu;
std::atomic<bool> program_done{false};
std::vector<std::string> arguments;
bool play_tune = false;  // the tune player instead of the show
int tune_seconds = 0;
void (*tune_program)(int seconds) = nullptr;

bool same_screen(const video::Screen& a, const video::Screen& b) {
  return a.mode == b.mode && a.bright_background == b.bright_background &&
         std::memcmp(a.memory, b.memory, sizeof a.memory) == 0;
}

// Lines for the frontend to show on standard error (see session_take_notices).
std::mutex notice_lock;
std::string notices;

void add_notice(const std::string& line) {
  if (line.empty()) return;
  std::lock_guard<std::mutex> g(notice_lock);
  notices += line + "\n";
}

// On the CPU thread at every settled moment: publish the picture if it has
// changed since the last one.  When the timer starts the menu has been
// answered: a missing sound device is worth a word only if it chose music,
// which the program has then set the sound card up for.
void on_event(pc::Event e) {
  if (e == pc::Event::TimerStarted && !play_tune && pc::opl_writes() != 0)
    add_notice(live_audio_notice(false));
  if (e != pc::Event::Settled) return;
  video::Screen& s = screens[back];
  pc::copy_screen(s);
  if (published_any && same_screen(s, *published)) return;
  std::memcpy(published.get(), &s, sizeof s);
  published_any = true;
  {
    std::lock_guard<std::mutex> g(exchange);
    std::swap(back, ready);
    ready_is_new = true;
  }
  if (wake_frontend) wake_frontend();
}

void cpu_main() {
  if (play_tune && tune_program) {
    tune_program(tune_seconds);
  } else {
    enter_program(arguments);
  }
  program_done = true;
  if (wake_frontend) wake_frontend();
}

}  // namespace

void session_set_tune_player(void (*program)(int seconds)) { tune_program = program; }

void session_start(const Options& options, std::function<void()> wake) {
  if (!screens) screens = std::make_unique<video::Screen[]>(3);
  if (!published) published = std::make_unique<video::Screen>();
  published_any = false;
  ready_is_new = false;
  program_done = false;
  wake_frontend = std::move(wake);
  arguments = options.program_args;
  play_tune = !options.play_tune.empty();
  tune_seconds = options.seconds;

  machine::power_on();
  pc::copy_screen(screens[ready]);
  ready_is_new = true;
  pc::set_event_hook(on_event);
  {
    std::lock_guard<std::mutex> g(notice_lock);
    notices.clear();
  }
  live_audio_open(options);
  if (play_tune) add_notice(live_audio_notice(true));
  cpu = std::thread(cpu_main);
}

bool session_take_notices(std::string& out) {
  std::lock_guard<std::mutex> g(notice_lock);
  if (notices.empty()) return false;
  out += notices;
  notices.clear();
  return true;
}

bool session_take_picture(video::Screen& out) {
  {
    std::lock_guard<std::mutex> g(exchange);
    if (!ready_is_new) return false;
    std::swap(ready, front);
    ready_is_new = false;
  }
  std::memcpy(&out, &screens[front], sizeof out);
  return true;
}

bool session_done() {
  live_audio_poll();
  return program_done.load();
}

int session_finish() {
  // Not on the CPU thread itself (a lost display met there first).
  if (cpu.joinable() && cpu.get_id() != std::this_thread::get_id()) cpu.join();
  live_audio_close();
  pc::set_event_hook(nullptr);
  wake_frontend = nullptr;
  int sig = machine::break_reason();
  return sig > 0 ? 128 + sig : 0;
}

}  // namespace frontend
