// Samples per second of CPU time with all nine channels sounding: FM and
// additive voices, feedback, vibrato and tremolo, envelopes moving.  The
// counter "realtime" is that rate over the chip's 49716 Hz.  A second case
// keys the nine notes off and on again every 4096 samples, with sustain
// not held, so that the envelopes step all the time (attack, decay to the
// sustain level, fall, release) as in a tune.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "devices/opl2/opl2.h"

namespace {

void nine_voices(opl2::Chip& chip) {
  static const uint8_t offset[18] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x08, 0x09, 0x0A,
                                     0x0B, 0x0C, 0x0D, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15};
  opl2::reset(chip);
  opl2::write(chip, 0x01, 0x20);
  opl2::write(chip, 0xBD, 0xC0);
  for (int c = 0; c < 9; ++c) {
    int m = opl2::modulator_of(c), k = opl2::carrier_of(c);
    opl2::write(chip, uint8_t(0x20 + offset[m]), uint8_t((c & 1 ? 0x40 : 0x00) | 0x21));
    opl2::write(chip, uint8_t(0x20 + offset[k]), uint8_t((c & 2 ? 0x80 : 0x00) | 0x21));
    opl2::write(chip, uint8_t(0x40 + offset[m]), uint8_t(0x10 + c));
    opl2::write(chip, uint8_t(0x40 + offset[k]), 0x00);
    opl2::write(chip, uint8_t(0x60 + offset[m]), 0xF2);
    opl2::write(chip, uint8_t(0x60 + offset[k]), 0xF1);
    opl2::write(chip, uint8_t(0x80 + offset[m]), 0x24);
    opl2::write(chip, uint8_t(0x80 + offset[k]), 0x24);
    opl2::write(chip, uint8_t(0xE0 + offset[m]), uint8_t(c & 3));
    opl2::write(chip, uint8_t(0xC0 + c), uint8_t((c % 8) << 1 | (c == 4 ? 1 : 0)));
    uint16_t fnum = uint16_t(345 + 37 * c);
    opl2::write(chip, uint8_t(0xA0 + c), uint8_t(fnum & 0xFF));
    opl2::write(chip, uint8_t(0xB0 + c), uint8_t(0x20 | (2 + c % 4) << 2 | fnum >> 8));
  }
}

void BM_NineChannels(benchmark::State& state) {
  opl2::Chip chip;
  nine_voices(chip);
  int16_t buffer[4096];
  for (auto _ : state) {
    opl2::generate(chip, buffer, 4096);
    benchmark::DoNotOptimize(buffer);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 4096);
  state.counters["realtime"] = benchmark::Counter(
      double(state.iterations()) * 4096 / opl2::SampleRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NineChannels);

void BM_NineChannelsRekeyed(benchmark::State& state) {
  opl2::Chip chip;
  nine_voices(chip);
  for (int c = 0; c < 9; ++c) {  // sustain not held: 20h groups without bit 5, decay and release 4
    int m = opl2::modulator_of(c), k = opl2::carrier_of(c);
    uint8_t om = uint8_t(m / 6 * 8 + m % 6), ok = uint8_t(k / 6 * 8 + k % 6);  // register offsets
    opl2::write(chip, uint8_t(0x20 + om), uint8_t((c & 1 ? 0x40 : 0x00) | 0x01));
    opl2::write(chip, uint8_t(0x20 + ok), uint8_t((c & 2 ? 0x80 : 0x00) | 0x01));
    opl2::write(chip, uint8_t(0x60 + om), 0xC4);
    opl2::write(chip, uint8_t(0x60 + ok), 0xB4);
  }
  int16_t buffer[4096];
  bool on = true;
  for (auto _ : state) {
    opl2::generate(chip, buffer, 4096);
    benchmark::DoNotOptimize(buffer);
    on = !on;
    for (int c = 0; c < 9; ++c) {
      uint16_t fnum = uint16_t(345 + 37 * c);
      opl2::write(chip, uint8_t(0xB0 + c), uint8_t((on ? 0x20 : 0) | (2 + c % 4) << 2 | fnum >> 8));
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 4096);
  state.counters["realtime"] = benchmark::Counter(
      double(state.iterations()) * 4096 / opl2::SampleRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NineChannelsRekeyed);

}  // namespace
