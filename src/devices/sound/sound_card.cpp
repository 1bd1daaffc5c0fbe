// sound_card.cpp - the chip, its output stage and volume on the tick clock.
#include "devices/sound/sound_card.h"

namespace audio {

void SoundCard::reset() {
  opl2::reset(chip_);
  stage_ = OutputStage{};
  // Clears only the count, since a fresh Volume would put percent back to 100.
  volume_.clipped = 0;
  clock_ = TickClock{};
  generated_ = 0;
  written_ = false;
}

void SoundCard::restore(const State& s) {
  chip_ = s.chip;
  stage_ = s.stage;
  volume_ = s.volume;
  clock_ = s.clock;
  generated_ = s.generated;
  written_ = s.written;
}

void SoundCard::fast_forward(uint32_t divisor) {
  if (written_) {
    tick(divisor);
    return;
  }
  clock_.tick(divisor);
  // A divisor of 65536 from cycle 0 gives sample 2730; the test keeps the count from moving back
  // when generate() has already run past the tick.
  if (generated_ < clock_.sample()) generated_ = clock_.sample();
}

void SoundCard::generate(int16_t* out, std::size_t count) {
  opl2::generate(chip_, out, count);
  // The stage filters before the gain, so a volume change never enters its stored state.
  stage_.run(out, count);
  volume_.run(out, count);
  generated_ += count;
}

void SoundCard::advance_to(uint64_t sample) {
  if (!sink_) return;
  while (generated_ < sample) {
    uint64_t left = sample - generated_;
    // 2730 samples left go out as 1024, 1024 and 682.
    std::size_t n = left < PieceLength ? std::size_t(left) : PieceLength;
    generate(piece_, n);
    sink_(sink_context_, piece_, n);
  }
}

void SoundCard::tick(uint32_t divisor) {
  clock_.tick(divisor);
  advance_to(clock_.sample());
}

void SoundCard::write(uint8_t reg, uint8_t value) {
  // Samples before the current tick must be made with the old register value.
  advance_to(clock_.sample());
  opl2::write(chip_, reg, value);
  written_ = true;
}

uint64_t SoundCard::next_tick_milliseconds(uint32_t divisor) const {
  // Ticks a copy, leaving the card's clock unmoved.
  TickClock end = clock_;
  end.tick(divisor);
  return end.milliseconds();
}

}  // namespace audio
