// sound.cpp - the chip, its clock and the queue of its samples.
#include "machines/browser/sound.h"

#include "devices/opl2/opl2.h"
#include "devices/sound/output_stage.h"
#include "devices/sound/tick_clock.h"

namespace browser {
namespace {

// The queue: a ring of the chip's samples, a power of two long.  2.6 s is
// more than the page ever keeps ahead of its audio clock (it grants at
// most 1.5 s ahead, in a background tab).
constexpr std::size_t QueueLength = 1 << 17;
constexpr std::size_t QueueMask = QueueLength - 1;

// Samples are generated in pieces of at most this many, through a scratch
// buffer, into the ring.
constexpr std::size_t PieceLength = 1024;

opl2::Chip chip;
audio::OutputStage stage;
audio::TickClock clock;
uint64_t generated = 0;  // samples generated
uint64_t taken = 0;      // samples the page has taken
uint64_t dropped = 0;
int16_t queue[QueueLength];
int16_t piece[PieceLength];

// Puts n samples from piece into the ring, dropping the oldest untaken
// ones when it is full.
void enqueue(std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) queue[(generated + i) & QueueMask] = piece[i];
  generated += n;
  if (generated - taken > QueueLength) {
    dropped += generated - taken - QueueLength;
    taken = generated - QueueLength;
  }
}

// Generates the samples from the current end up to (not including) sample.
void advance_to(uint64_t sample) {
  while (generated < sample) {
    uint64_t left = sample - generated;
    std::size_t n = left < PieceLength ? std::size_t(left) : PieceLength;
    opl2::generate(chip, piece, n);
    stage.run(piece, n);
    enqueue(n);
  }
}

}  // namespace

void sound_reset() {
  opl2::reset(chip);
  stage = audio::OutputStage();
  clock = audio::TickClock();
  generated = taken = dropped = 0;
}

void sound_write(uint8_t reg, uint8_t value) {
  advance_to(clock.sample());
  opl2::write(chip, reg, value);
}

void sound_tick(uint32_t divisor) {
  clock.tick(divisor);
  advance_to(clock.sample());
}

uint64_t sound_next_tick_sample(uint32_t divisor) { return clock.sample_after(divisor); }

void sound_finish(uint32_t divisor) { advance_to(clock.sample_after(divisor)); }

uint64_t sound_generated() { return generated; }
uint64_t sound_now() { return clock.sample(); }

std::size_t sound_take(int16_t* out, std::size_t max) {
  std::size_t n = 0;
  while (n < max && taken < generated) out[n++] = queue[taken++ & QueueMask];
  return n;
}

uint64_t sound_dropped() { return dropped; }

}  // namespace browser
