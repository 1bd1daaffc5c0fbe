// sound.cpp - the chip, its clock and the queue of its samples.
#include "machines/browser/sound.h"

#include "devices/sound/sound_card.h"

namespace browser {
namespace {

// The queue: a ring of the chip's samples, a power of two long.  2.6 s is
// more than the page ever keeps ahead of its audio clock (it grants at
// most 1.5 s ahead, in a background tab).
constexpr std::size_t QueueLength = 1 << 17;
constexpr std::size_t QueueMask = QueueLength - 1;

audio::SoundCard card;
uint64_t queued = 0;  // samples put into the ring
uint64_t taken = 0;   // samples the page has taken
uint64_t dropped = 0;
int16_t queue[QueueLength];

// The card's sink: n samples into the ring, dropping the oldest untaken
// ones when it is full.
void enqueue(void*, const int16_t* samples, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) queue[(queued + i) & QueueMask] = samples[i];
  queued += n;
  if (queued - taken > QueueLength) {
    dropped += queued - taken - QueueLength;
    taken = queued - QueueLength;
  }
}

// The sink of a card whose samples nobody hears.
void drop(void*, const int16_t*, std::size_t) {}

}  // namespace

void sound_reset() {
  card.reset();
  card.set_sink(enqueue, nullptr);
  queued = taken = dropped = 0;
}

void sound_write(uint8_t reg, uint8_t value) { card.write(reg, value); }
void sound_tick(uint32_t divisor) { card.tick(divisor); }
uint64_t sound_next_tick_sample(uint32_t divisor) { return card.next_tick_sample(divisor); }
void sound_finish(uint32_t divisor) { card.finish(divisor); }
audio::SoundCard::State sound_state() { return card.state(); }
void sound_restore(const audio::SoundCard::State& state) { card.restore(state); }
void sound_fast_forward(uint32_t divisor) { card.fast_forward(divisor); }
void sound_set_dropping(bool on) { card.set_sink(on ? drop : enqueue, nullptr); }

bool sound_written() { return card.written(); }
uint64_t sound_generated() { return card.generated(); }
uint64_t sound_now() { return card.tick_sample(); }

std::size_t sound_take(int16_t* out, std::size_t max) {
  std::size_t n = 0;
  while (n < max && taken < queued) out[n++] = queue[taken++ & QueueMask];
  return n;
}

uint64_t sound_dropped() { return dropped; }

}  // namespace browser
