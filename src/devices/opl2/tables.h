// tables.h - the fixed tables of the synthesiser: the chip's quarter-wave
// log-sine and exponent ROMs (computed once from their published formulas),
// every waveform's output at every attenuation made from them, the
// frequency multipliers, the key scale levels and the envelope step
// patterns.
#pragma once

#include <cstdint>

namespace opl2 {

// Attenuation of sin((i + 0.5) * pi / 512), i = 0..255 (the first quarter
// of a wave), as -log2 of the value in units of 1/256: 0 dB is 0 and every
// 256 is a halving (6.02 dB).  Largest entry 2137 (i = 0), smallest 0.
extern uint16_t log_sine[256];

// 2^(i / 256) - 1, i = 0..255, scaled by 1024 and rounded: the fractional
// part of the inverse of log_sine.  Entries 0..1018.
extern uint16_t exponent[256];

// The four waveforms over a whole cycle (10-bit phase), in the log domain:
// bits 0-12 the attenuation of the wave at that phase (log_sine of the
// quarter-wave position, or WaveSilent where the wave is 0), bit 13 the
// sign (WaveNegative).  Waveforms: 0 sine; 1 the positive half only; 2
// both halves positive; 3 the rising quarter of each half, positive, and
// silence in the falling quarters.
constexpr uint16_t WaveSilent = 0x1000;
constexpr uint16_t WaveNegative = 0x2000;
extern uint16_t wave_log[4][1024];

// The signed output for a wave_log entry plus an attenuation of 8 times
// 0..511 (bits 0-12 at most 4096 + 4088 = 8184, so the sum never reaches
// the sign bit): the attenuation a (bits 0-12) raised through the exponent
// ROM, (exponent[255 - (a & 255)] + 1024) * 2 >> (a >> 8), a magnitude of
// 4084 down to 0 (0 from 13 doublings on); when bit 13 is set, its ones'
// complement -m - 1 (-4085 down to -1), as the chip forms negative values.
extern int16_t wave_level[16384];

// The attenuation, in envelope units (8 units of wave_level), from which
// every wave point has magnitude 0: 13 doublings (416 units of 1/32
// doubling) empty a 12-bit magnitude.  The point is 0 in a positive half
// and -1 in a negative half (the ones' complement of 0).
constexpr uint32_t SilentAttenuation = 13 * 256 / 8;

// The output of each waveform w at each attenuation a in envelope units
// for each 10-bit phase p: wave_output[w][a][p] = wave_level[wave_log[w][p]
// + 8 a], one table read in the sample loops in place of two.  Rows 0 to
// SilentAttenuation: from there on every attenuation gives the same row.
// 4 x 417 rows of 2 KiB (3.3 MiB), filled once.
extern int16_t wave_output[4][SilentAttenuation + 1][1024];

// Fills the tables above, once per process (a later call returns at once;
// calls from several threads wait for the one that fills them).
void build_tables();

// Twice the frequency multiplier for each value of bits 0-3 of 20h: the
// manual's 1/2, 1, 2 ... 10, 10, 12, 12, 15, 15.
extern const uint8_t multiple_x2[16];

// Key scale level at block 7 for the top four bits of the frequency
// number, in 0.375 dB units: the manual's 3 dB per octave table (0, 9.0,
// 12.0, 13.875 ... 21.0 dB).  Each lower block takes 3 dB (8 units) off,
// down to 0.
extern const uint8_t key_scale_base[16];

// The envelope step patterns: for the low two bits of a rate, which of
// eight consecutive update slots advance the envelope (1) and which wait
// (0).  Four, five, six and seven slots of eight.
extern const uint8_t envelope_pattern[4][8];

// The rate an envelope stage runs at, 0..63: four times the register's
// four-bit rate plus the key scale offset, at most 63; a register rate of 0
// stays 0 (the stage never moves).  Rates 60 and up attack at once.
inline uint8_t effective_rate(uint8_t rate, uint8_t key_scale) {
  if (rate == 0) return 0;
  int r = rate * 4 + key_scale;
  return uint8_t(r > 63 ? 63 : r);
}

}  // namespace opl2
