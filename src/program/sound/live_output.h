// live_output.h - the show's sound on an audio device (SDL2), with the
// device's sample clock driving the timer interrupt.
//
//   audio::LiveOutput sound;
//   std::string error;
//   if (sound.open(error)) sound.start();          // ticks now come from the device
//   else { warn(error); machine::start_timer_thread(); } // silent, on a plain clock
//   ... while the show runs: sound.poll() every frame or so ...
//   sound.close();                                  // after the program has returned
//
// Timing: the device asks for samples; while the output plays, the callback
// pulls them from the sound card (devices/sound/sound_card.h) and, at the
// chip sample where each timer period ends (exact integer positions,
// divisor / 1193182 s apart at pc::timer_divisor()), raises IRQ 0 on the
// audio thread.  While it is held (before the show's timer starts, while
// paused, while a seek catches up) the device plays silence and no tick is
// raised.  At the chip's own rate (set_rate(49716)) the device gets the
// card's samples as they are; at any other, through the converter.  The handler's register writes
// therefore land on the sample of their tick, whatever the buffer size, and
// music and picture share one clock for the whole show.  The delay from a
// tick to its sound is the device's buffer plus the converter's look-ahead
// (latency_ms()).
//
// A device that stops calling for samples (unplugged, a failed server) is
// noticed by poll(): it prints one warning line, hands the ticks to
// machine::start_timer_thread(), and the show goes on silently.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "devices/sound/sound_card.h"
#include "program/sound/resampler.h"

namespace audio {

// The names of the audio output devices SDL2 can open, in its order (the
// names --audio-device takes).  False with a one-line reason in error when
// the sound system cannot start (or this build has no SDL2).
bool output_device_names(std::vector<std::string>& names, std::string& error);

class LiveOutput {
 public:
  LiveOutput() = default;
  LiveOutput(const LiveOutput&) = delete;
  LiveOutput& operator=(const LiveOutput&) = delete;
  ~LiveOutput();

  // Opens the audio device named device (one of output_device_names), or
  // the system's default one when device is empty, paused, and takes the
  // machine's OPL2 write hook.  False with a one-line reason in error when
  // there is no such device (or no SDL2 in this build); nothing is then
  // held.
  bool open(std::string& error) { return open(std::string(), error); }
  bool open(const std::string& device, std::string& error);
  // The rate to ask the device for, in Hz, before open: 48000 unless set.
  void set_rate(uint32_t hz) { wanted_rate_ = hz; }
  // The listener's volume in percent (0..200; 100 unless set), applied
  // to the card's samples on their way to the device, from the next ones
  // on (the card's own samples stay the chip's).
  void set_volume(int percent);

  // Holds the clock (silence, no ticks) or lets the card play and the ticks
  // come.  Held after open.  Any thread.
  void hold();
  void play();
  bool playing() const { return playing_.load(); }

  // A seek: the program runs again from its start in virtual time up to a
  // pass, and the card with it.  begin_catch_up resets the card, empties
  // the converter, and from then on follows the emulated PC's ticks,
  // generating and dropping their samples: from the start, or with
  // snapshot (the card's state as the tick of snapshot_pass ended, from a
  // run of the same program) ignoring every write and tick before that
  // pass and taking the state there.  A card never written (a show
  // without music) only counts its ticks.  end_catch_up gives the card back
  // to the device (still held: play() starts it).  CPU thread, held.
  void begin_catch_up(const SoundCard::State* snapshot, int64_t snapshot_pass);
  void end_catch_up();
  // Samples that the volume had to limit to 16 bits, and the chip's
  // samples generated since open (at its 49716 Hz).
  uint64_t clipped();
  uint64_t chip_samples();
  // Unpauses the device: from now on its callback raises the timer
  // interrupts.  Call instead of machine::start_timer_thread().
  void start();
  // Checks that the device still calls back.  When it has been silent for
  // half a second after start: prints one warning line on standard error,
  // starts machine::start_timer_thread() and returns false (and false from then
  // on).  Any thread; cheap.
  bool poll();
  // Stops the device (and the fallback timer thread, if it runs) and gives
  // the write hook back.  Safe to call twice.
  void close();

  // Device callbacks that came too late to keep the device fed: at the
  // callback, the real time since the first one (counted in device
  // samples) exceeded the samples delivered by more than two buffers, so
  // the device had run dry.  The count restarts its reckoning after each.
  uint64_t underruns() const { return underruns_.load(); }
  // The share of real time the callback spent working (0..1).
  double load() const;
  // The device as opened: its name (the default device's name where SDL
  // can tell it, else "the default device"), the sound system's driver,
  // its rate and buffer as granted, and the tick-to-sound delay.
  const std::string& device_name() const { return device_name_; }
  const std::string& driver() const { return driver_; }
  uint32_t device_rate() const { return device_rate_; }
  uint32_t buffer_frames() const { return buffer_frames_; }
  double latency_ms() const;
  // IRQ 0s raised by the device clock.
  uint64_t ticks() const { return ticks_.load(); }
  // Device samples the callback has produced since start.
  uint64_t frames() const { return frames_total_.load(); }
  // The device sample (counted as frames() counts) at which the card last
  // began to play after being held: where a seek's sound starts in the
  // device's stream.
  uint64_t play_start() const { return play_start_.load(); }

 private:
  static void callback(void* self, uint8_t* stream, int bytes);
  void fill_device(float* out, std::size_t frames);
  std::size_t fill_chip(float* buffer, std::size_t max);
  void on_write(uint8_t reg, uint8_t value);
  void catch_up_tick(uint32_t divisor);

  uint32_t device_ = 0;  // SDL_AudioDeviceID, 0 when closed
  std::string device_name_, driver_;
  uint32_t device_rate_ = 0;
  uint32_t buffer_frames_ = 0;
  bool started_ = false;
  std::atomic<bool> failed_{false};

  std::mutex card_lock_;  // the card, the gain, the catch-up: written on the CPU
                          // thread, pulled on the audio thread
  SoundCard card_;
  Volume gain_;  // the listener's volume
  StreamResampler resampler_;
  bool converting_ = true;  // the device's rate is not the chip's
  uint32_t wanted_rate_ = 48000;
  std::atomic<bool> playing_{false};
  bool catching_up_ = false;                    // a seek's virtual run
  const SoundCard::State* snapshot_ = nullptr;  // taken at snapshot_pass_, or none
  int64_t snapshot_pass_ = -1;

  std::atomic<uint64_t> ticks_{0};
  std::atomic<uint64_t> underruns_{0};
  std::atomic<uint64_t> frames_total_{0};
  std::atomic<uint64_t> play_start_{0};
  std::atomic<bool> held_{true};  // held since the last buffer played
  std::atomic<int64_t> last_callback_ns_{0};
  int64_t first_callback_ns_ = 0;  // audio thread only
  uint64_t frames_delivered_ = 0;  // audio thread only, since first_callback_ns_
  std::atomic<int64_t> busy_ns_{0};
  std::atomic<int64_t> started_ns_{0};
  bool fallback_thread_ = false;
};

}  // namespace audio
