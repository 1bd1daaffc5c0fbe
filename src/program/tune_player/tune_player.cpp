// tune_player.cpp - playing a RAD file instead of the show.
#include "program/tune_player/tune_player.h"

#include <cmath>
#include <cstdio>

#include "boundary/machine.h"
#include "devices/pc/keys.h"
#include "devices/pc/pc.h"
#include "music/opl.h"
#include "music/replay.h"
#include "music/tune.h"
#include "program/files/files.h"
#include "program/tune_player/tune_view.h"

namespace frontend {
namespace {

std::vector<uint8_t> tune;  // the last tune loaded; it stays in memory while it plays
std::string tune_path;
InterruptHandler saved_vector;

constexpr uint8_t EscapeKey = 27;
constexpr uint8_t SpaceKey = 32;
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

// The OPL2 operators' level registers (40h + offset): the modulator of
// channel k at ModulatorOffset[k], its carrier three above.
constexpr uint8_t LevelBase = 0x40;
constexpr uint8_t ModulatorOffset[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
constexpr uint8_t CarrierDistance = 3;
constexpr uint8_t Silent = 0x3F;        // the largest attenuation
constexpr uint8_t KeyScaleBits = 0xC0;  // kept when a level is changed
constexpr uint8_t AttenuationBits = 0x3F;

// Shared with the handler (which runs with interrupts disabled); the CPU
// reads and writes them with interrupts disabled too.
bool paused = false;
uint64_t played_cycles = 0;  // timer input cycles of the ticks played
bool line_played = false;    // the last tick played a line
uint16_t played_order = 0;   // ... of this order entry
uint8_t played_line = 0;     // ... and this line
uint64_t ticks_played = 0;   // ticks played since the start (for redraws)
double end_seconds = 0;

// One replay tick on every timer interrupt unless paused (the line that
// the tick plays noted before it moves on); then the BIOS handler (which
// acknowledges the interrupt) on its own average rate, or the end of
// interrupt.
void tune_tick() {
  if (!paused) {
    if (speed_count == 0) {
      line_played = true;
      played_order = order_index;
      played_line = line_number;
    }
    replay_tick();
    played_cycles += divisor;
    ++ticks_played;
  }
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

// Pause: both operators of every channel at the largest attenuation, their
// levels kept; resume: the levels put back, so nothing else changes.
uint8_t saved_levels[9][2];

void silence_channels() {
  for (int k = 0; k < 9; ++k)
    for (int op = 0; op < 2; ++op) {
      uint8_t reg = uint8_t(LevelBase + ModulatorOffset[k] + op * CarrierDistance);
      saved_levels[k][op] = pc::opl_register(reg);
      opl_write(reg, uint8_t((saved_levels[k][op] & KeyScaleBits) | Silent));
    }
}

void restore_channels() {
  for (int k = 0; k < 9; ++k)
    for (int op = 0; op < 2; ++op)
      opl_write(uint8_t(LevelBase + ModulatorOffset[k] + op * CarrierDistance),
                saved_levels[k][op]);
}

// Left and Right: the order entry before or after the one playing, from its
// first line.  The line due next is made an empty one (no record) at the
// pattern's end, so the next tick moves on to the entry after order_index
// (0 past the end of the list), as a pattern's end does.  Notes that sound
// go on until the entry's own lines change them.  With interrupts
// disabled.
void jump_to_order(int entry) {
  if (entry < 0) entry = 0;
  uint16_t before = entry == 0 ? uint16_t(order_count - 1) : uint16_t(entry - 1);
  order_index = before;
  line_pos = NoPosition;
  line_number = PatternLines - 1;
  speed_count = 0;
  line_played = false;
}

// The replay's place and the channels, taken with interrupts disabled.
TunePosition take_position() {
  TunePosition p;
  interrupts_off();
  p.order = line_played ? played_order : order_index;
  p.order_count = order_count;
  p.line = line_played ? played_line : -1;
  p.speed = speed;
  for (int k = 0; k < 9; ++k) {
    p.freq_high[k] = freq_high[k];
    p.freq_low[k] = freq_low[k];
    p.level[k] = uint8_t(AttenuationBits - (carrier_level[k] & AttenuationBits));
  }
  p.seconds = double(played_cycles) / pc::PitClockHz;
  p.paused = paused;
  interrupts_on();
  if (p.order < p.order_count) {
    uint8_t entry = tune_base[order_list + p.order];
    if (!(entry & 0x80)) p.pattern = entry & 0x1F;
  }
  p.file = tune_path.c_str();
  p.tick_hz = pc::PitClockHz / divisor;
  return p;
}

void draw() {
  TuneBytes bytes{tune.data(), uint32_t(tune.size()), pattern_table};
  draw_tune_view(take_position(), bytes, video_memory);
}

}  // namespace

uint32_t tune_timer_divisor(const std::vector<uint8_t>& bytes) {
  if (bytes.size() > FlagsOffset && (bytes[FlagsOffset] & SlowTimerFlag)) return StandardDivisor;
  return FastTimerDivisor;
}

bool load_tune_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  if (!files::read_file(path, MaxTuneLength, bytes, error)) return false;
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
  tune_init(tune.data(), uint32_t(tune.size()));  // accepted before: load_tune_file
  paused = false;
  played_cycles = 0;
  line_played = false;
  ticks_played = 0;
  draw();

  interrupts_off();
  saved_vector = dos_get_vector(TimerVector);
  dos_set_vector(TimerVector, tune_tick);
  interrupts_on();
  if (divisor != StandardDivisor) set_timer_divisor(divisor);

  // The end: after as many ticks as the seconds hold, to the nearest.  A
  // recording of the run ends at the seconds exactly (tune_player_end_seconds).
  const uint64_t end_ticks = uint64_t(std::llround(seconds * pc::PitClockHz / divisor));
  uint64_t drawn = 0;
  bool reached = false;
  for (;;) {
    interrupts_off();
    reached = seconds && ticks_played >= end_ticks;
    uint64_t ticks = ticks_played;
    interrupts_on();
    if (reached) break;
    if (ticks != drawn) {
      drawn = ticks;
      draw();
    }
    if (!dos_key_waiting()) continue;
    uint8_t key = dos_read_key();
    if (key == EscapeKey) break;
    if (key == 0) {
      uint8_t scan = dos_read_key();  // an extended key's scan code
      if (scan == keys::ScanLeft || scan == keys::ScanRight) {
        interrupts_off();
        int playing = line_played ? played_order : order_index;
        jump_to_order(scan == keys::ScanLeft ? playing - 1 : playing + 1);
        interrupts_on();
        draw();
      }
    } else if (key == SpaceKey) {
      interrupts_off();
      paused = !paused;
      if (paused)
        silence_channels();
      else
        restore_channels();
      interrupts_on();
      draw();
    }
  }

  // The standard rate back first, then the vector, then the chip silenced.
  if (divisor != StandardDivisor) set_timer_divisor(StandardDivisor);
  interrupts_off();
  dos_set_vector(TimerVector, saved_vector);
  end_seconds = reached ? double(seconds) : double(played_cycles) / pc::PitClockHz;
  interrupts_on();
  replay_stop();
}

double tune_player_end_seconds() { return end_seconds; }

}  // namespace frontend
