// video_export.h - --record: the show as a video file, every picture taken
// at the exact moment of its display refresh and the sound sample-exact,
// encoded by ffmpeg (see video_timing.h for which picture each frame shows
// and encoder.h for the encoder).
//
// Two runs of the show, which is the same on every run: this process runs
// it for the pictures and streams them to the encoder; a forked process
// runs it with the sound recorder, converts the whole sound once to 48 kHz
// (as --wav --rate=48000 does) and streams the video's part of it.  The
// file is written under a temporary name beside the target and renamed
// when the encoder has finished; an error or a signal leaves nothing.
#pragma once

#include "program/options.h"

namespace frontend {

// Returns the exit status: 0; 1 when the file could not be written; 2 when
// ffmpeg is missing or the menu waits for a key no --keys gives; 128 + n
// after signal n.
int record_video(const Options& options);

}  // namespace frontend
