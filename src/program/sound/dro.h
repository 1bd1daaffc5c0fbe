// dro.h - the register stream as a DOSBox Raw OPL capture, version 2.0:
// the format that OPL players and emulators exchange.
//
// Layout written (little-endian): "DBRAWOPL", version 2 and 0 (two 16-bit
// words), the number of data pairs and the length in milliseconds (32-bit
// each), hardware type 0 (OPL2), format 0 (interleaved), compression 0,
// the short and the long delay codes, the code map's length and the code
// map (index -> register, in order of first use), then the pairs: a code
// and a byte, where the short delay code waits byte + 1 ms, the long delay
// code waits (byte + 1) * 256 ms, and any other code writes the byte into
// the register that the code map names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace audio {

// Codes for the delays; the code map never grows this far (the chip has
// 123 registers).
constexpr uint8_t DroShortDelay = 0x7E;
constexpr uint8_t DroLongDelay = 0x7F;

struct DroLog {
  struct Write {
    uint64_t ms;  // time of the write in whole milliseconds
    uint8_t reg, value;
  };
  std::vector<Write> writes;

  // Records a write at time ms (never earlier than the last one).  Writes
  // to addresses that the chip does not decode are left out: they do
  // nothing and have no code.
  void add(uint64_t ms, uint8_t reg, uint8_t value);
};

// The whole file for log, lasting length_ms.
std::vector<uint8_t> dro_bytes(const DroLog& log, uint64_t length_ms);

// Writes it to path; false with a one-line reason in error on failure.
bool write_dro(const std::string& path, const DroLog& log, uint64_t length_ms, std::string& error);

}  // namespace audio
