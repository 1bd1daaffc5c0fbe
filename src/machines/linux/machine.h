// machine.h - the Linux program's machine: the emulated PC of
// devices/pc/pc.h with the threads that stand for the hardware that
// interrupts it, as the program's outputs and the tests drive it.
//
// Threads.  The core runs on one thread, "the CPU".  Hardware interrupts are
// raised from any thread (a timer thread, an audio callback) and run their
// handler on that thread, never while the CPU has interrupts disabled and
// never nested: a mutex stands for the interrupt flag, and every call into
// the emulated PC from an interrupt is made holding it.  Keys and breaks
// come from any thread (a window's event loop, a terminal reader, a signal
// handler).  The hooks of pc.h run on the thread that caused them.
//
// Time.  Either real time, where a clock of the frontend's raises IRQ 0 (the
// audio device's callback, or start_timer_thread's plain clock), or virtual
// time (set_virtual_clock), where each key test raises exactly one IRQ 0
// and nothing else does: every pass of the main loop then processes one
// tick and draws once, as fast as the host allows, and a key wait with an
// empty buffer is an answer that can never come (Event::NoKeyToRead, then
// Esc).
#pragma once

#include <cstdint>

#include "devices/pc/pc.h"

namespace machine {

// Power-on: the program loaded afresh (its variables as at load, see
// program_image.h), the emulated PC's reset (pc::reset), real time without
// a clock running, and a plain break (the last run's Esc, --until, seek)
// gone.  A signal's break stays: the process is ending, and a run started
// after it (a seek's, or the first once the outputs are open) ends at
// once.  Call before the program runs, with no clock thread running.
void power_on();

// Virtual time on or off (off at power-on).
void set_virtual_clock(bool on);

// A plain real-time clock: a thread that raises IRQ 0 at the rate the
// interval timer is programmed for, keeping time with absolute deadlines.
void start_timer_thread();
void stop_timer_thread();

// Raises IRQ 0 from any thread (see pc::raise_irq0 for when it runs).
void raise_timer_interrupt();

// Puts a key into the keyboard buffer: an ASCII code, or 0 followed by a
// scan code for an extended key.  Safe from any thread.
void press_key(uint8_t code);
void press_extended_key(uint8_t scan_code);

// A break (a closed window, Ctrl-C, a signal, --until): from now on every
// key test reports a key and every key read returns Esc (27), so the show
// ends through its own way out.  Safe from any thread and from a signal
// handler.
void request_break(int reason);
// True once request_break has been called, for any reason.  Safe from any
// thread and from a signal handler.
bool break_requested();
// The reason given to the first request_break, or 0; a signal's number
// replaces a 0 given before it.
int break_reason();

}  // namespace machine
