// The whole show in real time with the live sound output: the device's
// clock drives the timer, the program runs on this thread.  Reports the
// device's rate and buffer, the tick count against the expected one, the
// callbacks that came late (underruns) and the sound thread's CPU share.
// A timed tool run by hand, not a test; with no sound hardware, run it on
// SDL's file driver:
//
//   SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null bench_live_show
#include <chrono>
#include <cstdio>

#include "machines/linux/machine.h"
#include "program/sound/live_output.h"
#include "shell/entry.h"

int main() {
  machine::power_on();
  audio::LiveOutput sound;
  std::string error;
  if (!sound.open(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("device %u Hz, buffer %u frames, tick-to-sound delay about %.1f ms\n",
              sound.device_rate(), sound.buffer_frames(), sound.latency_ms());
  auto start = std::chrono::steady_clock::now();
  sound.start();
  sound.play();
  const char* args[] = {"LUMOTUURI.EXE", "a"};
  program_entry(2, args);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  bool alive = sound.poll();
  double load = sound.load();
  uint64_t ticks = sound.ticks(), underruns = sound.underruns();
  sound.close();
  std::printf("show %.2f s of wall time, %llu ticks raised by the device, device %s\n", seconds,
              (unsigned long long)ticks, alive ? "running to the end" : "failed");
  std::printf("underruns %llu, sound thread CPU %.2f %% of one core\n",
              (unsigned long long)underruns, 100.0 * load);
  return 0;
}
