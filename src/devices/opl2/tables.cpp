// tables.cpp - the synthesiser's fixed tables.
#include "devices/opl2/tables.h"

#include <cmath>

namespace opl2 {

uint16_t log_sine[256];
uint16_t exponent[256];
uint16_t wave_log[4][1024];
int16_t wave_level[16384];
int16_t wave_output[4][SilentAttenuation + 1][1024];

namespace {

// Both ROMs from their formulas, and the tables made from them.  The
// half-step offset in the sine keeps the first entry finite (the chip
// never reaches sin 0 exactly).
void fill_tables() {
  const double pi = 3.14159265358979323846;
  for (int i = 0; i < 256; ++i) {
    double s = std::sin((i + 0.5) * pi / 512.0);
    log_sine[i] = uint16_t(std::lround(-std::log2(s) * 256.0));
    exponent[i] = uint16_t(std::lround((std::exp2(i / 256.0) - 1.0) * 1024.0));
  }
  for (int i = 0; i < 16384; ++i) {
    int a = i & 0x1FFF;
    int m = ((exponent[255 - (a & 255)] + 1024) * 2) >> (a >> 8);
    // The chip inverts every bit of the magnitude for the negative half
    // (ones' complement): -m - 1, so even a silent point there is -1.
    wave_level[i] = int16_t(i & WaveNegative ? -m - 1 : m);
  }
  for (int p = 0; p < 1024; ++p) {
    bool negative = p & 512, falling = p & 256;
    uint16_t a = log_sine[falling ? 255 - (p & 255) : p & 255];
    wave_log[0][p] = uint16_t(a | (negative ? WaveNegative : 0));
    wave_log[1][p] = negative ? WaveSilent : a;
    wave_log[2][p] = a;
    wave_log[3][p] = falling ? WaveSilent : a;
  }
  for (int w = 0; w < 4; ++w)
    for (uint32_t a = 0; a <= SilentAttenuation; ++a)
      for (int p = 0; p < 1024; ++p) wave_output[w][a][p] = wave_level[wave_log[w][p] + 8 * a];
}

}  // namespace

// The filling is a function-local static's initialiser: C++ runs it once,
// and other threads that reach it meanwhile wait for it to finish.
void build_tables() {
  static const bool filled = (fill_tables(), true);
  (void)filled;
}

const uint8_t multiple_x2[16] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};

// The manual's table for block 7 divided by 0.375 dB.
const uint8_t key_scale_base[16] = {0, 24, 32, 37, 40, 43, 45, 47, 48, 50, 51, 52, 53, 54, 55, 56};

const uint8_t envelope_pattern[4][8] = {
    {0, 1, 0, 1, 0, 1, 0, 1},
    {0, 1, 0, 1, 1, 1, 0, 1},
    {0, 1, 1, 1, 0, 1, 1, 1},
    {0, 1, 1, 1, 1, 1, 1, 1},
};

}  // namespace opl2
