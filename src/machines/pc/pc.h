// pc.h - the emulated PC as its frontends see it.
//
// The core sees the machine through machine.h only.  This header is the other
// side: what the frontends (headless recorder, window, terminal), the sound
// output and the tests use to power the machine on, drive its timer, feed
// its keyboard and watch its screen.  Hosted code: it may use the C++
// library freely.
//
// Threads.  The core runs on one thread, "the CPU".  Hardware interrupts are
// raised from any thread (a timer thread, an audio callback) and run their
// handler on that thread, never while the CPU has interrupts disabled and
// never nested: a mutex stands for the interrupt flag.  Frontend hooks run on
// the CPU thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "boundary/machine.h"
#include "devices/video/screen.h"

namespace pc {

// The interval timer's input clock, in Hz.
constexpr double PitClockHz = 1193182.0;

// Moments at which the machine calls its frontend, on the CPU thread.
enum class Event {
  Settled,        // video memory holds a finished picture: the CPU is at a key
                  // test, a console print or a key wait
  ModeSetComing,  // a BIOS mode set is about to clear video memory
  TimerStarted,   // interrupt vector 8 left the BIOS handler
  TimerStopped,   // interrupt vector 8 went back to the BIOS handler
  NoKeyToRead,    // a key wait found the buffer empty (virtual clock only)
};

// The frontend's hook; the default does nothing.
void set_event_hook(std::function<void(Event)> hook);

// Power-on state: text mode 3 with the page 0720h, cursor home, blinking
// attributes, interval timer at divisor 65536, interrupt vector 8 on the
// BIOS handler, interrupt controller idle, empty keyboard buffer, OPL2
// registers zero, no break requested.  Call before the program runs.
void power_on();

// --- Timer and interrupts -------------------------------------------------

// The divisor that channel 0 of the interval timer counts (1 to 65536).
uint32_t timer_divisor();
// Its interrupt rate in Hz: PitClockHz / divisor.
double timer_rate_hz();

// Raises IRQ 0.  The handler in vector 8 runs now, on this thread, unless
// the CPU has interrupts disabled (then it runs as soon as they are enabled)
// or the previous IRQ 0 has not been acknowledged (then it stays pending
// until the end-of-interrupt command arrives).
void raise_timer_interrupt();

// Called on every IRQ 0, on the thread that delivers it, just before the
// handler runs (with the interrupt flag held, so nothing else runs then).
// The sound output attaches here to keep its sample clock with the ticks.
void set_timer_interrupt_hook(std::function<void()> hook);

// Number of IRQ 0 handlers entered since power-on.
uint64_t timer_interrupts();

// Virtual time: the timer interrupt is raised once at every key test (int
// 21h function 0Bh) and never otherwise, so that every pass of the main loop
// processes exactly one tick.  Off by default (the frontend then drives
// raise_timer_interrupt from a clock of its own).
void set_virtual_clock(bool on);

// A plain real-time clock: a thread that raises IRQ 0 at the rate the
// interval timer is programmed for, keeping time with absolute deadlines.
void start_timer_thread();
void stop_timer_thread();

// --- Keyboard -------------------------------------------------------------

// Puts a key into the keyboard buffer: an ASCII code, or 0 followed by a scan
// code for an extended key.  Safe from any thread.
void press_key(uint8_t code);
void press_extended_key(uint8_t scan_code);

// A break (a closed window, Ctrl-C, a signal): from now on every key test
// reports a key and every key read returns Esc (27), so the show ends through
// its own way out.  Safe from any thread and from a signal handler.
void request_break(int reason);
// True once request_break has been called, for any reason.  Safe from any
// thread and from a signal handler.
bool break_requested();
// The reason given to the first request_break, or 0; a signal's number
// replaces a 0 given before it.
int break_reason();

// --- Screen ---------------------------------------------------------------

// Copies the current screen.  CPU thread only (or while the CPU is stopped).
void copy_screen(video::Screen& out);
uint8_t video_mode();

// --- Ports ----------------------------------------------------------------

// The OPL2 register file as last written through ports 388h/389h.
uint8_t opl_register(uint8_t index);
// Called on every OPL2 register write, on the thread that made it (the CPU,
// or an interrupt handler); the synthesiser attaches here.
void set_opl_write_hook(std::function<void(uint8_t reg, uint8_t value)> hook);

// A log of port writes, for tests: when enabled every port_out is recorded.
struct PortWrite {
  uint16_t port;
  uint8_t value;
};
void set_port_log(bool on);
const PortWrite* port_log(std::size_t& count);
void clear_port_log();

// The BIOS time-of-day count (the dword at 0040:006Ch), advanced by the
// BIOS timer handler.
uint32_t bios_tick_count();
// The handler that stands in for the BIOS in vector 8 at power-on.
InterruptHandler bios_timer_handler();

}  // namespace pc
