// sound_card.h - the AdLib-compatible sound card of the emulated PC: the
// OPL2 chip behind ports 388h/389h, the card's output stage, the
// listener's volume, and the tick clock that puts every register write on
// the sample of the timer tick it belongs to.  The one card that the
// headless recorder, the live audio device, the video's sound and the
// browser's machine all play the show through.
//
// Time is counted in the chip's samples (49716 Hz) from the card's reset.
// Every IRQ 0 ends a period of `divisor` timer cycles: tick() moves the
// clock on, and first generates every sample up to the start of the new
// tick, so that the register writes the interrupt handler then makes sound
// from exactly that sample; writes made before the first tick sound from
// sample 0.  The samples therefore depend on the write stream and the tick
// count alone, never on how fast or how often anyone asks for them.
//
// Two ways to take the samples out:
//   - pushed: with a sink set, every sample generated (by tick, write,
//     finish or advance_to) is handed to the sink in order, in pieces of at
//     most PieceLength (the recorder, the video's sound, the browser);
//   - pulled: without a sink, generate(out, n) makes the next n samples for
//     a device that asks for them, which raises the ticks itself where the
//     clock says they fall (next_tick_sample; the live output).
//
//   audio::SoundCard card;
//   card.reset();
//   card.set_sink([](void* self, const int16_t* s, std::size_t n) {...}, self);
//   pc::set_opl_write_hook([&](uint8_t r, uint8_t v) { card.write(r, v); });
//   pc::set_tick_hook([&](uint32_t divisor) { card.tick(divisor); });
//   ... run the program ...
//   card.finish(pc::timer_divisor());
//
// Single-threaded: a caller that writes from one thread and pulls from
// another holds its own lock around both.
#pragma once

#include <cstddef>
#include <cstdint>

#include "devices/opl2/opl2.h"
#include "devices/sound/output_stage.h"
#include "devices/sound/tick_clock.h"
#include "devices/sound/volume.h"

namespace audio {

class SoundCard {
 public:
  // Where pushed samples go: count samples, in order, at the chip's rate.
  using Sink = void (*)(void* context, const int16_t* samples, std::size_t count);
  // The most samples one call of the sink carries.
  static constexpr std::size_t PieceLength = 1024;

  // The chip at power-on, the output stage at rest, nothing generated, the
  // clock at 0, nothing clipped.  The volume and the sink stay.
  void reset();

  // The listener's volume in percent (0..200; 100 leaves the card's
  // samples as they are), from the next sample generated on.
  void set_volume(int percent) { volume_.percent = percent; }
  // Samples that the volume had to limit to 16 bits.
  uint64_t clipped() const { return volume_.clipped; }

  // The sink for pushed samples, or none (null) for pulling.
  void set_sink(Sink sink, void* context) {
    sink_ = sink;
    sink_context_ = context;
  }

  // An IRQ 0 has ended a period of divisor cycles (1..65536): the clock
  // moves on, and with a sink the samples up to the new tick are pushed.
  void tick(uint32_t divisor);
  // A register write, sounding from the current tick's sample (or from the
  // end of what was generated, when a puller has generated beyond it).
  void write(uint8_t reg, uint8_t value);
  // With a sink: every sample before `sample` pushed (nothing when they
  // have been already).
  void advance_to(uint64_t sample);
  // Ends the sound one period of divisor cycles after the last tick, so that
  // the last tick's writes are heard for their tick (advance_to that sample).
  void finish(uint32_t divisor) { advance_to(clock_.sample_after(divisor)); }

  // Pulling: the next count samples into out.
  void generate(int16_t* out, std::size_t count);

  // Everything the card's samples depend on, to keep and to take up again:
  // a card given back a state makes, from the same writes and ticks on,
  // the samples the card it was taken from made.  (The sink is not part of
  // it.)
  struct State {
    opl2::Chip chip;
    OutputStage stage;
    Volume volume;
    TickClock clock;
    uint64_t generated;
    bool written;
  };
  State state() const { return {chip_, stage_, volume_, clock_, generated_, written_}; }
  void restore(const State& s);
  // True once a register has been written since the reset.
  bool written() const { return written_; }
  // For a card never written since its reset, whose every sample is 0:
  // moves the clock one tick on (as tick does) and counts the samples up to
  // the new tick as generated, without making them (nor pushing them).  A
  // written card ticks as tick() does instead.  The chip's own slow
  // counters stay where they were, so it is for a card that stays silent:
  // a show without music, caught up to a moment.
  void fast_forward(uint32_t divisor);

  // Samples generated since the reset.
  uint64_t generated() const { return generated_; }
  // The sample at which the current tick began, and at which the period now
  // running (of divisor cycles) will end.
  uint64_t tick_sample() const { return clock_.sample(); }
  uint64_t next_tick_sample(uint32_t divisor) const { return clock_.sample_after(divisor); }
  // The current tick's time in whole milliseconds (for the DRO capture), and
  // that of the end of the period now running.
  uint64_t tick_milliseconds() const { return clock_.milliseconds(); }
  uint64_t next_tick_milliseconds(uint32_t divisor) const;

 private:
  opl2::Chip chip_ = {};
  OutputStage stage_;
  Volume volume_;
  TickClock clock_;
  uint64_t generated_ = 0;
  bool written_ = false;
  Sink sink_ = nullptr;
  void* sink_context_ = nullptr;
  int16_t piece_[PieceLength] = {};
};

}  // namespace audio
