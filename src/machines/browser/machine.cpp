// machine.cpp - the browser machine: adapter memory and BIOS video, interval
// timer, interrupt controller, interrupt flag and vectors, DOS console and
// keyboard, the OPL2 port pair, and the idling that hands control back to
// the page.
//
// One thread: the show's own code, the timer service it installs and the
// page's calls all run on it, one after the other.  The timer interrupt is
// raised only at a key test, never while the show has interrupts disabled
// (it never tests for a key then), so a handler never interrupts anything
// but the main loop's key test.
#include "boundary/machine.h"

#include "devices/timer/pit.h"
#include "machines/browser/browser.h"
#include "machines/browser/console.h"
#include "machines/browser/page.h"
#include "machines/browser/pictures.h"
#include "machines/browser/sound.h"

uint8_t video_memory[VideoMemorySize];

namespace browser {
namespace {

constexpr uint8_t TimerVector = 8;

// --- Adapter ---------------------------------------------------------------

uint8_t mode = ModeText;
bool bright_background = false;

// --- Interval timer channel 0 and the interrupt controller (IRQ 0) ---------

pit::Channel0 channel0;
bool irq0_in_service = false;  // from entry until the end-of-interrupt byte
bool irq0_pending = false;     // raised while in service or while disabled
bool interrupts_enabled = true;
bool in_handler = false;

// --- Vectors, the BIOS, the clock ------------------------------------------

InterruptHandler vectors[256];
Timer timer = Timer::Idle;
uint32_t ticks = 0;  // IRQ 0s since the timer was taken over
bool virtual_time = false;
uint64_t granted_sample = 0;     // granted time: the grant, in chip samples
video::Screen before_mode_set;   // the screen just before the last mode set
uint32_t ticks_at_mode_set = 0;  // the ticks then

// --- OPL2 --------------------------------------------------------------------

uint8_t opl_address = 0;

// --- Keyboard ----------------------------------------------------------------

constexpr uint32_t KeyBufferSize = 64;
uint8_t keys[KeyBufferSize];
uint32_t key_head = 0;  // next key to read
uint32_t key_count = 0;

bool key_waiting() { return key_count != 0; }

uint8_t next_key() {
  uint8_t code = keys[key_head];
  key_head = (key_head + 1) % KeyBufferSize;
  --key_count;
  return code;
}

// The handler in vector 8 at power-on, as the BIOS's: it acknowledges the
// interrupt controller.  (The time-of-day count it would keep is nowhere
// to be seen in the browser.)
void bios_timer() { port_out(0x20, 0x20); }

// A mode set as the BIOS makes it: text mode fills the memory with blanks
// in light grey on black (0720h), the graphics modes with zero bytes, and
// attribute bit 7 means blink again.
void set_adapter_mode(uint8_t new_mode) {
  for (uint32_t i = 0; i < VideoMemorySize; i += 2) {
    video_memory[i] = new_mode == ModeText ? 0x20 : 0x00;
    video_memory[i + 1] = new_mode == ModeText ? 0x07 : 0x00;
  }
  mode = new_mode;
  bright_background = false;
}

// Runs the IRQ 0 handler while one is pending, the controller is free and
// interrupts are enabled.  The sound clock first ends the period, so the
// handler's writes land on the sample of their tick.
void deliver_pending() {
  while (irq0_pending && !irq0_in_service && interrupts_enabled && !in_handler) {
    irq0_pending = false;
    irq0_in_service = true;
    ++ticks;
    sound_tick(channel0.divisor);
    in_handler = true;
    interrupts_enabled = false;
    vectors[TimerVector]();
    interrupts_enabled = true;  // the return from the interrupt
    in_handler = false;
  }
}

void raise_timer_interrupt() {
  irq0_pending = true;
  deliver_pending();
}

// Keeps the live screen as the picture at the current time and shows it to
// the page.  Nothing when the newest picture is of this time already.
void keep_live_picture() {
  Picture* p = new_picture(ticks, sound_now());
  if (!p) return;
  copy_screen(p->screen);
  page_picture(p);
}

// The pass of the main loop that has just ended left a finished picture.
void pass_ended() {
  if (timer == Timer::Running) keep_live_picture();
}

}  // namespace

// ===========================================================================
// The page's side
// ===========================================================================

void power_on() {
  set_adapter_mode(ModeText);
  console_reset();
  for (auto& v : vectors) v = nullptr;
  vectors[TimerVector] = bios_timer;
  channel0 = pit::Channel0{};
  irq0_in_service = irq0_pending = false;
  interrupts_enabled = true;
  in_handler = false;
  timer = Timer::Idle;
  ticks = 0;
  virtual_time = false;
  granted_sample = 0;
  ticks_at_mode_set = UINT32_MAX;
  opl_address = 0;
  key_head = key_count = 0;
  sound_reset();
  pictures_reset();
}

uint8_t adapter_mode() { return mode; }
void set_virtual_time(bool on) { virtual_time = on; }

void grant_until_sample(uint64_t sample) {
  if (sample > granted_sample) granted_sample = sample;
}

void press_key(uint8_t code) {
  if (key_count == KeyBufferSize) return;
  keys[(key_head + key_count) % KeyBufferSize] = code;
  ++key_count;
}

Timer timer_state() { return timer; }
uint32_t timer_ticks() { return ticks; }
uint32_t timer_divisor() { return channel0.divisor; }

void copy_screen(video::Screen& out) {
  for (uint32_t i = 0; i < VideoMemorySize; ++i) out.memory[i] = video_memory[i];
  out.mode = mode;
  out.bright_background = bright_background;
  out.cursor_row = console_row();
  out.cursor_column = console_column();
}

}  // namespace browser

