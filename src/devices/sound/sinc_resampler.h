// sinc_resampler.h - a streaming rate converter of our own, for a machine
// that has no libsamplerate (the browser's, when its audio context will not
// run at the chip's 49716 Hz): band-limited interpolation with a
// Kaiser-windowed sinc.
//
//   audio::SincResampler r;
//   if (!r.open(49716, 48000)) ...             // rates of 1000 to 768000 Hz
//   std::size_t n = r.process(in, count, out, max);   // as input arrives
//
// The filter passes 91 % of the lower rate's Nyquist frequency and is at
// least 120 dB down from that Nyquist frequency on (bench_resampler and
// tests/sound measure it against libsamplerate's best converter).  Output
// sample k stands at input time k * in_rate / out_rate exactly (integer
// bookkeeping, no drift): the filter is symmetric, so nothing is shifted;
// an output is made once the input HalfWidth() samples past its time has
// arrived.  Input before the first sample counts as silence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace audio {

class SincResampler {
 public:
  // Prepares a conversion from in_rate to out_rate Hz (each 1000 to
  // 768000); false otherwise (nothing changes).  Builds the filter table:
  // a few milliseconds of work.
  bool open(uint32_t in_rate, uint32_t out_rate);

  // Takes count input samples (16-bit) and writes the output they complete
  // into out, at most max samples (full scale 1.0); returns how many.  All
  // the input is taken: output beyond max is kept for the next call.
  std::size_t process(const int16_t* in, std::size_t count, float* out, std::size_t max);
  // The same with input samples as floats (full scale 1.0).
  std::size_t process(const float* in, std::size_t count, float* out, std::size_t max);

  // Input samples on each side of an output's time that it depends on.
  int half_width() const { return half_width_; }
  uint32_t in_rate() const { return in_rate_; }
  uint32_t out_rate() const { return out_rate_; }

 private:
  // Makes every output whose input is complete, into pending_.
  void make_outputs();
  // make_outputs, then up to max of them into out.
  std::size_t hand_out(float* out, std::size_t max);
  // The filter at distance d (input samples, 0 <= d < half_width_) from
  // an output's time, from the table.
  double tap(double d) const;

  uint32_t in_rate_ = 0, out_rate_ = 0;
  int half_width_ = 0;  // input samples each side
  std::vector<float>
      table_;  // the filter at d = i / TablePhases, i = 0 .. half_width_ * TablePhases
  std::vector<float> history_;  // input from time base_ on
  uint64_t base_ = 0;           // the input time of history_[0]
  uint64_t next_int_ = 0;       // the next output's time: next_int_ + next_num_ / out_rate_
  uint64_t next_num_ = 0;
  std::vector<float> pending_;  // made but not yet handed out
  std::size_t pending_at_ = 0;
};

}  // namespace audio
