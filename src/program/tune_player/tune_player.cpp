// tune_player.cpp - playing a RAD file instead of the show.
#include "program/tune_player/tune_player.h"

#include <cmath>
#include <cstdio>

#include "music/opl.h"
#include "music/replay.h"
#include "music/tune.h"
#include "program/files/files.h"
#include "boundary/machine.h"
#include "machines/pc/pc.h"

namespace frontend {
namespace {

std::vector<uint8_t> tune;  // the last tune loaded; it stays in memory while it plays
std::string tune_path;
InterruptHandler saved_vector;

constexpr uint8_t EscapeKey = 27;

// One replay tick on every timer interrupt, then the end of interrupt.
void tune_tick() {
  replay_tick();
  port_out(0x20, 0x20);
}

}  // namespace

bool load_tune_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  if (!pc::read_file(path, MaxTuneLength, bytes, error)) return false;
  if (bytes.empty() || bytes.size() > MaxTuneLength) {
    error = path + " is not a RAD 1.0 tune (" +
            (bytes.empty() ? std::string("empty") : std::string("larger than 64 KiB")) + ")";
    return false;
  }
  if (tune_init(bytes.data(), uint32_t(bytes.size())) == 0) {
    error = path + " is not a RAD 1.0 tune the player can read (signature, version or header)";
    return false;
  }
  tune = bytes;
  tune_path = path;
  return true;
}

void tune_player_program(int seconds) {
  std::string line = "Playing " + tune_path + (seconds ? "" : " - Esc stops") + "\r\n";
  dos_print(line.c_str());
  tune_init(tune.data(), uint32_t(tune.size()));  // accepted before: load_tune_file

  interrupts_off();
  saved_vector = dos_get_vector(8);
  dos_set_vector(8, tune_tick);
  interrupts_on();

  // The standard timer rate (divisor 65536) is the replay's 18.2 Hz.
  uint64_t start = pc::timer_interrupts();
  uint64_t ticks = uint64_t(std::llround(seconds * pc::PitClockHz / 65536.0));
  for (;;) {
    if (seconds && pc::timer_interrupts() - start >= ticks) break;
    if (dos_key_waiting() && dos_read_key() == EscapeKey) break;
  }

  interrupts_off();
  dos_set_vector(8, saved_vector);
  interrupts_on();
  replay_stop();
}

}  // namespace frontend
