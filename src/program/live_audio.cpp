// live_audio.cpp - the sound output as the clock of a live run.
#include "program/live_audio.h"

#include <cstdio>
#include <memory>
#include <string>

#include "machines/pc/pc.h"

#if defined(LUMO_HAVE_SDL2) && __has_include("program/sound/live_output.h")
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include "program/sound/live_output.h"
#define LUMO_LIVE_SOUND 1
#endif

namespace frontend {

#ifdef LUMO_LIVE_SOUND

namespace {
std::unique_ptr<audio::LiveOutput> sound;
}

// Opens the device with standard error closed for the while: the audio
// libraries under SDL print their own chatter there when no device is
// found, and the one line below says all of it.
void live_audio_open() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the program's own handlers stay
  sound = std::make_unique<audio::LiveOutput>();
  std::string error;
  std::fflush(stderr);
  int saved = dup(STDERR_FILENO);
  int null = open("/dev/null", O_WRONLY);
  if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  bool opened = sound->open(error);
  if (saved >= 0) {
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
  if (null >= 0) close(null);
  if (opened) {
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
    sound.reset();
  }
  pc::stop_timer_thread();
}

#else  // a build without sound output

void live_audio_open() {
  std::fprintf(stderr, "lumotuuri: this build has no sound output; the show goes on without it\n");
  pc::start_timer_thread();
}

void live_audio_poll() {}

void live_audio_close() { pc::stop_timer_thread(); }

#endif

}  // namespace frontend
