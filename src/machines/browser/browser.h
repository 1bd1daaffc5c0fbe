// browser.h - the browser machine as its own parts and its exports see it:
// the emulated PC of devices/pc/pc.h, paced by the page.
//
// The show runs in a single-threaded WebAssembly module.  Nothing
// interrupts it: the timer interrupt is raised by the machine itself at the
// key test of the main loop (DOS function 0Bh), the one place where the
// show asks whether time has passed.  Time is granted from outside, in
// samples of the chip's own rate:
//   - virtual time: every key test raises exactly one tick, so every pass of
//     the main loop processes one tick and draws once (the pictures and the
//     sound are then those of the host's headless recorder, bit for bit);
//   - granted time: the page grants the samples its audio clock wants
//     generated; a key test raises every tick whose period ends inside the
//     grant, and when there is none and no key either, the machine idles
//     (the module returns to the page) until the page grants more or a key
//     arrives.
// A key wait (DOS function 07h) with nothing typed idles the same way.
#pragma once

#include <cstdint>

#include "devices/video/screen.h"

namespace browser {

// Why the machine idles (the argument of the page's idle import).
enum class Idle : int32_t {
  Key = 1,   // a key wait found no key
  Time = 2,  // a key test found no tick granted and no key
};

// Power-on: text mode 3 with the page 0720h, cursor home, blinking
// attributes, interval timer at divisor 65536, vector 8 on the BIOS
// handler, interrupt controller idle, empty keyboard buffer, the chip and
// its sound at sample 0, granted time.
void power_on();

uint8_t adapter_mode();

// Virtual time on or off (off at power-on).
void set_virtual_time(bool on);
// Granted time: ticks may be raised until the chip has generated samples up
// to this one (a count from the start, never lowered).
void grant_until_sample(uint64_t sample);
// A key into the keyboard buffer (an ASCII code, or 0 then a scan code for
// an extended key).  A full buffer (64 bytes) drops it.
void press_key(uint8_t code);

// Where the timer stands: before start, running, or given back.
enum class Timer : int32_t { Idle = 0, Running = 1, Stopped = 2 };
Timer timer_state();
// IRQ 0s raised since the timer was taken over.
uint32_t timer_ticks();
// The divisor that channel 0 counts (1 to 65536).
uint32_t timer_divisor();

// The live screen: video memory, mode, background setting, cursor.
void copy_screen(video::Screen& out);

}  // namespace browser
