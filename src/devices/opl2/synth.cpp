// synth.cpp - sample generation: the two LFOs, the phase generator and the
// operator output through the log-sine and exponent tables, summed over the
// nine channels.  An operator's output at a phase is one read of its row of
// wave_output, the row of its waveform and present attenuation (tables.h),
// so that the read of a feedback voice's chain is one load, not two.
//
// Work is done in blocks of at most 1024 samples that never cross a
// multiple of 1024 in the chip's sample count, because the vibrato LFO
// moves every 1024 samples: inside a block every phase step is constant.
// The tremolo LFO moves every 64 samples; like an envelope move, that is
// an event that splits the sample loops of the operators it reaches.  An
// operator quiet for the whole block has no events: nothing it does can be
// heard until a register write, so its envelope moves are made after the
// block.  Inside a block the sample loops keep each operator's phase,
// attenuation and envelope timing in locals: the phase runs on past 20
// bits (only its bits 10-19 are read) and is cut back to 20 bits at the
// block's end, and the attenuation is recomputed only at those events.
// Each phase takes its step and is then read; an envelope moves after the
// sample it belongs to (envelope.h).  The event handling is forced inline
// into the sample loops (gnu::always_inline), so that the voices' locals
// stay where they are across it, in registers, not reloaded from memory
// after every event.  The two phases of a channel share one 64-bit word,
// the modulator's in the low half and the carrier's in the high half, and
// advance with one addition: from below 2^20, 1024 steps of at most
// (1030 << 7) * 15 (the largest frequency number with vibrato, block 7,
// multiplier 15) reach 2026110975, so the low half never carries into the
// high one.
#include "devices/opl2/envelope.h"
#include "devices/opl2/opl2.h"
#include "devices/opl2/phase.h"
#include "devices/opl2/tables.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace opl2 {
namespace {

constexpr uint32_t BlockSize = 1024;

// The tremolo LFO moves on the sample counts that are multiples of this.
constexpr uint32_t TremoloPeriod = 64;

// Tremolo: a triangle over 210 positions of 64 samples (3.7 Hz), rising
// 0..104 and falling back; the attenuation it adds, in envelope units, is
// the position / 4 (0..26, 4.875 dB) for the deep setting and / 16 (0..6,
// 1.125 dB) for the shallow one.  The position is taken from the sample
// count, so the LFO restarts only after 2^32 samples (24 hours).
uint16_t tremolo_attenuation(bool deep, uint32_t t) {
  uint32_t pos = (t >> 6) % 210;
  uint32_t tri = pos < 105 ? pos : 210 - pos;
  return uint16_t(deep ? tri >> 2 : tri >> 4);
}

// True when operator o cannot make a sound while its attenuation above the
// envelope is level: the attenuation is already at the silent point and
// can only grow (not attacking; the level is fixed between register
// writes).
bool quiet(const Operator& o, uint32_t level) {
  return o.stage != Stage::Attack && o.envelope + level >= SilentAttenuation;
}

// True when operator o, quiet at level, outputs exactly 0 on every sample
// whatever its phase: its waveform has no negative half (every waveform
// but the sine, 0).  A quiet sine still gives -1 through half its cycle.
bool silent(const Operator& o, uint32_t level) { return o.waveform != 0 && quiet(o, level); }

// The sample index s' from s on (s < n, counted from the block's start at
// sample count t) of the next envelope move of o: the move made after
// sample s' - 1 (count t + s' - 1), heard from s' on; n when there is none
// before n.  The move after a block's last sample is made at its end
// (finish_envelopes).  The envelope looks after the sample counts with
// (count & rate_mask) == 0; a look changes nothing while the rate is below
// 4, outside the attack once the attenuation is at 511, or on a slot of
// its pattern without a step (never two in a row), so those looks are
// passed over; an ended stage changes at once.
[[gnu::always_inline]] inline uint32_t next_tick(const Operator& o, uint32_t t, uint32_t s,
                                                 uint32_t n) {
  if (s == 0) s = 1;  // the move after count t - 1 was made at the end of the block before
  if (s >= n) return n;
  if (stage_ends(o)) return s;
  if (o.rate < 4 || (o.stage != Stage::Attack && o.envelope >= 511)) return n;
  uint32_t d = (0u - (t + s - 1)) & o.rate_mask;  // samples to the next count the rate looks at
  if (d >= n - s) return n;
  s += d;
  if (envelope_increment(o.rate, t + s - 1) == 0) {
    s += o.rate_mask + 1;
    if (s >= n) return n;
  }
  return s;
}

// Makes the envelope moves after the last sample of a block that ended at
// sample count t (exclusive), for every operator.
void finish_envelopes(Chip& chip, uint32_t t) {
  for (Operator& o : chip.op)
    if (next_tick(o, t - 1, 1, 2) == 1) envelope_tick(o, t - 1);
}

// Runs the envelope of a quiet operator through n samples: only its moves.
void run_quiet(Operator& o, uint32_t t, uint32_t n) {
  for (uint32_t s = next_tick(o, t, 0, n); s < n; s = next_tick(o, t, s + 1, n))
    envelope_tick(o, t + s - 1);
}

// The first sample index from s on (s < n, counted from the block's start
// at sample count t) at which the tremolo LFO moves, or n.
inline uint32_t next_tremolo(uint32_t t, uint32_t s, uint32_t n) {
  uint32_t d = (0u - (t + s)) & (TremoloPeriod - 1);
  return d >= n - s ? n : s + d;
}

// One operator of a sounding channel inside a block: its output row for
// its present attenuation, in locals the sample loops keep in registers,
// and the sample indices of its next events.
struct Lane {
  Operator* op;
  const int16_t (*rows)[1024];  // wave_output of its waveform
  const int16_t* level;         // its output at each phase now: a row of rows
  uint32_t base;                // total level plus key scale level, envelope units
  uint32_t trem;                // the tremolo's attenuation now (0 without the tremolo bit)
  uint32_t tick;                // sample index of its next envelope move, or n
  uint32_t next;                // sample index of its next event (envelope or tremolo move), or n
  uint32_t shift;               // feedback: the sum of the last two outputs >> this (9 - fb)
  int32_t out0, out1;           // the two latest outputs
  bool tremolo;                 // follows the tremolo LFO
  bool hushed;                  // quiet for the whole block: no events, its moves made after it
};

// The row of rows for attenuation e + base; every attenuation from the
// silent one on has the same row.
inline const int16_t* level_row(const int16_t (*rows)[1024], uint32_t e, uint32_t base) {
  uint32_t att = e + base;
  return rows[att > SilentAttenuation ? SilentAttenuation : att];
}

// The earlier of lane l's next envelope move and, if it follows the
// tremolo, the tremolo's next move after sample index s.
[[gnu::always_inline]] inline uint32_t next_event(const Lane& l, uint32_t t, uint32_t s,
                                                  uint32_t n) {
  if (!l.tremolo) return l.tick;
  uint32_t m = next_tremolo(t, s + 1, n);
  return m < l.tick ? m : l.tick;
}

// Sets up lane l for operator o of channel ch at block start t (n samples)
// with the tremolo's attenuation trem.
void start_lane(Lane& l, Operator& o, const Channel& ch, uint32_t t, uint32_t n, uint16_t trem) {
  l.op = &o;
  l.rows = wave_output[o.waveform];
  l.base = o.level;
  l.hushed = quiet(o, o.level);
  l.tremolo = o.tremolo && !l.hushed;
  l.trem = l.tremolo ? trem : 0u;
  l.level = level_row(l.rows, o.envelope, l.base + l.trem);
  l.tick = l.hushed ? n : next_tick(o, t, 0, n);
  l.next = next_event(l, t, 0, n);
  l.shift = 9u - ch.feedback;
  l.out0 = o.out[0];
  l.out1 = o.out[1];
}

// Makes the envelope move of o at sample index s (the move after sample
// s - 1 of the block that starts at sample count t, n samples) and sets
// tick to the sample index of its next move, or n.  The move the show makes
// most, one unit of a decay, sustain or release below rate 48 that ends
// nothing, is made here in a few steps: on a sample such a rate moves on
// it always steps by one (next_tick passes over the slots of its pattern
// without a step), and its next move is on the rate's next look, or on the
// look after that where that one has no step (never two in a row).  Every
// other move goes through envelope_tick and next_tick.  A decay at a rate
// in the 40s moves every few samples, and each move stops the sample loop
// of every voice in its run, so this is the event the loops meet most.
[[gnu::always_inline]] inline void move_envelope(Operator& o, uint32_t& tick, uint32_t t,
                                                 uint32_t s, uint32_t n) {
  uint32_t h = o.rate >> 2;
  if (o.stage != Stage::Attack && o.rate >= 4 && h < 12 && !stage_ends(o)) {
    o.envelope = uint16_t(o.envelope + 1);  // below 511: else next_tick had found no move
    uint32_t limit = o.stage == Stage::Decay ? sustain_attenuation(o) : 511u;
    if (o.envelope < limit) {
      uint32_t u = s + o.rate_mask + 1;
      if (u < n && slow_rate_increment(o.rate, t + u - 1) == 0) u += o.rate_mask + 1;
      tick = u < n ? u : n;
      return;
    }
  } else {
    envelope_tick(o, t + s - 1);
  }
  tick = next_tick(o, t, s + 1, n);
}

// Handles the events of lane l at sample index s, before that sample: a
// move of the tremolo, then the envelope's move after the sample before;
// then finds the next event.
[[gnu::always_inline]] inline void tick_lane(Lane& l, const Chip& chip, uint32_t t, uint32_t s,
                                             uint32_t n) {
  if (l.next != s) return;
  if (l.tremolo && ((t + s) & (TremoloPeriod - 1)) == 0)
    l.trem = tremolo_attenuation(chip.deep_tremolo, t + s);
  if (l.tick == s) move_envelope(*l.op, l.tick, t, s, n);
  l.level = level_row(l.rows, l.op->envelope, l.base + l.trem);
  l.next = next_event(l, t, s, n);
}

// One sounding channel inside a block: its two operators' lanes and
// their phases.
struct Voice {
  Lane m, c;       // modulator and carrier
  uint64_t phase;  // the carrier's phase << 32 | the modulator's (each running past 20 bits)
  uint64_t step;   // their steps per sample, packed the same way
};

// One sample of voice v: its output.  Each phase first takes its step,
// then is read.  With Feedback the modulator's phase is moved by the sum of its last two outputs
// scaled by 2^(fb - 9): at feedback 7 the two samples' average times 2^-1, a modulation of 4 pi at
// full level; without it (feedback 0) by nothing.  In FM connection the
// modulator's output moves the carrier's phase (a full-level modulator
// swings it by 4 cycles each way) and the carrier alone is heard; in
// Additive connection both are heard side by side.
template <bool Feedback, bool Additive>
inline int32_t voice_sample(Voice& v) {
  Lane& m = v.m;
  v.phase += v.step;
  uint32_t p = uint32_t(v.phase) >> 10;
  if constexpr (Feedback) p += uint32_t((m.out0 + m.out1) >> m.shift);
  int32_t x = m.level[p & 1023];
  m.out1 = m.out0;
  m.out0 = x;
  Lane& c = v.c;
  uint32_t q = uint32_t(v.phase >> 42);
  if constexpr (Additive) return x + c.level[q & 1023];
  return c.level[(q + uint32_t(x)) & 1023];
}

// Moves the envelopes of voice v that move at sample index s; returns the
// earlier of e and the voice's next move.
[[gnu::always_inline]] inline uint32_t tick_voice(Voice& v, const Chip& chip, uint32_t t,
                                                  uint32_t s, uint32_t n, uint32_t e) {
  tick_lane(v.m, chip, t, s, n);
  tick_lane(v.c, chip, t, s, n);
  if (v.m.next < e) e = v.m.next;
  if (v.c.next < e) e = v.c.next;
  return e;
}

// Runs K (1..4) voices side by side for n samples from sample count t and
// adds their outputs to mix; the last A of them are in additive
// connection, the others in FM.  Side by side the feedback chains (each
// sample waits on the one before) overlap instead of queueing.  Between
// envelope moves the sample loop runs without a test; the voices are
// copied into locals of their own so that they stay in registers.
template <bool Feedback, int K, int A>
void run_voices(const Chip& chip, Voice* voices, uint32_t t, uint32_t n, int32_t* mix) {
  Voice a = voices[0], b = voices[K > 1 ? 1 : 0], c = voices[K > 2 ? 2 : 0],
        d = voices[K > 3 ? 3 : 0];
  uint32_t s = 0;
  while (s < n) {
    uint32_t e = tick_voice(a, chip, t, s, n, n);
    if constexpr (K > 1) e = tick_voice(b, chip, t, s, n, e);
    if constexpr (K > 2) e = tick_voice(c, chip, t, s, n, e);
    if constexpr (K > 3) e = tick_voice(d, chip, t, s, n, e);
    for (; s < e; ++s) {
      int32_t sum = voice_sample<Feedback, (K - A <= 0)>(a);
      if constexpr (K > 1) sum += voice_sample<Feedback, (K - A <= 1)>(b);
      if constexpr (K > 2) sum += voice_sample<Feedback, (K - A <= 2)>(c);
      if constexpr (K > 3) sum += voice_sample<Feedback, (K - A <= 3)>(d);
      mix[s] += sum;
    }
  }
  voices[0] = a;
  if constexpr (K > 1) voices[1] = b;
  if constexpr (K > 2) voices[2] = c;
  if constexpr (K > 3) voices[3] = d;
}

// The runner of K voices of which the last A are additive, by K and A.
using VoiceRunner = void (*)(const Chip&, Voice*, uint32_t, uint32_t, int32_t*);
template <bool Feedback>
constexpr VoiceRunner voice_runner[5][5] = {
    {},
    {run_voices<Feedback, 1, 0>, run_voices<Feedback, 1, 1>},
    {run_voices<Feedback, 2, 0>, run_voices<Feedback, 2, 1>, run_voices<Feedback, 2, 2>},
    {run_voices<Feedback, 3, 0>, run_voices<Feedback, 3, 1>, run_voices<Feedback, 3, 2>,
     run_voices<Feedback, 3, 3>},
    {run_voices<Feedback, 4, 0>, run_voices<Feedback, 4, 1>, run_voices<Feedback, 4, 2>,
     run_voices<Feedback, 4, 3>, run_voices<Feedback, 4, 4>},
};

// Runs count voices in as few runs of at most four as will do, of sizes as
// even as they can be (six as 3 + 3, not 4 + 2): a run of one or two
// feedback voices waits on their chains, from three on the runs are
// bound by the work alone.  The last added of the voices are additive.
template <bool Feedback>
void run_group(const Chip& chip, Voice* voices, uint32_t count, uint32_t added, uint32_t t,
               uint32_t n, int32_t* mix) {
  uint32_t runs = (count + 3) / 4;
  for (uint32_t i = 0, r = 0; i < count; ++r) {
    uint32_t k = (count - i + (runs - r) - 1) / (runs - r);  // of the voices left, a fair share
    uint32_t fm = count - added;                             // index of the first additive voice
    uint32_t a = i + k <= fm ? 0 : i >= fm ? k : i + k - fm;
    voice_runner<Feedback>[k][a](chip, voices + i, t, n, mix);
    i += k;
  }
}

// Puts operator o, silent for this block, through n samples: its envelope
// moves and its phase advances.
void skip_operator(const Chip& chip, Operator& o, const Channel& ch, uint32_t t, uint32_t n) {
  run_quiet(o, t, n);
  o.phase = (o.phase + n * step_at(chip, o, ch, t)) & 0xFFFFF;
}

// The output of a quiet sine at phase index i: -1 in its negative half
// (bit 9 of i set), 0 in its positive half.  Only bits 0-9 of i count, so
// i may run past 10 bits or be -1 (read as 1023).
inline int32_t quiet_sine(uint32_t i) { return int32_t(i << 22) >> 31; }

// Runs channel ch, both of whose operators m and k are quiet for the whole
// block, for n samples from sample count t, and adds its output to mix.
// Every wave point of a quiet operator is 0, or -1 in a sine's negative
// half, so the channel gives only 0s and -1s, and its modulator's outputs
// (the feedback history) are 0 or -1 from its third sample on (the first
// two see the history the block began with).  Then the feedback, the sum
// of the last two outputs (0, -1 or -2) shifted right by 2 to 8, is 0 or
// -1, and it moves the modulator's phase index into the other half only
// when the index is 0 or 512: the modulator's output is the sign of its
// phase except on such samples, which are put right one by one after the
// rest, in order (about one in 512 samples; none without feedback).  The
// other loops have no chain from one sample to the next, and the compiler
// makes vector loops of them.
void run_quiet_channel(const Chip& chip, Operator& m, Operator& k, const Channel& ch, uint32_t t,
                       uint32_t n, int32_t* mix) {
  uint32_t ms = step_at(chip, m, ch, t), ks = step_at(chip, k, ch, t);
  // The phases as the samples read them (after their steps): from below
  // 2^20, 1024 steps of at most 1977600 stay below 2^32.
  uint32_t mp = m.phase, kp = k.phase;
  int32_t x[BlockSize];  // the modulator's outputs
  if (m.waveform != 0) {
    for (uint32_t s = 0; s < n; ++s) x[s] = 0;  // its history was dropped (run_channels)
  } else {
    // The signs, and for each run of 16 samples whether a phase index of 0
    // or 512 (phase bits 10-18 clear) falls in it.
    constexpr uint32_t Run = 16;
    bool edge[BlockSize / Run];
    uint32_t p = mp;
    for (uint32_t r = 0; r * Run < n; ++r) {
      uint32_t end = n - r * Run < Run ? n - r * Run : Run;
      int32_t* xr = x + r * Run;
      uint32_t any = 0;
      for (uint32_t i = 0; i < end; ++i) {
        p += ms;
        xr[i] = quiet_sine(p >> 10);
        any |= (p & 0x7FC00) == 0;
      }
      edge[r] = any;
    }
    if (ch.feedback) {
      uint32_t shift = 9u - ch.feedback;
      int32_t h0 = m.out[0], h1 = m.out[1];
      x[0] = quiet_sine(((mp + ms) >> 10) + uint32_t((h0 + h1) >> shift));
      if (n > 1) x[1] = quiet_sine(((mp + 2 * ms) >> 10) + uint32_t((x[0] + h0) >> shift));
      for (uint32_t r = 0; r * Run < n; ++r) {
        if (!edge[r]) continue;
        uint32_t end = n < (r + 1) * Run ? n : (r + 1) * Run;
        for (uint32_t s = r * Run < 2 ? 2 : r * Run; s < end; ++s) {
          uint32_t ps = mp + (s + 1) * ms;
          if ((ps & 0x7FC00) == 0)
            x[s] = quiet_sine((ps >> 10) + uint32_t((x[s - 1] + x[s - 2]) >> shift));
        }
      }
    }
  }
  if (k.waveform != 0) {  // a quiet carrier of any other waveform gives 0
    if (ch.additive)
      for (uint32_t s = 0; s < n; ++s) mix[s] += x[s];
  } else if (ch.additive) {
    uint32_t q = kp;
    for (uint32_t s = 0; s < n; ++s) {
      q += ks;
      mix[s] += x[s] + quiet_sine(q >> 10);
    }
  } else {
    uint32_t q = kp;
    for (uint32_t s = 0; s < n; ++s) {
      q += ks;
      mix[s] += quiet_sine((q >> 10) + uint32_t(x[s]));
    }
  }
  m.out[1] = int16_t(n > 1 ? x[n - 2] : m.out[0]);
  m.out[0] = int16_t(x[n - 1]);
  m.phase = (mp + n * ms) & 0xFFFFF;
  k.phase = (kp + n * ks) & 0xFFFFF;
  run_quiet(m, t, n);
  run_quiet(k, t, n);
}

// Runs the nine channels for n samples from sample count t and adds their
// outputs to mix.  A channel with both operators silent for the whole block
// (even at the tremolo's least attenuation) gives 0 and is only kept in
// time; one with both quiet gives its 0s and -1s (run_quiet_channel).  A
// quiet operator beside a sounding one is computed like the other, which
// gives exactly its zeros and, for a sine, its -1s: its attenuation
// empties every wave point.  A modulator silent at the
// block's start (at its least attenuation, so silent through the block)
// drops its feedback history: its outputs are 0 whatever its phase, so the
// history changes nothing heard, and a channel skipped as silent keeps
// none that is stale.
void run_channels(Chip& chip, uint32_t t, uint32_t n, int32_t* mix, bool deep) {
  uint16_t trem = tremolo_attenuation(deep, t);
  // The sounding channels by kind: 0 feedback and FM, 1 feedback and
  // additive, 2 FM alone, 3 additive alone; 4 silent or quiet, done.
  uint8_t kind[ChannelCount];
  uint32_t per_kind[5] = {};
  for (uint32_t c = 0; c < ChannelCount; ++c) {
    const Channel& ch = chip.channel[c];
    Operator& m = chip.op[modulator_of(int(c))];
    Operator& k = chip.op[carrier_of(int(c))];
    if (silent(m, m.level)) m.out[0] = m.out[1] = 0;
    if (silent(m, m.level) && silent(k, k.level)) {
      skip_operator(chip, m, ch, t, n);
      skip_operator(chip, k, ch, t, n);
      kind[c] = 4;
    } else if (quiet(m, m.level) && quiet(k, k.level)) {
      run_quiet_channel(chip, m, k, ch, t, n, mix);
      kind[c] = 4;
    } else {
      kind[c] = uint8_t((ch.feedback ? 0 : 2) + (ch.additive ? 1 : 0));
    }
    ++per_kind[kind[c]];
  }
  // The voices packed kind by kind.
  Voice voice[ChannelCount];
  uint32_t at[4] = {0, per_kind[0], per_kind[0] + per_kind[1],
                    per_kind[0] + per_kind[1] + per_kind[2]};
  uint32_t active = at[3] + per_kind[3];
  for (uint32_t c = 0; c < ChannelCount; ++c) {
    if (kind[c] == 4) continue;
    const Channel& ch = chip.channel[c];
    Operator& m = chip.op[modulator_of(int(c))];
    Operator& k = chip.op[carrier_of(int(c))];
    Voice& v = voice[at[kind[c]]++];
    start_lane(v.m, m, ch, t, n, trem);
    start_lane(v.c, k, ch, t, n, trem);
    v.phase = uint64_t(k.phase) << 32 | m.phase;
    v.step = uint64_t(step_at(chip, k, ch, t)) << 32 | step_at(chip, m, ch, t);
  }
  uint32_t fed = per_kind[0] + per_kind[1];
  run_group<true>(chip, voice, fed, per_kind[1], t, n, mix);
  run_group<false>(chip, voice + fed, active - fed, per_kind[3], t, n, mix);
  for (uint32_t j = 0; j < active; ++j) {
    Voice& v = voice[j];
    v.m.op->phase = uint32_t(v.phase) & 0xFFFFF;
    v.m.op->out[0] = int16_t(v.m.out0);
    v.m.op->out[1] = int16_t(v.m.out1);
    v.c.op->phase = uint32_t(v.phase >> 32) & 0xFFFFF;
    if (v.m.hushed) run_quiet(*v.m.op, t, n);  // the moves it had in the block
    if (v.c.hushed) run_quiet(*v.c.op, t, n);
  }
}

// Stores the n sums of mix into out, limited to the 16-bit range (never
// wrapping).  Eight at a time where the machine has SSE2, whose signed
// saturating pack is exactly that limit.
void store_limited(const int32_t* mix, int16_t* out, uint32_t n) {
  uint32_t s = 0;
#if defined(__SSE2__)
  for (; s + 8 <= n; s += 8) {
    __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mix + s));
    __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mix + s + 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + s), _mm_packs_epi32(lo, hi));
  }
#endif
  for (; s < n; ++s) {
    int32_t v = mix[s];
    out[s] = int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
  }
}

}  // namespace

// A write of BDh reaches the tremolo a sample late: while the depth the
// next sample hears (tremolo_heard) is not the one written, that sample
// runs as a block of its own.
void generate(Chip& chip, int16_t* out, std::size_t count) {
  while (count > 0) {
    uint32_t t = chip.samples;
    uint32_t n = BlockSize - (t & (BlockSize - 1));
    if (n > count) n = uint32_t(count);
    bool deep = chip.tremolo_heard;
    if (deep != chip.deep_tremolo) n = 1;
    int32_t mix[BlockSize];
    for (uint32_t s = 0; s < n; ++s) mix[s] = 0;
    run_channels(chip, t, n, mix, deep);
    finish_envelopes(chip, t + n);
    chip.tremolo_heard = chip.deep_tremolo;
    store_limited(mix, out, n);
    chip.samples = t + n;
    out += n;
    count -= n;
  }
}

}  // namespace opl2
