// replay.cpp - playing the accepted tune, one tick per call.
//
// Pattern data is a run of line records in ascending line order:
//   line byte     bits 0-6 line 0..63, bit 7 on the pattern's last record
//   entries       channel byte (bits 0-6 channel, bit 7 on the line's last
//                 entry), note byte (bits 0-3 note, 4-6 octave, 7 instrument
//                 bit 4), instrument/effect byte (bits 4-7 instrument bits
//                 0-3, bits 0-3 effect), and a parameter byte when the effect
//                 is not 0.
//
// Pitches slide on a linear scale: block * 344 + frequency number - 342.
// Each block spans the frequency numbers 342..685, so blocks 0..7 give
// 0..2751.
//
// The bytes of the tune are never read outside its length.  A line record
// that would run past the end, and a pattern offset past it, end the pattern
// as one without data; a jump marker whose target lies outside the order
// list, or a circle of markers, gives a pattern without data at that
// position; an entry for a channel above 8 is skipped.  A tune within the
// format's limits plays exactly as the format says.
#include "music/replay.h"

#include "music/opl.h"
#include "music/tune.h"

uint16_t order_index;

uint8_t carrier_level[ChannelCount];
uint8_t freq_low[ChannelCount];
uint8_t freq_high[ChannelCount];
uint8_t toneporta_speed[ChannelCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
uint16_t toneporta_target[ChannelCount];
uint8_t toneporta_on[ChannelCount];
int8_t slide_step[ChannelCount];
int8_t volume_slide[ChannelCount];

namespace {

// OPL2 frequency numbers of notes 1..12 (C sharp up to the C above); entry 0
// is unused.
constexpr uint16_t NoteFreqTable[13] = {0,   363, 385, 408, 432, 458, 485,
                                        514, 544, 577, 611, 647, 686};

// Each channel's modulator register in the 20h group; its carrier is 3
// higher.  An operator register of group g is g + (value - 20h).
constexpr uint8_t OperatorTable[ChannelCount] = {0x20, 0x21, 0x22, 0x28, 0x29,
                                                 0x2A, 0x30, 0x31, 0x32};

constexpr uint16_t BlockStride = 344;  // linear pitch units per block
constexpr uint16_t FreqBase = 342;     // lowest frequency number of a block
constexpr uint8_t KeyOn = 0x20;        // freq_high bit 5
constexpr uint8_t KeepKeyOn = 0xE0;    // freq_high bits kept by set_pitch
constexpr uint8_t LastFlag = 0x80;     // last record / last entry
constexpr uint8_t NumberBits = 0x7F;   // line or channel number
constexpr uint8_t NoBreak = 0xFF;      // play_entry: the line goes on
// Order entries one advance may read: the start position (up to 254, as the
// list holds up to 255 entries) and then every distinct marker target 0..127
// once.  A chain that reads more than 129 entries has met a target twice and
// goes round in a circle.
constexpr uint8_t MaxJumps = 129;
constexpr uint8_t VolumeTop = 63;        // loudest volume
constexpr uint8_t SlideLouderBase = 50;  // volume-slide parameters from 50 raise

constexpr uint8_t RegFreqLow = 0xA0;
constexpr uint8_t RegFreqHigh = 0xB0;
constexpr uint8_t RegFeedback = 0xC0;

enum : uint8_t {
  EffectSlideUp = 0x1,
  EffectSlideDown = 0x2,
  EffectTonePorta = 0x3,
  EffectTonePortaVolume = 0x5,
  EffectVolumeSlide = 0xA,
  EffectSetVolume = 0xC,
  EffectBreak = 0xD,
  EffectSetSpeed = 0xF,
};

// The offset just past the line record at pos, or 0 when the record does not
// end inside the tune.  Reads the channel and instrument/effect bytes only.
uint32_t record_end(uint32_t pos) {
  pos++;  // the line byte
  for (;;) {
    if (pos + 3 > tune_length) return 0;
    uint8_t channel = tune_base[pos];
    uint32_t size = (tune_base[pos + 2] & 0x0F) != 0 ? 4 : 3;
    if (pos + size > tune_length) return 0;
    pos += size;
    if ((channel & LastFlag) != 0) return pos;
  }
}

// An offset as a line position: itself inside the tune, NoPosition outside.
uint16_t position_or_none(uint32_t pos) { return pos < tune_length ? uint16_t(pos) : NoPosition; }

// The register of group base for channel k's modulator (carrier: + 3).
uint8_t modulator_register(uint8_t base, uint8_t k) {
  return uint8_t(base + OperatorTable[k] - 0x20);
}

// Moves to the next order entry: the position after order_index, 0 past the
// end; jump markers are followed to their targets.  Sets line_pos.
void advance_order() {
  uint16_t index = uint16_t(order_index + 1);
  if (index >= order_count) index = 0;
  for (uint8_t jumps = 0;; jumps++) {
    order_index = index;
    if (index >= order_count || jumps == MaxJumps) {
      line_pos = NoPosition;  // outside the list, or markers in a circle
      return;
    }
    uint8_t entry = tune_base[order_list + index];
    if ((entry & LastFlag) == 0) {
      select_pattern(entry);
      return;
    }
    index = uint8_t(entry & NumberBits);
  }
}

// Acts on the effect e of an entry on channel k with parameter p.  Returns
// the line to break to, or NoBreak.
uint8_t play_effect(uint8_t k, uint8_t e, uint8_t p) {
  switch (e) {
    case EffectSlideUp: slide_step[k] = int8_t(p); break;
    case EffectSlideDown: slide_step[k] = int8_t(uint8_t(0 - p)); break;
    case EffectTonePorta:
      if (p != 0) toneporta_speed[k] = p;
      toneporta_on[k] = 1;
      break;
    case EffectTonePortaVolume:
    case EffectVolumeSlide:
      volume_slide[k] = p < SlideLouderBase ? int8_t(p) : int8_t(uint8_t(SlideLouderBase - p));
      if (e == EffectTonePortaVolume) toneporta_on[k] = 1;
      break;
    case EffectSetVolume: set_volume(k, p); break;
    case EffectBreak:
      if (p < PatternLines) return p;
      break;
    case EffectSetSpeed: speed = p; break;
    default: break;  // 0, 4, 6..9, B, E: nothing
  }
  return NoBreak;
}

// Plays one channel entry: channel k, note byte n_byte, instrument/effect
// byte ie, parameter p.  A note retriggers the channel (key off, instrument,
// note-on); a tone portamento note only sets the target.  Returns the line
// to break to, or NoBreak.
uint8_t play_entry(uint8_t k, uint8_t n_byte, uint8_t ie, uint8_t p) {
  uint8_t e = ie & 0x0F;
  uint8_t octave = (n_byte >> 4) & 7;
  uint8_t note = n_byte & 0x0F;
  if (n_byte != 0) {
    if (e == EffectTonePorta) {
      if (note >= 1 && note <= 12) {
        toneporta_target[k] = uint16_t(octave * BlockStride + NoteFreqTable[note] - FreqBase);
        toneporta_on[k] = 1;
        if (p != 0) toneporta_speed[k] = p;
      }
      return NoBreak;
    }
    freq_high[k] = uint8_t(freq_high[k] & ~KeyOn);
    opl_write(uint8_t(RegFreqHigh + k), freq_high[k]);
    uint8_t instrument = uint8_t((n_byte >> 7) << 4 | ie >> 4);
    if (instrument != 0) load_instrument(k, instrument);
    // Notes without a frequency (0, 13, 14) leave the key off, as 15 does.
    if (note >= 1 && note <= 12) {
      uint16_t f = NoteFreqTable[note];
      freq_low[k] = uint8_t(f & 0xFF);
      freq_high[k] = uint8_t(KeyOn | octave << 2 | f >> 8);
      opl_write(uint8_t(RegFreqLow + k), freq_low[k]);
      opl_write(uint8_t(RegFreqHigh + k), freq_high[k]);
    }
  }
  return play_effect(k, e, p);
}

// Advances the running effects of every channel by one tick: pitch slide,
// volume slide, tone portamento, in that order.
void update_effects() {
  for (uint8_t k = 0; k < ChannelCount; k++) {
    if (slide_step[k] != 0) set_pitch(k, uint16_t(get_pitch(k) + uint16_t(int16_t(slide_step[k]))));
    if (volume_slide[k] != 0) {
      int16_t v = int16_t(VolumeTop - (carrier_level[k] & 0x3F)) - volume_slide[k];
      if (v > VolumeTop) v = VolumeTop;
      if (v < 0) v = 0;
      set_volume(k, uint8_t(v));
    }
    if (toneporta_on[k] != 0) {
      uint16_t s = uint16_t(int16_t(int8_t(toneporta_speed[k])));
      uint16_t p = get_pitch(k);
      uint16_t t = toneporta_target[k];
      if (p > t) {
        p = uint16_t(p - s);
        if (p <= t) p = t;
      } else if (p < t) {
        p = uint16_t(p + s);
        if (p >= t) p = t;
      }
      if (p == t) toneporta_on[k] = 0;
      set_pitch(k, p);
    }
  }
}

// A pattern break to line L: the next line tick, speed + 1 ticks on, plays
// line L of the next pattern in the order; the records before L are passed.
void break_to_line(uint8_t line) {
  speed_count = speed;
  line_number = line;
  advance_order();
  while (line_pos != NoPosition && (tune_base[line_pos] & NumberBits) < line) {
    if ((tune_base[line_pos] & LastFlag) != 0) {
      line_pos = NoPosition;
      break;
    }
    line_pos = position_or_none(record_end(line_pos));
  }
  update_effects();
}

// Plays the record at line_pos when it is for line_number.  Returns the line
// to break to, or NoBreak.
uint8_t play_line() {
  if (line_pos == NoPosition || (tune_base[line_pos] & NumberBits) != line_number) return NoBreak;
  uint32_t end = record_end(line_pos);
  if (end == 0) {
    line_pos = NoPosition;  // the record runs past the tune's end
    return NoBreak;
  }
  bool last_record = (tune_base[line_pos] & LastFlag) != 0;
  uint32_t pos = uint32_t(line_pos) + 1;
  for (;;) {
    uint8_t channel = tune_base[pos];
    uint8_t n_byte = tune_base[pos + 1];
    uint8_t ie = tune_base[pos + 2];
    uint8_t p = 0;
    pos += 3;
    if ((ie & 0x0F) != 0) p = tune_base[pos++];
    uint8_t k = channel & NumberBits;
    if (k < ChannelCount) {
      uint8_t line = play_entry(k, n_byte, ie, p);
      if (line != NoBreak) return line;
    }
    if ((channel & LastFlag) != 0) break;
  }
  line_pos = last_record ? NoPosition : position_or_none(pos);
  return NoBreak;
}

}  // namespace

// One replay tick.  Between lines only the effects run; on a line tick the
// per-line effects are cleared, the line is played, the next line is due in
// speed ticks (256 for speed 0), and after line 63 the order moves on.
void replay_tick() {
  if (tune_base == nullptr) return;
  if (speed_count != 0) {
    speed_count--;
    update_effects();
    return;
  }
  for (uint8_t k = 0; k < ChannelCount; k++) {
    slide_step[k] = 0;
    volume_slide[k] = 0;
    toneporta_on[k] = 0;
  }
  uint8_t line = play_line();
  if (line != NoBreak) {
    break_to_line(line);
    return;
  }
  speed_count = uint8_t(speed - 1);
  line_number++;
  if (line_number == PatternLines) {
    line_number = 0;
    advance_order();
  }
  update_effects();
}

// The linear pitch of channel k from its copies of B0h and A0h: block in
// bits 2-4 of freq_high, frequency number from bits 0-1 and freq_low.
// Frequency numbers below 342 (a channel never keyed) wrap modulo 65536.
uint16_t get_pitch(uint8_t k) {
  uint16_t block = (freq_high[k] >> 2) & 7;
  uint16_t f = uint16_t((freq_high[k] & 3) << 8 | freq_low[k]);
  return uint16_t(block * BlockStride + f - FreqBase);
}

// Writes linear pitch p on channel k as block p / 344 and frequency number
// p mod 344 + 342, B0h first and A0h second, the key-on bit unchanged.  A
// pitch off the scale (a slide past either end) is held at its end: values
// above 32767 count as below 0 and give 0, the others above 2751 give 2751,
// so the block field never reaches the key-on bit.
void set_pitch(uint8_t k, uint16_t p) {
  if (p > 0x7FFF)
    p = 0;
  else if (p > MaxPitch)
    p = MaxPitch;
  uint16_t block = uint16_t(p / BlockStride);
  uint16_t f = uint16_t(p % BlockStride + FreqBase);
  freq_high[k] = uint8_t((freq_high[k] & KeepKeyOn) | block << 2 | f >> 8);
  opl_write(uint8_t(RegFreqHigh + k), freq_high[k]);
  freq_low[k] = uint8_t(f & 0xFF);
  opl_write(uint8_t(RegFreqLow + k), freq_low[k]);
}

// Sets channel k's carrier attenuation to 63 - volume (volume capped at 63),
// keeping the key scale level bits, and writes it to the carrier's 40h
// register.  The modulator's level stays as the instrument set it.
void set_volume(uint8_t k, uint8_t volume) {
  if (volume > VolumeTop) volume = VolumeTop;
  carrier_level[k] = uint8_t((carrier_level[k] & 0xC0) | (VolumeTop - volume));
  opl_write(uint8_t(OperatorTable[k] + 0x23), carrier_level[k]);
}

// Instrument bytes in their register order: modulator 20h (byte 1), carrier
// 20h (0), modulator 40h (3), carrier 40h (2), 60h (5, 4), 80h (7, 6),
// waveform E0h (10, 9), and last the channel's C0h (8).  The carrier's level
// becomes the channel's carrier_level.  An instrument the tune does not
// define, or whose data would lie past the tune's end, loads nothing.
void load_instrument(uint8_t k, uint8_t number) {
  if (number == 0 || number > InstrumentSlots) return;
  uint16_t slot = InstrumentTable[number - 1];
  if (slot == NoPosition || uint32_t(slot) + InstrumentBytes > tune_length) return;
  const uint8_t* d = tune_base + slot;
  static constexpr uint8_t Groups[5] = {0x20, 0x40, 0x60, 0x80, 0xE0};
  static constexpr uint8_t ModByte[5] = {1, 3, 5, 7, 10};
  static constexpr uint8_t CarByte[5] = {0, 2, 4, 6, 9};
  carrier_level[k] = d[2];
  for (uint8_t g = 0; g < 5; g++) {
    uint8_t reg = modulator_register(Groups[g], k);
    opl_write(reg, d[ModByte[g]]);
    opl_write(uint8_t(reg + 3), d[CarByte[g]]);
  }
  opl_write(uint8_t(RegFeedback + k), d[8]);
}
