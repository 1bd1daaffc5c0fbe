// encoder.cpp - ffmpeg behind pipes: its arguments for each container, and
// the process with its descriptors.
#include "program/video/encoder.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace frontend {
namespace {

// The frame pipe's buffer: 1 MiB (Linux's usual most for an unprivileged
// process) instead of 64 KiB, so that a frame of several megabytes passes
// in a few large copies.
constexpr int FramePipeBytes = 1 << 20;
// How long to wait between looks at an encoder that is finishing, in ns.
constexpr long WaitStepNs = 10 * 1000 * 1000;

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

bool ends_with(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  return s.size() > n && s.compare(s.size() - n, n, tail) == 0;
}

}  // namespace

VideoKind video_kind(const std::string& path) {
  std::string p = lower(path);
  if (ends_with(p, ".mp4")) return VideoKind::Mp4;
  if (ends_with(p, ".mkv")) return VideoKind::Matroska;
  if (ends_with(p, ".webm")) return VideoKind::WebM;
  std::size_t slash = p.rfind('/'), dot = p.rfind('.');
  bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return extension ? VideoKind::Unknown : VideoKind::Matroska;
}

bool program_on_path(const char* name) {
  const char* path = std::getenv("PATH");
  if (!path || !*path) return false;
  std::string dirs = path;
  size_t at = 0;
  while (at <= dirs.size()) {
    size_t colon = dirs.find(':', at);
    std::string dir = dirs.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
    at = colon == std::string::npos ? dirs.size() + 1 : colon + 1;
    std::string file = (dir.empty() ? std::string(".") : dir) + "/" + name;
    struct stat st;
    if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0)
      return true;
  }
  return false;
}

// The lossy containers get 4:2:0 colour converted with the Rec. 709 matrix
// into the studio range, and say so in the stream, so that players turn it
// back into the same colours.  H.264 at CRF 16 tuned for animation keeps
// even the tunnel's dotted shades above 40 dB against the same 4:2:0
// picture (41.5 dB at its worst frame; CRF 18 without the tuning fell to
// 38.3 there, 10 % larger); VP9 at CRF 30.  FFV1 and FLAC are lossless.
std::vector<std::string> encoder_arguments(VideoKind kind, int width, int height, FrameRate rate,
                                           bool sound, const std::string& reopen) {
  bool seekable = !reopen.empty();
  std::vector<std::string> a = {
      EncoderProgram, "-hide_banner",
      "-nostdin",     "-loglevel",
      "error",        "-y",
      "-f",           "rawvideo",
      "-pix_fmt",     "bgr0",
      "-video_size",  std::to_string(width) + "x" + std::to_string(height),
      "-framerate",   std::to_string(rate.num) + "/" + std::to_string(rate.den),
      "-i",           "pipe:0"};
  if (sound) {
    for (const char* s : {"-f", "s16le", "-ar"}) a.push_back(s);
    a.push_back(std::to_string(VideoSoundRate));
    for (const char* s : {"-ac", "1", "-i", "pipe:3"}) a.push_back(s);
  }
  for (const char* s : {"-map", "0:v"}) a.push_back(s);
  if (sound)
    for (const char* s : {"-map", "1:a"}) a.push_back(s);
  // The raw 720x400 raster has pixels 20:27 as wide as tall: the stream
  // says 4:3 for the whole picture, so that players show it so.
  if (width == 720 && height == 400)
    for (const char* s : {"-aspect", "4:3"}) a.push_back(s);
  const char* to_yuv = "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p";
  const char* tags[] = {"-colorspace", "bt709", "-color_primaries", "bt709",
                        "-color_trc",  "bt709", "-color_range",     "tv"};
  switch (kind) {
    case VideoKind::Mp4:
      for (const char* s : {"-vf", to_yuv, "-c:v", "libx264", "-preset", "medium", "-tune",
                            "animation", "-crf", "16"})
        a.push_back(s);
      for (const char* s : tags) a.push_back(s);
      if (sound)
        for (const char* s : {"-c:a", "aac", "-b:a", "192k"}) a.push_back(s);
      for (const char* s :
           {"-movflags", seekable ? "+faststart" : "frag_keyframe+empty_moov+delay_moov", "-f",
            "mp4"})
        a.push_back(s);
      break;
    case VideoKind::WebM:
      for (const char* s :
           {"-vf", to_yuv, "-c:v", "libvpx-vp9", "-crf", "30", "-b:v", "0", "-row-mt", "1"})
        a.push_back(s);
      for (const char* s : tags) a.push_back(s);
      if (sound)
        for (const char* s : {"-c:a", "libopus", "-b:a", "128k"}) a.push_back(s);
      for (const char* s : {"-f", "webm"}) a.push_back(s);
      break;
    case VideoKind::Matroska:
    case VideoKind::Unknown:
      // FFV1 version 3, every frame a key frame with checksummed slices.
      for (const char* s : {"-c:v", "ffv1", "-level", "3", "-g", "1", "-slicecrc", "1"})
        a.push_back(s);
      if (sound)
        for (const char* s : {"-c:a", "flac"}) a.push_back(s);
      for (const char* s : {"-f", "matroska"}) a.push_back(s);
      break;
  }
  // Only the one protocol that names the descriptor given.
  for (const char* s : {"-protocol_whitelist", seekable ? "file" : "pipe"}) a.push_back(s);
  a.push_back(seekable ? "file:" + reopen : "pipe:" + std::to_string(EncoderOutputFd));
  return a;
}

