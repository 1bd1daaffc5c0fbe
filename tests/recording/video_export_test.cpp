// Tests of --record: the program's videos decoded back with ffmpeg.  The
// lossless one must hold, frame for frame, the picture of the pass that the
// timing rule names (from a run of the show in this process, and from the
// program's own --shot where that pass is a frame's), and, sample for
// sample, the program's --wav --rate=48000 sound of the same stretch; the
// MP4 must play with picture and sound of one length and stay close to the
// lossless one; failures and signals must leave nothing behind.
#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "devices/video/gentle.h"
#include "devices/video/render.h"
#include "devices/video/scale.h"
#include "machines/linux/machine.h"
#include "program/files/image_io.h"
#include "shell/entry.h"

namespace {

// The program under test: LUMO_PROGRAM, or the path in the environment
// variable LUMO_PROGRAM_UNDER_TEST (to run these tests against another
// build of it).
std::string program_under_test() {
  const char* other = std::getenv("LUMO_PROGRAM_UNDER_TEST");
  return other && *other ? other : LUMO_PROGRAM;
}
const std::string Program = program_under_test();

// One timer period of the show in seconds is Cycles / TimerHz.
constexpr int64_t Cycles = 16384, TimerHz = 1193182;

std::string work_dir(const std::string& name) {
  std::string dir = ::testing::TempDir() + "recording_" + name + "_" + std::to_string(getpid());
  std::string cmd = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  return dir;
}

// Runs a shell command; its exit status.
int run(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string read_text(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> files_in(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

// Every pass's picture from a run of the show in this process: the screen
// when the timer starts (pass 0), then the last screen seen before each
// further interrupt, the last pass's as it was before the shutdown's mode
// set.  Made once.
const std::map<int64_t, video::Screen>& pass_pictures() {
  static std::map<int64_t, video::Screen> passes;
  if (!passes.empty()) return passes;
  bool running = false;
  uint64_t start = 0;
  machine::power_on();
  machine::set_virtual_clock(true);
  pc::set_event_hook([&](pc::Event e) {
    if (e == pc::Event::TimerStarted) {
      running = true;
      start = pc::timer_interrupts();
    }
    if (e == pc::Event::TimerStopped) running = false;
    if (running &&
        (e == pc::Event::TimerStarted || e == pc::Event::Settled || e == pc::Event::ModeSetComing))
      pc::copy_screen(passes[int64_t(pc::timer_interrupts() - start)]);
  });
  const char* argv[] = {"LUMOTUURI.EXE", "a"};
  program_entry(2, argv);
  pc::set_event_hook(nullptr);
  machine::set_virtual_clock(false);
  return passes;
}

// A pass's picture as the video shows it: drawn with the blink phase of the
// tick it processed, scaled to width x height, as RGB bytes.
std::vector<uint8_t> expected_rgb(int64_t pass, int width, int height) {
  const video::Screen& s = pass_pictures().at(pass);
  auto frame = std::make_unique<video::Frame>();
  double t = pass == 0 ? 0.0 : double(pass - 1) * double(Cycles) / double(TimerHz);
  video::render_screen(s, video::blink_phase_at(t), *frame);
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  video::SharpScaler scaler;
  scaler.set_size(width, height);
  scaler.scale(frame->pixels, pixels.data());
  std::vector<uint8_t> rgb;
  for (uint32_t p : pixels)
    for (int shift : {16, 8, 0}) rgb.push_back(uint8_t(p >> shift));
  return rgb;
}

std::vector<uint8_t> png_rgb(const std::string& path) {
  int w = 0, h = 0;
  std::vector<uint32_t> pixels;
  std::string error;
  EXPECT_TRUE(video::read_png(path, w, h, pixels, error)) << error;
  std::vector<uint8_t> rgb;
  for (uint32_t p : pixels)
    for (int shift : {16, 8, 0}) rgb.push_back(uint8_t(p >> shift));
  return rgb;
}

// The 16-bit samples of a mono WAV file's data chunk.
std::vector<int16_t> wav_samples(const std::string& path) {
  std::string bytes = read_text(path);
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    uint32_t size;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    if (bytes.compare(at, 4, "data") == 0) {
      std::vector<int16_t> samples(size / 2);
      std::memcpy(samples.data(), bytes.data() + at + 8, samples.size() * 2);
      return samples;
    }
    at += 8 + size + (size & 1);
  }
  ADD_FAILURE() << "no data chunk in " << path;
  return {};
}

// The timing rule, written out again here: frame k of a video from pass
// `first` at num/den frames a second shows pass first + floor(k den / num /
// T); the video has every k before `end` periods; the sound runs from the
// first 48 kHz sample at or after `first` periods to the first at or after
// `end`.
struct Range {
  int from, until, fps;
  int width, height;
  int64_t first() const { return 4 * int64_t(from) + 1; }
  int64_t end() const { return 4 * int64_t(until) + 2; }
  int64_t num() const { return fps == 70 ? 125875 : fps; }
  int64_t den() const { return fps == 70 ? 1796 : 1; }
  int64_t frames() const {
    int64_t a = (end() - first()) * Cycles * num(), b = den() * TimerHz;
    return (a + b - 1) / b;
  }
  int64_t pass(int64_t k) const { return first() + k * den() * TimerHz / (num() * Cycles); }
  static int64_t sample(int64_t period) {
    return (period * Cycles * 48000 + TimerHz - 1) / TimerHz;
  }
  std::string size() const { return std::to_string(width) + "x" + std::to_string(height); }
  std::string options() const {
    return "--fps=" + std::to_string(fps) + " --size=" + size() +
           " --from=" + std::to_string(from) + " --until=" + std::to_string(until);
  }
};

// Records range as a lossless video and checks every frame and sample.
void check_lossless(const Range& r, const std::string& name) {
  std::string dir = work_dir(name);
  std::string video = dir + "/show.mkv";
  ASSERT_EQ(run(Program + " --headless --record=" + video + " " + r.options() + " a"), 0);
  EXPECT_EQ(files_in(dir), std::vector<std::string>{"show.mkv"});  // no temporary left

  // The program's own pictures of the frames in the range, and its sound.
  std::string shots;
  for (int f = r.from; f <= r.until; ++f)
    shots += " --shot=" + std::to_string(f) + ":" + dir + "/f" + std::to_string(f) + ".png";
  ASSERT_EQ(run(Program + " --headless --size=" + r.size() + shots +
                " --until=" + std::to_string(r.until) + " a"),
            0);
  ASSERT_EQ(run(Program + " --headless --wav=" + dir +
                "/sound.wav --rate=48000 --until=" + std::to_string(r.until) + " a"),
            0);

  ASSERT_EQ(run("ffmpeg -v error -i " + video +
                " -map 0:v:0 -fps_mode passthrough -f rawvideo -pix_fmt rgb24 " + dir +
                "/frames.rgb -map 0:a:0 -f s16le " + dir + "/sound.pcm"),
            0);
  std::string frames = read_text(dir + "/frames.rgb");
  size_t frame_bytes = size_t(r.width) * size_t(r.height) * 3;
  ASSERT_EQ(frames.size(), frame_bytes * size_t(r.frames()));

  int wrong = 0, against_shots = 0;
  for (int64_t k = 0; k < r.frames(); ++k) {
    const uint8_t* got = reinterpret_cast<const uint8_t*>(frames.data()) + size_t(k) * frame_bytes;
    int64_t pass = r.pass(k);
    std::vector<uint8_t> want = expected_rgb(pass, r.width, r.height);
    if (std::memcmp(got, want.data(), frame_bytes) != 0) {
      ADD_FAILURE() << "video frame " << k << " is not the picture of pass " << pass;
      if (++wrong > 3) break;
    }
    if ((pass - 1) % 4 == 0) {  // a frame's own picture: the program's shot of it
      std::vector<uint8_t> shot = png_rgb(dir + "/f" + std::to_string((pass - 1) / 4) + ".png");
      ASSERT_EQ(shot.size(), frame_bytes);
      EXPECT_EQ(std::memcmp(got, shot.data(), frame_bytes), 0)
          << "video frame " << k << " and --shot of frame " << (pass - 1) / 4;
      ++against_shots;
    }
  }
  EXPECT_GT(against_shots, int(r.frames() / 6));

  std::vector<int16_t> wav = wav_samples(dir + "/sound.wav");
  size_t from = size_t(Range::sample(r.first())), to = size_t(Range::sample(r.end()));
  ASSERT_LE(to, wav.size());
  std::string pcm = read_text(dir + "/sound.pcm");
  ASSERT_EQ(pcm.size(), (to - from) * 2);
  EXPECT_EQ(std::memcmp(pcm.data(), wav.data() + from, pcm.size()), 0)
      << "the sound differs from --wav's";
  run("rm -rf '" + dir + "'");
}

// Frames 355-375 hold the change from CGA mode 6 to text mode (frame 360).
TEST(Recording, LosslessAcrossAModeChange) {
  Range r{355, 375, 70, 720, 400};
  EXPECT_EQ(pass_pictures().at(r.first()).mode, video::ModeCga6);
  EXPECT_EQ(pass_pictures().at(r.end() - 1).mode, video::ModeText);
  check_lossless(r, "mode");
}

// From frame 575 the tunnel moves at every pass, between the frames'
// pictures: 60 frames a second show passes that no frame names.
TEST(Recording, LosslessWhileEveryPassDiffers) {
  Range r{572, 582, 60, 720, 400};
  int64_t p = Range{580, 580, 60, 720, 400}.first();
  EXPECT_NE(std::memcmp(pass_pictures().at(p).memory, pass_pictures().at(p + 1).memory, 4000), 0);
  check_lossless(r, "tunnel");
}

// The default size: the picture at 4:3, scaled as the shots are.
TEST(Recording, LosslessScaled) { check_lossless(Range{573, 577, 70, 1440, 1080}, "scaled"); }

// The mean relative luminance of each frame of a video, decoded by ffmpeg
// as 24-bit RGB of width x height.
std::vector<double> frame_luminances(const std::string& video, const std::string& dir, int width,
                                     int height) {
  std::string raw = dir + "/luma.rgb";
  EXPECT_EQ(run("ffmpeg -v error -y -i " + video +
                " -map 0:v:0 -fps_mode passthrough -f rawvideo -pix_fmt rgb24 " + raw),
            0);
  std::string bytes = read_text(raw);
  size_t count = size_t(width) * size_t(height);
  std::vector<uint32_t> pixels(count);
  std::vector<double> means;
  for (size_t at = 0; at + count * 3 <= bytes.size(); at += count * 3) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
    for (size_t i = 0; i < count; ++i)
      pixels[i] = uint32_t(p[3 * i]) << 16 | uint32_t(p[3 * i + 1]) << 8 | p[3 * i + 2];
    means.push_back(video::mean_luminance(pixels.data(), count));
  }
  return means;
}

// The most large flips that any one second of a series of frames holds, at
// fps frames a second.
int most_flips_in_a_second(const std::vector<double>& luminances, int fps) {
  video::FlipCounter counter;
  std::vector<size_t> flips;
  for (size_t k = 0; k < luminances.size(); ++k)
    if (counter.feed(luminances[k])) flips.push_back(k);
  int most = 0;
  for (size_t a = 0; a < flips.size(); ++a) {
    size_t b = a;
    while (b < flips.size() && flips[b] - flips[a] < size_t(fps)) ++b;
    most = std::max(most, int(b - a));
  }
  return most;
}

// The show's first flash (frames 551-568) in a video: as it is, more than
// three large flips in one second; with --gentle no more than three, and the
// frames before the flash untouched.
TEST(Recording, GentleSoftensTheFlashesOfTheVideo) {
  std::string dir = work_dir("gentle");
  std::string range = " --fps=60 --size=720x400 --from=540 --until=580 n";
  ASSERT_EQ(run(Program + " --headless --record=" + dir + "/plain.mkv" + range), 0);
  ASSERT_EQ(run(Program + " --headless --gentle --record=" + dir + "/gentle.mkv" + range), 0);
  std::vector<double> plain = frame_luminances(dir + "/plain.mkv", dir, 720, 400);
  std::vector<double> gentle = frame_luminances(dir + "/gentle.mkv", dir, 720, 400);
  ASSERT_EQ(plain.size(), gentle.size());
  ASSERT_GT(plain.size(), 120u);
  EXPECT_GT(most_flips_in_a_second(plain, 60), video::MaxFlipsPerSecond);
  EXPECT_LE(most_flips_in_a_second(gentle, 60), video::MaxFlipsPerSecond);
  for (size_t k = 0; k < 30; ++k)
    EXPECT_EQ(plain[k], gentle[k]) << "frame " << k << " before the flash";
  run("rm -rf '" + dir + "'");
}

// Seconds of each stream of a file, by ffprobe.
std::map<std::string, double> stream_seconds(const std::string& path) {
  std::string out = path + ".durations";
  run("ffprobe -v error -show_entries stream=codec_type,duration -of csv=p=0 " + path + " > " +
      out);
  std::map<std::string, double> d;
  std::istringstream lines(read_text(out));
  for (std::string line; std::getline(lines, line);) {
    size_t comma = line.find(',');
    if (comma != std::string::npos) d[line.substr(0, comma)] = std::atof(line.c_str() + comma + 1);
  }
  return d;
}

// The MP4 plays: picture and sound as long as each other within a frame,
// as long as the range, and the picture close to the lossless one.  The
// range holds the still pictures of the opening and, from frame 575, the
// tunnel's dotted shades, the hardest to encode.  PSNR is taken in the
// MP4's own 4:2:0 colour, the lossless picture converted to it as the
// export converts it, frames paired by number: it measures what the
// encoder loses (the 4:2:0 format itself cannot keep single-pixel colour
// dots, which no encoder setting changes).
TEST(Recording, Mp4PlaysAndStaysClose) {
  Range r{560, 600, 70, 1440, 1080};
  std::string dir = work_dir("mp4");
  ASSERT_EQ(run(Program + " --headless --record=" + dir + "/show.mp4 " + r.options() + " a"), 0);
  ASSERT_EQ(run(Program + " --headless --record=" + dir + "/show.mkv " + r.options() + " a"), 0);
  std::map<std::string, double> d = stream_seconds(dir + "/show.mp4");
  double frame = double(r.den()) / double(r.num());
  double range = double(r.end() - r.first()) * double(Cycles) / double(TimerHz);
  ASSERT_EQ(d.count("video"), 1u);
  ASSERT_EQ(d.count("audio"), 1u);
  EXPECT_NEAR(d["video"], d["audio"], frame);
  EXPECT_NEAR(d["video"], range, frame);

  std::string log = dir + "/psnr.txt";
  ASSERT_EQ(
      run("ffmpeg -v info -hide_banner -i " + dir + "/show.mp4 -i " + dir +
          "/show.mkv -lavfi "
          "\"[0:v]settb=AVTB,setpts=N[a];"
          "[1:v]settb=AVTB,setpts=N,scale=out_color_matrix=bt709:out_range=tv,format=yuv420p[b];"
          "[a][b]psnr\" -f null - 2> " +
          log),
      0);
  std::string text = read_text(log);
  size_t at = text.find("average:");
  ASSERT_NE(at, std::string::npos) << text;
  double psnr = std::atof(text.c_str() + at + 8);
  EXPECT_GT(psnr, 40.0) << text.substr(text.rfind("PSNR"));
  at = text.find(" min:", at);
  ASSERT_NE(at, std::string::npos);
  EXPECT_GT(std::atof(text.c_str() + at + 5), 38.0) << "the worst frame";
  run("rm -rf '" + dir + "'");
}

// True when a child of process `parent` runs ffmpeg (its name in
// /proc/PID/stat, its parent's id the fourth field).
bool encoder_running(pid_t parent) {
  bool found = false;
  if (DIR* d = opendir("/proc")) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
      std::string stat = read_text(std::string("/proc/") + e->d_name + "/stat");
      size_t close = stat.rfind(')');
      if (close == std::string::npos || stat.find("(ffmpeg)") == std::string::npos) continue;
      int ppid = 0;
      char state = 0;
      if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
        found = true;
    }
    closedir(d);
  }
  return found;
}

