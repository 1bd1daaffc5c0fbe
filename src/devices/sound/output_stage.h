// output_stage.h - what the sound card does to the chip's samples before
// they leave it: the coupling capacitor at the output, a first-order
// high-pass near 5 Hz that removes the constant level a stopped operator
// leaves behind (after the clearing of every register, for one), so that
// a silent chip is silent at the output.
#pragma once

#include <cstddef>
#include <cstdint>

namespace audio {

struct OutputStage {
  int32_t last_in = 0;  // the previous input sample
  int64_t state = 0;    // the previous output, in 1/65536 units

  // Filters count samples in place.  Integer arithmetic with rounding
  // toward zero, so a constant input decays to exactly 0 and the result is
  // the same on every machine; the output is limited to 16 bits.
  void run(int16_t* samples, std::size_t count);
};

}  // namespace audio
