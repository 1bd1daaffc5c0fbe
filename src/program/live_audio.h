// live_audio.h - the clock of a live run: the sound output where there is
// one, the plain timer thread otherwise.
//
//   void live_audio_open(o)   opens the audio device (o.audio_device, or
//                             the default) at volume o.volume, held: its
//                             callback plays silence until
//                             live_audio_play, and then raises the timer
//                             interrupt at the sample positions of the
//                             ticks, so picture and music keep one clock.
//                             With o.verbose one line names the device and
//                             its rate.  With no device (or one that fails)
//                             the timer thread keeps time instead, from
//                             live_audio_play on.
//   live_audio_play(), live_audio_hold()
//                             the clock runs, or stands (silence, no ticks):
//                             the show's timer started, paused, a seek.
//   live_audio_set_volume(p)  the listener's volume, 0..200 percent.
//   live_audio_begin_catch_up(snapshot, pass), live_audio_end_catch_up()
//                             a seek's virtual run, for the card to follow
//                             (audio::LiveOutput::begin_catch_up).
//   live_audio_notice(tune)   with no device: the one warning line (under
//                             80 characters, no newline) for a run of the
//                             show with music or of the tune player; ""
//                             when the device is open.  The caller prints
//                             it when the music is wanted.
//   void live_audio_poll()    to be called every so often while the show
//                             runs: a device that has stopped calling back
//                             hands the ticks to the timer thread (with one
//                             warning line).
//   void live_audio_close()   stops the device and whichever clock runs;
//                             one line if the volume clipped any samples.
//   int live_audio_list()     --audio-device=list: the output devices' names,
//                             one a line on standard output; the exit status
//                             (0, or 2 when the sound system cannot start).
//   bool live_audio_has(name, error)
//                             true when an output device has that name;
//                             otherwise false with a one-line reason.
#pragma once

#include <cstdint>
#include <string>

#include "devices/sound/sound_card.h"
#include "program/options.h"

namespace frontend {

void live_audio_open(const Options& options);
void live_audio_play();
void live_audio_hold();
void live_audio_set_volume(int percent);
void live_audio_begin_catch_up(const audio::SoundCard::State* snapshot, int64_t pass);
void live_audio_end_catch_up();
// Where the card last began to play in the device's stream
// (LiveOutput::play_start), and the samples the callback has made in all
// (LiveOutput::frames): 0 without a device.  Kept after live_audio_close,
// for the tests and the benchmark.
uint64_t live_audio_play_start();
uint64_t live_audio_frames();
// The device's delay from a tick to its sound (LiveOutput::latency_ms), 0
// without a device.
double live_audio_latency_ms();
std::string live_audio_notice(bool tune);
void live_audio_poll();
void live_audio_close();
int live_audio_list();
bool live_audio_has(const std::string& name, std::string& error);

}  // namespace frontend
