// session.cpp - the CPU thread, the clock, the picture exchange and the
// player's controls of the live frontends.
#include "program/session.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "program/live_audio.h"
#include "program/run/show_run.h"
#include "program/scout.h"

namespace frontend {
namespace {

// --- The picture exchange -----------------------------------------------------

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
bool loop = false;  // --loop

// --- The player ------------------------------------------------------------------

// What the frontends read (session_view), and the requests they make; the
// CPU thread carries the requests out.
std::mutex control;
PlayerView view;                    // under control
bool restart_wanted = false;        // under control: run again to restart_frame
bool quit_wanted = false;           // under control: q or Esc, which no restart may lose
int restart_frame = 0;              // under control
std::atomic<bool> controls{false};  // the show's timer runs: the player's keys work
std::atomic<bool> paused{false};
int volume = 100;    // under control
bool muted = false;  // under control

// The keys the menu read, so that a run made for a seek answers it the
// same way (CPU thread, and the frontend's under `control` before the
// timer starts).
std::vector<uint8_t> keys_given;   // every key passed to the program before the timer started
std::vector<uint8_t> menu_answer;  // of those, the ones the menu read

// The CPU thread's own state of a run.
bool replaying = false;            // a run made for a seek: virtual time up to target_pass
int64_t target_pass = -1;          // the pass a seek lands on
std::atomic<bool> quiet{false};    // no picture is published (catching up, ending for a restart)
bool release_at_key_test = false;  // the clock starts at the next key test of the show
bool reached_end = false;          // the run showed the last frame's picture
bool first_timer_start = true;     // the timer of the session's first run has not started yet
bool music = false;                // the menu (or the argument) chose music

double now_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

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

void wake() {
  if (wake_frontend) wake_frontend();
}

// The frame whose picture pass n shows: the one it belongs to.
int frame_of(int64_t pass) {
  int f = pass > 0 ? int((pass - 1) / 4) : 0;
  return f > player::LastFrame ? player::LastFrame : f;
}

// Notes a change the status line shows.
void changed() {
  {
    std::lock_guard<std::mutex> g(control);
    view.changed = now_seconds();
  }
  wake();
}

// Hands screen to the frontend, unless it equals the last one handed.
void publish(const video::Screen& screen) {
  if (published_any && same_screen(screen, *published)) return;
  std::memcpy(published.get(), &screen, sizeof screen);
  published_any = true;
  std::memcpy(&screens[back], &screen, sizeof screen);
  if (pc::timer_running()) {
    std::lock_guard<std::mutex> g(control);
    view.status.frame = frame_of(pc::current_pass());
  }
  {
    std::lock_guard<std::mutex> g(exchange);
    std::swap(back, ready);
    ready_is_new = true;
  }
  wake();
}

// The clock runs, unless the player is paused.
void start_clock() {
  if (!paused.load()) live_audio_play();
}

// On the CPU thread at every settled moment: the picture is published,
// and the first key test of a run's show lets its clock run.  When the
// session's first timer starts the menu has been answered: a missing sound
// device is worth a word only if it chose music (the program has then set
// the sound card up) and only for a show that plays (a break at the menu,
// Ctrl-C there, goes through the start-up to the way out: nothing was to be
// heard), and the keys it read are kept for later runs.
void on_event(pc::Event e) {
  if (e == pc::Event::TimerStarted) {
    if (first_timer_start) {
      first_timer_start = false;
      music = pc::opl_writes() != 0;
      if (!play_tune && music && machine::break_reason() == 0) add_notice(live_audio_notice(false));
      std::lock_guard<std::mutex> g(control);
      std::size_t unread = pc::key_count();
      menu_answer.assign(keys_given.begin(),
                         keys_given.end() - std::ptrdiff_t(std::min(unread, keys_given.size())));
      if (restart_wanted) {  // --start: this run only answered the menu
        quiet = true;
        machine::request_break(0);
      }
    }
    if (!play_tune) controls = true;
    if (!replaying) release_at_key_test = true;
  }
  if (e != pc::Event::Settled) return;
  if (release_at_key_test && pc::timer_running()) {
    release_at_key_test = false;
    start_clock();
  }
  if (quiet) return;
  video::Screen& s = screens[back];
  pc::copy_screen(s);
  publish(s);
}

// The pass hook: a seek's run has reached its picture.
void on_pass(int64_t n, const video::Screen& screen) {
  if (n >= pc::pass_of_frame(player::LastFrame)) reached_end = true;
  if (!replaying || n != target_pass) return;
  replaying = false;
  live_audio_end_catch_up();
  machine::set_virtual_clock(false);
  quiet = false;
  publish(screen);
  {
    std::lock_guard<std::mutex> g(control);
    view.seeking = false;
  }
  if (n == pc::StartPass)
    release_at_key_test = true;  // the timer's rate is set after this: wait for the main loop
  else
    start_clock();
}

// One run of the program: the first as the user starts it, every later one
// from the start in virtual time up to the picture of `frame` (a seek), or
// to the timer's start (frame < 0: --loop's new start).
void run_program(bool replay, int frame) {
  machine::power_on();
  pc::set_event_hook(on_event);
  pc::set_pass_hook(on_pass);
  replaying = replay;
  quiet = replay;
  release_at_key_test = false;
  reached_end = false;
  if (replay) {
    target_pass = frame < 0 ? pc::StartPass : pc::pass_of_frame(frame);
    int64_t at = 0;
    // A show without music has a silent card, which needs no state.
    const audio::SoundCard::State* snapshot = music ? scout_state(target_pass, at) : nullptr;
    live_audio_begin_catch_up(snapshot, snapshot ? at : -1);
    machine::set_virtual_clock(true);
    std::vector<uint8_t> answer;
    {
      std::lock_guard<std::mutex> g(control);
      answer = menu_answer;
    }
    for (uint8_t b : answer) machine::press_key(b);
  }
  enter_program(arguments);
  pc::set_pass_hook(nullptr);
  if (replaying) {  // ended (a break) before it got there
    replaying = false;
    live_audio_end_catch_up();
    machine::set_virtual_clock(false);
  }
}

void cpu_main() {
  if (play_tune && tune_program) {
    pc::set_event_hook(on_event);
    live_audio_play();
    tune_program(tune_seconds);
  } else {
    bool replay = false;
    int frame = -1;
    for (;;) {
      run_program(replay, frame);
      live_audio_hold();
      std::lock_guard<std::mutex> g(control);
      if (machine::break_reason() != 0 || quit_wanted) break;  // a signal, q or Esc: the way out
      if (restart_wanted) {
        restart_wanted = false;
        replay = true;
        frame = restart_frame;
        continue;
      }
      if (loop && reached_end) {
        replay = true;
        frame = -1;
        continue;
      }
      break;
    }
  }
  controls = false;
  program_done = true;
  wake();
}

// Asks the CPU thread for a run that lands on frame: the run now going
// ends through its own way out (unseen), the next catches up.
void seek(int frame) {
  {
    std::lock_guard<std::mutex> g(control);
    restart_wanted = true;
    restart_frame = frame;
    view.status.frame = frame;
    view.seeking = true;
    view.changed = now_seconds();
  }
  live_audio_hold();
  quiet = true;
  machine::request_break(0);
  wake();
}

void apply_volume() { live_audio_set_volume(muted ? 0 : volume); }

}  // namespace

void session_set_tune_player(void (*program)(int seconds)) { tune_program = program; }

void session_start(const Options& options, std::function<void()> wake_hook) {
  if (!screens) screens = std::make_unique<video::Screen[]>(3);
  if (!published) published = std::make_unique<video::Screen>();
  published_any = false;
  ready_is_new = false;
  program_done = false;
  wake_frontend = std::move(wake_hook);
  arguments = options.program_args;
  play_tune = !options.play_tune.empty();
  tune_seconds = options.seconds;
  loop = options.loop;
  first_timer_start = true;
  music = false;
  controls = false;
  paused = false;
  {
    std::lock_guard<std::mutex> g(control);
    view = PlayerView{};
    volume = options.volume;
    muted = false;
    view.status.volume = volume;
    restart_wanted = options.start != NoFrame;
    restart_frame = options.start;
    view.seeking = restart_wanted;
    quit_wanted = false;
    keys_given.clear();
    menu_answer.clear();
  }

  machine::power_on();
  pc::copy_screen(screens[ready]);
  ready_is_new = true;
  {
    std::lock_guard<std::mutex> g(notice_lock);
    notices.clear();
  }
  if (!play_tune) scout_start();  // before any thread of the session runs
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
  scout_stop();
  pc::set_event_hook(nullptr);
  wake_frontend = nullptr;
  int sig = machine::break_reason();
  return sig > 0 ? 128 + sig : 0;
}

player::Action session_key(keys::DosKey key, bool repeat) {
  using player::Action;
  Action a = player::action_of_key(key);
  bool show = controls.load();
  // The tune player takes its own keys but the volume and q.
  if (play_tune && a != Action::Mute && a != Action::VolumeDown && a != Action::VolumeUp &&
      a != Action::Quit)
    a = Action::PassOn;
  if (!play_tune && !show) a = Action::PassOn;  // the menu's keys stay the menu's
  // Esc ends the show as q does: kept also across a seek's new run.
  if (show && !play_tune && !key.extended && key.code == keys::Esc) a = Action::Quit;
  if (repeat && a != Action::PassOn && !player::repeats(a)) return Action::PassOn;
  switch (a) {
    case Action::PassOn: {
      uint8_t bytes[2];
      int n = keys::dos_bytes(key, bytes);
      {
        std::lock_guard<std::mutex> g(control);
        if (!show) keys_given.insert(keys_given.end(), bytes, bytes + n);
      }
      for (int i = 0; i < n; ++i) machine::press_key(bytes[i]);
      return a;
    }
    case Action::Quit:
      if (!play_tune) {
        std::lock_guard<std::mutex> g(control);
        quit_wanted = true;
      }
      machine::press_key(keys::Esc);
      return a;
    case Action::TogglePause: {
      bool now_paused = !paused.load();
      paused = now_paused;
      {
        std::lock_guard<std::mutex> g(control);
        view.status.paused = now_paused;
      }
      if (now_paused)
        live_audio_hold();
      else if (!quiet)
        live_audio_play();
      changed();
      return a;
    }
    case Action::Mute:
    case Action::VolumeDown:
    case Action::VolumeUp: {
      {
        std::lock_guard<std::mutex> g(control);
        if (a == Action::Mute) muted = !muted;
        if (a == Action::VolumeDown) volume = std::max(0, volume - player::VolumeStep);
        if (a == Action::VolumeUp)
          volume = std::min(player::MaxVolume, volume + player::VolumeStep);
        if (a != Action::Mute) muted = false;
        view.status.volume = volume;
        view.status.muted = muted;
      }
      apply_volume();
      changed();
      return a;
    }
    case Action::FullScreen:
    case Action::Screenshot: return a;
    default: break;
  }
  // The seeks.  A step pauses (it is how one looks at one frame after
  // another).
  if (a == Action::StepBack || a == Action::StepForward) {
    paused = true;
    std::lock_guard<std::mutex> g(control);
    view.status.paused = true;
  }
  int from;
  {
    std::lock_guard<std::mutex> g(control);
    from = view.status.frame;
  }
  seek(player::seek_frame(a, from));
  return a;
}

PlayerView session_view() {
  std::lock_guard<std::mutex> g(control);
  PlayerView v = view;
  v.controls = controls.load();
  return v;
}

double session_seconds() { return now_seconds(); }

bool status_visible(const PlayerView& v, double now) {
  return v.controls && (v.status.paused || now - v.changed < player::StatusSeconds);
}

}  // namespace frontend
