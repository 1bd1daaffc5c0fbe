// output.cpp - the chip's samples as floats for the audio context: as they
// are at the chip's rate, through the sinc resampler at any other.
#include "machines/browser/output.h"

#include "devices/opl2/opl2.h"
#include "devices/sound/sinc_resampler.h"
#include "machines/browser/sound.h"

namespace browser {
namespace {

constexpr float FullScale = 32768.0f;  // a 16-bit sample of 32768 is 1.0

float out[OutputMax];
int16_t in[TakeMax];
bool resampling = false;
audio::SincResampler resampler;

}  // namespace

bool output_open(uint32_t rate) {
  if (rate == opl2::SampleRate) {
    resampling = false;
    return true;
  }
  if (!resampler.open(opl2::SampleRate, rate)) return false;
  resampling = true;
  return true;
}

std::size_t output_take() {
  if (!resampling) {
    std::size_t n = sound_take(in, TakeMax);
    for (std::size_t i = 0; i < n; ++i) out[i] = float(in[i]) / FullScale;
    return n;
  }
  // As much input as can make no more output than the buffer holds (the
  // resampler keeps any excess for the next call anyway).
  std::size_t room = OutputMax * resampler.in_rate() / resampler.out_rate();
  std::size_t n = sound_take(in, room < TakeMax ? (room > 0 ? room : 1) : TakeMax);
  return resampler.process(in, n, out, OutputMax);
}

const float* output_buffer() { return out; }

}  // namespace browser
