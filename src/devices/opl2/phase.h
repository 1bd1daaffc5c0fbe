// phase.h - the phase generator's increment: how far an operator's phase
// moves in one sample, from its channel's frequency number and block, its
// multiplier and the vibrato.  Shared by the register writes (a key on
// starts the phase one increment in) and the sample loops.
#pragma once

#include <cstdint>

#include "devices/opl2/opl2.h"
#include "devices/opl2/tables.h"

namespace opl2 {

// The phase advance per sample, in 1/2^20 of a cycle, of frequency number
// fnum (0..1030 with vibrato) at block (0..7) and multiplier register value
// multiple (0..15).  The chip shifts the frequency number up by the block
// and then down by one before it multiplies, and halves the product by the
// doubled multiplier: its phase counter has 19 bits, so the bit our 20-bit
// phase has below them is always 0.  Both shifts drop bits: the frequency
// number's lowest bit at block 0, and the lowest at block 1 (the two lowest
// at block 0) with the multiplier 1/2.  Largest value (1030 << 7) * 15.
inline uint32_t phase_step(uint32_t fnum, uint32_t block, uint8_t multiple) {
  uint32_t base = (fnum << block) >> 1;
  return ((base * multiple_x2[multiple]) >> 1) << 1;
}

// Vibrato: eight positions of 1024 samples (6.07 Hz) that add 0, +1/2,
// +1, +1/2, 0, -1/2, -1, -1/2 times the frequency number's top three bits
// to the frequency number (about 12 cents at the top), half that for the
// shallow setting.  Returns the frequency number at sample count t.
inline uint32_t vibrato_fnum(const Chip& chip, const Channel& ch, uint32_t t) {
  uint32_t pos = (t >> 10) & 7;
  int depth = ch.fnum >> 7;
  if ((pos & 3) != 2) depth >>= 1;  // the half-way positions
  if (!chip.deep_vibrato) depth >>= 1;
  if ((pos & 3) == 0) depth = 0;
  return uint32_t(pos >= 4 ? ch.fnum - depth : ch.fnum + depth);
}

// The phase step of operator o of channel ch at sample count t: o.step, or
// with the vibrato bit the step of the frequency number the vibrato gives.
// Constant over the 1024 samples from each multiple of 1024.
inline uint32_t step_at(const Chip& chip, const Operator& o, const Channel& ch, uint32_t t) {
  return o.vibrato ? phase_step(vibrato_fnum(chip, ch, t), ch.block, o.multiple) : o.step;
}

}  // namespace opl2
