// rad_builder.h - small RAD 1.0 tunes assembled in memory for the music
// tests, and a recorder of the chip's register writes.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/music/player_state.h"

namespace radtest {

// One channel entry of a line record; the parameter is stored only when the
// effect (low nibble of ie) is not 0.
struct Entry {
  uint8_t channel;
  uint8_t note;  // note byte: bits 0-3 note, 4-6 octave, 7 instrument bit 4
  uint8_t ie;    // instrument bits 0-3 in bits 4-7, effect in bits 0-3
  uint8_t param;
};

// Appends a line record for line with the given entries; last marks the
// pattern's last record.
void add_line(std::vector<uint8_t>& pattern, uint8_t line, const std::vector<Entry>& entries,
              bool last = false);

// An instrument: number and its 11 bytes.
struct Instrument {
  uint8_t number;
  uint8_t bytes[11];
};

// A whole tune: signature, version 10h, flags, optional description (flags
// bit 7 is added when it is non-empty), instruments, the order list and the
// patterns, whose data follow the table in order (empty ones get offset 0).
struct Tune {
  uint8_t flags = 0x03;
  std::vector<uint8_t> description;
  std::vector<Instrument> instruments;
  std::vector<uint8_t> orders = {0};
  std::vector<std::vector<uint8_t>> patterns;
};
std::vector<uint8_t> build(const Tune& tune);

// Offset of the order count in a built tune (after the instrument list).
uint32_t order_count_offset(const Tune& tune);

// One register write as the chip received it.
struct Write {
  uint8_t reg;
  uint8_t value;
  bool operator==(const Write&) const = default;
};

// Powers the emulated PC on and records every OPL2 register write from now
// on into the returned list.
std::vector<Write>& record_chip();

}  // namespace radtest
