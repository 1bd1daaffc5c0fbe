// volume.cpp - the gain after the output stage.
#include "devices/sound/volume.h"

namespace audio {

void Volume::run(int16_t* samples, std::size_t count) {
  if (percent == 100) return;
  for (std::size_t i = 0; i < count; ++i) {
    int32_t scaled = int32_t(samples[i]) * percent;
    int32_t y = (scaled + (scaled < 0 ? -50 : 50)) / 100;  // division truncates toward zero
    if (y > 32767 || y < -32768) {
      ++clipped;
      y = y > 0 ? 32767 : -32768;
    }
    samples[i] = int16_t(y);
  }
}

}  // namespace audio
