// live_audio.cpp - the sound output as the clock of a live run.
#include "program/live_audio.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "machines/linux/machine.h"

#if defined(LUMO_HAVE_SDL2) && __has_include("program/sound/live_output.h")
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include "program/sound/clipping.h"
#include "program/sound/live_output.h"
#define LUMO_LIVE_SOUND 1
#endif

namespace frontend {
namespace {

// Why there is no sound, or "" while the device plays.
std::string missing_reason;

// The longest warning line, so that it never wraps at 80 columns.
constexpr std::size_t LongestNotice = 79;

}  // namespace

std::string live_audio_notice(bool tune) {
  if (missing_reason.empty()) return "";
  std::string line = tune ? "lumotuuri: no sound device; the tune plays silently"
                          : "lumotuuri: no sound device; the show plays without music";
  std::string with_reason = line + " (" + missing_reason + ")";
  return with_reason.size() <= LongestNotice ? with_reason : line;
}

#ifdef LUMO_LIVE_SOUND

namespace {
std::unique_ptr<audio::LiveOutput> sound;
int volume = 100;           // the percent the sound was opened with
bool device_works = false;  // the device is open and calls back
bool clock_playing = false;
// The clock's controls come from the CPU thread (a seek reaching its
// moment) and the frontend's (a pause): one at a time.
std::mutex clock_lock;
}  // namespace

// Opens the device with standard error closed for the while: the audio
// libraries under SDL print their own chatter there when no device is
// found, and the one line below says all of it.
void live_audio_open(const Options& options) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the program's own handlers stay
  sound = std::make_unique<audio::LiveOutput>();
  volume = options.volume;
  sound->set_volume(volume);
  if (options.audio_rate) sound->set_rate(uint32_t(options.audio_rate));
  clock_playing = device_works = false;
  std::string error;
  std::fflush(stderr);
  int saved = dup(STDERR_FILENO);
  int null = open("/dev/null", O_WRONLY);
  if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  bool opened = sound->open(options.audio_device, error);
  if (saved >= 0) {
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
  if (null >= 0) close(null);
  if (opened) {
    missing_reason.clear();
    if (options.verbose)
      std::fprintf(
          stderr,
          "lumotuuri: sound on %s (%s), %u Hz, %u-sample buffer, %.0f ms from tick to sound\n",
          sound->device_name().c_str(), sound->driver().c_str(), sound->device_rate(),
          sound->buffer_frames(), sound->latency_ms());
    sound->start();  // held: silence until live_audio_play
    device_works = true;
    return;
  }
  sound.reset();
  // The device's reason in one line, without the "no sound: " it starts with.
  const std::string prefix = "no sound: ";
  if (error.compare(0, prefix.size(), prefix) == 0) error.erase(0, prefix.size());
  for (char& c : error)
    if (c == '\n' || c == '\r') c = ' ';
  while (!error.empty() && error.back() == ' ') error.pop_back();
  missing_reason = error.empty() ? "unknown" : error;
}

void live_audio_play() {
  std::lock_guard<std::mutex> g(clock_lock);
  clock_playing = true;
  if (device_works)
    sound->play();
  else
    machine::start_timer_thread();
}

void live_audio_hold() {
  std::lock_guard<std::mutex> g(clock_lock);
  clock_playing = false;
  if (device_works)
    sound->hold();
  else
    machine::stop_timer_thread();
}

void live_audio_set_volume(int percent) {
  if (sound) sound->set_volume(percent);
}

void live_audio_begin_catch_up(const audio::SoundCard::State* snapshot, int64_t pass) {
  std::lock_guard<std::mutex> g(clock_lock);
  if (device_works) sound->begin_catch_up(snapshot, pass);
}

void live_audio_end_catch_up() {
  std::lock_guard<std::mutex> g(clock_lock);
  if (device_works) sound->end_catch_up();
}

// The figures of live_audio_play_start and live_audio_frames, as the
// device left them when it was closed.
uint64_t closed_play_start = 0, closed_frames = 0;

uint64_t live_audio_play_start() { return sound ? sound->play_start() : closed_play_start; }
uint64_t live_audio_frames() { return sound ? sound->frames() : closed_frames; }
double live_audio_latency_ms() { return sound ? sound->latency_ms() : 0; }

void live_audio_poll() {
  std::lock_guard<std::mutex> g(clock_lock);
  // A device that stopped hands its ticks to the timer thread (which the
  // output starts); held, the thread waits for live_audio_play.
  if (device_works && !sound->poll()) {
    device_works = false;
    if (!clock_playing) machine::stop_timer_thread();
  }
}

void live_audio_close() {
  std::lock_guard<std::mutex> g(clock_lock);
  device_works = clock_playing = false;
  if (sound) {
    sound->close();
    closed_play_start = sound->play_start();
    closed_frames = sound->frames();
    std::string line = audio::clipping_report(volume, sound->clipped(), sound->chip_samples());
    if (!line.empty()) std::fprintf(stderr, "lumotuuri: %s\n", line.c_str());
    sound.reset();
  }
  machine::stop_timer_thread();
}

int live_audio_list() {
  std::vector<std::string> names;
  std::string error;
  if (!audio::output_device_names(names, error)) {
    std::fprintf(stderr, "lumotuuri: %s\n", error.c_str());
    return 2;
  }
  for (const std::string& name : names) std::printf("%s\n", name.c_str());
  if (names.empty()) std::fprintf(stderr, "lumotuuri: no audio output device is listed\n");
  return 0;
}

bool live_audio_has(const std::string& name, std::string& error) {
  std::vector<std::string> names;
  if (!audio::output_device_names(names, error)) return false;
  for (const std::string& n : names)
    if (n == name) return true;
  error = "no audio output device is named '" + name + "' (--audio-device=list lists them)";
  return false;
}

#else  // a build without sound output

void live_audio_open(const Options&) { missing_reason = "this build has no sound output"; }
void live_audio_play() { machine::start_timer_thread(); }
void live_audio_hold() { machine::stop_timer_thread(); }
void live_audio_set_volume(int) {}
void live_audio_begin_catch_up(const audio::SoundCard::State*, int64_t) {}
void live_audio_end_catch_up() {}
uint64_t live_audio_play_start() { return 0; }
uint64_t live_audio_frames() { return 0; }
double live_audio_latency_ms() { return 0; }
void live_audio_poll() {}

void live_audio_close() { machine::stop_timer_thread(); }

int live_audio_list() {
  std::fprintf(stderr, "lumotuuri: this build has no sound output\n");
  return 2;
}

bool live_audio_has(const std::string&, std::string& error) {
  error = "this build has no sound output";
  return false;
}

#endif

}  // namespace frontend
