// headless.cpp - the recorder.
//
// Virtual time: the machine raises the timer interrupt once at every key
// test, which the main loop makes at the start of every pass, so each pass
// processes exactly one tick and draws once.  The picture of frame f is the
// video memory right after the drawing pass of the pass that processed tick
// 4f, which the recorder sees at the next key test (the pass has ended, and
// nothing has drawn since).  The last pass of the show is followed not by a
// key test but by the mode set of the shutdown; its picture is the copy the
// recorder takes just before that mode set.
#include "program/headless/headless.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "devices/video/render.h"
#include "devices/video/scale.h"
#include "machines/linux/machine.h"
#include "program/files/image_io.h"
#include "program/files/output.h"
#include "program/headless/video_export.h"
#include "program/sound/clipping.h"
#include "program/sound/recorder.h"
#include "program/tune_player/tune_player.h"
#include "shell/entry.h"

namespace frontend {
namespace {

// Seconds of show time at the end of tick n (divisor 4000h).
double show_seconds(uint64_t ticks) { return double(ticks) * 16384.0 / pc::PitClockHz; }

// True once a signal has asked the run to end (the break of --until is no
// signal, and 0 here).
bool signalled() { return machine::break_reason() != 0; }

// Prints the one line for a failed output.
void report(const std::string& error) { std::fprintf(stderr, "lumotuuri: %s\n", error.c_str()); }

class Recorder {
 public:
  explicit Recorder(const Options& o) : options_(o) {
    for (const ScriptedKey& k : o.keys)
      if (k.frame != MenuKeys) keys_.emplace(k.frame, k.bytes);
  }

  // Opens every output of the run before it starts, so that a path that
  // cannot be written stops the run at once (and nothing is written).
  // False with the reason in error.
  bool open_outputs(std::string& error) {
    constexpr bool Dash = true;  // "-": standard output, for piping
    if (!options_.hashes_path.empty() && !hashes_.open(options_.hashes_path, error, Dash))
      return false;
    for (const Shot& s : options_.shots) {
      shots_.push_back({s.frame, s.path, std::make_unique<files::Output>(), false});
      if (!shots_.back().out->open(s.path, error, Dash)) return false;
    }
    if (!options_.wav_path.empty() && !wav_.open(options_.wav_path, error, Dash)) return false;
    if (!options_.dro_path.empty() && !dro_.open(options_.dro_path, error, Dash)) return false;
    return true;
  }

  void on_event(pc::Event e) {
    switch (e) {
      case pc::Event::TimerStarted:
        running_ = true;
        ticks_at_start_ = pc::timer_interrupts();
        take_shot(StartFrame, live());
        break;
      case pc::Event::Settled:
        if (running_) pass_ended(live());
        break;
      case pc::Event::ModeSetComing:
        if (running_) {
          pc::copy_screen(*before_mode_set_);
          before_mode_set_ticks_ = ticks();
        }
        break;
      case pc::Event::TimerStopped:
        // The last pass ended with the shutdown's mode set, not a key test.
        if (running_ && before_mode_set_ticks_ == ticks()) pass_ended(*before_mode_set_);
        running_ = false;
        break;
      case pc::Event::NoKeyToRead:
        std::fprintf(stderr,
                     "lumotuuri: the menu is waiting for a key; give it with --keys (for "
                     "example --keys=1 for music, --keys=0 for none) or pass 'a' or 'n'\n");
        files::remove_pending_outputs();
        std::exit(2);
    }
  }

  // True when every shot asked for was taken; a line for each one that was
  // not.
  bool all_shots_taken() {
    bool ok = true;
    for (const ShotOutput& s : shots_)
      if (!s.taken) {
        std::fprintf(stderr, "lumotuuri: the show ended before frame %d; %s not written\n", s.frame,
                     s.path.c_str());
        ok = false;
      }
    return ok;
  }

  // True when a write to an output failed during the run (the commit says
  // which, and why).
  bool write_failed() const { return write_failed_; }

  // The sound files' outputs, for the run to fill after the show.
  files::Output& wav() { return wav_; }
  files::Output& dro() { return dro_; }

  // Every output of the run, for committing them together.
  std::vector<files::Output*> outputs() {
    std::vector<files::Output*> all{&hashes_, &wav_, &dro_};
    for (ShotOutput& s : shots_) all.push_back(s.out.get());
    return all;
  }

 private:
  struct ShotOutput {
    int frame;
    std::string path;
    std::unique_ptr<files::Output> out;
    bool taken;
  };

  uint64_t ticks() const { return pc::timer_interrupts() - ticks_at_start_; }

  const video::Screen& live() {
    pc::copy_screen(*screen_);
    return *screen_;
  }

  // An output that failed on the way ends the run early: the run fails
  // anyway (the commit reports which output), so the rest is not worth
  // the time.
  void check(bool written) {
    if (written) return;
    write_failed_ = true;
    machine::request_break(0);
  }

  // A pass has ended; the last tick it processed is the last one raised.
  void pass_ended(const video::Screen& screen) {
    uint64_t n = ticks();
    if (n == 0 || (n - 1) % 4 != 0) return;
    int frame = int((n - 1) / 4);
    if (frame <= delivered_) return;
    delivered_ = frame;
    if (hashes_.is_open()) {
      char line[96];
      std::snprintf(line, sizeof line, "%d %d %s\n", frame, screen.mode,
                    video::sha256_hex(screen.memory, sizeof screen.memory).c_str());
      check(hashes_.write(line, std::strlen(line)));
    }
    take_shot(frame, screen);
    auto keys = keys_.equal_range(frame);
    for (auto k = keys.first; k != keys.second; ++k)
      for (uint8_t b : k->second) machine::press_key(b);
    if (frame == options_.until) machine::request_break(0);
  }

