// volume.h - the listener's volume: a gain on the samples as they leave
// the card's output stage, limited to 16 bits, with the samples that the
// limit had to cut counted so that the program can say so once.
//
//   audio::Volume volume;
//   volume.percent = 150;          // 0..200; 100 leaves every sample as it is
//   volume.run(samples, count);    // after OutputStage::run
//   if (volume.clipped) ...        // samples the gain carried past 16 bits
#pragma once

#include <cstddef>
#include <cstdint>

namespace audio {

// The largest volume in percent: twice the chip's level.
constexpr int MaxVolumePercent = 200;

struct Volume {
  int percent = 100;     // the gain in percent, 0..MaxVolumePercent
  uint64_t clipped = 0;  // samples whose scaled value lay outside -32768..32767

  // Scales count samples in place by percent / 100, rounded to the nearest
  // whole value (halves away from zero), and limits the result to 16 bits.
  // Integer arithmetic: the same on every machine; at 100 the samples stay
  // exactly as they were and nothing is ever clipped.
  void run(int16_t* samples, std::size_t count);
};

}  // namespace audio
