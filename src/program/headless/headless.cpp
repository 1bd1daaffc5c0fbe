// headless.cpp - the recorder: the show's run in virtual time (see
// program/run/show_run.h), with its outputs as sinks of that run: the
// frames' hashes, the shots, the sound as WAV and DRO.
#include "program/headless/headless.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "devices/video/render.h"
#include "devices/video/scale.h"
#include "machines/linux/machine.h"
#include "program/files/image_io.h"
#include "program/files/output.h"
#include "program/run/show_run.h"
#include "program/signals.h"
#include "program/sound/clipping.h"
#include "program/sound/recorder.h"
#include "program/sound/wav.h"
#include "program/tune_player/tune_player.h"

namespace frontend {
namespace {

constexpr bool Dash = true;  // "-" names standard output, for piping

// Seconds of show time at the end of tick n (divisor 4000h).
double show_seconds(uint64_t ticks) { return double(ticks) * 16384.0 / pc::PitClockHz; }

// True once a signal has asked the run to end (the break of --until is no
// signal, and 0 here).
bool signalled() { return machine::break_reason() != 0; }
// The status after a signal, its line said.
int signal_status() { return report_stopped(machine::break_reason()); }

// Prints the one line for a failed output.
void report(const std::string& error) { std::fprintf(stderr, "lumotuuri: %s\n", error.c_str()); }

// An output that failed on the way ends the run early: the run fails
// anyway (the commit reports which output), so the rest is not worth the
// time.  True when written.
bool check(bool written, bool& failed) {
  if (written) return true;
  failed = true;
  machine::request_break(0);
  return false;
}

// --hashes: "FRAME MODE HEX" for each frame's picture.
class HashSink : public FrameSink {
 public:
  bool open(const std::string& path, std::string& error) { return out_.open(path, error, Dash); }
  void frame(int f, const video::Screen& screen) override {
    if (f == StartFrame) return;
    char line[96];
    std::snprintf(line, sizeof line, "%d %d %s\n", f, screen.mode,
                  video::sha256_hex(screen.memory, sizeof screen.memory).c_str());
    check(out_.write(line, std::strlen(line)), failed_);
  }
  files::Output& output() { return out_; }
  bool failed() const { return failed_; }

 private:
  files::Output out_;
  bool failed_ = false;
};

// --shot: the PNG picture of a frame, 720 x 400 with its pixels' shape, or
// at --size as the window shows it.
class ShotSink : public FrameSink {
 public:
  explicit ShotSink(const Options& o) : options_(o) {}

  bool open(std::string& error) {
    for (const Shot& s : options_.shots) {
      shots_.push_back({s.frame, s.path, std::make_unique<files::Output>(), false});
      if (!shots_.back().out->open(s.path, error, Dash)) return false;
    }
    return true;
  }

  void frame(int f, const video::Screen& screen) override {
    bool rendered = false;
    std::vector<uint8_t> png;
    for (Pending& s : shots_) {
      if (s.frame != f || s.taken) continue;
      if (!rendered) {
        rendered = true;
        std::string error;
        if (!shot_png(f, screen, png, error)) {
          report("cannot write " + s.path + ": " + error);
          png.clear();
        }
      }
      s.taken = true;
      check(!png.empty() && s.out->write(png.data(), png.size()), failed_);
    }
  }

  // True when every shot asked for was taken; a line for each one that was
  // not.
  bool all_taken() const {
    bool ok = true;
    for (const Pending& s : shots_)
      if (!s.taken) {
        std::fprintf(stderr, "lumotuuri: the show ended before frame %d; %s not written\n", s.frame,
                     s.path.c_str());
        ok = false;
      }
    return ok;
  }

  bool failed() const { return failed_; }
  void add_outputs(std::vector<files::Output*>& all) {
    for (Pending& s : shots_) all.push_back(s.out.get());
  }

 private:
  struct Pending {
    int frame;
    std::string path;
    std::unique_ptr<files::Output> out;
    bool taken;
  };

  bool shot_png(int f, const video::Screen& screen, std::vector<uint8_t>& png, std::string& error) {
    double t = f == StartFrame ? 0.0 : show_seconds(uint64_t(f) * 4);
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

  const Options& options_;
  std::vector<Pending> shots_;
  video::SharpScaler scaler_;  // --size: shots at 4:3 as the window shows them
  std::vector<uint32_t> scaled_;
  std::unique_ptr<video::Frame> frame_ = std::make_unique<video::Frame>();
  bool failed_ = false;
};

// --wav and --dro: the recorded sound as files, after the run.
class SoundFiles {
 public:
  bool wanted(const Options& o) const { return !o.wav_path.empty() || !o.dro_path.empty(); }

  bool open(const Options& o, std::string& error) {
    if (!o.wav_path.empty() && !wav_.open(o.wav_path, error, Dash)) return false;
    if (!o.dro_path.empty() && !dro_.open(o.dro_path, error, Dash)) return false;
    return true;
  }

  // The line on the samples the volume clipped, if any.
  static void say_clipping(const Options& o, const audio::Recorder& recorder) {
    std::string line =
        audio::clipping_report(o.volume, recorder.clipped(), recorder.samples_made());
    if (!line.empty()) std::fprintf(stderr, "lumotuuri: %s\n", line.c_str());
  }

