// video_export.cpp - --record: two runs of the show, the pictures here and
// the sound in a forked process, both streamed into ffmpeg.
#include "program/video/video_export.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "devices/video/gentle.h"
#include "devices/video/render.h"
#include "devices/video/scale.h"
#include "machines/linux/machine.h"
#include "program/files/output.h"
#include "program/run/show_run.h"
#include "program/signals.h"
#include "program/sound/clipping.h"
#include "program/sound/recorder.h"
#include "program/sound/resampler.h"
#include "program/video/encoder.h"
#include "program/video/video_timing.h"

namespace frontend {
namespace {

// The video's size without --size: the 720 x 400 picture at 4:3.
constexpr int DefaultVideoWidth = 1440;
constexpr int DefaultVideoHeight = 1080;
// How often the progress line is redrawn, in seconds.
constexpr double ProgressEverySeconds = 0.25;
// What the sound process says before its samples: whether the run had music.
constexpr char SaysMusic = 'a', SaysSilence = 'n';

// The span a run covers once it has ended: as planned, or up to the end of
// its last pass's period where it ended sooner (Esc from --keys).
VideoSpan span_of_run(const Options& o, int64_t last_pass) {
  VideoSpan span = video_span(o.from, o.until);
  span.end = std::min(span.end, last_pass + 1);
  return span;
}

// The sound process, forked before the encoder starts.  Runs the show with
// the sound recorder, says on status_fd whether it had music, then writes
// the video's part of the sound at 48 kHz, 16-bit little-endian, to
// audio_fd.  Never returns; exits 0 when all was written.
[[noreturn]] void sound_process(const Options& o, int status_fd, int audio_fd) {
  auto sound = std::make_unique<audio::Recorder>();
  sound->set_volume(o.volume);
  ShowRun run(o);
  run.attach_sound(sound.get());
  run.run();
  if (run.starved() || machine::break_reason() || run.interrupts_before_timer() != 0) _exit(1);
  std::string clipping =
      audio::clipping_report(o.volume, sound->clipped(), sound->samples().size());
  if (!clipping.empty()) std::fprintf(stderr, "lumotuuri: %s\n", clipping.c_str());
  bool music = run.music();
  char says = music ? SaysMusic : SaysSilence;
  if (!write_all(status_fd, &says, 1)) _exit(1);
  close(status_fd);
  if (!music) _exit(0);

  std::vector<int16_t> converted;
  std::string error;
  if (!audio::resample(sound->samples(), opl2::SampleRate, VideoSoundRate, converted, error))
    _exit(1);
  VideoSpan span = span_of_run(o, run.last_pass());
  size_t from = size_t(sample_at_period(span.first, VideoSoundRate));
  size_t to = std::min(converted.size(), size_t(sample_at_period(span.end, VideoSoundRate)));
  std::vector<uint8_t> bytes;
  for (size_t i = from; i < to; ++i) {
    uint16_t v = uint16_t(converted[i]);
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
  }
  _exit(write_all(audio_fd, bytes.data(), bytes.size()) ? 0 : 1);
}

// A video frame's pixels in memory of its own, in huge pages where the
// system gives them: handing a frame to the pipe by reference costs per
// page, and 2 MiB pages make that several times cheaper than 4 KiB ones.
class FrameBuffer {
 public:
  FrameBuffer() = default;
  FrameBuffer(const FrameBuffer&) = delete;
  FrameBuffer& operator=(const FrameBuffer&) = delete;
  ~FrameBuffer() {
    if (pixels_) munmap(pixels_, bytes_);
  }
  void allocate(size_t count) {
    count_ = count;
    bytes_ = (count * 4 + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
    void* p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    madvise(p, bytes_, MADV_HUGEPAGE);  // a hint: without huge pages all works the same
    pixels_ = static_cast<uint32_t*>(p);
  }
  uint32_t* data() { return pixels_; }
  const uint32_t* data() const { return pixels_; }
  size_t size() const { return count_; }

 private:
  static constexpr size_t HugePageBytes = 2 << 20;
  uint32_t* pixels_ = nullptr;
  size_t count_ = 0, bytes_ = 0;
};

// The picture side, a sink of the run: each pass's picture, held until a
// later pass replaces it, becomes the video frames whose moment it covers;
// a picture is drawn and scaled once however many frames show it.
class FrameStream : public PassSink {
 public:
  FrameStream(const Options& o, int width, int height, int fd, const std::string& name)
      : span_(video_span(o.from, o.until)),
        rate_(video_frame_rate(o.fps)),
        fd_(fd),
        name_(name),
        frame_(std::make_unique<video::Frame>()),
        held_(std::make_unique<video::Screen>()),
        drawn_(std::make_unique<video::Screen>()),
        progress_(isatty(STDERR_FILENO) == 1) {
    if (o.gentle) {
      gentle_ = std::make_unique<video::GentleFilter>();
      softened_ = std::make_unique<video::Frame>();
    }
    scaler_.set_size(width, height);
    for (FrameBuffer& p : pixels_) p.allocate(size_t(width) * size_t(height));
    size_t capacity = pipe_capacity(fd);
    give_ = capacity > 0 && pixels_[0].size() * 4 > capacity;
    count_ = video_frame_count(span_, rate_);
    start_ = std::chrono::steady_clock::now();
  }

