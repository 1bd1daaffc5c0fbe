// timer.cpp - the tick timer and its interrupt service.
#include "shell/timer.h"

#include "data/data.h"
#include "music/opl.h"
#include "music/replay.h"
#include "music/tune.h"
#include "shell/entry.h"

uint16_t tick_count;
InterruptHandler saved_timer_vector;
uint16_t last_order = 666;  // a value order_index never takes
uint8_t music_loop;

namespace {

constexpr uint8_t TimerVector = 8;            // IRQ 0
constexpr uint16_t PitControl = 0x43;         // 8253 mode register
constexpr uint16_t PitChannel0 = 0x40;        // 8253 channel 0 reload value
constexpr uint8_t Channel0SquareWave = 0x36;  // channel 0, low then high byte, mode 3, binary
constexpr uint16_t PicCommand = 0x20;         // 8259 command port
constexpr uint8_t EndOfInterrupt = 0x20;      // non-specific end of interrupt
constexpr uint8_t ShowRateHigh = 0x40;        // divisor 4000h: 1193182 / 16384 = 72.826 Hz

}  // namespace

void set_timer_rate(uint8_t high) {
  interrupts_off();
  port_out(PitControl, Channel0SquareWave);
  port_out(PitChannel0, 0x00);
  port_out(PitChannel0, high);
  interrupts_on();
}

void start_timer() {
  if (sound_choice != 0) tune_init(RadTune, RadTuneLength);
  interrupts_off();
  saved_timer_vector = dos_get_vector(TimerVector);
  dos_set_vector(TimerVector, timer_service);
  interrupts_on();
  set_timer_rate(ShowRateHigh);
}

// Runs with interrupts disabled and never enables them, so it never nests;
// the interrupt is acknowledged only at its end, by the chained handler on
// every fourth tick and by the end-of-interrupt byte on the others.
void timer_service() {
  uint16_t ticks = uint16_t(tick_count + 1);
  __atomic_store_n(&tick_count, ticks, __ATOMIC_RELEASE);
  bool fourth = (ticks & 3) == 0;
  if (fourth && sound_choice != 0) {
    replay_tick();
    // The music loop: right after the replay has moved to order position
    // music_loop, it is sent back to position music_loop >> 4 (0), so the
    // pattern after the current one is the one at position 1.
    if (order_index != last_order) last_order = order_index;
    if (uint16_t(music_loop) == last_order) order_index = uint16_t(music_loop >> 4);
  }
  if (fourth)
    chain_interrupt(saved_timer_vector);
  else
    port_out(PicCommand, EndOfInterrupt);
}

void stop_timer() {
  interrupts_off();
  dos_set_vector(TimerVector, saved_timer_vector);
  set_timer_rate(0);  // divisor 65536, 18.2 Hz; this enables interrupts again
  if (sound_choice != 0) replay_stop();
}
