// show_run.cpp - the show in virtual time, its pictures to the sinks.
#include "program/run/show_run.h"

#include <cstdio>
#include <string>

#include "boundary/machine.h"
#include "machines/linux/machine.h"
#include "program/sound/recorder.h"

namespace frontend {

namespace {

// The program's view of its own path (argv[0]).
constexpr const char* ProgramPath = "LUMOTUURI.EXE";

}  // namespace

// A pass that is neither the start pass nor a frame's pass is dropped: pass 1 gives frame 0,
// passes 2 to 4 nothing, pass 5 frame 1.
void FrameSink::pass(int64_t n, const video::Screen& screen) {
  if (n == pc::StartPass) frame(StartFrame, screen);
  int f = pc::frame_of_pass(n);
  if (f >= 0) frame(f, screen);
}

ShowRun::ShowRun(const Options& options) : options_(options) {
  // Entries with the same frame are all kept, and their keys are pressed in the order given.
  for (const ScriptedKey& k : options.keys)
    if (k.frame != MenuKeys) keys_.emplace(k.frame, k.bytes);
}

void ShowRun::on_pass(int64_t n, const video::Screen& screen) {
  // Once the menu has starved, passes during the way out reach no sink.
  if (starved_) return;
  if (n == pc::StartPass) {
    // Sampled at the start pass: OPL writes made by then count as music.
    music_ = pc::opl_writes() != 0;
    interrupts_before_timer_ = pc::timer_interrupts();
  }
  for (PassSink* s : sinks_) s->pass(n, screen);
  int f = pc::frame_of_pass(n);
  if (f < 0) return;
  auto keys = keys_.equal_range(f);
  for (auto k = keys.first; k != keys.second; ++k)
    for (uint8_t b : k->second) machine::press_key(b);
  // Comes after the sinks and the keys, so the last frame's picture is still delivered.
  if (f == options_.until) machine::request_break(0);
}

void ShowRun::run() {
  machine::power_on();
  machine::set_virtual_clock(true);
  pc::set_pass_hook([this](int64_t n, const video::Screen& s) { on_pass(n, s); });
  pc::set_event_hook([this](pc::Event e) {
    if (e == pc::Event::TimerStopped) last_pass_ = pc::current_pass();
    if (e == pc::Event::NoKeyToRead && !starved_) {
      // Set before the break, so a repeated event asks for no second one.
      starved_ = true;
      machine::request_break(0);
    }
  });
  for (const ScriptedKey& k : options_.keys)
    if (k.frame == MenuKeys)
      for (uint8_t b : k.bytes) machine::press_key(b);
  if (sound_) sound_->attach();

  enter_program(options_.program_args);

  // Both hooks capture this, so they must not outlive the run.
  pc::set_pass_hook(nullptr);
  pc::set_event_hook(nullptr);
  if (sound_) {
    sound_->finish();
    sound_->detach();
  }
}

void enter_program(const std::vector<std::string>& args) {
  std::vector<const char*> argv{ProgramPath};
  // The pointers borrow from args, which must stay unchanged until program_entry returns.
  for (const std::string& a : args) argv.push_back(a.c_str());
  program_entry(int(argv.size()), argv.data());
}

void say_menu_starved() {
  std::fprintf(stderr,
               "lumotuuri: the menu is waiting for a key; give it with --keys (for "
               "example --keys=1 for music, --keys=0 for none) or pass 'a' or 'n'\n");
}

}  // namespace frontend
