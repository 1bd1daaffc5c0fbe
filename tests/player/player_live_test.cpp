// The player carried out on the Linux machine, in this process, with SDL's
// file-writing audio driver ("disk") as the live device: it asks for samples
// at a pace of its own (here about ten times real time) and writes what it
// plays to a file.  A seek lands on the picture that the show's run shows at
// that frame, and the sound after it is the show's sound from that moment,
// sample for sample.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "player/player.h"
#include "program/files/image_io.h"
#include "program/live_audio.h"
#include "program/run/show_run.h"
#include "program/session.h"
#include "program/sound/recorder.h"

namespace {

using Clock = std::chrono::steady_clock;
using frontend::session_key;
using frontend::session_view;

// Every frame's hash from a run of the show in virtual time in this
// process (the machine loads the program afresh for each run).
class Hashes : public frontend::FrameSink {
 public:
  void frame(int f, const video::Screen& s) override {
    if (f >= 0) hashes[f] = video::sha256_hex(s.memory, sizeof s.memory);
  }
  std::map<int, std::string> hashes;
};

const std::map<int, std::string>& show_hashes() {
  static Hashes h;
  if (h.hashes.empty()) {
    frontend::Options o;
    o.program_args = {"n"};
    frontend::ShowRun run(o);
    run.add_sink(&h);
    run.run();
  }
  return h.hashes;
}

// The whole show's sound, as --wav has it.
const std::vector<int16_t>& show_sound() {
  static audio::Recorder recorder;
  static bool made = false;
  if (!made) {
    frontend::Options o;
    o.program_args = {"a"};
    frontend::ShowRun run(o);
    run.attach_sound(&recorder);
    run.run();
    made = true;
  }
  return recorder.samples();
}

// The chip sample at which the tick of pass n of the show begins.
uint64_t sample_of_pass(int64_t n) { return uint64_t(n) * 16384 * 49716 / 1193182; }

bool wait_for(const std::function<bool()>& done, double seconds) {
  auto until = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

// The live session on the disk driver, writing to a file of its own; the
// device at the chip's rate, a buffer every millisecond.
class LiveShow {
 public:
  explicit LiveShow(const char* argument) {
    file_ = (std::filesystem::temp_directory_path() /
             ("lumo_player_" + std::to_string(getpid()) + "_" + argument + ".raw"))
                .string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    frontend::Options o;
    o.program_args = {argument};
    o.audio_rate = 49716;
    frontend::session_start(o, [] {});
  }
  ~LiveShow() {
    if (!finished_) finish();
    std::filesystem::remove(file_);
  }
  int finish() {
    finished_ = true;
    session_key({false, 'q'});
    wait_for([] { return frontend::session_done(); }, 30);
    return frontend::session_finish();
  }
  // The newest picture, taken into screen; false when none came.
  bool take(video::Screen& screen) { return frontend::session_take_picture(screen); }
  // The device's samples so far, as 16-bit values.
  std::vector<int16_t> played() const {
    std::ifstream in(file_, std::ios::binary);
    std::vector<int16_t> out;
    float f;
    while (in.read(reinterpret_cast<char*>(&f), sizeof f)) out.push_back(int16_t(f * 32768.0f));
    return out;
  }

 private:
  std::string file_;
  bool finished_ = false;
};

int current_frame() { return session_view().status.frame; }

// Paused, key after key: each seek shows the picture of the frame it lands
// on, the very one the show's run has there.
TEST(PlayerLive, SeeksLandOnTheirFramesPictures) {
  const auto& hashes = show_hashes();
  LiveShow show("n");
  ASSERT_TRUE(wait_for([] { return session_view().controls && current_frame() >= 20; }, 30));
  session_key({false, ' '});
  ASSERT_TRUE(session_view().status.paused);

  // The picture shown: the newest taken (a seek to a picture equal to the
  // one shown brings none new).
  auto screen = std::make_unique<video::Screen>();
  std::string got;
  const keys::DosKey presses[] = {
      {true, keys::ScanPgDn}, {true, keys::ScanPgDn}, {true, keys::ScanRight},
      {false, '.'},           {false, '.'},           {false, ','},
      {true, keys::ScanLeft}, {true, keys::ScanPgUp}, {false, ']'},
      {true, keys::ScanHome}, {false, '['},
  };
  for (const keys::DosKey& k : presses) {
    int from = current_frame();
    int to = player::seek_frame(player::action_of_key(k), from);
    session_key(k);
    bool shown = wait_for(
        [&] {
          while (show.take(*screen)) got = video::sha256_hex(screen->memory, sizeof screen->memory);
          return !session_view().seeking && current_frame() == to && got == hashes.at(to);
        },
        30);
    EXPECT_TRUE(shown) << "key " << int(k.code) << " from frame " << from << " to " << to
                       << ": the view says frame " << current_frame();
    EXPECT_TRUE(session_view().status.paused);
  }
  EXPECT_EQ(show.finish(), 0);
}

// Playing, a seek forward: from the moment the device plays again, its
// samples are the show's from the tick of the frame's picture on.
TEST(PlayerLive, TheSoundAfterASeekIsTheShowsFromThatMoment) {
  const std::vector<int16_t>& wav = show_sound();
  LiveShow show("a");
  ASSERT_TRUE(wait_for([] { return session_view().controls && current_frame() >= 40; }, 30));
  int target = player::seek_frame(player::Action::Forward, current_frame());
  session_key({true, keys::ScanRight});
  ASSERT_TRUE(wait_for([&] { return current_frame() >= target + 60; }, 60));
  EXPECT_EQ(show.finish(), 0);

  // The file begins with what SDL wrote while the device was still paused,
  // before the callback ever ran: the samples beyond the callback's count.
  std::vector<int16_t> played = show.played();
  ASSERT_GE(played.size(), frontend::live_audio_frames());
  uint64_t start =
      frontend::live_audio_play_start() + (played.size() - frontend::live_audio_frames());
  uint64_t from = sample_of_pass(pc::pass_of_frame(target));
  ASSERT_GT(played.size(), start + 40000);
  std::size_t differ = 0, first = 0;
  for (std::size_t i = 0; i < 40000; ++i)
    if (played[start + i] != wav[from + i] && differ++ == 0) first = i;
  if (differ) {  // where the seek's sound does lie, to tell a shift from other sound
    for (long shift = -4096; shift <= 4096; ++shift) {
      std::size_t same = 0;
      for (std::size_t i = 0; i < 4000; ++i)
        same += played[std::size_t(long(start) + shift) + i] == wav[from + 1000 + i];
      if (same > 3900)
        std::printf("the seek's sound lies %ld samples off (%zu of 4000)\n", shift - 1000, same);
    }
  }
  EXPECT_EQ(differ, 0u) << "of 40000 samples after the seek to frame " << target
                        << "; the first at " << first;
}

// Played from the start at the chip's rate, the device's samples are
// --wav's, sample for sample: the card's clock starts with the program's,
// the writes made before the show's timer (the tune's set-up) sound from
// sample 0, and the device raises each tick where its period ends.
TEST(PlayerLive, TheLiveSoundIsTheWavsSampleForSample) {
  const std::vector<int16_t>& wav = show_sound();
  LiveShow show("a");
  ASSERT_TRUE(wait_for([] { return session_view().controls && current_frame() >= 200; }, 60));
  EXPECT_EQ(show.finish(), 0);
  std::vector<int16_t> played = show.played();
  ASSERT_GE(played.size(), frontend::live_audio_frames());
  uint64_t start =
      frontend::live_audio_play_start() + (played.size() - frontend::live_audio_frames());
  std::size_t n = std::size_t(sample_of_pass(pc::pass_of_frame(200)));
  ASSERT_GE(played.size(), start + n);
  std::size_t differ = 0, first = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (played[start + i] != wav[i] && differ++ == 0) first = i;
  EXPECT_EQ(differ, 0u) << "of the " << n << " samples of the first 200 frames; the first at "
                        << first;
}

// Paused, the device plays only silence; and the sound goes on, when
// played again, where it stood.
TEST(PlayerLive, PauseIsSilenceAndPlayGoesOn) {
  LiveShow show("a");
  ASSERT_TRUE(wait_for([] { return session_view().controls && current_frame() >= 100; }, 30));
  session_key({false, ' '});
  std::size_t paused_at = show.played().size();
  int frame = current_frame();
  session_key({false, ' '}, true);  // Space held: its repeats leave the show paused
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::vector<int16_t> during = show.played();
  EXPECT_EQ(current_frame(), frame) << "the show moved on while paused";
  ASSERT_GT(during.size(), paused_at + 2048) << "the device stopped asking";
  // Past what was already under way at the pause (a buffer or two), only 0.
  std::size_t loud = 0;
  for (std::size_t i = paused_at + 2048; i < during.size(); ++i) loud += during[i] != 0;
  EXPECT_EQ(loud, 0u);
  session_key({false, ' '});
  EXPECT_TRUE(wait_for([&] { return current_frame() > frame + 20; }, 30));
  EXPECT_EQ(show.finish(), 0);
}

}  // namespace
