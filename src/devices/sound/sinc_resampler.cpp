// sinc_resampler.cpp - band-limited interpolation through a table of a
// Kaiser-windowed sinc.
#include "devices/sound/sinc_resampler.h"

#include <cmath>

namespace audio {
namespace {

constexpr uint32_t LowestRate = 8000;
constexpr uint32_t HighestRate = 384000;

// The filter: flat to 91 % of the lower rate's Nyquist frequency, at least
// StopbandDb down from the Nyquist frequency on; the sinc's half-amplitude
// point halfway between.
constexpr double PassFraction = 0.91;
constexpr double StopbandDb = 120.0;

// Table points per input sample.  Between two points the filter is
// interpolated linearly; with 4096 of them the interpolation's error stays
// near -130 dB, under the stopband.
constexpr int TablePhases = 4096;

// The input is kept from this far behind the next output's time; what lies
// further back is dropped once this much has gathered.
constexpr std::size_t DropAtOnce = 4096;

constexpr double Pi = 3.14159265358979323846;

// The modified Bessel function of the first kind, order 0, by its power
// series (the terms fall off fast for the window's arguments, below 20).
double bessel_i0(double x) {
  double sum = 1, term = 1, q = x * x / 4;
  for (int k = 1; k < 200 && term > sum * 1e-17; ++k) {
    term *= q / (double(k) * double(k));
    sum += term;
  }
  return sum;
}

}  // namespace

bool SincResampler::open(uint32_t in_rate, uint32_t out_rate) {
  if (in_rate < LowestRate || in_rate > HighestRate || out_rate < LowestRate ||
      out_rate > HighestRate)
    return false;
  in_rate_ = in_rate;
  out_rate_ = out_rate;

  // Kaiser's design formulas: the shape beta for the stopband, the length
  // for the transition band (in cycles per input sample).
  double nyquist = (in_rate < out_rate ? in_rate : out_rate) / 2.0;
  double transition = (1.0 - PassFraction) * nyquist / in_rate;
  double cutoff = (1.0 + PassFraction) / 2.0 * nyquist / in_rate;
  double beta = 0.1102 * (StopbandDb - 8.7);
  double length = (StopbandDb - 7.95) / (2.285 * 2 * Pi * transition) + 1;
  half_width_ = int(std::ceil(length / 2));

  // table_[i] is the filter at distance i / TablePhases input samples; two
  // zeros past the end serve the interpolation at the window's edge.
  std::size_t points = std::size_t(half_width_) * TablePhases;
  table_.assign(points + 2, 0.0f);
  double window_scale = 1 / bessel_i0(beta);
  for (std::size_t i = 0; i < points; ++i) {
    double d = double(i) / TablePhases;
    double x = 2 * cutoff * d;
    double sinc = i == 0 ? 1.0 : std::sin(Pi * x) / (Pi * x);
    double r = d / half_width_;
    double window = bessel_i0(beta * std::sqrt(1 - r * r)) * window_scale;
    table_[i] = float(2 * cutoff * sinc * window);
  }

  // Silence before the first input sample: history_[0] is input -W + 1.
  history_.assign(std::size_t(half_width_) - 1, 0.0f);
  base_ = 0;
  next_int_ = 0;
  next_num_ = 0;
  pending_.clear();
  pending_at_ = 0;
  return true;
}

double SincResampler::tap(double d) const {
  double at = d * TablePhases;
  std::size_t i = std::size_t(at);
  double frac = at - double(i);
  return table_[i] + frac * (table_[i + 1] - table_[i]);
}

// history_[k] is input sample base_ + k - (W - 1), so the output at time
// t = i + f (0 <= f < 1) reads inputs i - W + 1 .. i + W, which are
// history_[i - base_] .. history_[i - base_ + 2W - 1].
void SincResampler::make_outputs() {
  const std::size_t w = std::size_t(half_width_);
  for (;;) {
    std::size_t first = std::size_t(next_int_ - base_);
    if (first + 2 * w > history_.size()) break;
    double f = double(next_num_) / out_rate_;
    const float* x = history_.data() + first;
    double sum = 0;
    for (std::size_t j = 0; j < w; ++j) {
      sum += x[w - 1 - j] * tap(double(j) + f);  // inputs at or before the time
      sum += x[w + j] * tap(double(j + 1) - f);  // inputs after it
    }
    pending_.push_back(float(sum));
    next_num_ += in_rate_;
    next_int_ += next_num_ / out_rate_;
    next_num_ %= out_rate_;
  }
  std::size_t unused = std::size_t(next_int_ - base_);
  if (unused >= DropAtOnce) {
    history_.erase(history_.begin(), history_.begin() + std::ptrdiff_t(unused));
    base_ = next_int_;
  }
}

std::size_t SincResampler::process(const int16_t* in, std::size_t count, float* out,
                                   std::size_t max) {
  for (std::size_t i = 0; i < count; ++i) history_.push_back(float(in[i]) / 32768.0f);
  return hand_out(out, max);
}

std::size_t SincResampler::process(const float* in, std::size_t count, float* out,
                                   std::size_t max) {
  history_.insert(history_.end(), in, in + count);
  return hand_out(out, max);
}

std::size_t SincResampler::hand_out(float* out, std::size_t max) {
  make_outputs();
  std::size_t n = 0;
  while (n < max && pending_at_ < pending_.size()) out[n++] = pending_[pending_at_++];
  if (pending_at_ == pending_.size()) {
    pending_.clear();
    pending_at_ = 0;
  }
  return n;
}

}  // namespace audio
