// measure.cpp - the measurements of measure.h.
#include "measure.h"

#include <cmath>

namespace measure {

void power_up(opl2::Chip& chip) {
  opl2::reset(chip);
  opl2::write(chip, 0x01, 0x20);
}

uint8_t op_reg(uint8_t base, int n) {
  // The offsets skip 06h, 07h, 0Eh and 0Fh, so n cannot simply be added to base; n is not checked
  // and must stay within 0..17.
  static const uint8_t offset[18] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x08, 0x09, 0x0A,
                                     0x0B, 0x0C, 0x0D, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15};
  return uint8_t(base + offset[n]);
}

void carrier_tone(opl2::Chip& chip, uint16_t fnum, uint8_t block, uint8_t mult, uint8_t tl) {
  opl2::write(chip, op_reg(0x40, 0), 0x3F);
  opl2::write(chip, op_reg(0x60, 0), 0x00);
  // A half sine: a silent sine is -1 through its negative half, which
  // would move the carrier's phase by one step there.
  opl2::write(chip, op_reg(0xE0, 0), 0x01);
  opl2::write(chip, op_reg(0x20, 3), uint8_t(0x20 | mult));
  opl2::write(chip, op_reg(0x40, 3), tl);
  opl2::write(chip, op_reg(0x60, 3), 0xF0);
  opl2::write(chip, op_reg(0x80, 3), 0x00);
  opl2::write(chip, 0xC0, 0x00);
  // Key on comes last, so the note starts with both operators already set.
  key(chip, 0, fnum, block, true);
}

void key(opl2::Chip& chip, int c, uint16_t fnum, uint8_t block, bool on) {
  opl2::write(chip, uint8_t(0xA0 + c), uint8_t(fnum & 0xFF));
  // fnum must stay below 1024 and block below 8, or their bits run into the neighbouring fields:
  // fnum 512 at block 4, keyed on, gives 20h | 10h | 02h = 32h.
  opl2::write(chip, uint8_t(0xB0 + c), uint8_t((on ? 0x20 : 0) | block << 2 | fnum >> 8));
}

std::vector<int16_t> run(opl2::Chip& chip, std::size_t count) {
  std::vector<int16_t> x(count);
  opl2::generate(chip, x.data(), count);
  return x;
}

double zero_crossing_frequency(const std::vector<int16_t>& x) {
  double first = -1, last = -1;
  int crossings = 0;
  for (std::size_t i = 1; i < x.size(); ++i) {
    if (x[i - 1] < 0 && x[i] >= 0) {
      // The divisor is at least 1, since the samples lie on either side of zero; -3 followed by 1
      // puts the crossing 0.75 of a sample after the first.
      double t = double(i - 1) + double(-x[i - 1]) / double(x[i] - x[i - 1]);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  // n crossings enclose n - 1 whole periods.
  return (crossings - 1) * double(opl2::SampleRate) / (last - first);
}

double rms(const std::vector<int16_t>& x) {
  double sum = 0;
  for (int16_t v : x) sum += double(v) * v;
  return std::sqrt(sum / double(x.size()));
}

double decibels(double a, double b) { return 20.0 * std::log10(a / b); }

double tone_amplitude(const std::vector<int16_t>& x, double hz) {
  const double pi = 3.14159265358979323846;
  double w = 2 * pi * hz / opl2::SampleRate;
  double re = 0, im = 0, window_sum = 0;
  std::size_t n = x.size();
  for (std::size_t i = 0; i < n; ++i) {
    // The window fades both ends, so a tone that does not fit a whole number of cycles leaks
    // little into distant partials.
    double h = 0.5 - 0.5 * std::cos(2 * pi * double(i) / double(n));
    re += h * x[i] * std::cos(w * double(i));
    im -= h * x[i] * std::sin(w * double(i));
    window_sum += h;
  }
  // A real sine puts half its amplitude at +hz and half at -hz, hence the 2; window_sum takes out
  // the window's gain.
  return 2.0 * std::sqrt(re * re + im * im) / window_sum / 32768.0;
}

}  // namespace measure