  // Pass n's picture.
  void pass(int64_t n, const video::Screen& screen) override {
    if (n > held_pass_) emit_below(n);
    std::memcpy(held_.get(), &screen, sizeof screen);
    held_pass_ = n;
  }

  // The run has ended after `last_pass`: the frames still due.
  void finish(const Options& o, int64_t last_pass) {
    count_ = video_frame_count(span_of_run(o, last_pass), rate_);
    emit_below(INT64_MAX);
    if (progress_) std::fputs("\r\033[K", stderr);
  }

  bool failed() const { return failed_; }
  // The video frames given to the encoder so far.
  int64_t sent() const { return next_; }

 private:
  // Emits every frame that shows a pass before n: the held picture.
  void emit_below(int64_t n) {
    while (next_ < count_ && pass_shown(span_, rate_, next_) < n) {
      if (failed_ || machine::break_reason()) return;
      if (held_pass_ < 0) return;  // nothing to show yet (cannot happen after the timer starts)
      bool fresh = draw_held();
      if (gentle_ && (fresh || !gentle_->settled()))
        soften(double(next_) * double(rate_.den) / double(rate_.num));
      else if (fresh)
        scale(*frame_);
      const FrameBuffer& shown = pixels_[shown_];
      if (!(give_ ? give_all(fd_, shown.data(), shown.size() * 4)
                  : write_all(fd_, shown.data(), shown.size() * 4))) {
        failed_ = true;
        machine::request_break(0);  // the encoder is gone: end the show
        return;
      }
      ++next_;
      show_progress();
    }
  }

  // Draws the held picture into frame_ unless the last one drawn looked the
  // same: same memory, same settings, same blink phase.  True when it drew.
  bool draw_held() {
    bool phase = video::blink_phase_at(held_pass_ == 0 ? 0.0 : period_seconds(held_pass_ - 1));
    if (drawn_pass_ == held_pass_) return false;
    drawn_pass_ = held_pass_;
    if (have_drawn_ && phase == drawn_phase_ &&
        std::memcmp(drawn_.get(), held_.get(), sizeof *held_) == 0)
      return false;
    std::memcpy(drawn_.get(), held_.get(), sizeof *held_);
    drawn_phase_ = phase;
    have_drawn_ = true;
    video::render_screen(*held_, phase, *frame_);
    return true;
  }

  // Scales a drawn picture into the next frame buffer.
  void scale(const video::Frame& frame) {
    shown_ ^= 1;  // the other buffer: the pipe may still hold pages of this one
    scaler_.scale(frame.pixels, pixels_[shown_].data());
  }

  // --gentle: the drawn picture as the filter lets it be shown at the video
  // frame's moment `seconds`.  A softened picture is filtered again at every
  // later frame until it has reached the drawn one.
  void soften(double seconds) {
    std::memcpy(softened_->pixels, frame_->pixels, sizeof frame_->pixels);
    gentle_->filter(softened_->pixels, video::FrameWidth * video::FrameHeight, seconds);
    scale(*softened_);
  }

  // "lumotuuri: show.mp4: frame 1234 of 7552 (16 %), 2.3x real time, 0:45 left",
  // fitted to the terminal's width (the name left out first, then the end
  // cut): a line longer than the terminal would wrap, and each redraw
  // would leave a line behind.
  void show_progress() {
    if (!progress_) return;
    double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    if (elapsed < last_progress_ + ProgressEverySeconds && next_ < count_) return;
    last_progress_ = elapsed;
    double video_seconds = double(next_) * double(rate_.den) / double(rate_.num);
    double speed = elapsed > 0 ? video_seconds / elapsed : 0;
    double left = next_ > 0 ? elapsed * double(count_ - next_) / double(next_) : 0;
    char tail[160];
    std::snprintf(tail, sizeof tail, "frame %lld of %lld (%d %%), %.1fx real time, %d:%02d left",
                  (long long)next_, (long long)count_,
                  int(100 * next_ / std::max<int64_t>(count_, 1)), speed, int(left) / 60,
                  int(left) % 60);
    std::string line = "lumotuuri: " + name_ + ": " + tail;
    winsize size{};
    std::size_t room = ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1
                           ? std::size_t(size.ws_col) - 1
                           : line.size();
    if (line.size() > room) line = std::string("lumotuuri: ") + tail;
    if (line.size() > room) line.resize(room);
    std::fprintf(stderr, "\r%s\033[K", line.c_str());
  }

