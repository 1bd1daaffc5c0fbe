// show_run.h - one run of the show in virtual time, and the sinks that its
// pictures and its sound go to: every output of the program that keeps
// what the show did (hashes, shots, the video's frames, the sound files)
// is a sink of a ShowRun.
//
//   frontend::ShowRun run(options);   // the program's arguments, --keys, --until
//   run.add_sink(&hashes);            // each pass's picture, in order
//   run.attach_sound(&recorder);      // optional: the sound card's samples
//   run.run();                        // powers the machine on, runs the program
//   if (run.starved()) ...            // the menu wanted a key that never came
//
// Virtual time (machines/linux/machine.h): every key test raises one timer
// interrupt, so every pass of the main loop processes exactly one tick and
// draws once, and the run is the same on every machine.  The passes and
// the frames they show are the emulated PC's (devices/pc/pc.h: pass 0 is
// the screen as the timer starts, frame f is pass 4f + 1).  After the
// sinks have seen frame f's picture, the run presses the --keys given for
// frame f and, at --until's frame, asks the show to end (as Esc does).
// Menu keys (--keys without a frame) are in the keyboard buffer before the
// program starts.
//
// Adding an output: write a PassSink (or a FrameSink, for outputs that keep
// only the frames' pictures), and add it to the run of the program's mode
// that makes it (program/headless/headless.cpp, program/video/).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "devices/video/screen.h"
#include "program/options.h"

namespace audio {
class Recorder;
}

namespace frontend {

// A receiver of a run's pictures.
class PassSink {
 public:
  virtual ~PassSink() = default;
  // Pass n's finished picture (n = 0, 1, 2, ... once each, in order).
  virtual void pass(int64_t n, const video::Screen& screen) = 0;
};

// A receiver of the frames' pictures only: the screen as the timer starts
// (frame StartFrame) and the picture of each frame f.
class FrameSink : public PassSink {
 public:
  virtual void frame(int f, const video::Screen& screen) = 0;
  void pass(int64_t n, const video::Screen& screen) override;
};

class ShowRun {
 public:
  explicit ShowRun(const Options& options);

  // Receivers of the pictures, in the order added.
  void add_sink(PassSink* sink) { sinks_.push_back(sink); }
  // A recorder of the sound, attached for the whole run and finished at
  // its end (one timer period after the last tick).
  void attach_sound(audio::Recorder* recorder) { sound_ = recorder; }

  // Powers the machine on, with the virtual clock, and runs the program to
  // its end.  A break (a signal, a failed output's request_break) ends the
  // show early through its own way out.
  void run();

  // The number of the last pass (the interrupts since the timer started).
  int64_t last_pass() const { return last_pass_; }
  // True when the menu asked for a key that no --keys gave (then the sinks
  // have seen nothing: the run ended before the timer started).
  bool starved() const { return starved_; }
  // True when the program set the sound card up for music before it took
  // over the timer (the menu or the argument chose music).
  bool music() const { return music_; }
  // Timer interrupts between power-on and the timer's start.  The sound
  // card's sample 0 is at power-on and the show's time 0 at the timer's
  // start: they agree while this is 0, as in the show (its start-up makes
  // no key test, the only place the virtual clock ticks).
  uint64_t interrupts_before_timer() const { return interrupts_before_timer_; }

 private:
  void on_pass(int64_t n, const video::Screen& screen);

  const Options& options_;
  std::vector<PassSink*> sinks_;
  audio::Recorder* sound_ = nullptr;
  std::multimap<int, std::vector<uint8_t>> keys_;  // by the frame they follow
  int64_t last_pass_ = 0;
  bool starved_ = false;
  bool music_ = false;
  uint64_t interrupts_before_timer_ = 0;
};

// Runs the program as DOS would start it, with args after its own path
// (the arguments the options left over); returns when it has ended.
void enter_program(const std::vector<std::string>& args);

// The one line for a starved menu, on standard error.
void say_menu_starved();

}  // namespace frontend
