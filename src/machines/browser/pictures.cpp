// pictures.cpp - a ring of the newest finished pictures.
#include "machines/browser/pictures.h"

namespace browser {
namespace {

// 128 pictures (2 MiB): the page keeps its grant 0.1 s (seven ticks)
// ahead of its audio clock in view and 1.5 s (109 ticks) in a background
// tab; at most one picture a tick, so the one the sound has reached is
// still kept when the tab is shown again.
constexpr uint32_t RingSize = 128;

Picture ring[RingSize];
uint32_t count = 0;  // pictures kept since the reset

const Picture& nth_newest(uint32_t n) { return ring[(count - 1 - n) % RingSize]; }

}  // namespace

void pictures_reset() { count = 0; }

Picture* new_picture(uint32_t ticks, uint64_t sample) {
  if (count > 0 && nth_newest(0).ticks == ticks) return nullptr;
  Picture& p = ring[count % RingSize];
  p.ticks = ticks;
  p.sample = sample;
  ++count;
  return &p;
}

const Picture* picture_at(uint64_t sample) {
  uint32_t kept = count < RingSize ? count : RingSize;
  if (kept == 0) return nullptr;
  for (uint32_t n = 0; n < kept; ++n)
    if (nth_newest(n).sample <= sample) return &nth_newest(n);
  return &nth_newest(kept - 1);
}

const Picture* newest_picture() { return count ? &nth_newest(0) : nullptr; }

}  // namespace browser
