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

// The pass hook: each finished picture of the show is kept with its time
// and shown to the page.
void keep_picture(int64_t pass, const video::Screen& screen) {
  Picture* p = new_picture(uint32_t(pass), sound_now());
  if (!p) return;
  p->screen = screen;
  page_picture(p);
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
  pc::set_opl_write_hook(sound_write);
  pc::set_tick_hook(sound_tick);
  pc::set_pass_hook(keep_picture);
  virtual_time = false;
  granted_sample = 0;
  pictures_reset();
}

uint8_t adapter_mode() { return pc::video_mode(); }
void set_virtual_time(bool on) { virtual_time = on; }

void grant_until_sample(uint64_t sample) {
  if (sample > granted_sample) granted_sample = sample;
}

void press_key(uint8_t code) { pc::put_key(code); }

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
  } else {
    if (next_tick() > granted_sample && pc::key_count() == 0) page_idle(Idle::Time);
    while (next_tick() <= granted_sample) pc::raise_irq0();
  }
  return pc::key_count() != 0 ? 1 : 0;
}
