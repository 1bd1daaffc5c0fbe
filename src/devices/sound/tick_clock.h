// tick_clock.h - emulated time counted in interval-timer input cycles, and
// where the timer ticks fall on the chip's sample grid and on a millisecond
// grid.  Exact integer arithmetic: the same ticks give the same positions
// on every run and every machine.
#pragma once

#include <cstdint>

namespace audio {

// The interval timer's input clock in Hz (1193182 Hz, the same on every PC).
constexpr uint64_t PitHz = 1193182;

struct TickClock {
  uint64_t cycles = 0;  // timer input cycles since the clock started

  // One IRQ 0 has ended a period of divisor cycles (1..65536).
  void tick(uint32_t divisor) { cycles += divisor; }

  // The chip sample (49716 Hz) that begins at the current time: the floor
  // of cycles * 49716 / 1193182.  Exact for more than 300 years of cycles.
  uint64_t sample() const;
  // The same for the time one more period of divisor cycles ahead.
  uint64_t sample_after(uint32_t divisor) const;
  // The current time in whole milliseconds (floor).
  uint64_t milliseconds() const;
};

}  // namespace audio
