// timer.h - the tick timer: channel 0 of the interval timer sped up to
// 72.826 Hz (divisor 4000h) with the show's own interrupt service on IRQ 0.
//
// The service counts ticks; on every fourth it plays a replay tick (when
// sound is on), applies the music-loop rule and passes the interrupt on to
// the handler that owned the vector before, so the system clock keeps its
// 18.2 Hz.  On the other three it acknowledges the interrupt controller.
#pragma once

#include <cstdint>

#include "boundary/machine.h"

// Ticks since start_timer, wrapping at 65536.  Written only by the service;
// read by the main loop with read_tick_count.
extern uint16_t tick_count;
// The handler found in vector 8 at start_timer.
extern InterruptHandler saved_timer_vector;
// The replay's order_index as the service last saw it; 666 at load.
extern uint16_t last_order;
// Set to 3 before start_timer: the order position at which the tune loops.
extern uint8_t music_loop;

// One whole 16-bit read of tick_count, as the main flow must read it.
inline uint16_t read_tick_count() { return __atomic_load_n(&tick_count, __ATOMIC_ACQUIRE); }

// Programs channel 0 for divisor high * 256 (0 counts as 65536).
void set_timer_rate(uint8_t high);
void start_timer();
void stop_timer();
// Entered by the hardware on each IRQ 0.
void timer_service();