// Failures leave nothing: a folder that cannot be written, a run ended by
// SIGTERM, SIGINT or a SIGPIPE from another process halfway, and no ffmpeg
// on the PATH (exit 2).
TEST(Recording, FailuresLeaveNothing) {
  std::string dir = work_dir("fail");
  std::string locked = dir + "/locked";
  ASSERT_EQ(mkdir(locked.c_str(), 0555), 0);
  // Folders that cannot take a new file: read-only for its owner (root
  // writes there all the same, so not for root), one that does not exist,
  // and /proc, which no one can create a file in.
  std::vector<std::string> unwritable = {dir + "/missing/deeper", "/proc"};
  if (geteuid() != 0) unwritable.push_back(locked);
  std::string err = dir + "/err.txt", said;
  for (const std::string& folder : unwritable) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(run(Program + " --headless --record=" + folder + "/show.mp4 --until=20 a 2> " + err),
              1);
    said = read_text(err);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("show.mp4"), std::string::npos) << said;
  }
  EXPECT_EQ(files_in(locked), std::vector<std::string>{});

  for (int sig : {SIGTERM, SIGINT, SIGPIPE}) {
    SCOPED_TRACE(sig);
    std::string out = dir + "/out";
    run("rm -rf '" + out + "' && mkdir '" + out + "'");
    pid_t pid = fork();
    if (pid == 0) {
      std::freopen((dir + "/err.txt").c_str(), "w", stderr);
      execl(Program.c_str(), Program.c_str(), "--headless",
            ("--record=" + out + "/show.mp4").c_str(), "a", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Wait until the encoder runs (the whole show takes it minutes), then
    // stop the run.
    for (int i = 0; i < 6000 && !encoder_running(pid); ++i) usleep(10000);
    ASSERT_TRUE(encoder_running(pid)) << "no encoder started";
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
    EXPECT_EQ(files_in(out), std::vector<std::string>{});
    std::string text = read_text(dir + "/err.txt");
    EXPECT_NE(text.find("not written"), std::string::npos) << text;
  }

  std::string out = dir + "/none";
  run("mkdir '" + out + "'");
  EXPECT_EQ(
      run("PATH=/nonexistent " + Program + " --headless --record=" + out + "/show.mkv a 2> " + err),
      2);
  said = read_text(err);
  EXPECT_NE(said.find("ffmpeg"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(files_in(out), std::vector<std::string>{});
  run("rm -rf '" + dir + "'");
}

// The packets of each stream of a video, counted by ffprobe reading it
// to its end ("video" and "audio"; none where it cannot be read).
std::map<std::string, long> packets(const std::string& path) {
  std::string out = path + ".packets";
  run("ffprobe -v error -count_packets -show_entries stream=codec_type,nb_read_packets -of "
      "csv=p=0 'file:" +
      path + "' > '" + out + "' 2>/dev/null");
  std::map<std::string, long> n;
  std::istringstream lines(read_text(out));
  for (std::string line; std::getline(lines, line);) {
    size_t comma = line.find(',');
    if (comma != std::string::npos) n[line.substr(0, comma)] = std::atol(line.c_str() + comma + 1);
  }
  std::remove(out.c_str());
  return n;
}

// A full disk under the encoder: ffmpeg 5.1 ends with status 0 after
// "Error writing trailer ... No space left on device".  Whatever the
// encoder's status, a file cut short never takes the older one's place:
// status 1, one line, the older file as it was and nothing else left.  The
// disk is full by a file size limit (SIGXFSZ ignored, so that writes fail
// with EFBIG), by a small tmpfs where the test may mount one, and by a
// stand-in ffmpeg that cuts the file short after the real one and says
// nothing.
TEST(Recording, FullDiskKeepsTheOlderVideo) {
  std::string dir = work_dir("full");
  run("command -v ffmpeg > '" + dir + "/ffmpeg-path'");
  std::string real = read_text(dir + "/ffmpeg-path");
  while (!real.empty() && real.back() == '\n') real.pop_back();
  ASSERT_FALSE(real.empty());
  std::string standin = dir + "/bin";
  run("mkdir -p '" + standin + "'");
  std::ofstream(standin + "/ffmpeg") << "#!/bin/sh\n'" << real
                                     << "' \"$@\" || exit\nsize=$(stat -L -c %s /proc/self/fd/4)\n"
                                        "truncate -s $((size / 2)) /proc/self/fd/4\n";
  run("chmod +x '" + standin + "/ffmpeg'");

  std::string tmpfs = dir + "/tmpfs";
  run("mkdir -p '" + tmpfs + "'");
  bool mounted = run("mount -t tmpfs -o size=12k lumo-full '" + tmpfs + "' 2>/dev/null") == 0;
  struct Fault {
    const char* what;
    std::string folder, prefix;
  } faults[] = {
      {"a file size limit", dir + "/limit", "trap '' XFSZ; ulimit -f 12; "},
      {"a full tmpfs", tmpfs, ""},
      {"an encoder that cuts the file short", dir + "/cut", "PATH='" + standin + "':\"$PATH\" "},
  };
  for (const Fault& f : faults) {
    if (f.folder == tmpfs && !mounted) continue;
    run("mkdir -p '" + f.folder + "'");
    for (const char* ext : {"mkv", "mp4", "webm"}) {
      SCOPED_TRACE(std::string(f.what) + ", ." + ext);
      std::string video = f.folder + "/show." + ext, err = dir + "/err.txt";
      std::ofstream(video) << "an older video";
      int status = run(f.prefix + "exec " + Program + " --headless --record=" + video +
                       " --size=320x240 --until=20 a 2> '" + err + "'");
      EXPECT_EQ(status, 1);
      std::string said = read_text(err);
      EXPECT_EQ(said.rfind("lumotuuri: cannot write " + video + ": ", 0), 0u) << said;
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
      std::string now = read_text(video);
      EXPECT_TRUE(now == "an older video")
          << "the older video replaced by " << now.size() << " bytes";
      std::vector<std::string> left = files_in(f.folder);
      EXPECT_EQ(left, std::vector<std::string>{"show." + std::string(ext)});
      std::remove(video.c_str());
    }
  }
  if (mounted) run("umount '" + tmpfs + "'");
  run("rm -rf '" + dir + "'");
  if (!mounted) GTEST_SKIP() << "no tmpfs could be mounted here (the other faults were checked)";
}

// ffmpeg reads a name as a URL or an option where it can.  The names that
// it read so (a folder named "file:", one named "http:" for a listener on
// this machine, a FIFO named "-x.mkv" or "pipe:1.mkv") are only names: the
// video goes where they say, whole, and nowhere else.
TEST(Recording, NamesAreNeverUrlsNorOptions) {
  std::string dir = work_dir("names");
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 8), 0);
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  std::string port = std::to_string(ntohs(address.sin_port));

  struct Case {
    std::string name;   // as given to --record, relative to dir
    std::string setup;  // made first, in dir
    bool fifo;          // read by cat into dir/read.mkv
  } cases[] = {
      {"file:" + dir + "/elsewhere/x.mkv",
       "mkdir -p 'file:" + dir + "/elsewhere' '" + dir + "/elsewhere'", false},
      {"http://127.0.0.1:" + port + "/x.mkv", "mkdir -p 'http:/127.0.0.1:" + port + "'", false},
      {"-x.mkv", "mkfifo ./-x.mkv", true},
      {"pipe:1.mkv", "mkfifo pipe:1.mkv", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string here = dir + "/case";
    run("rm -rf '" + here + "' && mkdir '" + here + "'");
    ASSERT_EQ(run("cd '" + here + "' && " + c.setup), 0);
    std::string reader = c.fifo ? "{ cat ./'" + c.name + "' > read.mkv & } && " : "";
    int status = run("cd '" + here + "' && " + reader + Program + " --headless --record=" + "'" +
                     c.name + "' --size=320x240 --until=20 a > stdout.bin && wait");
    EXPECT_EQ(status, 0);
    std::string written = here + "/" + (c.fifo ? "read.mkv" : c.name);
    std::map<std::string, long> n = packets(written);
    EXPECT_GT(n["video"], 0) << written << " holds no video";
    EXPECT_GT(n["audio"], 0) << written << " holds no sound";
    EXPECT_EQ(read_text(here + "/stdout.bin"), "") << "the video went to standard output";
    EXPECT_EQ(files_in(dir + "/elsewhere"), std::vector<std::string>{})
        << "the video went elsewhere";
    int peer = accept(listener, nullptr, nullptr);
    EXPECT_LT(peer, 0) << "the video went to the network";
    if (peer >= 0) close(peer);
  }
  close(listener);
  run("rm -rf '" + dir + "'");
}

// The start time of each stream of a video, by ffprobe.
std::map<std::string, double> stream_starts(const std::string& path) {
  std::string out = path + ".starts";
  run("ffprobe -v error -show_entries stream=codec_type,start_time -of csv=p=0 'file:" + path +
      "' > '" + out + "'");
  std::map<std::string, double> d;
  std::istringstream lines(read_text(out));
  for (std::string line; std::getline(lines, line);) {
    size_t comma = line.find(',');
    if (comma != std::string::npos) d[line.substr(0, comma)] = std::atof(line.c_str() + comma + 1);
  }
  std::remove(out.c_str());
  return d;
}

// A video's sound as ffmpeg decodes it: every sample, those before time 0
// (an AAC encoder's delay, where an edit list does not drop them) too.
std::vector<int16_t> decoded_sound(const std::string& path) {
  std::string pcm = path + ".pcm";
  run("ffmpeg -v error -y -i 'file:" + path + "' -map 0:a:0 -f s16le -ac 1 '" + pcm + "'");
  std::string bytes = read_text(pcm);
  std::remove(pcm.c_str());
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// Where the sound of a video starts against its picture, in seconds: the
// time its samples equal to those of `reference` (decoded from a video of
// the same show whose sound starts at its own start time) are shown, less
// the picture's start.
double sound_against_picture(const std::string& path, const std::vector<int16_t>& reference) {
  std::map<std::string, double> starts = stream_starts(path);
  std::vector<int16_t> sound = decoded_sound(path);
  constexpr size_t From = 5000, Length = 1000;  // samples compared, clear of the edges
  for (size_t k = 0; k + From + Length <= sound.size() && k < 4096; ++k)
    if (From + Length <= reference.size() &&
        std::equal(reference.begin() + From, reference.begin() + From + Length,
                   sound.begin() + long(From + k)))
      return starts["audio"] + double(k) / 48000.0 - starts["video"];
  ADD_FAILURE() << "the sound of " << path << " is not that of the reference";
  return 1e9;
}

// What is not a regular file is written straight through, as a stream:
// standard output as "-" or /dev/stdout (Matroska: no extension), and a
// link to it named .mkv or .mp4, read through a pipe.  Each holds every
// picture and the sound; the fragmented MP4 has its edit lists, so that
// its picture and sound start where those of an MP4 file do.
TEST(Recording, StreamsGoStraightThrough) {
  std::string dir = work_dir("streams");
  Range r{560, 580, 60, 320, 240};
  ASSERT_EQ(run(Program + " --headless --record=" + dir + "/file.mp4 " + r.options() + " a"), 0);
  std::vector<int16_t> file_sound = decoded_sound(dir + "/file.mp4");
  double file_offset = sound_against_picture(dir + "/file.mp4", file_sound);
  EXPECT_NEAR(file_offset, 0.0, 0.001);
  run("cd '" + dir + "' && ln -s /dev/stdout link.mkv && ln -s /dev/stdout link.mp4");
  for (const char* target : {"-", "/dev/stdout", "link.mkv", "link.mp4"}) {
    SCOPED_TRACE(target);
    std::string out = dir + "/piped";
    std::remove(out.c_str());
    run("cd '" + dir + "' && { " + Program + " --headless --record=" + target + " " + r.options() +
        " a; echo $? > status; } | cat > '" + out + "'");
    EXPECT_EQ(read_text(dir + "/status"), "0\n");
    std::map<std::string, long> n = packets(out);
    EXPECT_EQ(n["video"], r.frames());
    EXPECT_GT(n["audio"], 0);
    if (std::string(target) == "link.mp4") {
      EXPECT_NEAR(sound_against_picture(out, file_sound), file_offset, 0.001)
          << "the sound against the picture";
    }
  }
  run("rm -rf '" + dir + "'");
}

// On a terminal the progress line fits its width (a longer one wraps, and
// every redraw leaves a line behind); a WebM cannot state the 720x400
// raster's 4:3, so it is refused in one line.
TEST(Recording, ProgressFitsTheTerminalAndWebmRefusesTheRawRaster) {
  std::string dir = work_dir("progress");
  constexpr int Columns = 40;
  int master = -1;
  winsize size{24, Columns, 0, 0};
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl(Program.c_str(), Program.c_str(), "--headless",
          ("--record=" + dir + "/a-long-name-for-the-video-file.mkv").c_str(), "--size=320x240",
          "--until=300", "n", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string shown;
  char buffer[4096];
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) shown.append(buffer, size_t(n));
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // Each redraw starts at the line's beginning: what is between two
  // returns, less its escape sequences, is one line as shown.
  int lines = 0;
  size_t widest = 0;
  std::istringstream parts(shown);
  for (std::string part; std::getline(parts, part, '\r');) {
    std::string text;
    for (size_t i = 0; i < part.size(); ++i) {
      if (part[i] == '\033') {
        while (i < part.size() && !std::isalpha(static_cast<unsigned char>(part[i]))) ++i;
        continue;
      }
      if (part[i] != '\n') text += part[i];
    }
    if (text.find("frame") != std::string::npos) ++lines;
    widest = std::max(widest, text.size());
  }
  EXPECT_GT(lines, 0) << "no progress line on the terminal";
  EXPECT_LT(widest, size_t(Columns)) << shown.substr(0, 400);

  std::string err = dir + "/err.txt";
  EXPECT_EQ(run(Program + " --headless --record=" + dir +
                "/raw.webm --size=720x400 --until=10 n 2> " + err),
            2);
  std::string said = read_text(err);
  EXPECT_NE(said.find("4:3"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(access((dir + "/raw.webm").c_str(), F_OK), 0) << "the WebM was written";
  run("rm -rf '" + dir + "'");
}

}  // namespace