  VideoSpan span_;
  FrameRate rate_;
  int fd_;
  std::string name_;
  video::SharpScaler scaler_;
  // The scaled picture, in two buffers taken in turn: a frame larger than
  // the pipe is given to it by reference (give_all), and once the next
  // picture's frame has gone in whole, nothing of the older one is left in
  // the pipe to be overwritten.
  FrameBuffer pixels_[2];
  int shown_ = 0;
  bool give_ = false;
  std::unique_ptr<video::Frame> frame_;
  std::unique_ptr<video::GentleFilter> gentle_;  // with --gentle only
  std::unique_ptr<video::Frame> softened_;       // the picture the filter lets through
  std::unique_ptr<video::Screen> held_, drawn_;
  int64_t held_pass_ = -1, drawn_pass_ = -1;
  bool drawn_phase_ = true, have_drawn_ = false;
  int64_t next_ = 0, count_ = 0;
  bool failed_ = false;
  bool progress_;
  std::chrono::steady_clock::time_point start_;
  double last_progress_ = -1.0;
};

// Waits for a child; its exit status, or 128 + n after signal n.
int wait_child(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return 1;
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// Reads the sound process's one byte; 0 when it ended without one.
char read_status(int fd) {
  char c = 0;
  for (;;) {
    ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    return n == 1 ? c : 0;
  }
}

// The children a signal must stop at once: an encoder waiting for sound or
// busy with a frame would otherwise keep this process in a write until it
// reads again.
volatile sig_atomic_t encoder_pid = 0, sound_pid_for_signal = 0;

// Every ending signal while recording: the show's own way out as always
// (signals.h), and both children told to end (kill is async-signal-safe).
void end_children(int) {
  if (encoder_pid > 0) kill(pid_t(encoder_pid), SIGTERM);
  if (sound_pid_for_signal > 0) kill(pid_t(sound_pid_for_signal), SIGTERM);
}

}  // namespace

int record_video(const Options& o) {
  const std::string& target = o.record_path;
  VideoKind kind = video_kind(target);
  if (kind == VideoKind::Unknown) {
    std::fprintf(stderr,
                 "lumotuuri: --record wants a file ending in .mp4, .mkv or .webm (or a name "
                 "without an extension, for Matroska), not '%s'\n",
                 target.c_str());
    return 2;
  }
  int width = o.size_width ? o.size_width : DefaultVideoWidth;
  int height = o.size_height ? o.size_height : DefaultVideoHeight;
  // The raw raster's pixels are 20:27; a WebM states its shape only as a
  // display size in whole pixels, and 400 rows at 4:3 are 533.3 wide.
  if (kind == VideoKind::WebM && width == 720 && height == 400) {
    std::fprintf(stderr,
                 "lumotuuri: a WebM cannot say that the 720x400 raster is seen at 4:3: use .mkv or "
                 ".mp4, or a 4:3 --size such as 960x720\n");
    return 2;
  }
  if (!program_on_path(EncoderProgram) || !program_on_path(ProbeProgram)) {
    std::fprintf(stderr, "lumotuuri: --record needs the %s program: install the package %s\n",
                 program_on_path(EncoderProgram) ? ProbeProgram : EncoderProgram, EncoderPackage);
    return 2;
  }

  files::Output out;
  std::string error;
  constexpr bool Dash = true;  // "-": standard output, for piping
  if (!out.open(target, error, Dash)) {
    // (A FIFO without a reader waits in the open, where a signal ends it.)
    if (int sig = machine::break_reason()) return report_stopped(sig, target);
    std::fprintf(stderr, "lumotuuri: %s\n", error.c_str());
    return 1;
  }
  // A dead encoder shows as a failed write, not as a SIGPIPE to end on;
  // one sent by another process still ends the run.
  pass_over_own_broken_pipes(true);

  int status_pipe[2], sound_pipe[2];
  if (pipe2(status_pipe, O_CLOEXEC) != 0 || pipe2(sound_pipe, O_CLOEXEC) != 0) {
    std::fprintf(stderr, "lumotuuri: cannot write %s: no pipe: %s\n", target.c_str(),
                 std::strerror(errno));
    return 1;
  }
  std::fflush(nullptr);
  pid_t sound_pid = fork();
  if (sound_pid == 0) {
    close(status_pipe[0]);
    close(sound_pipe[0]);
    sound_process(o, status_pipe[1], sound_pipe[1]);
  }
  close(status_pipe[1]);
  close(sound_pipe[1]);
  sound_pid_for_signal = sound_pid;
  set_ending_signal_hook(end_children);
  if (sound_pid < 0) {
    std::fprintf(stderr, "lumotuuri: cannot write %s: %s\n", target.c_str(), std::strerror(errno));
    return 1;
  }

  char says = read_status(status_pipe[0]);
  close(status_pipe[0]);
  if (says == 0) {  // the sound process's run did not get to the end
    close(sound_pipe[0]);
    wait_child(sound_pid);
    out.abandon();
    if (int sig = machine::break_reason()) return report_stopped(sig, target);  // before the sound
    // The same run here would find the menu without a key: say so.
    say_menu_starved();
    return 2;
  }
  bool music = says == SaysMusic;

  Encoder encoder;
  std::string reopen = out.path_in_child(EncoderOutputFd);
  std::vector<std::string> args =
      encoder_arguments(kind, width, height, video_frame_rate(o.fps), music, reopen);
  bool started = start_encoder(args, music ? sound_pipe[0] : -1, out.fd(), encoder, error);
  close(sound_pipe[0]);
  encoder_pid = encoder.pid;
  if (!started) {
    kill(sound_pid, SIGTERM);
    wait_child(sound_pid);
    out.abandon();
    std::fprintf(stderr, "lumotuuri: cannot write %s: %s\n", target.c_str(), error.c_str());
    return 1;
  }

  FrameStream frames(o, width, height, encoder.video_fd, target);
  ShowRun run(o);
  run.add_sink(&frames);
  run.run();
  if (!frames.failed() && !machine::break_reason() && !run.starved())
    frames.finish(o, run.last_pass());

  bool stop = frames.failed() || run.starved() || machine::break_reason() != 0;
  int encoded = finish_encoder(encoder, [&] { return stop || machine::break_reason() != 0; });
  if (stop || machine::break_reason() || encoded != 0) kill(sound_pid, SIGTERM);
  int sounded = wait_child(sound_pid);
  encoder_pid = 0;
  sound_pid_for_signal = 0;
  // (Its line names the file as it was given it: the target's name instead.)
  std::string said = encoder_last_line(encoder);
  std::string url = reopen.empty() ? "pipe:" + std::to_string(EncoderOutputFd) : "file:" + reopen;
  for (size_t at = said.find(url); at != std::string::npos; at = said.find(url, at + target.size()))
    said.replace(at, url.size(), target);
  if (encoder.log_fd >= 0) close(encoder.log_fd);

  if (isatty(STDERR_FILENO) == 1)
    std::fputs("\r\033[K", stderr);  // no progress line under the last word
  if (int sig = machine::break_reason()) {
    out.abandon();
    return report_stopped(sig, target);
  }
  if (run.starved()) {
    out.abandon();
    say_menu_starved();
    return 2;
  }
  // ffmpeg ends with status 0 even where it could not finish the file (a
  // full disk as it writes the index): any message of its is a failure,
  // and a file of ours is read back before it takes the target's place.
  if (encoded == 0 && !said.empty()) encoded = 1;
  if (frames.failed() || encoded != 0 || sounded != 0) {
    out.abandon();
    if (encoded == 0 && !frames.failed())
      said = "the sound process failed (status " + std::to_string(sounded) + ")";
    else if (said.empty() && encoded == 0)
      said = std::string(EncoderProgram) + " stopped reading the frames";
    else if (said.empty())
      said = std::string(EncoderProgram) + " ended with status " + std::to_string(encoded);
    else
      said = std::string(EncoderProgram) + ": " + said;
    std::fprintf(stderr, "lumotuuri: cannot write %s: %s\n", target.c_str(), said.c_str());
    return 1;
  }
  if (!out.straight() && !check_video(out.fd(), reopen, frames.sent(), music, error)) {
    out.abandon();
    std::fprintf(stderr, "lumotuuri: cannot write %s: %s\n", target.c_str(), error.c_str());
    return 1;
  }
  if (!out.commit(error)) {
    std::fprintf(stderr, "lumotuuri: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace frontend
