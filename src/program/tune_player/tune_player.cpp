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
constexpr uint8_t TimerVector = 8;            // IRQ 0
constexpr uint16_t PitControl = 0x43;         // 8253 mode register
constexpr uint16_t PitChannel0 = 0x40;        // 8253 channel 0 reload value
constexpr uint8_t Channel0SquareWave = 0x36;  // channel 0, low then high byte, mode 3, binary
constexpr uint16_t PicCommand = 0x20;         // 8259 command port
constexpr uint8_t EndOfInterrupt = 0x20;      // non-specific end of interrupt
constexpr uint32_t StandardDivisor = 65536;   // the BIOS rate, 18.2 Hz
constexpr uint32_t FlagsOffset = 17;          // the tune's flags byte
constexpr uint8_t SlowTimerFlag = 0x40;       // flags bit 6: the tune ticks at 18.2 Hz

// The divisor the timer counts while the player runs.
uint32_t divisor = StandardDivisor;
// Timer cycles since the BIOS handler last ran: the player passes an
// interrupt on to it whenever a whole standard period has gone by, so the
// time of day keeps its 18.2 Hz while the timer runs faster.
uint32_t cycles_since_bios = 0;

// One replay tick on every timer interrupt; then the BIOS handler (which
// acknowledges the interrupt) on its own average rate, or the end of
// interrupt.
void tune_tick() {
  replay_tick();
  cycles_since_bios += divisor;
  if (cycles_since_bios >= StandardDivisor) {
    cycles_since_bios -= StandardDivisor;
    chain_interrupt(saved_vector);
  } else {
    port_out(PicCommand, EndOfInterrupt);
  }
}

// Loads the timer's channel 0 with divisor d (65536 is written as 0).
void set_timer_divisor(uint32_t d) {
  interrupts_off();
  port_out(PitControl, Channel0SquareWave);
  port_out(PitChannel0, uint8_t(d & 0xFF));
  port_out(PitChannel0, uint8_t((d >> 8) & 0xFF));
  interrupts_on();
}

}  // namespace

uint32_t tune_timer_divisor(const std::vector<uint8_t>& bytes) {
  if (bytes.size() > FlagsOffset && (bytes[FlagsOffset] & SlowTimerFlag)) return StandardDivisor;
  return FastTimerDivisor;
}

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
  divisor = tune_timer_divisor(tune);
  cycles_since_bios = 0;
  std::string rate = divisor == StandardDivisor ? "18.2 Hz" : "50 Hz";
  std::string line = "Playing " + tune_path + " at " + rate + (seconds ? "" : " - Esc stops") + "\r\n";
  dos_print(line.c_str());
  tune_init(tune.data(), uint32_t(tune.size()));  // accepted before: load_tune_file

  interrupts_off();
  saved_vector = dos_get_vector(TimerVector);
  dos_set_vector(TimerVector, tune_tick);
  interrupts_on();
  if (divisor != StandardDivisor) set_timer_divisor(divisor);

  uint64_t start = pc::timer_interrupts();
  uint64_t ticks = uint64_t(std::llround(seconds * pc::PitClockHz / divisor));
  for (;;) {
    if (seconds && pc::timer_interrupts() - start >= ticks) break;
    if (dos_key_waiting() && dos_read_key() == EscapeKey) break;
  }

  // The standard rate back first, then the vector, then the chip silenced.
  if (divisor != StandardDivisor) set_timer_divisor(StandardDivisor);
  interrupts_off();
  dos_set_vector(TimerVector, saved_vector);
  interrupts_on();
  replay_stop();
}

}  // namespace frontend
