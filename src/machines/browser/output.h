// output.h - the chip's queued samples as an audio context wants them:
// floats at the context's rate (the chip's own 49716 Hz as they are, any
// rate from 8000 to 384000 Hz through devices/sound's sinc resampler).
#pragma once

#include <cstddef>
#include <cstdint>

namespace browser {

// The most samples one lumo_take_samples or output_take hands out.
constexpr std::size_t TakeMax = 8192;
constexpr std::size_t OutputMax = TakeMax;

// Prepares the output for rate Hz.  False for a rate out of range (then
// nothing changes).
bool output_open(uint32_t rate);
// Moves queued samples into the output buffer, converted; returns how many
// output samples it holds now (at most OutputMax).
std::size_t output_take();
const float* output_buffer();

}  // namespace browser
