// sound.h - the browser machine's sound card: the OPL2 chip behind ports
// 388h/389h, its samples placed on the chip's sample grid by the timer
// ticks, through the card's output stage, into a queue the page drains.
//
// Timing is the host recorder's: every IRQ 0 ends a period of divisor
// timer cycles, and at each one the samples up to the start of the new
// period are generated first, so the writes the handler then makes sound
// from the sample that belongs to their tick; writes before the first tick
// sound from sample 0.  So the same writes and ticks give the same samples
// as the host's --wav, however the page paces them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace browser {

// The chip at power-on, nothing generated, the queue empty.
void sound_reset();
// A register write through the data port.
void sound_write(uint8_t reg, uint8_t value);
// An IRQ 0: a period of divisor cycles has ended.
void sound_tick(uint32_t divisor);
// The chip sample at which the period now running would end.
uint64_t sound_next_tick_sample(uint32_t divisor);
// Ends the sound one period of divisor cycles after the last tick, so that
// the last tick's writes are heard for their tick.  Once, after the show.
void sound_finish(uint32_t divisor);

// Chip samples generated since power-on (queued or taken).
uint64_t sound_generated();
// The chip sample at which the current tick began.
uint64_t sound_now();

// Moves up to max of the oldest queued samples into out; returns how many.
std::size_t sound_take(int16_t* out, std::size_t max);
// Samples dropped because the page let the queue fill (131072 samples,
// 2.6 s); 0 in a run that drains it in time.
uint64_t sound_dropped();

}  // namespace browser
