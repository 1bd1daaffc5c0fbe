// encoder.h - Debian's ffmpeg program as the video encoder: started with a
// pipe for raw frames on its standard input and, for the sound, a pipe on
// its descriptor 3; its messages kept in memory for the one line we print.
//
//   Encoder e;
//   if (!start_encoder(encoder_arguments(...), sound, e, error)) ...
//   write_all(e.video_fd, frame, bytes);   // and the sound to e.audio_fd
//   int status = finish_encoder(e);        // 0 when the file is complete
//
// The encoder dies with this process (a parent-death signal), so that a
// killed run leaves no encoder behind still writing.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "program/video/video_timing.h"

namespace frontend {

// The containers --record writes, chosen by the file's extension.
enum class VideoKind { Unknown, Mp4, Matroska, WebM };
VideoKind video_kind(const std::string& path);

// The program the encoder runs, and the Debian package that has it.
constexpr const char* EncoderProgram = "ffmpeg";
constexpr const char* EncoderPackage = "ffmpeg";

// True when `name` is an executable file in one of the folders of PATH.
bool program_on_path(const char* name);

// The sound track's sample rate (Opus takes only 48 kHz; AAC and FLAC take
// it too, so every container has the same samples).
constexpr int VideoSoundRate = 48000;

// What to encode: frames of width x height 0x00RRGGBB pixels (bgr0 bytes in
// memory order) at `rate`, and with `sound` 16-bit mono samples at
// VideoSoundRate; written to `path` (a temporary without the extension,
// hence the container named).  `seekable` false (a pipe or device) makes an
// MP4 fragmented, as it cannot be rewritten at the end.
std::vector<std::string> encoder_arguments(VideoKind kind, int width, int height, FrameRate rate,
                                           bool sound, const std::string& path, bool seekable);

struct Encoder {
  pid_t pid = -1;
  int video_fd = -1;  // frames go here (a pipe)
  int audio_fd = -1;  // samples go here (with sound), or -1
  int log_fd = -1;    // what the encoder said (a memory file)
};

// Starts the encoder.  audio_input is the read end of the sound pipe that
// becomes its descriptor 3, or -1 without sound (the caller closes it
// after).  False with a reason in error.
bool start_encoder(const std::vector<std::string>& args, int audio_input, Encoder& e,
                   std::string& error);

// Writes all of bytes, through interruptions; false when the reader is gone.
bool write_all(int fd, const void* bytes, std::size_t size);

// The same into a pipe without copying: the pipe takes references to the
// pages of bytes (vmsplice), and the reader copies from them.  The caller
// must leave those bytes unchanged until the reader has taken them, which
// is sure once more than the pipe's capacity (pipe_capacity) has been given
// to the pipe after them.  Falls back to write_all where the pipe refuses.
bool give_all(int fd, const void* bytes, std::size_t size);
std::size_t pipe_capacity(int fd);

// Closes the frame pipe and waits for the encoder to end, sending it SIGTERM
// as soon as stop() says so (at once, or while it finishes the file).
// Returns its exit status, or 128 + n when a signal ended it.
int finish_encoder(Encoder& e, const std::function<bool()>& stop);

// The encoder's last line of messages, or "" (after finish_encoder).
std::string encoder_last_line(const Encoder& e);

}  // namespace frontend
