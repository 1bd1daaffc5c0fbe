// measure.h - small measurements on generated sound for the synthesiser's
// tests: tones set up by register writes, and the frequency, level and
// partials of what comes out.
#pragma once

#include <cstdint>
#include <vector>

#include "devices/opl2/opl2.h"

namespace measure {

// A freshly reset chip with waveform selection enabled (01h = 20h).
void power_up(opl2::Chip& chip);

// The operator register address of operator n (0..17) in group base (20h,
// 40h, 60h, 80h, E0h).
uint8_t op_reg(uint8_t base, int n);

// Channel 0 as one sounding carrier: the modulator silent (total level 63,
// attack rate 0, and a half sine where waveforms are enabled, whose
// silence is exactly 0), the carrier at multiplier mult, total level tl, instant
// attack, no decay, sustain held; FM connection; keyed on at fnum/block.
void carrier_tone(opl2::Chip& chip, uint16_t fnum, uint8_t block, uint8_t mult, uint8_t tl = 0);

// Keys channel c on (true) or off with its frequency fnum/block.
void key(opl2::Chip& chip, int c, uint16_t fnum, uint8_t block, bool on);

std::vector<int16_t> run(opl2::Chip& chip, std::size_t count);

// Frequency in Hz at the chip's rate from the upward zero crossings
// (linearly interpolated) between the first and the last one.
double zero_crossing_frequency(const std::vector<int16_t>& x);

// Root mean square of x.
double rms(const std::vector<int16_t>& x);

// 20 log10(a / b).
double decibels(double a, double b);

// Amplitude of the component at frequency hz in x (Hann window, Goertzel),
// relative to a full-scale sine of the same length.
double tone_amplitude(const std::vector<int16_t>& x, double hz);

}  // namespace measure