// ===========================================================================
// The show's side (machine.h)
// ===========================================================================

using namespace browser;

void port_out(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x20:  // 8259 command: 20h is the non-specific end of interrupt
      if (value == 0x20) irq0_in_service = false;
      break;
    case 0x40:  // 8253 channel 0 reload value
    case 0x43:  // 8253 control word
      pit::write(channel0, port, value);
      break;
    case 0x388: opl_address = value; break;
    case 0x389: sound_write(opl_address, value); break;
    default: break;
  }
}

uint8_t port_in(uint16_t port) {
  return port == 0x388 ? 0x00 : 0xFF;  // OPL2 status: no timer has expired
}

void interrupts_off() {
  if (!in_handler) interrupts_enabled = false;
}

void interrupts_on() {
  if (in_handler) return;
  interrupts_enabled = true;
  deliver_pending();  // what arrived while disabled is taken now
}

InterruptHandler dos_get_vector(uint8_t number) { return vectors[number]; }

void dos_set_vector(uint8_t number, InterruptHandler handler) {
  InterruptHandler before = vectors[number];
  vectors[number] = handler;
  if (number != TimerVector || before == handler) return;
  if (before == bios_timer) {
    timer = Timer::Running;
    keep_live_picture();  // the console as the timer starts
  } else if (handler == bios_timer) {
    // The show's last pass ended with the shutdown's mode set, not with a
    // key test: its picture is the screen as that mode set found it.
    if (ticks_at_mode_set == ticks) {
      if (Picture* p = new_picture(ticks, sound_now())) {
        p->screen = before_mode_set;
        page_picture(p);
      }
    }
    timer = Timer::Stopped;
  }
}

void chain_interrupt(InterruptHandler handler) {
  if (handler) handler();
}

void dos_print(const char* text) {
  while (*text) console_write(uint8_t(*text++));
}

uint8_t dos_read_key() {
  while (!key_waiting()) page_idle(Idle::Key);
  return next_key();
}

uint8_t dos_key_waiting() {
  pass_ended();
  if (virtual_time) {
    raise_timer_interrupt();
  } else {
    if (sound_next_tick_sample(channel0.divisor) > granted_sample && !key_waiting())
      page_idle(Idle::Time);
    while (sound_next_tick_sample(channel0.divisor) <= granted_sample) raise_timer_interrupt();
  }
  return key_waiting() ? 1 : 0;
}

void bios_video(uint16_t ax, uint16_t bx) {
  uint8_t ah = uint8_t(ax >> 8), al = uint8_t(ax);
  if (ah == 0x00 && (al == ModeText || al == ModeCga4 || al == ModeCga6)) {
    if (timer == Timer::Running) {
      copy_screen(before_mode_set);
      ticks_at_mode_set = ticks;
    }
    set_adapter_mode(al);
    console_home();
  } else if (ax == 0x1003) {
    bright_background = (bx & 0xFF) == 0;
  }
}
