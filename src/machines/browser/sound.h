// sound.h - the browser machine's sound: the emulated PC's sound card
// (devices/sound/sound_card.h) pushing its samples into a queue the page
// drains.  The same writes and ticks give the same samples as the host's
// --wav, however the page paces them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "devices/sound/sound_card.h"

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

// True once the program has written a chip register (it chose music).
bool sound_written();

// Chip samples generated since power-on (queued or taken).
uint64_t sound_generated();
// The chip sample at which the current tick began.
uint64_t sound_now();

// A seek's catch-up and the scout (machine.cpp).  The card's state, to keep
// and to take up again (SoundCard::state, restore).
audio::SoundCard::State sound_state();
void sound_restore(const audio::SoundCard::State& state);
// An IRQ 0 of a catch-up: as sound_tick, except that a card never written
// (a show without music) only counts it (SoundCard::fast_forward).
void sound_fast_forward(uint32_t divisor);
// Samples made and thrown away instead of queued (on), or queued again
// (off, as at the reset).
void sound_set_dropping(bool on);

// Moves up to max of the oldest queued samples into out; returns how many.
std::size_t sound_take(int16_t* out, std::size_t max);
// Samples dropped because the page let the queue fill (131072 samples,
// 2.6 s); 0 in a run that drains it in time.
uint64_t sound_dropped();

}  // namespace browser
