// envelope.h - the envelope generator of one operator, shared by the
// register writes (key on and off, new rates) and the sample loop.
//
// The chip moves an envelope after each sample, from the state that sample
// had: a step belongs to the sample count t it is made after and is heard
// from sample t + 1 on, so a write is first heard in the envelope one
// sample after it lands.  Stage ends are seen the same way: an attack that
// reaches full level, or a decay that reaches the sustain level, changes
// stage after the next sample, and that change is all that sample's move
// does.
#pragma once

#include <cstdint>

#include "devices/opl2/opl2.h"
#include "devices/opl2/tables.h"

namespace opl2 {

// Puts o into stage s and takes that stage's rate.
void enter_stage(Operator& o, Stage s);

// Recomputes the current stage's rate after a change of the rates, the
// sustain bit or the key scale offset.
void refresh_envelope(Operator& o);

// The sustain level of o in envelope units: 3 dB steps, and 15 means 93 dB.
inline uint16_t sustain_attenuation(const Operator& o) {
  return uint16_t((o.sustain_level == 15 ? 31 : o.sustain_level) << 4);
}

// True when the stage of o ends with its next move: an attack at full
// level, a decay at or past the sustain level.
inline bool stage_ends(const Operator& o) {
  return (o.stage == Stage::Attack && o.envelope == 0) ||
         (o.stage == Stage::Decay && o.envelope >= sustain_attenuation(o));
}

// The increment of a rate r below 48 (r >> 2 below 12) after a sample at
// count t it looks on: 0 or 1, the slot of its pattern.
inline uint32_t slow_rate_increment(uint8_t r, uint32_t t) {
  return envelope_pattern[r & 3][(t >> (12 - (r >> 2))) & 7];
}

// The envelope increment of rate r (4..63) after the sample at count t, a
// sample on which the rate looks (see rate_mask).  A rate of 4h + l
// advances on average (4 + l) / 4 units every 2^(13 - h) samples:
//  - below 48 it looks every 2^(12 - h)-th sample and advances by one on
//    the slots of pattern l (the measured step spacing);
//  - at 48..51 it looks every sample, one unit on the slots of pattern l;
//  - at 52..55 one unit every sample, two on the sample pairs (t / 2 mod
//    4) whose number with its two bits swapped is below l: none at 52,
//    pair 0 at 53, pairs 0 and 2 at 54, all but pair 3 at 55; at 56..59
//    twice those;
//  - from 60 on, four every sample.
// The same steps drive the exponential attack (measured on the reference
// model: a rate-56 attack is 2 units every sample, not 4 every other one).
inline uint32_t envelope_increment(uint8_t r, uint32_t t) {
  uint32_t h = r >> 2, l = r & 3;
  if (h < 12) return slow_rate_increment(r, t);
  if (h == 12) return envelope_pattern[l][t & 7];
  if (h == 15) return 4;
  uint32_t pair = (t >> 1) & 3;
  uint32_t swapped = (pair >> 1) | (pair & 1) << 1;
  return (swapped < l ? 2u : 1u) << (h - 13);
}

// Moves the envelope of o after the sample at count t; called after the
// samples where stage_ends(o) or, at a rate of 4 or more, (t & o.rate_mask)
// == 0.
void envelope_tick(Operator& o, uint32_t t);

}  // namespace opl2
