// recorder.h - the show's sound for the headless frontend: the chip fed
// from the machine's OPL2 writes, its samples placed by the timer ticks, and
// the results as WAV and DRO files.
//
//   machine::power_on();
//   audio::Recorder sound;
//   sound.attach();                 // before the program runs
//   ... run the program in virtual time ...
//   sound.finish();                 // after it has returned
//   sound.write_wav("show.wav", 0, error);      // 49716 Hz, or a rate in Hz
//   sound.write_dro("show.dro", error);
//
// Timing is the sound card's (devices/sound/sound_card.h): every register
// write sounds from the sample of the tick it was made in, so the result
// depends on the write stream and the tick count alone, never on how fast
// the machine runs: two runs give identical files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devices/sound/sound_card.h"
#include "program/sound/dro.h"

namespace audio {

class Recorder {
 public:
  // Takes the emulated PC's OPL2 write hook and tick hook.  CPU thread,
  // with the clock virtual (every hook then runs on that thread).
  void attach();
  // Gives both hooks back (empty).
  void detach();

  // Ends the sound one timer period (pc::timer_divisor() cycles, or
  // divisor) after the last tick, so that the last tick's writes are heard
  // for their tick.  Call once, after the run.
  void finish();
  void finish(uint32_t divisor);
  // Ends the sound at exactly `seconds` from the start instead (the sample
  // that begins there is the first one left out), for a run whose length
  // is asked for in seconds; ticks after that time are not heard.
  void finish_at(double seconds);

  // The listener's volume in percent (0..200, 100 unless set), applied
  // after the output stage to every sample generated from now on.
  void set_volume(int percent) { card_.set_volume(percent); }
  // Samples that the volume had to limit to 16 bits.
  uint64_t clipped() const { return card_.clipped(); }

  // The sound so far at the chip's rate, through the card's output stage
  // and the volume (none kept while they are sent on).
  const std::vector<int16_t>& samples() const { return samples_; }
  // Samples made so far, kept or sent on.
  uint64_t samples_made() const { return made_; }
  // Sends the samples as they are made to sink (null: keeps them again),
  // for a sound too long to hold in memory.
  void send_samples_to(SoundCard::Sink sink, void* context) {
    forward_ = sink;
    forward_context_ = context;
  }
  // Ticks seen since attach.
  uint64_t ticks() const { return ticks_; }

  // The sound as a 16-bit mono WAV file at the chip's rate (rate 0 or
  // 49716) or converted to rate Hz.  False with a reason in error.
  bool write_wav(const std::string& path, uint32_t rate, std::string& error) const;
  // Every register write the chip received, with its time, as DRO 2.0.
  bool write_dro(const std::string& path, std::string& error) const;

  // The same files as bytes.  The conversion to another rate asks
  // stopped (if given) every second of sound and fails when it says so.
  bool wav_file(uint32_t rate, std::vector<uint8_t>& file, std::string& error,
                bool (*stopped)() = nullptr) const;
  std::vector<uint8_t> dro_file() const;

  // The hooks' work, public for tests that drive a recorder by hand:
  // an IRQ 0 after a period of divisor cycles, and a register write.
  void on_tick(uint32_t divisor);
  void on_write(uint8_t reg, uint8_t value);

 private:
  static void keep(void* self, const int16_t* samples, std::size_t count);
  void ready();

  SoundCard card_;
  DroLog dro_;
  std::vector<int16_t> samples_;
  uint64_t made_ = 0;
  SoundCard::Sink forward_ = nullptr;
  void* forward_context_ = nullptr;
  uint64_t ticks_ = 0;
  uint64_t end_ms_ = 0;
  bool card_ready_ = false;
};

}  // namespace audio
