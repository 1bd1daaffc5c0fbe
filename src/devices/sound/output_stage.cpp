// output_stage.cpp - the card's output coupling.
#include "devices/sound/output_stage.h"

namespace audio {
namespace {

// The pole of y[n] = x[n] - x[n-1] + a * y[n-1] in 1/65536 units:
// a = 65494 / 65536 = 1 - 2 pi * 5.1 Hz / 49716 Hz.
constexpr int64_t Pole = 65494;

}  // namespace

void OutputStage::run(int16_t* samples, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    int32_t x = samples[i];
    // Division truncates toward zero: the decay never sticks at -1.
    state = (int64_t(x - last_in) * 65536) + state * Pole / 65536;
    last_in = x;
    int64_t y = state / 65536;
    samples[i] = int16_t(y > 32767 ? 32767 : y < -32768 ? -32768 : y);
  }
}

}  // namespace audio
