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
//
// Two more ways to run, for the player's seeks (src/page/):
//   - catching up: a fresh machine runs in virtual time up to the picture of
//     a pass, keeping no picture and no sample before it, then goes on in
//     granted time from there (a seek's run: the show is the same on every
//     run, so this is exactly the moment an uninterrupted run had there);
//   - the scout: in virtual time, the show's sound made and thrown away, the
//     sound card's state kept every StateEvery passes, the machine idling
//     after each so that the page stays responsive and can copy it out; a
//     seek's catch-up takes the card up from such a state instead of running
//     the chip from the start (the states are bytes of the same module's
//     memory, so they carry over between instances of it).
#pragma once

#include <cstdint>

#include "devices/sound/sound_card.h"
#include "devices/video/screen.h"

namespace browser {

// Why the machine idles (the argument of the page's idle import).
enum class Idle : int32_t {
  Key = 1,    // a key wait found no key
  Time = 2,   // a key test found no tick granted and no key
  State = 3,  // the scout has kept a sound card's state (scout_state)
};

// The passes between two states the scout keeps: 73 ticks, about a second
// of the show (a seek then runs the chip for at most that long).
constexpr int64_t StateEvery = 73;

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
// The bytes in the keyboard buffer not yet read.
uint32_t keys_waiting();

// Where the timer stands: before start, running, or given back.
enum class Timer : int32_t { Idle = 0, Running = 1, Stopped = 2 };
Timer timer_state();
// IRQ 0s raised since the timer was taken over.
uint32_t timer_ticks();
// The divisor that channel 0 counts (1 to 65536).
uint32_t timer_divisor();

// Catching up (call right after power_on, before the program runs): virtual
// time until the picture of pass `pass` has been kept, then granted time
// (with nothing granted yet).  With state (the card as the tick of pass
// state_pass began, state_pass at most pass, from a run of the same program
// with the same sound), every register write and tick before that pass is
// ignored and the card takes the state up there; without one the card runs
// from the start (a card never written only counts its ticks).  The samples
// before the pass's tick are thrown away: the queue starts at it.
void catch_up(int64_t pass, const audio::SoundCard::State* state, int64_t state_pass);
// True until the catch-up has reached its pass.
bool catching_up();

// The scout (call right after power_on): see above.  After each idle with
// Idle::State, scout_state gives the state kept and, in pass, the pass at
// whose tick it was taken (a multiple of StateEvery).
void scout();
const audio::SoundCard::State& scout_state(int64_t& pass);

// The live screen: video memory, mode, background setting, cursor.
void copy_screen(video::Screen& out);

}  // namespace browser
