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
#include <map>
#include <memory>

#include "program/sound/recorder.h"
#include "program/files/files.h"
#include "program/tune_player/tune_player.h"
#include "machines/pc/pc.h"
#include "program/files/image_io.h"
#include "program/headless/video_export.h"
#include "devices/video/render.h"
#include "devices/video/scale.h"
#include "shell/entry.h"

namespace frontend {
namespace {

// Seconds of show time at the end of tick n (divisor 4000h).
double show_seconds(uint64_t ticks) { return double(ticks) * 16384.0 / pc::PitClockHz; }

class Recorder {
 public:
  explicit Recorder(const Options& o) : options_(o) {
    for (const Shot& s : o.shots) shots_.emplace(s.frame, s.path);
    for (const ScriptedKey& k : o.keys)
      if (k.frame != MenuKeys) keys_.emplace(k.frame, k.bytes);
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
        std::exit(2);
    }
  }

  // Writes the hash file; false (with a message printed) on failure.
  bool finish() {
    std::string error;
    if (!options_.hashes_path.empty() &&
        !pc::write_file(options_.hashes_path, hashes_.data(), hashes_.size(), error)) {
      std::fprintf(stderr, "lumotuuri: %s\n", error.c_str());
      failed_ = true;
    }
    for (const auto& [frame, path] : shots_)
      if (!shot_taken_.count(frame)) {
        std::fprintf(stderr, "lumotuuri: the show ended before frame %d; %s not written\n",
                     frame, path.c_str());
        failed_ = true;
      }
    return !failed_;
  }

 private:
  uint64_t ticks() const { return pc::timer_interrupts() - ticks_at_start_; }

  const video::Screen& live() {
    pc::copy_screen(*screen_);
    return *screen_;
  }

  // A pass has ended; the last tick it processed is the last one raised.
  void pass_ended(const video::Screen& screen) {
    uint64_t n = ticks();
    if (n == 0 || (n - 1) % 4 != 0) return;
    int frame = int((n - 1) / 4);
    if (frame <= delivered_) return;
    delivered_ = frame;
    if (!options_.hashes_path.empty()) {
      char line[96];
      std::snprintf(line, sizeof line, "%d %d %s\n", frame, screen.mode,
                    video::sha256_hex(screen.memory, sizeof screen.memory).c_str());
      hashes_ += line;
    }
    take_shot(frame, screen);
    auto keys = keys_.equal_range(frame);
    for (auto k = keys.first; k != keys.second; ++k)
      for (uint8_t b : k->second) pc::press_key(b);
    if (frame == options_.until) pc::request_break(0);
  }

  void take_shot(int frame, const video::Screen& screen) {
    auto range = shots_.equal_range(frame);
    if (range.first == range.second) return;
    shot_taken_[frame] = true;
    double t = frame == StartFrame ? 0.0 : show_seconds(uint64_t(frame) * 4);
    video::render_screen(screen, video::blink_phase_at(t), *frame_);
    bool scaled = options_.size_width != 0;
    if (scaled) {
      scaler_.set_size(options_.size_width, options_.size_height);
      scaled_.resize(size_t(options_.size_width) * size_t(options_.size_height));
      scaler_.scale(frame_->pixels, scaled_.data());
    }
    for (auto s = range.first; s != range.second; ++s) {
      std::string error;
      bool written = scaled ? video::write_png(s->second, scaled_.data(), options_.size_width,
                                               options_.size_height, error)
                            : video::write_png(s->second, *frame_, error);
      if (!written) {
        std::fprintf(stderr, "lumotuuri: %s\n", error.c_str());
        failed_ = true;
      }
    }
  }

  const Options& options_;
  std::multimap<int, std::string> shots_;
  std::multimap<int, std::vector<uint8_t>> keys_;
  std::map<int, bool> shot_taken_;
  video::SharpScaler scaler_;       // --size: shots at 4:3 as the window shows them
  std::vector<uint32_t> scaled_;
  std::unique_ptr<video::Screen> screen_ = std::make_unique<video::Screen>();
  std::unique_ptr<video::Screen> before_mode_set_ = std::make_unique<video::Screen>();
  std::unique_ptr<video::Frame> frame_ = std::make_unique<video::Frame>();
  uint64_t before_mode_set_ticks_ = UINT64_MAX;
  uint64_t ticks_at_start_ = 0;
  bool running_ = false;
  int delivered_ = -1;
  std::string hashes_;
  bool failed_ = false;
};

}  // namespace

int run_headless(const Options& options) {
  if (!options.record_path.empty()) return record_video(options);
  pc::power_on();
  pc::set_virtual_clock(true);
  Recorder recorder(options);
  pc::set_event_hook([&recorder](pc::Event e) { recorder.on_event(e); });
  for (const ScriptedKey& k : options.keys)
    if (k.frame == MenuKeys)
      for (uint8_t b : k.bytes) pc::press_key(b);
  bool sound = !options.wav_path.empty() || !options.dro_path.empty();
  std::unique_ptr<audio::Recorder> recorder_of_sound;
  if (sound) {
    recorder_of_sound = std::make_unique<audio::Recorder>();
    recorder_of_sound->attach();
  }

  if (!options.play_tune.empty()) {
    tune_player_program(options.seconds);
  } else {
    std::vector<const char*> argv{"LUMOTUURI.EXE"};
    for (const std::string& a : options.program_args) argv.push_back(a.c_str());
    program_entry(int(argv.size()), argv.data());
  }

  pc::set_event_hook(nullptr);
  bool ok = recorder.finish();
  if (sound) {
    recorder_of_sound->finish();
    recorder_of_sound->detach();
    std::string error;
    if (!options.wav_path.empty() &&
        !recorder_of_sound->write_wav(options.wav_path, uint32_t(options.wav_rate), error)) {
      std::fprintf(stderr, "lumotuuri: %s\n", error.c_str());
      ok = false;
    }
    if (!options.dro_path.empty() && !recorder_of_sound->write_dro(options.dro_path, error)) {
      std::fprintf(stderr, "lumotuuri: %s\n", error.c_str());
      ok = false;
    }
  }
  if (int sig = pc::break_reason()) return 128 + sig;
  return ok ? 0 : 1;
}

}  // namespace frontend
