// envelope.cpp - attack, decay, sustain and release: the chip's rate
// counter with its step patterns, the exponential attack and the linear
// fall in attenuation (0.1875 dB units, 0 loudest, 511 silent).
#include "devices/opl2/envelope.h"

#include "devices/opl2/tables.h"

namespace opl2 {
namespace {

// The sustain level in envelope units: 3 dB steps, and 15 means 93 dB.
uint16_t sustain_attenuation(const Operator& o) {
  uint16_t sl = o.sustain_level == 15 ? 31 : o.sustain_level;
  return uint16_t(sl << 4);
}

// The register rate that drives stage s of o (0: the stage never moves).
uint8_t stage_rate(const Operator& o, Stage s) {
  switch (s) {
    case Stage::Attack: return o.attack_rate;
    case Stage::Decay: return o.decay_rate;
    case Stage::Sustain: return o.hold ? 0 : o.release_rate;
    case Stage::Release: return o.release_rate;
  }
  return 0;
}

// The envelope increment of rate r (4..63) at sample t, a sample on which
// the rate looks (see rate_mask).  A rate of 4h + l advances on average
// (4 + l) / 4 units every 2^(13 - h) samples:
//  - below 48 it looks every 2^(12 - h)-th sample and advances by one on
//    the slots of pattern l (the measured step spacing);
//  - at 48..51 it looks every sample, one unit on the slots of pattern l;
//  - at 52..55 one unit every sample, plus one on the samples where pattern
//    l and its neighbour in the pair both advance;
//  - from 56 on the pattern value times 2^(h - 12) every sample.
// For decay and release only the average counts; for the exponential
// attack these step sizes keep the attack time halving with every rate
// step, as the manual's table does.
uint32_t envelope_increment(uint8_t r, uint32_t t) {
  uint32_t h = r >> 2;
  const uint8_t* pattern = envelope_pattern[r & 3];
  if (h < 12) return pattern[(t >> (12 - h)) & 7];
  if (h == 13) return uint32_t(pattern[t & 7]) + pattern[(t & 7) ^ 1];
  return uint32_t(pattern[t & 7]) << (h - 12);
}

}  // namespace

void refresh_envelope(Operator& o) {
  if (o.stage == Stage::Decay && o.envelope >= sustain_attenuation(o)) o.stage = Stage::Sustain;
  o.rate = effective_rate(stage_rate(o, o.stage), o.key_scale);
  uint32_t h = o.rate >> 2;
  if (o.rate < 4) {
    o.rate_mask = 0xFFFFFFFF;  // only at t = 0, where the tick finds nothing to do
  } else if (h < 12) {
    o.rate_mask = (1u << (12 - h)) - 1;
  } else {
    o.rate_mask = 0;
  }
}

void enter_stage(Operator& o, Stage s) {
  o.stage = s;
  refresh_envelope(o);
}

// Attack takes ceil((e + 1) * inc / 8) off the attenuation e at each step,
// so it falls fast from silence and slows near full level; rates 60 and up
// are immediate.  The other stages add the increment, up to 511.
void envelope_tick(Operator& o, uint32_t t) {
  if (o.rate < 4) return;
  if (o.stage == Stage::Attack) {
    if (o.rate >= 60) {
      o.envelope = 0;
    } else if (uint32_t inc = envelope_increment(o.rate, t)) {
      int e = int(o.envelope) - int(((o.envelope + 1u) * inc + 7) >> 3);
      o.envelope = uint16_t(e < 0 ? 0 : e);
    }
    if (o.envelope == 0) enter_stage(o, Stage::Decay);
    return;
  }
  if (o.envelope >= 511) return;
  uint32_t e = o.envelope + envelope_increment(o.rate, t);
  o.envelope = uint16_t(e > 511 ? 511 : e);
  if (o.stage == Stage::Decay && o.envelope >= sustain_attenuation(o))
    enter_stage(o, Stage::Sustain);
}

}  // namespace opl2
