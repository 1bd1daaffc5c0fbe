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
  return VideoKind::Unknown;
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
                                           bool sound, const std::string& path, bool seekable) {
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
           {"-movflags", seekable ? "+faststart" : "frag_keyframe+empty_moov", "-f", "mp4"})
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
  a.push_back(path);
  return a;
}

bool start_encoder(const std::vector<std::string>& args, int audio_input, Encoder& e,
                   std::string& error) {
  int frames[2];
  if (pipe2(frames, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  fcntl(frames[1], F_SETPIPE_SZ, FramePipeBytes);  // a smaller pipe only costs speed
  int log = memfd_create("ffmpeg-messages", MFD_CLOEXEC);
  std::vector<char*> argv;
  for (const std::string& s : args) argv.push_back(const_cast<char*>(s.c_str()));
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) {
    error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
    close(frames[0]);
    close(frames[1]);
    if (log >= 0) close(log);
    return false;
  }
  if (pid == 0) {
    // The child: frames on 0, sound on 3, messages to the memory file, and
    // the default signal actions that exec keeps for ignored signals.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::signal(SIGPIPE, SIG_DFL);
    dup2(frames[0], 0);
    if (audio_input >= 0) dup2(audio_input, 3);
    if (log >= 0) dup2(log, 2);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 1);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(frames[0]);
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

std::string encoder_last_line(const Encoder& e) {
  if (e.log_fd < 0) return "";
  std::string text;
  char buffer[4096];
  ssize_t n;
  lseek(e.log_fd, 0, SEEK_SET);
  while ((n = read(e.log_fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  size_t nl = text.find_last_of("\r\n");
  return nl == std::string::npos ? text : text.substr(nl + 1);
}

}  // namespace frontend
