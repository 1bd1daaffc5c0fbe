// The sinc resampler on pure tones: what passes, what is stopped, and that
// the stream's pieces do not matter.
#include "devices/sound/sinc_resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/sound/tone_fit.h"

namespace {

constexpr uint32_t ChipRate = 49716;

std::vector<float> tone(double hz, std::size_t n, double amplitude) {
  return tone_fit::tone(hz, n, ChipRate, amplitude);
}

std::vector<float> convert(const std::vector<float>& in, uint32_t out_rate) {
  audio::SincResampler r;
  EXPECT_TRUE(r.open(ChipRate, out_rate));
  std::vector<float> out(in.size() * out_rate / ChipRate + 16);
  out.resize(r.process(in.data(), in.size(), out.data(), out.size()));
  return out;
}

using tone_fit::Fit;
using tone_fit::fit;
using tone_fit::rms_middle;

struct PassCase {
  uint32_t out_rate;
  double hz;
};

// Tones in the passband come through at their level (within 0.001 dB) and
// on time (the fit at the output rate over the middle of four seconds
// leaves everything else more than 110 dB down).
TEST(SincResampler, PassesTonesInTheBandAtTheirLevelAndTime) {
  const PassCase cases[] = {{48000, 1000},  {48000, 10000}, {48000, 21000}, {44100, 1000},
                            {44100, 19000}, {96000, 1000},  {96000, 22000}, {22050, 440},
                            {22050, 9500},  {8000, 3000}};
  for (const PassCase& c : cases) {
    std::vector<float> out = convert(tone(c.hz, 4 * ChipRate, 0.5), c.out_rate);
    Fit f = fit(out, c.hz, c.out_rate);
    EXPECT_NEAR(20 * std::log10(f.amplitude / 0.5), 0.0, 0.001)
        << c.out_rate << " Hz, tone " << c.hz;
    EXPECT_LT(20 * std::log10(f.residual / f.amplitude), -110.0)
        << c.out_rate << " Hz, tone " << c.hz;
  }
}

// Tones between the output's Nyquist frequency and the chip's would fold
// back into the band: they must not come through.
TEST(SincResampler, StopsTonesAboveTheOutputsNyquistFrequency) {
  const PassCase cases[] = {
      {48000, 24000}, {48000, 24800}, {44100, 22050}, {44100, 23500}, {22050, 16000}};
  for (const PassCase& c : cases) {
    std::vector<float> out = convert(tone(c.hz, 2 * ChipRate, 0.9), c.out_rate);
    EXPECT_LT(20 * std::log10(rms_middle(out) / (0.9 / std::sqrt(2))), -115.0)
        << c.out_rate << " Hz, tone " << c.hz;
  }
}

// The output does not depend on how the input is cut up, nor on how much
// output the caller takes at a time.
TEST(SincResampler, GivesTheSameOutputWhateverThePieces) {
  std::vector<int16_t> in(60000);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = int16_t((i * 7919 % 65536) - 32768);
  audio::SincResampler whole;
  ASSERT_TRUE(whole.open(ChipRate, 44100));
  std::vector<float> expected(in.size());
  expected.resize(whole.process(in.data(), in.size(), expected.data(), expected.size()));

  audio::SincResampler pieces;
  ASSERT_TRUE(pieces.open(ChipRate, 44100));
  std::vector<float> got;
  float buffer[37];
  for (std::size_t at = 0, step = 1; at < in.size(); at += step, step = step * 3 % 1999 + 1) {
    std::size_t n = std::min(step, in.size() - at);
    for (std::size_t k = pieces.process(in.data() + at, n, buffer, 37); k > 0;
         k = pieces.process(in.data(), 0, buffer, 37))
      got.insert(got.end(), buffer, buffer + k);
  }
  EXPECT_EQ(got, expected);
  // Every output whose input has come: one for each out_rate / in_rate of
  // input, less the half width still waited for.
  double expected_count = (double(in.size()) - whole.half_width()) * 44100 / ChipRate;
  EXPECT_NEAR(double(expected.size()), expected_count, 1.5);
}

TEST(SincResampler, RefusesRatesOutOfRange) {
  const uint32_t rates[][2] = {{ChipRate, 7999}, {ChipRate, 384001}, {0, 48000}, {ChipRate, 0}};
  for (const auto& r : rates) {
    audio::SincResampler s;
    EXPECT_FALSE(s.open(r[0], r[1])) << r[0] << " -> " << r[1];
  }
}

}  // namespace
