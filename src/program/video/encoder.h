// encoder.h - Debian's ffmpeg program as the video encoder: started with a
// pipe for raw frames on its standard input, for the sound a pipe on its
// descriptor 3, and the output file open on its descriptor 4; its messages
// kept in memory for the one line we print.
//
//   Encoder e;
//   if (!start_encoder(encoder_arguments(...), sound, out.fd(), e, error)) ...
//   write_all(e.video_fd, frame, bytes);   // and the sound to e.audio_fd
//   int status = finish_encoder(e);        // 0 when ffmpeg says all went well
//   check_video(...)                       // and what it wrote is whole
//
// ffmpeg takes a file name for a URL or an option where it can ("http:",
// "pipe:1", "-x.mkv"): it is never given one of ours.  It writes the
// descriptor this program opened (files::Output): "pipe:4" for a target
// written straight through, "file:/proc/self/fd/4" (its own descriptor 4,
// opened again so that it can seek and read back) for a temporary, and only
// that protocol is allowed (-protocol_whitelist).
//
// The encoder dies with this process (a parent-death signal), so that a
// killed run leaves no encoder behind still writing.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "program/video/video_timing.h"

namespace frontend {

// The containers --record writes, chosen by the file's extension; a name
// without one (a device, "-") is Matroska; another extension is Unknown.
enum class VideoKind { Unknown, Mp4, Matroska, WebM };
VideoKind video_kind(const std::string& path);

// The descriptor the output file has in the encoder (and in the check).
constexpr int EncoderOutputFd = 4;

// The program that reads the written file back (check_video), and its
// package: the same as the encoder's.
constexpr const char* ProbeProgram = "ffprobe";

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
// VideoSoundRate; written to the encoder's descriptor EncoderOutputFd,
// which `reopen` names in the encoder (Output::path_in_child), or empty
// for a target written straight through (a pipe, a device, standard
// output).  Such a stream cannot be rewritten at the end: Matroska and
// WebM are then written as they stream, an MP4 fragmented, its header
// held back until the first fragment so that its edit lists (the encoders'
// delays) keep picture and sound together.
std::vector<std::string> encoder_arguments(VideoKind kind, int width, int height, FrameRate rate,
                                           bool sound, const std::string& reopen);

struct Encoder {
  pid_t pid = -1;
  int video_fd = -1;  // frames go here (a pipe)
  int audio_fd = -1;  // samples go here (with sound), or -1
  int log_fd = -1;    // what the encoder said (a memory file)
};

// Starts the encoder.  audio_input is the read end of the sound pipe that
// becomes its descriptor 3, or -1 without sound (the caller closes it
// after); output becomes its descriptor 4.  False with a reason in error.
bool start_encoder(const std::vector<std::string>& args, int audio_input, int output, Encoder& e,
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

// The encoder's last line of messages, or "" (after finish_encoder).  Its
// messages are errors only: any line means that something failed, even
// where ffmpeg ends with status 0 (it does after "Error writing trailer").
std::string encoder_last_line(const Encoder& e);

// Reads the written file back (the output's descriptor `output`, which
// `reopen` names in the child, as for encoder_arguments): true when it
// holds `frames` pictures and, with `sound`, a sound track, and reads
// without an error to its end.  False with a reason in error: a full disk
// under the encoder leaves a file cut short or without its index.
bool check_video(int output, const std::string& reopen, int64_t frames, bool sound,
                 std::string& error);

}  // namespace frontend
