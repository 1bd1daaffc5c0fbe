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
#include "shell/entry.h"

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

// The program's view of its command line: its path, then what the options
// left over.
constexpr const char* ProgramPath = "LUMOTUURI.EXE";

bool same_screen(const video::Screen& a, const video::Screen& b) {
  return a.mode == b.mode && a.bright_background == b.bright_background &&
         std::memcmp(a.memory, b.memory, sizeof a.memory) == 0;
}

// On the CPU thread at every settled moment: publish the picture if it has
// changed since the last one.
void on_event(pc::Event e) {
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
  std::vector<const char*> argv{ProgramPath};
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  program_entry(int(argv.size()), argv.data());
  program_done = true;
  if (wake_frontend) wake_frontend();
}

}  // namespace

void session_start(const Options& options, std::function<void()> wake) {
  if (!screens) screens = std::make_unique<video::Screen[]>(3);
  if (!published) published = std::make_unique<video::Screen>();
  published_any = false;
  ready_is_new = false;
  program_done = false;
  wake_frontend = std::move(wake);
  arguments = options.program_args;

  pc::power_on();
  pc::copy_screen(screens[ready]);
  ready_is_new = true;
  pc::set_event_hook(on_event);
  live_audio_open(options);
  cpu = std::thread(cpu_main);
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
  if (cpu.joinable()) cpu.join();
  live_audio_close();
  pc::set_event_hook(nullptr);
  wake_frontend = nullptr;
  int sig = pc::break_reason();
  return sig > 0 ? 128 + sig : 0;
}

}  // namespace frontend
