// opl2.h - a Yamaha YM3812 (OPL2) FM synthesiser, sample by sample.
//
// The chip as its application manual describes it, with the internal
// details that published measurements of the real part have filled in: nine
// channels of two operators, computed at the chip's own rate of 49716 Hz
// (3.579545 MHz / 72), one mono 16-bit sample at a time.
//
//   opl2::Chip chip;
//   opl2::reset(chip);                 // power-on state: every register 0
//   opl2::write(chip, 0x20, 0x01);     // a register write, as through 389h
//   int16_t buffer[1024];
//   opl2::generate(chip, buffer, 1024);
//
// Everything lives in the Chip value: no globals, no allocation, no locks
// (the caller serialises access).  Identical register writes between
// identical sample counts give bit-identical samples on every machine.
//
// What is modelled: phase (frequency number, block, multiplier, vibrato;
// the increment with the low bits the chip's shifts drop, and a key on
// that starts the phase one step in), level (log-sine and exponent tables, total level, key scale
// level, tremolo), envelope (attack, decay, sustain, release, sustain hold, key scale rate with the
// note-select bit, the rate counter and its step pattern, the exponential attack), the four
// waveforms behind the waveform-enable bit with negative half-waves in ones' complement (-m - 1, so
// a silent sine is -1 through its negative half), feedback, FM and additive connection.  And when
// each write is first heard, to the sample: a new phase step in the sample it is written for; the
// envelope a sample later (it moves after each sample, and an ended stage changes a sample after
// it ends); the tremolo's depth a sample later; the note-select bit with the channel's next
// frequency write.  The tests compare all of it, sample for sample, with a model of the chip
// checked against its die (tests/opl2/reference/).  What is not: rhythm mode (bit 5 of BDh and the
// drum keys are stored and ignored: channels 6-8 stay melodic), the two timers and the status
// register, the composite sine mode of 08h.  None of these can disturb the sound.
#pragma once

#include <cstddef>
#include <cstdint>

namespace opl2 {

// The chip's sample rate in Hz: its 3.579545 MHz clock divided by 72.
constexpr uint32_t SampleRate = 49716;
constexpr uint32_t ChannelCount = 9;
constexpr uint32_t OperatorCount = 18;

// Envelope stages of one operator.
enum class Stage : uint8_t { Attack, Decay, Sustain, Release };

// One operator: its register fields as written, and its running state.
struct Operator {
  // Register 20h group.
  bool tremolo;         // bit 7: amplitude modulation by the tremolo LFO
  bool vibrato;         // bit 6: frequency modulation by the vibrato LFO
  bool hold;            // bit 5: sustain holds while the key is on
  bool key_scale_rate;  // bit 4: rates rise with the full key scale number
  uint8_t multiple;     // bits 0-3: index into the multiplier table
  // Register 40h group.
  uint8_t key_scale_level;  // bits 6-7 as written (0 none, 1 3 dB, 2 1.5 dB, 3 6 dB per octave)
  uint8_t total_level;      // bits 0-5, 0.75 dB steps of attenuation
  // Registers 60h and 80h groups: four-bit rates and the sustain level.
  uint8_t attack_rate, decay_rate, sustain_level, release_rate;
  // Register E0h group.
  uint8_t waveform;  // 0 sine, 1 half sine, 2 absolute sine, 3 quarter pulses

  // Derived from the registers and the channel's frequency.
  uint32_t step;       // phase advance per sample (1 << 20 is one cycle), without vibrato
  uint16_t level;      // total level plus key scale level, in envelope units
  uint8_t key_scale;   // rate offset from the key scale number (0..15)
  uint8_t rate;        // effective rate (0..63) of the current envelope stage
  uint32_t rate_mask;  // the envelope moves on samples t with (t & rate_mask) == 0

  // Running state.
  uint32_t phase;     // 20-bit phase accumulator
  uint16_t envelope;  // attenuation, 0 (loudest) to 511, 0.1875 dB units
  Stage stage;
  bool key;        // key on as last seen
  int16_t out[2];  // the two latest outputs (feedback of a modulator)
};

// One channel: the frequency and connection shared by its two operators.
struct Channel {
  uint16_t fnum;  // 10-bit frequency number
  uint8_t block;  // 3-bit octave
  uint8_t
      key_scale_number;  // block * 2 + the note-select bit of fnum, as at the last A0h/B0h write
  bool key;              // key on bit of B0h
  uint8_t feedback;      // 0-7, modulator feedback
  bool additive;         // connection: false FM (modulator into carrier), true both heard
};

struct Chip {
  Operator op[OperatorCount];  // in the chip's operator order (see operator_index)
  Channel channel[ChannelCount];
  uint8_t registers[256];  // every register as last written
  bool waveform_enable;    // bit 5 of 01h
  bool note_select;        // bit 6 of 08h
  bool deep_tremolo;       // bit 7 of BDh: 4.8 dB instead of 1 dB
  bool tremolo_heard;      // the tremolo depth the next sample hears (deep_tremolo a sample late)
  bool deep_vibrato;       // bit 6 of BDh: 14 cents instead of 7
  uint32_t samples;        // samples generated since reset (wraps; clocks the envelopes and LFOs)
};

// The power-on state: every register 0, every envelope at 511 (silent),
// every phase 0.
void reset(Chip& chip);

// A write of value into register reg (the byte last written to 388h).
// Addresses the chip does not decode are stored and otherwise ignored.
void write(Chip& chip, uint8_t reg, uint8_t value);

// Generates count samples into out: the nine channels summed, limited to
// the 16-bit range (never wrapping).
void generate(Chip& chip, int16_t* out, std::size_t count);

// The operator number (0..17) behind an operator register offset (the low
// five bits of 20h..35h and the like: 00h-05h, 08h-0Dh, 10h-15h), or -1 for
// the offsets 06h, 07h, 0Eh, 0Fh and 16h-1Fh that name no operator.
int operator_index(uint8_t offset);

// The modulator (first) and carrier (second) operator of channel c (0..8).
inline int modulator_of(int c) { return (c / 3) * 6 + c % 3; }
inline int carrier_of(int c) { return modulator_of(c) + 3; }

// True when reg is a register the chip decodes: 01h-04h, 08h, the operator
// groups 20h, 40h, 60h, 80h and E0h at their 18 offsets, A0h-A8h, B0h-B8h,
// BDh and C0h-C8h (123 registers).
bool is_chip_register(uint8_t reg);

}  // namespace opl2
