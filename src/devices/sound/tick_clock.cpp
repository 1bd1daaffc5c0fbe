// tick_clock.cpp - tick positions on the sample and millisecond grids.
#include "devices/sound/tick_clock.h"

#include "devices/opl2/opl2.h"

namespace audio {

uint64_t TickClock::sample() const { return cycles * opl2::SampleRate / PitHz; }

uint64_t TickClock::sample_after(uint32_t divisor) const {
  return (cycles + divisor) * opl2::SampleRate / PitHz;
}

uint64_t TickClock::milliseconds() const { return cycles * 1000 / PitHz; }

}  // namespace audio
