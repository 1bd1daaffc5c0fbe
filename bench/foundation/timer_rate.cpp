// bench_timer_rate [SECONDS]: runs the machine's real-time timer thread at
// the show's divisor (4000h) and reports the interrupt rate it kept, against
// the 72.826 Hz of the interval timer (goal: within 0.1 %).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "machines/linux/machine.h"

namespace {
void count_tick() { port_out(0x20, 0x20); }
}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
  machine::power_on();
  dos_set_vector(8, count_tick);
  port_out(0x43, 0x36);
  port_out(0x40, 0x00);
  port_out(0x40, 0x40);
  machine::start_timer_thread();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // settle
  auto t0 = std::chrono::steady_clock::now();
  uint64_t n0 = pc::timer_interrupts();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  uint64_t n1 = pc::timer_interrupts();
  auto t1 = std::chrono::steady_clock::now();
  machine::stop_timer_thread();
  double elapsed = std::chrono::duration<double>(t1 - t0).count();
  double rate = double(n1 - n0) / elapsed;
  double expected = pc::PitClockHz / 16384.0;
  std::printf("%llu interrupts in %.3f s: %.4f Hz (expected %.4f Hz, error %+.4f %%)\n",
              (unsigned long long)(n1 - n0), elapsed, rate, expected,
              100.0 * (rate - expected) / expected);
  return 0;
}
