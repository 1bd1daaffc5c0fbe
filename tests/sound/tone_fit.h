// tone_fit.h - measuring a converted pure tone: shared by the resampler's
// tests and the resampler benchmark.
//
//   std::vector<float> x = tone_fit::tone(hz, n, rate, amplitude);
//   tone_fit::Fit f = tone_fit::fit(y, hz, rate);   // f.amplitude, f.residual
//   double r = tone_fit::rms_middle(y);
//
// Only the middle half of a signal is measured, so that a converter's
// start-up and the cut at the end do not count.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace tone_fit {

constexpr double Pi = 3.14159265358979323846;

// n samples of amplitude * sin(2 pi hz t) at rate samples a second.
inline std::vector<float> tone(double hz, std::size_t n, double rate, double amplitude) {
  std::vector<float> x(n);
  for (std::size_t i = 0; i < n; ++i)
    x[i] = float(amplitude * std::sin(2 * Pi * hz * double(i) / rate));
  return x;
}

// Least-squares fit of a sin + b cos at hz over the middle half of y (at
// rate samples a second): the fitted amplitude and the rms of what is left.
struct Fit {
  double amplitude, residual;
};
inline Fit fit(const std::vector<float>& y, double hz, double rate) {
  std::size_t from = y.size() / 4, to = 3 * y.size() / 4;
  double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
  for (std::size_t i = from; i < to; ++i) {
    double w = 2 * Pi * hz * double(i) / rate, s = std::sin(w), c = std::cos(w);
    ss += s * s, cc += c * c, sc += s * c, ys += y[i] * s, yc += y[i] * c;
  }
  double det = ss * cc - sc * sc;
  double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
  double res = 0;
  for (std::size_t i = from; i < to; ++i) {
    double w = 2 * Pi * hz * double(i) / rate;
    double e = y[i] - (a * std::sin(w) + b * std::cos(w));
    res += e * e;
  }
  return {std::hypot(a, b), std::sqrt(res / double(to - from))};
}

// The rms of the middle half of y.
inline double rms_middle(const std::vector<float>& y) {
  double s = 0;
  std::size_t from = y.size() / 4, to = 3 * y.size() / 4;
  for (std::size_t i = from; i < to; ++i) s += double(y[i]) * y[i];
  return std::sqrt(s / double(to - from));
}

}  // namespace tone_fit
