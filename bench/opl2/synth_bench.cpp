// Samples per second of CPU time with all nine channels sounding: FM and
// additive voices, feedback, vibrato and tremolo, envelopes moving.  The
// counter "realtime" is that rate over the chip's 49716 Hz.  A second case
// keys the nine notes off and on again every 4096 samples, with sustain
// not held, so that the envelopes step all the time (attack, decay to the
// sustain level, fall, release) as in a tune.  Each case runs on the
// synthesiser and on the reference chip model (Debian's libadplug) with the
// same writes, so that one run reports both.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "devices/opl2/opl2.h"
#include "tests/opl2/reference/program.h"

namespace {

// The synthesiser and the model behind one interface for the cases.
struct Ours {
  opl2::Chip chip;
  Ours() { opl2::reset(chip); }
  void write(uint8_t reg, uint8_t value) { opl2::write(chip, reg, value); }
  void generate(int16_t* out, std::size_t n) { opl2::generate(chip, out, n); }
};

struct Model {
  reference::Model model;
  void write(uint8_t reg, uint8_t value) { model.write(reg, value); }
  void generate(int16_t* out, std::size_t n) { model.generate(out, n); }
};

// The register offset of operator n (0..17).
uint8_t offset_of(int n) { return uint8_t(n / 6 * 8 + n % 6); }

template <class Chip>
void nine_voices(Chip& chip) {
  chip.write(0x01, 0x20);
  chip.write(0xBD, 0xC0);
  for (int c = 0; c < 9; ++c) {
    uint8_t m = offset_of(opl2::modulator_of(c)), k = offset_of(opl2::carrier_of(c));
    chip.write(uint8_t(0x20 + m), uint8_t((c & 1 ? 0x40 : 0x00) | 0x21));
    chip.write(uint8_t(0x20 + k), uint8_t((c & 2 ? 0x80 : 0x00) | 0x21));
    chip.write(uint8_t(0x40 + m), uint8_t(0x10 + c));
    chip.write(uint8_t(0x40 + k), 0x00);
    chip.write(uint8_t(0x60 + m), 0xF2);
    chip.write(uint8_t(0x60 + k), 0xF1);
    chip.write(uint8_t(0x80 + m), 0x24);
    chip.write(uint8_t(0x80 + k), 0x24);
    chip.write(uint8_t(0xE0 + m), uint8_t(c & 3));
    chip.write(uint8_t(0xC0 + c), uint8_t((c % 8) << 1 | (c == 4 ? 1 : 0)));
    uint16_t fnum = uint16_t(345 + 37 * c);
    chip.write(uint8_t(0xA0 + c), uint8_t(fnum & 0xFF));
    chip.write(uint8_t(0xB0 + c), uint8_t(0x20 | (2 + c % 4) << 2 | fnum >> 8));
  }
}

void report(benchmark::State& state) {
  state.SetItemsProcessed(int64_t(state.iterations()) * 4096);
  state.counters["realtime"] = benchmark::Counter(
      double(state.iterations()) * 4096 / opl2::SampleRate, benchmark::Counter::kIsRate);
}

template <class Chip>
void BM_NineChannels(benchmark::State& state) {
  Chip chip;
  nine_voices(chip);
  int16_t buffer[4096];
  for (auto _ : state) {
    chip.generate(buffer, 4096);
    benchmark::DoNotOptimize(buffer);
  }
  report(state);
}
BENCHMARK(BM_NineChannels<Ours>);
BENCHMARK(BM_NineChannels<Model>);

template <class Chip>
void BM_NineChannelsRekeyed(benchmark::State& state) {
  Chip chip;
  nine_voices(chip);
  for (int c = 0; c < 9; ++c) {  // sustain not held: 20h groups without bit 5, decay and release 4
    uint8_t m = offset_of(opl2::modulator_of(c)), k = offset_of(opl2::carrier_of(c));
    chip.write(uint8_t(0x20 + m), uint8_t((c & 1 ? 0x40 : 0x00) | 0x01));
    chip.write(uint8_t(0x20 + k), uint8_t((c & 2 ? 0x80 : 0x00) | 0x01));
    chip.write(uint8_t(0x60 + m), 0xC4);
    chip.write(uint8_t(0x60 + k), 0xB4);
  }
  int16_t buffer[4096];
  bool on = true;
  for (auto _ : state) {
    chip.generate(buffer, 4096);
    benchmark::DoNotOptimize(buffer);
    on = !on;
    for (int c = 0; c < 9; ++c) {
      uint16_t fnum = uint16_t(345 + 37 * c);
      chip.write(uint8_t(0xB0 + c), uint8_t((on ? 0x20 : 0) | (2 + c % 4) << 2 | fnum >> 8));
    }
  }
  report(state);
}
BENCHMARK(BM_NineChannelsRekeyed<Ours>);
BENCHMARK(BM_NineChannelsRekeyed<Model>);

}  // namespace
