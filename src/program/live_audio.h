// live_audio.h - the clock of a live run: the sound output where there is
// one, the plain timer thread otherwise.
//
//   void live_audio_open()    opens the audio device; its callback then
//                             raises the timer interrupt at the sample
//                             positions of the ticks, so picture and music
//                             keep one clock.  With no device (or one that
//                             fails) one warning line goes to standard
//                             error and the timer thread keeps time instead.
//   void live_audio_poll()    to be called every so often while the show
//                             runs: a device that has stopped calling back
//                             hands the ticks to the timer thread (with one
//                             warning line).
//   void live_audio_close()   stops the device and whichever clock runs.
#pragma once

namespace frontend {

void live_audio_open();
void live_audio_poll();
void live_audio_close();

}  // namespace frontend
