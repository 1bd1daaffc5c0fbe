// live_audio.cpp - the sound output as the clock of a live run.
#include "program/live_audio.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "machines/pc/pc.h"

#if defined(LUMO_HAVE_SDL2) && __has_include("program/sound/live_output.h")
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include "program/sound/clipping.h"
#include "program/sound/live_output.h"
#define LUMO_LIVE_SOUND 1
#endif

namespace frontend {

#ifdef LUMO_LIVE_SOUND

namespace {
std::unique_ptr<audio::LiveOutput> sound;
int volume = 100;  // the percent the sound was opened with
}

// Opens the device with standard error closed for the while: the audio
// libraries under SDL print their own chatter there when no device is
// found, and the one line below says all of it.
void live_audio_open(const Options& options) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the program's own handlers stay
  sound = std::make_unique<audio::LiveOutput>();
  volume = options.volume;
  sound->set_volume(volume);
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
    if (options.verbose)
      std::fprintf(stderr, "lumotuuri: sound on %s (%s), %u Hz, %u-sample buffer, %.0f ms from tick to sound\n",
                   sound->device_name().c_str(), sound->driver().c_str(), sound->device_rate(),
                   sound->buffer_frames(), sound->latency_ms());
    sound->start();
    return;
  }
  sound.reset();
  std::fprintf(stderr, "lumotuuri: %s; the show goes on without it\n", error.c_str());
  pc::start_timer_thread();
}

void live_audio_poll() {
  if (sound) sound->poll();
}

void live_audio_close() {
  if (sound) {
    sound->close();
    std::string line = audio::clipping_report(volume, sound->clipped(), sound->chip_samples());
    if (!line.empty()) std::fprintf(stderr, "lumotuuri: %s\n", line.c_str());
    sound.reset();
  }
  pc::stop_timer_thread();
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

void live_audio_open(const Options&) {
  std::fprintf(stderr, "lumotuuri: this build has no sound output; the show goes on without it\n");
  pc::start_timer_thread();
}

void live_audio_poll() {}

void live_audio_close() { pc::stop_timer_thread(); }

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
