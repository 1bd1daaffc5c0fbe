// machine.cpp - the browser machine: the emulated PC of devices/pc, with
// time granted by the page and the idling that hands control back to it.
//
// One thread: the show's own code, the timer service it installs and the
// page's calls all run on it, one after the other.  The timer interrupt is
// raised only at a key test, never while the show has interrupts disabled
// (it never tests for a key then), so a handler never interrupts anything
// but the main loop's key test.
#include "boundary/machine.h"
#include "devices/pc/pc.h"
#include "machines/browser/browser.h"
#include "machines/browser/page.h"
#include "machines/browser/pictures.h"
#include "machines/browser/sound.h"

namespace browser {
namespace {

bool virtual_time = false;
uint64_t granted_sample = 0;  // granted time: the grant, in chip samples

// How the machine runs (browser.h): as the page shows it, catching up to a
// seek's pass, or as the scout.
enum class Mode { Live, CatchUp, Scout };
Mode mode = Mode::Live;
int64_t target_pass = 0;                                 // catching up: the pass to reach
audio::SoundCard::State given_state;                     // catching up: the state to take up,
const audio::SoundCard::State* pending_state = nullptr;  // while its pass is still to come
int64_t state_pass = 0;
audio::SoundCard::State kept_state;  // the scout: the last state kept,
int64_t kept_pass = 0;               // at the tick of this pass,
bool state_waiting = false;          // and not yet handed over by an idle

// The catch-up has reached its pass: from now on the machine is live, in
// granted time, its samples queued from the tick of that pass on.
void end_catch_up() {
  mode = Mode::Live;
  virtual_time = false;
  pending_state = nullptr;
  sound_set_dropping(false);
}

// The pass hook: each finished picture of the show is kept with its time
// and shown to the page; a catch-up keeps none before its pass, the scout
// none at all.
void keep_picture(int64_t pass, const video::Screen& screen) {
  if (mode == Mode::Scout) return;
  if (mode == Mode::CatchUp) {
    if (pass < target_pass) return;
    end_catch_up();
  }
  Picture* p = new_picture(uint32_t(pass), sound_now());
  if (!p) return;
  p->screen = screen;
  page_picture(p);
}

// The write hook: a catch-up with a state to take up ignores the writes
// before its pass (the state holds what they did).
void on_write(uint8_t reg, uint8_t value) {
  if (mode == Mode::CatchUp && pending_state) return;
  sound_write(reg, value);
}

// The tick hook.  The scout keeps the card's state as the tick of every
// StateEvery-th pass of the show begins; a catch-up ignores the ticks
// before its state's pass, takes the state up there, and moves the card on
// from it (a card never written only counting).
void on_tick(uint32_t divisor) {
  if (mode == Mode::Scout && pc::timer_running()) {
    int64_t pass = pc::current_pass();
    if (pass > 0 && pass % StateEvery == 0) {
      kept_state = sound_state();
      kept_pass = pass;
      state_waiting = true;
    }
  }
  if (mode != Mode::CatchUp) {
    sound_tick(divisor);
    return;
  }
  if (pending_state) {
    if (!pc::timer_running() || pc::current_pass() < state_pass) return;
    sound_restore(*pending_state);
    pending_state = nullptr;
  }
  sound_fast_forward(divisor);
}

// The chip sample at which the period now running ends.
uint64_t next_tick() { return sound_next_tick_sample(pc::timer_divisor()); }

}  // namespace

// ===========================================================================
// The page's side
// ===========================================================================

void power_on() {
  pc::reset();
  sound_reset();
  pc::set_opl_write_hook(on_write);
  pc::set_tick_hook(on_tick);
  pc::set_pass_hook(keep_picture);
  virtual_time = false;
  granted_sample = 0;
  mode = Mode::Live;
  pending_state = nullptr;
  state_waiting = false;
  pictures_reset();
}

void catch_up(int64_t pass, const audio::SoundCard::State* state, int64_t at) {
  mode = Mode::CatchUp;
  virtual_time = true;
  target_pass = pass;
  pc::hand_passes_from(pass);
  pending_state = nullptr;
  if (state && at <= pass) {
    given_state = *state;
    pending_state = &given_state;
    state_pass = at;
  }
  sound_set_dropping(true);
}

bool catching_up() { return mode == Mode::CatchUp; }

void scout() {
  mode = Mode::Scout;
  virtual_time = true;
  pc::hand_passes_from(INT64_MAX);  // it keeps no picture
  sound_set_dropping(true);
}

const audio::SoundCard::State& scout_state(int64_t& pass) {
  pass = kept_pass;
  return kept_state;
}

uint8_t adapter_mode() { return pc::video_mode(); }
void set_virtual_time(bool on) { virtual_time = on; }

void grant_until_sample(uint64_t sample) {
  if (sample > granted_sample) granted_sample = sample;
}

void press_key(uint8_t code) { pc::put_key(code); }
uint32_t keys_waiting() { return uint32_t(pc::key_count()); }

Timer timer_state() {
  if (pc::timer_running()) return Timer::Running;
  return pc::timer_taken_over() ? Timer::Stopped : Timer::Idle;
}

uint32_t timer_ticks() { return uint32_t(pc::current_pass()); }
uint32_t timer_divisor() { return pc::timer_divisor(); }
void copy_screen(video::Screen& out) { pc::copy_screen(out); }

}  // namespace browser

// ===========================================================================
// The show's side (machine.h): the interrupt flag, the waits
// ===========================================================================

using namespace browser;

void interrupts_off() { pc::set_interrupt_flag(false); }
void interrupts_on() { pc::set_interrupt_flag(true); }

uint8_t dos_read_key() {
  while (pc::key_count() == 0) {
    pc::key_wait();
    page_idle(Idle::Key);
  }
  return pc::take_key();
}

uint8_t dos_key_waiting() {
  pc::key_test();
  if (virtual_time) {
    pc::raise_irq0();
    if (state_waiting) {  // the scout hands its state over
      state_waiting = false;
      page_idle(Idle::State);
    }
  } else {
    if (next_tick() > granted_sample && pc::key_count() == 0) page_idle(Idle::Time);
    while (next_tick() <= granted_sample) pc::raise_irq0();
  }
  return pc::key_count() != 0 ? 1 : 0;
}
