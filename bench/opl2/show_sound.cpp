// The whole show's sound, headless: how long it is, how loud it gets, and
// how much CPU time the synthesiser takes per second of show.  A timed tool
// run by hand, not a test:
//
//   bench_show_sound [FILE.wav]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "machines/linux/machine.h"
#include "program/sound/recorder.h"
#include "shell/entry.h"

int main(int argc, char** argv) {
  using clock = std::chrono::steady_clock;
  machine::power_on();
  machine::set_virtual_clock(true);
  audio::Recorder rec;
  clock::duration busy{};
  pc::set_opl_write_hook([&](uint8_t reg, uint8_t value) {
    auto t = clock::now();
    rec.on_write(reg, value);
    busy += clock::now() - t;
  });
  pc::set_tick_hook([&](uint32_t divisor) {
    auto t = clock::now();
    rec.on_tick(divisor);
    busy += clock::now() - t;
  });
  const char* args[] = {"LUMOTUURI.EXE", "a"};
  program_entry(2, args);
  rec.finish();
  pc::set_opl_write_hook(nullptr);
  pc::set_tick_hook(nullptr);

  const std::vector<int16_t>& x = rec.samples();
  int peak = 0;
  std::size_t at_limit = 0;
  for (int16_t s : x) {
    peak = std::max(peak, std::abs(int(s)));
    at_limit += (s == 32767 || s == -32768);
  }
  double seconds = double(x.size()) / opl2::SampleRate;
  double cpu = std::chrono::duration<double>(busy).count();
  std::printf("ticks %llu, sound %.2f s, peak %d (%.2f dBFS), samples at the limit %zu\n",
              (unsigned long long)rec.ticks(), seconds, peak, 20 * std::log10(peak / 32768.0),
              at_limit);
  std::printf("synthesis %.3f s of CPU: %.2f %% of one core in real time (%.0fx real time)\n", cpu,
              100.0 * cpu / seconds, seconds / cpu);
  if (argc > 1) {
    std::string error;
    if (!rec.write_wav(argv[1], 0, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
