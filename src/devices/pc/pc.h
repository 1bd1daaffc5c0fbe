// pc.h - the emulated PC that the hosted machines share: the adapter and
// its BIOS video service, the interval timer's channel 0, the interrupt
// controller's IRQ 0, the interrupt flag and vectors, the BIOS timer
// handler, the DOS console, the keyboard buffer and the OPL2 port pair.
//
// It implements most of boundary/machine.h for the core: video_memory,
// port_out, port_in, dos_get_vector, dos_set_vector, chain_interrupt,
// dos_print and bios_video.  What depends on how the machine keeps time
// and waits is each machine's own, and each defines it on top of the
// primitives below:
//
//   interrupts_off, interrupts_on   set_interrupt_flag (and whatever stands
//                                   for the flag on that machine: a mutex
//                                   when interrupts come from other threads)
//   dos_key_waiting                 key_test() first, then time passes
//                                   (raise_irq0) or the machine idles
//   dos_read_key                    key_wait() while key_count() is 0, then
//                                   take_key()
//
// The machines: src/machines/linux/ (the Linux program's, with threads for
// the timer and the audio clock) and src/machines/browser/ (one thread,
// paced by the page).  This file is single-threaded: a machine that calls
// it from several threads serialises the calls itself.
//
// The show's passes.  The main loop tests for a key at the start of each
// pass, so a key test means that the pass before it has finished drawing.
// Counting the IRQ 0s since the timer was taken over, "pass n" is the
// picture finished after interrupt n (pass 0: the screen as the timer
// starts, the console of the start-up), and the picture of frame f is pass
// 4f + 1 (the pass that processed tick 4f).  The last pass of the show
// ends not with a key test but with the shutdown's mode set; its picture is
// the screen as that mode set found it.  The pass hook receives each pass
// once, in order: this is the one place that rule is coded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "boundary/machine.h"
#include "devices/video/screen.h"

namespace pc {

// The interval timer's input clock, in Hz.
constexpr double PitClockHz = 1193182.0;

// The show's frames and the passes that show them (see above).
constexpr int64_t StartPass = 0;  // the screen as the timer starts
inline int64_t pass_of_frame(int frame) { return 4 * int64_t(frame) + 1; }
// The frame whose picture pass n is, or -1 for a pass between frames.
inline int frame_of_pass(int64_t n) { return n > 0 && (n - 1) % 4 == 0 ? int((n - 1) / 4) : -1; }

// Moments at which the machine calls its event hook.
enum class Event {
  Settled,        // video memory holds a finished picture: the CPU is at a key
                  // test, a console print or a key wait
  ModeSetComing,  // a BIOS mode set is about to clear video memory
  TimerStarted,   // interrupt vector 8 left the BIOS handler
  TimerStopped,   // interrupt vector 8 went back to the BIOS handler
  NoKeyToRead,    // a key wait found the buffer empty where no key can come
                  // (raised by a machine that runs in virtual time)
};

// The hooks; empty by default.  They run on the thread that caused them.
void set_event_hook(std::function<void(Event)> hook);
// Each pass's finished picture, once, in order (see above).
void set_pass_hook(std::function<void(int64_t pass, const video::Screen& screen)> hook);
// Every OPL2 register write through ports 388h/389h, from the core's main
// flow or its interrupt handler: the sound card attaches here.
void set_opl_write_hook(std::function<void(uint8_t reg, uint8_t value)> hook);
// Every IRQ 0, just before its handler runs, with the divisor of the period
// it ends: the sound card's clock attaches here, so that the handler's
// writes sound from the sample of their tick.
void set_tick_hook(std::function<void(uint32_t divisor)> hook);

// Power-on state: text mode 3 with the page 0720h, cursor home, blinking
// attributes, interval timer at divisor 65536, vector 8 on the BIOS
// handler, interrupt controller idle, interrupts enabled, empty keyboard
// buffer, OPL2 registers zero, the port log off and empty.  The hooks stay.
void reset();

// --- What the machines build on -------------------------------------------

// Raises IRQ 0: its handler runs now, unless interrupts are disabled, a
// handler is running, or the previous IRQ 0 has not been acknowledged;
// then it stays pending until that changes (at most one is kept).
void raise_irq0();
// The interrupt flag (CLI/STI).  Setting it runs a pending IRQ 0.
void set_interrupt_flag(bool enabled);
bool interrupt_flag();
// True while an interrupt handler runs (called from inside it).
bool in_handler();

// A key test (int 21h function 0Bh) begins: the pass before it has ended.
// Calls the event hook (Settled) and the pass hook.
void key_test();
// Passes before `pass` that end with a key test are not handed to the pass
// hook, nor is their picture copied (0, every pass, at reset): a machine
// that catches up to a pass in virtual time spends nothing on the pictures
// before it (the copy of 16 KiB at each pass is most of that run's work).
void hand_passes_from(int64_t pass);

// A key wait (int 21h function 07h) finds the buffer empty: video memory
// holds a finished picture (Settled).
void key_wait();
// Calls the event hook with e: for the events only a machine knows of
// (NoKeyToRead).
void raise_event(Event e);

// The keyboard buffer: 64 bytes, an ASCII code each, or 0 and a scan code
// for an extended key.  A key into a full buffer is dropped (false).
constexpr std::size_t KeyBufferSize = 64;
bool put_key(uint8_t code);
std::size_t key_count();
uint8_t take_key();  // the oldest byte; key_count() must be non-zero

// --- What the program and the tests observe -------------------------------

// The divisor that channel 0 counts (1 to 65536), and its rate in Hz.
// Safe from any thread.
uint32_t timer_divisor();
double timer_rate_hz();
// IRQ 0 handlers entered since power-on.  Safe from any thread.
uint64_t timer_interrupts();
// True between TimerStarted and TimerStopped; the pass the show is at
// (interrupts since the timer started).
bool timer_running();
int64_t current_pass();
// True once vector 8 has left the BIOS handler since power-on (it may be
// back there since).
bool timer_taken_over();

// The screen as the adapter shows it now.
void copy_screen(video::Screen& out);
uint8_t video_mode();

// The OPL2 register file as last written through ports 388h/389h, and the
// number of writes since power-on (non-zero at the timer's start when the
// program has set the chip up for music).
uint8_t opl_register(uint8_t index);
uint64_t opl_writes();

// A log of port writes, for tests: when on, every port_out is recorded.
struct PortWrite {
  uint16_t port;
  uint8_t value;
};
void set_port_log(bool on);
const PortWrite* port_log(std::size_t& count);
void clear_port_log();

// The BIOS time-of-day count (the dword at 0040:006Ch), advanced by the
// BIOS timer handler, and that handler (in vector 8 at power-on).
uint32_t bios_tick_count();
InterruptHandler bios_timer_handler();

}  // namespace pc