  // Writes the files of recorder's sound; false with the line said when the
  // WAV could not be made (or a signal stopped its conversion).
  bool write(const Options& o, const audio::Recorder& recorder, bool wav_written = false) {
    if (!o.wav_path.empty() && !wav_written) {
      std::vector<uint8_t> file;
      std::string error;
      if (!recorder.wav_file(uint32_t(o.wav_rate), file, error, signalled)) {
        if (!signalled()) report("cannot write " + o.wav_path + ": " + error);
        return false;
      }
      wav_.write(file.data(), file.size());
    }
    if (!o.dro_path.empty()) {
      std::vector<uint8_t> file = recorder.dro_file();
      dro_.write(file.data(), file.size());
    }
    return true;
  }

  void add_outputs(std::vector<files::Output*>& all) {
    all.push_back(&wav_);
    all.push_back(&dro_);
  }
  files::Output& wav() { return wav_; }

 private:
  files::Output wav_, dro_;
};

// Commits every output together: 0, or 1 with the reason said.
int commit(std::vector<files::Output*>& all) {
  std::string error;
  if (files::commit_all(all.data(), all.size(), error)) return 0;
  report(error);
  return 1;
}

// --play-tune with --headless: the tune player's run in virtual time, for
// its sound; a tune played for its seconds is exactly that long.  Its WAV
// is written as it plays (WavStream: a tune may play for a day, and the
// memory used does not grow with it).
int play_tune_headless(const Options& o) {
  SoundFiles sound_files;
  std::string error;
  if (!sound_files.open(o, error)) {
    // (A FIFO without a reader waits in the open, where a signal ends it.)
    if (signalled()) return signal_status();
    report(error);
    return 1;
  }
  machine::power_on();
  machine::set_virtual_clock(true);
  for (const ScriptedKey& k : o.keys)
    if (k.frame == MenuKeys)
      for (uint8_t b : k.bytes) machine::press_key(b);
  std::unique_ptr<audio::Recorder> recorder;
  audio::WavStream wav;
  if (sound_files.wanted(o)) {
    recorder = std::make_unique<audio::Recorder>();
    recorder->set_volume(o.volume);
    if (!o.wav_path.empty()) {
      uint32_t rate = o.wav_rate ? uint32_t(o.wav_rate) : opl2::SampleRate;
      if (!wav.open(sound_files.wav(), opl2::SampleRate, rate,
                    uint64_t(o.seconds) * opl2::SampleRate, uint64_t(o.seconds) * rate, error)) {
        report("cannot write " + o.wav_path + ": " + error);
        return 1;
      }
      recorder->send_samples_to([](void* w, const int16_t* s,
                                   std::size_t n) { static_cast<audio::WavStream*>(w)->add(s, n); },
                                &wav);
    }
    recorder->attach();
  }
  tune_player_program(o.seconds);
  if (signalled()) return signal_status();
  if (recorder) {
    if (tune_player_end_seconds() == double(o.seconds))
      recorder->finish_at(o.seconds);
    else
      recorder->finish();
    recorder->detach();
    SoundFiles::say_clipping(o, *recorder);
    if (!o.wav_path.empty() && !wav.finish(error, signalled)) {
      if (signalled()) return signal_status();
      report("cannot write " + o.wav_path + ": " + error);
      return 1;
    }
    if (!sound_files.write(o, *recorder, true)) return signalled() ? signal_status() : 1;
  }
  if (signalled()) return signal_status();
  std::vector<files::Output*> all;
  sound_files.add_outputs(all);
  return commit(all);
}

}  // namespace

// The outputs are opened first and committed last, all together: a run
// that fails or is ended by a signal leaves every target as it was.
int run_headless(const Options& o) {
  if (!o.play_tune.empty()) return play_tune_headless(o);

  HashSink hashes;
  ShotSink shots(o);
  SoundFiles sound_files;
  std::string error;
  if ((!o.hashes_path.empty() && !hashes.open(o.hashes_path, error)) || !shots.open(error) ||
      !sound_files.open(o, error)) {
    if (signalled()) return signal_status();  // (as above)
    report(error);
    return 1;
  }
  ShowRun run(o);
  if (!o.hashes_path.empty()) run.add_sink(&hashes);
  if (!o.shots.empty()) run.add_sink(&shots);
  std::unique_ptr<audio::Recorder> recorder;
  if (sound_files.wanted(o)) {
    recorder = std::make_unique<audio::Recorder>();
    recorder->set_volume(o.volume);
    run.attach_sound(recorder.get());
  }
  run.run();
  if (signalled()) return signal_status();  // the outputs go with their sinks
  if (run.starved()) {
    say_menu_starved();
    return 2;
  }

  // After a failed write the commit below reports that output; the shots
  // that the shortened run did not reach are no news.
  bool write_failed = hashes.failed() || shots.failed();
  bool ok = write_failed || shots.all_taken();
  if (recorder && !write_failed) {
    SoundFiles::say_clipping(o, *recorder);
    if (ok && !sound_files.write(o, *recorder)) {
      if (signalled()) return signal_status();
      ok = false;
    }
  }
  if (signalled()) return signal_status();
  if (!ok) return 1;
  std::vector<files::Output*> all{&hashes.output()};
  sound_files.add_outputs(all);
  shots.add_outputs(all);
  return commit(all);
}

}  // namespace frontend
