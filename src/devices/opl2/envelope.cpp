// envelope.cpp - attack, decay, sustain and release: the chip's rate
// counter with its step patterns, the exponential attack and the linear
// fall in attenuation (0.1875 dB units, 0 loudest, 511 silent).
#include "devices/opl2/envelope.h"

#include "devices/opl2/tables.h"

namespace opl2 {
namespace {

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

}  // namespace

void refresh_envelope(Operator& o) {
  o.rate = effective_rate(stage_rate(o, o.stage), o.key_scale);
  uint32_t h = o.rate >> 2;
  if (o.rate < 4) {
    o.rate_mask = 0xFFFFFFFF;  // never looked at: the stage does not move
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

// A stage that has ended changes first, and then nothing else moves.
// Attack takes ceil((e + 1) * inc / 8) off the attenuation e at each step,
// so it falls fast from silence and slows near full level (at 60 and up, 4
// every sample: 9 samples from silence; only a key on at those rates is
// immediate).  The other stages add the increment, up to 511.
void envelope_tick(Operator& o, uint32_t t) {
  if (o.stage == Stage::Attack && o.envelope == 0) return enter_stage(o, Stage::Decay);
  if (o.stage == Stage::Decay && o.envelope >= sustain_attenuation(o))
    return enter_stage(o, Stage::Sustain);
  if (o.rate < 4) return;
  uint32_t inc = envelope_increment(o.rate, t);
  if (o.stage == Stage::Attack) {
    int e = int(o.envelope) - int(((o.envelope + 1u) * inc + 7) >> 3);
    o.envelope = uint16_t(inc == 0 ? o.envelope : e < 0 ? 0 : e);
    return;
  }
  uint32_t e = o.envelope + inc;
  o.envelope = uint16_t(e > 511 ? 511 : e);
}

}  // namespace opl2
