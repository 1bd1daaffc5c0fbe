// resampler.h - rate conversion from the chip's 49716 Hz to another rate,
// through libsamplerate's band-limited sinc converters: whole tracks for
// files, and a stream that pulls its input as a device needs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace audio {

// The converters in use (libsamplerate's numbering): the best for files,
// where time does not matter; the medium one for a live device (its
// quality against the others is measured by bench_resampler).
constexpr int FileQuality = 0;  // SRC_SINC_BEST_QUALITY
constexpr int LiveQuality = 1;  // SRC_SINC_MEDIUM_QUALITY

// Converts in (at in_rate Hz) to out_rate Hz into out, rounded and limited
// to 16 bits.  The same input gives the same output on every run.  False
// with a reason in error when the rates are out of the converter's range
// (a ratio beyond 256 either way), and when stopped (if given) returns true:
// it is asked before every second of input, so that a long conversion
// (a whole show to 384 kHz takes tens of seconds) can be broken off.
bool resample(const std::vector<int16_t>& in, uint32_t in_rate, uint32_t out_rate,
              std::vector<int16_t>& out, std::string& error, int quality = FileQuality,
              bool (*stopped)() = nullptr);

// A streaming converter.  fill(buffer, max) must put between 1 and max
// input samples (floats, full scale 1.0) into buffer and return how many.
class StreamResampler {
 public:
  StreamResampler() = default;
  StreamResampler(const StreamResampler&) = delete;
  StreamResampler& operator=(const StreamResampler&) = delete;
  ~StreamResampler();

  // Prepares a conversion by out_rate / in_rate.  False with a reason.
  bool open(uint32_t in_rate, uint32_t out_rate, int quality,
            std::function<std::size_t(float*, std::size_t)> fill, std::string& error);
  // Puts frames output samples into out, pulling input as needed.
  void read(float* out, std::size_t frames);
  // Forgets the input it holds, as after open: the next read starts on
  // fresh input (after a seek).
  void reset();
  void close();

 private:
  static long pull(void* self, float** data);
  void* state_ = nullptr;
  double ratio_ = 1.0;
  std::function<std::size_t(float*, std::size_t)> fill_;
  float input_[256];
};

}  // namespace audio
