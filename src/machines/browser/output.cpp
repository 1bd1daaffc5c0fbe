// output.cpp - the chip's samples as floats for the audio context.
#include "machines/browser/output.h"

#include "devices/opl2/opl2.h"
#include "machines/browser/sound.h"

namespace browser {
namespace {

constexpr float FullScale = 32768.0f;  // a 16-bit sample of 32768 is 1.0

float out[OutputMax];
int16_t in[TakeMax];

}  // namespace

bool output_open(uint32_t rate) { return rate == opl2::SampleRate; }

std::size_t output_take() {
  std::size_t n = sound_take(in, TakeMax);
  for (std::size_t i = 0; i < n; ++i) out[i] = float(in[i]) / FullScale;
  return n;
}

const float* output_buffer() { return out; }

}  // namespace browser