  // The PNG file of frame's picture: 720 x 400 with its pixels' shape, or
  // at --size as the window shows it.
  bool shot_png(int frame, const video::Screen& screen, std::vector<uint8_t>& png,
                std::string& error) {
    double t = frame == StartFrame ? 0.0 : show_seconds(uint64_t(frame) * 4);
    video::render_screen(screen, video::blink_phase_at(t), *frame_);
    if (options_.size_width == 0) {
      if (!video::encode_png(frame_->pixels, video::FrameWidth, video::FrameHeight, png, error))
        return false;
      if (video::add_pixel_aspect(png, video::PixelAspectWidth, video::PixelAspectHeight))
        return true;
      error = "no PNG made";
      return false;
    }
    scaler_.set_size(options_.size_width, options_.size_height);
    scaled_.resize(size_t(options_.size_width) * size_t(options_.size_height));
    scaler_.scale(frame_->pixels, scaled_.data());
    return video::encode_png(scaled_.data(), options_.size_width, options_.size_height, png, error);
  }

  void take_shot(int frame, const video::Screen& screen) {
    bool rendered = false;
    std::vector<uint8_t> png;
    for (ShotOutput& s : shots_) {
      if (s.frame != frame || s.taken) continue;
      if (!rendered) {
        rendered = true;
        std::string error;
        if (!shot_png(frame, screen, png, error)) {
          report("cannot write " + s.path + ": " + error);
          png.clear();
        }
      }
      s.taken = true;
      check(!png.empty() && s.out->write(png.data(), png.size()));
    }
  }

  const Options& options_;
  std::vector<ShotOutput> shots_;
  std::multimap<int, std::vector<uint8_t>> keys_;
  video::SharpScaler scaler_;  // --size: shots at 4:3 as the window shows them
  std::vector<uint32_t> scaled_;
  std::unique_ptr<video::Screen> screen_ = std::make_unique<video::Screen>();
  std::unique_ptr<video::Screen> before_mode_set_ = std::make_unique<video::Screen>();
  std::unique_ptr<video::Frame> frame_ = std::make_unique<video::Frame>();
  uint64_t before_mode_set_ticks_ = UINT64_MAX;
  uint64_t ticks_at_start_ = 0;
  bool running_ = false;
  int delivered_ = -1;
  files::Output hashes_, wav_, dro_;
  bool write_failed_ = false;
};

}  // namespace

// The outputs are opened first and committed last, all together: a run
// that fails or is ended by a signal leaves every target as it was.
int run_headless(const Options& options) {
  if (!options.record_path.empty()) return record_video(options);
  machine::power_on();
  machine::set_virtual_clock(true);
  Recorder recorder(options);
  std::string error;
  if (!recorder.open_outputs(error)) {
    report(error);
    return 1;
  }
  // The tune player has no frames: the show's last-frame rule and its
  // menu do not apply to it.
  bool tune = !options.play_tune.empty();
  if (!tune) pc::set_event_hook([&recorder](pc::Event e) { recorder.on_event(e); });
  for (const ScriptedKey& k : options.keys)
    if (k.frame == MenuKeys)
      for (uint8_t b : k.bytes) machine::press_key(b);
  bool sound = !options.wav_path.empty() || !options.dro_path.empty();
  std::unique_ptr<audio::Recorder> recorder_of_sound;
  if (sound) {
    recorder_of_sound = std::make_unique<audio::Recorder>();
    recorder_of_sound->set_volume(options.volume);
    recorder_of_sound->attach();
  }

  if (tune) {
    tune_player_program(options.seconds);
  } else {
    std::vector<const char*> argv{"LUMOTUURI.EXE"};
    for (const std::string& a : options.program_args) argv.push_back(a.c_str());
    program_entry(int(argv.size()), argv.data());
  }
  pc::set_event_hook(nullptr);
  if (signalled()) return 128 + machine::break_reason();  // the outputs go with the recorder

  // After a failed write the commit below reports that output; the shots
  // that the shortened run did not reach are no news.
  bool ok = recorder.write_failed() || recorder.all_shots_taken();
  if (sound && !recorder.write_failed()) {
    // A tune played for its seconds is exactly that long.
    if (tune && tune_player_end_seconds() == double(options.seconds))
      recorder_of_sound->finish_at(options.seconds);
    else
      recorder_of_sound->finish();
    recorder_of_sound->detach();
    std::string line = audio::clipping_report(options.volume, recorder_of_sound->clipped(),
                                              recorder_of_sound->samples().size());
    if (!line.empty()) std::fprintf(stderr, "lumotuuri: %s\n", line.c_str());
    if (ok && !options.wav_path.empty()) {
      std::vector<uint8_t> file;
      if (!recorder_of_sound->wav_file(uint32_t(options.wav_rate), file, error, signalled)) {
        if (signalled()) return 128 + machine::break_reason();
        report("cannot write " + options.wav_path + ": " + error);
        ok = false;
      }
      recorder.wav().write(file.data(), file.size());
    }
    if (ok && !options.dro_path.empty()) {
      std::vector<uint8_t> file = recorder_of_sound->dro_file();
      recorder.dro().write(file.data(), file.size());
    }
  }
  if (signalled()) return 128 + machine::break_reason();
  if (!ok) return 1;
  std::vector<files::Output*> all = recorder.outputs();
  if (!files::commit_all(all.data(), all.size(), error)) {
    report(error);
    return 1;
  }
  return 0;
}

}  // namespace frontend
