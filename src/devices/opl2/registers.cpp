// registers.cpp - register writes: decoding the chip's register map into
// operator and channel fields, keeping the values derived from them (phase
// step, level, rate offset) current, and keying notes on and off.
#include <cstring>

#include "devices/opl2/envelope.h"
#include "devices/opl2/opl2.h"
#include "devices/opl2/phase.h"
#include "devices/opl2/tables.h"

namespace opl2 {
namespace {

// The channel (0..8) that owns operator n (0..17).
int channel_of(int n) { return (n / 6) * 3 + n % 3; }

// The key scale level of operator o on channel ch, in envelope units
// (0.1875 dB): the base table at the frequency number's top four bits,
// 3 dB less per block below 7, never below 0, then scaled for the
// operator's setting (none, 3, 1.5 or 6 dB per octave).
uint16_t key_scale_attenuation(const Operator& o, const Channel& ch) {
  if (o.key_scale_level == 0) return 0;
  int base = key_scale_base[ch.fnum >> 6] - 8 * (7 - ch.block);  // 0.375 dB units
  if (base <= 0) return 0;
  static const uint8_t scale[4] = {0, 2, 1, 4};  // envelope units per 0.375 dB unit
  return uint16_t(base * scale[o.key_scale_level]);
}

// The rate offset of the channel's key scale number: all of it with the
// operator's key-scale-rate bit, its top two bits without.
uint8_t key_scale_offset(const Operator& o, const Channel& ch) {
  return uint8_t(o.key_scale_rate ? ch.key_scale_number : ch.key_scale_number >> 2);
}

// The key scale number of channel ch: block * 2 plus the frequency number's
// bit 9, or bit 8 with the note-select bit of 08h.  The chip takes it when
// the frequency is written: a later change of 08h reaches a channel only
// with its next write of A0h or B0h.
uint8_t key_scale_number(const Chip& chip, const Channel& ch) {
  int bit = chip.note_select ? (ch.fnum >> 8) & 1 : (ch.fnum >> 9) & 1;
  return uint8_t(ch.block * 2 + bit);
}

// Recomputes what operator n derives from its channel and its registers.
void update_operator(Chip& chip, int n) {
  Operator& o = chip.op[n];
  const Channel& ch = chip.channel[channel_of(n)];
  o.step = phase_step(ch.fnum, ch.block, o.multiple);
  o.level = uint16_t(o.total_level * 4 + key_scale_attenuation(o, ch));
  o.key_scale = key_scale_offset(o, ch);
  refresh_envelope(o);
}

void update_channel(Chip& chip, int c) {
  update_operator(chip, modulator_of(c));
  update_operator(chip, carrier_of(c));
}

// Key on restarts the phase and enters the attack from the attenuation the
// operator has now (no jump to silence, so a retrigger does not click
// through the envelope); key off enters the release from where it is.
// The chip clears the phase, and every sample adds its increment before
// reading it, so the first sample after a key on already reads the phase
// one step in (the step of the channel's new frequency, with the vibrato
// of that sample).  An attack rate of 60 or more (with the key scale
// offset of the block just written) starts at full level at once.
void set_key(Operator& o, const Channel& ch, bool on) {
  if (on && !o.key) {
    o.step = phase_step(ch.fnum, ch.block, o.multiple);
    o.phase = 0;
    if (effective_rate(o.attack_rate, o.key_scale) >= 60) {  // immediate attack
      o.envelope = 0;
      enter_stage(o, Stage::Decay);
    } else {
      enter_stage(o, Stage::Attack);
    }
  } else if (!on && o.key) {
    enter_stage(o, Stage::Release);
  }
  o.key = on;
}

void write_operator(Chip& chip, uint8_t group, int n, uint8_t v) {
  Operator& o = chip.op[n];
  switch (group) {
    case 0x20:
      o.tremolo = v & 0x80;
      o.vibrato = v & 0x40;
      o.hold = v & 0x20;
      o.key_scale_rate = v & 0x10;
      o.multiple = v & 0x0F;
      break;
    case 0x40:
      o.key_scale_level = uint8_t(v >> 6);
      o.total_level = v & 0x3F;
      break;
    case 0x60:
      o.attack_rate = uint8_t(v >> 4);
      o.decay_rate = v & 0x0F;
      break;
    case 0x80:
      o.sustain_level = uint8_t(v >> 4);
      o.release_rate = v & 0x0F;
      break;
    case 0xE0:
      // While the enable bit of 01h is clear the chip ignores these writes
      // and keeps the waveform it has (a measured behaviour; the manual
      // says only that the waveform is then a sine, which holds after reset).
      if (chip.waveform_enable) o.waveform = v & 3;
      break;
  }
  update_operator(chip, n);
}

void write_channel(Chip& chip, uint8_t group, int c, uint8_t v) {
  Channel& ch = chip.channel[c];
  switch (group) {
    case 0xA0:
      ch.fnum = uint16_t((ch.fnum & 0x300) | v);
      ch.key_scale_number = key_scale_number(chip, ch);
      break;
    case 0xB0:
      ch.fnum = uint16_t((ch.fnum & 0xFF) | (v & 3) << 8);
      ch.block = (v >> 2) & 7;
      ch.key_scale_number = key_scale_number(chip, ch);
      ch.key = v & 0x20;
      update_channel(chip, c);  // the key scale offset of the new block, for the key on's rate
      set_key(chip.op[modulator_of(c)], ch, ch.key);
      set_key(chip.op[carrier_of(c)], ch, ch.key);
      break;
    case 0xC0:
      ch.feedback = (v >> 1) & 7;
      ch.additive = v & 1;
      break;
  }
  update_channel(chip, c);
}

}  // namespace

int operator_index(uint8_t offset) {
  if (offset >= 0x16 || (offset & 7) >= 6) return -1;
  return (offset >> 3) * 6 + (offset & 7);
}

bool is_chip_register(uint8_t reg) {
  if (reg >= 0x01 && reg <= 0x04) return true;
  if (reg == 0x08 || reg == 0xBD) return true;
  uint8_t group = reg & 0xE0;
  if (reg >= 0x20 && reg < 0xA0) return operator_index(reg & 0x1F) >= 0;
  if (group == 0xE0) return operator_index(reg & 0x1F) >= 0;
  if (reg >= 0xA0 && reg <= 0xA8) return true;
  if (reg >= 0xB0 && reg <= 0xB8) return true;
  if (reg >= 0xC0 && reg <= 0xC8) return true;
  return false;
}

void reset(Chip& chip) {
  build_tables();
  std::memset(&chip, 0, sizeof chip);
  for (Operator& o : chip.op) {
    o.envelope = 511;
    o.stage = Stage::Release;
  }
  for (int n = 0; n < int(OperatorCount); ++n) update_operator(chip, n);
}

void write(Chip& chip, uint8_t reg, uint8_t value) {
  chip.registers[reg] = value;
  if (reg == 0x01) {
    chip.waveform_enable = value & 0x20;
  } else if (reg == 0x08) {
    chip.note_select = value & 0x40;
  } else if (reg == 0xBD) {
    chip.deep_tremolo = value & 0x80;
    chip.deep_vibrato = value & 0x40;
  } else if (reg >= 0x20 && reg < 0xA0) {
    int n = operator_index(reg & 0x1F);
    if (n >= 0) write_operator(chip, reg & 0xE0, n, value);
  } else if (reg >= 0xE0) {
    int n = operator_index(reg & 0x1F);
    if (n >= 0) write_operator(chip, 0xE0, n, value);
  } else if ((reg & 0x0F) < 9 && reg >= 0xA0 && reg < 0xD0) {
    write_channel(chip, reg & 0xF0, reg & 0x0F, value);
  }
}

}  // namespace opl2