namespace {

// In a child just forked: each of count descriptors from[i] becomes to[i]
// (-1: left alone), whatever the numbers (a source may sit on another's
// target): all are first copied above every target, then put in place.
// Only async-signal-safe calls.
void place_descriptors(const int* from, const int* to, int count) {
  constexpr int Above = 10;
  int moved[8];
  for (int i = 0; i < count; ++i)
    moved[i] = from[i] >= 0 ? fcntl(from[i], F_DUPFD_CLOEXEC, Above) : -1;
  for (int i = 0; i < count; ++i)
    if (moved[i] >= 0) dup2(moved[i], to[i]);
}

// Starts program with args; `from` descriptors as `to` in the child
// (place_descriptors), its standard error into err (or /dev/null: -1), the
// rest of its descriptors closed (they are close-on-exec here).  The pid,
// or -1 with errno set.
pid_t start_child(std::vector<char*>& argv, const int* from, const int* to, int count) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  // The child: the default signal actions that exec keeps for ignored
  // signals, and an end with this process.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  std::signal(SIGPIPE, SIG_DFL);
  place_descriptors(from, to, count);
  execvp(argv[0], argv.data());
  _exit(127);
}

}  // namespace

bool start_encoder(const std::vector<std::string>& args, int audio_input, int output, Encoder& e,
                   std::string& error) {
  int frames[2];
  if (pipe2(frames, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  fcntl(frames[1], F_SETPIPE_SZ, FramePipeBytes);  // a smaller pipe only costs speed
  int log = memfd_create("ffmpeg-messages", MFD_CLOEXEC);
  int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  std::vector<char*> argv;
  for (const std::string& s : args) argv.push_back(const_cast<char*>(s.c_str()));
  argv.push_back(nullptr);

  // Frames on 0, nothing on 1, messages to the memory file, sound on 3,
  // the output on 4.
  const int from[] = {frames[0], null, log, audio_input, output};
  const int to[] = {0, 1, 2, 3, EncoderOutputFd};
  pid_t pid = start_child(argv, from, to, 5);
  int fork_error = errno;
  close(frames[0]);
  if (null >= 0) close(null);
  if (pid < 0) {
    error = std::string("cannot start ffmpeg: ") + std::strerror(fork_error);
    close(frames[1]);
    if (log >= 0) close(log);
    return false;
  }
  e.pid = pid;
  e.video_fd = frames[1];
  e.log_fd = log;
  return true;
}

bool write_all(int fd, const void* bytes, std::size_t size) {
  const char* p = static_cast<const char*>(bytes);
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= std::size_t(n);
  }
  return true;
}

bool give_all(int fd, const void* bytes, std::size_t size) {
  const char* p = static_cast<const char*>(bytes);
  while (size > 0) {
    iovec v{const_cast<char*>(p), size};
    ssize_t n = vmsplice(fd, &v, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EINVAL || errno == ENOSYS)) return write_all(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= std::size_t(n);
  }
  return true;
}

std::size_t pipe_capacity(int fd) {
  int n = fcntl(fd, F_GETPIPE_SZ);
  return n > 0 ? std::size_t(n) : 0;
}

int finish_encoder(Encoder& e, const std::function<bool()>& stop) {
  if (e.video_fd >= 0) close(e.video_fd);
  e.video_fd = -1;
  if (e.audio_fd >= 0) close(e.audio_fd);
  e.audio_fd = -1;
  if (e.pid < 0) return 1;
  bool stopped = false;
  int status = 0;
  for (;;) {
    pid_t r = waitpid(e.pid, &status, WNOHANG);
    if (r == e.pid) break;
    if (r < 0 && errno != EINTR) return 1;
    if (!stopped && stop()) {
      kill(e.pid, SIGTERM);
      stopped = true;
    }
    timespec step{0, WaitStepNs};
    nanosleep(&step, nullptr);
  }
  e.pid = -1;
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

namespace {

// All that a memory file holds.
std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  lseek(fd, 0, SEEK_SET);
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
  return text;
}

// The last line of text that is not empty.
std::string last_line(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  size_t nl = text.find_last_of("\r\n");
  return nl == std::string::npos ? text : text.substr(nl + 1);
}

// Waits for a child; its exit status, or 128 + n after signal n.
int wait_for(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return 1;
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

std::string encoder_last_line(const Encoder& e) {
  return e.log_fd < 0 ? "" : last_line(read_all(e.log_fd));
}

// ffprobe counts the packets of each stream, reading the file to its end:
// one line "video,N" and, with sound, "audio,M".  Its errors (a file cut
// short, no index where one belongs) go to its standard error.
bool check_video(int output, const std::string& reopen, int64_t frames, bool sound,
                 std::string& error) {
  std::vector<std::string> args = {ProbeProgram,    "-v",
                                   "error",         "-protocol_whitelist",
                                   "file",          "-count_packets",
                                   "-show_entries", "stream=codec_type,nb_read_packets",
                                   "-of",           "csv=p=0",
                                   "file:" + reopen};
  std::vector<char*> argv;
  for (const std::string& s : args) argv.push_back(const_cast<char*>(s.c_str()));
  argv.push_back(nullptr);
  int out = memfd_create("ffprobe-out", MFD_CLOEXEC),
      err = memfd_create("ffprobe-err", MFD_CLOEXEC);
  int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (out < 0 || err < 0) {
    error = std::string("cannot check the video: ") + std::strerror(errno);
    for (int fd : {out, err, null})
      if (fd >= 0) close(fd);
    return false;
  }
  const int from[] = {null, out, err, output};
  const int to[] = {0, 1, 2, EncoderOutputFd};
  pid_t pid = start_child(argv, from, to, 4);
  int status = pid < 0 ? -1 : wait_for(pid);
  std::string said = last_line(read_all(err)), counts = read_all(out);
  for (int fd : {out, err, null})
    if (fd >= 0) close(fd);
  if (status != 0 || !said.empty()) {
    error = said.empty() ? std::string(ProbeProgram) + " could not read it back (status " +
                               std::to_string(status) + ")"
                         : std::string(ProbeProgram) + " reading it back: " + said;
    return false;
  }
  long long video = -1, audio = -1;
  size_t at = 0;
  while (at < counts.size()) {
    size_t end = counts.find('\n', at);
    std::string line = counts.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? counts.size() : end + 1;
    if (line.compare(0, 6, "video,") == 0) video = std::atoll(line.c_str() + 6);
    if (line.compare(0, 6, "audio,") == 0) audio = std::atoll(line.c_str() + 6);
  }
  if (video != frames || (sound && audio <= 0) || (!sound && audio >= 0)) {
    error = "the file holds " + std::to_string(video < 0 ? 0 : video) + " of " +
            std::to_string(frames) + " pictures" + (sound && audio <= 0 ? " and no sound" : "") +
            ": cut short";
    return false;
  }
  return true;
}

}  // namespace frontend
