// bench_player - the player's latencies in the live session, with music, on
// SDL's file-writing audio driver ("disk", at the pace of a real device):
//   - a seek: from the key to the new picture being there for the frontend
//     to show (the program run again from its load up to that frame, the
//     sound card taken up from the scout's state), for the start of every
//     scene, forward and back, and five seconds on in the last scene;
//   - a pause: from the key to the device taking no more sound from the card
//     (what it already holds then plays out: its buffer and one more, which
//     the device's latency figure counts).
//
//   build-release/bench/player/bench_player [ROUNDS]
//
// Each line: the target, the fastest, the median and the slowest of ROUNDS
// seeks (5 unless given), in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "player/player.h"
#include "program/live_audio.h"
#include "program/session.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

bool wait_until(bool (*done)(), double seconds) {
  auto until = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return done();
}

bool show_runs() { return frontend::session_view().controls; }
bool seek_done() { return !frontend::session_view().seeking; }

// The milliseconds from a key to its seek's picture.
double seek_ms(keys::DosKey key) {
  auto t = Clock::now();
  frontend::session_key(key);
  wait_until(seek_done, 30);
  return ms_since(t);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::string file = (std::filesystem::temp_directory_path() / "lumo_bench_player.raw").string();
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  frontend::Options o;
  o.program_args = {"a"};
  frontend::session_start(o, [] {});
  if (!wait_until(show_runs, 30)) {
    std::fprintf(stderr, "bench_player: the show did not start\n");
    return 1;
  }
  // Let the scout finish its run of the show (it takes well under a second).
  std::this_thread::sleep_for(std::chrono::seconds(2));

  // Every scene's start by PgDn from the start to the end, and back by
  // PgUp: each target in turn, ROUNDS times.
  std::printf("%-30s %8s %8s %8s\n", "seek, ms from key to picture", "fastest", "median",
              "slowest");
  std::vector<std::vector<double>> down(player::SceneCount), up(player::SceneCount);
  for (int r = 0; r < rounds; ++r) {
    seek_ms({true, keys::ScanHome});
    for (int s = 1; s < player::SceneCount; ++s) down[s].push_back(seek_ms({true, keys::ScanPgDn}));
    down[0].push_back(seek_ms({true, keys::ScanRight}));  // in the last scene, near the end
    seek_ms({true, keys::ScanLeft});
    for (int s = player::SceneCount - 1; s >= 0; --s)
      up[s].push_back(seek_ms({true, keys::ScanPgUp}));
  }
  auto line = [](const std::string& name, std::vector<double> t) {
    std::sort(t.begin(), t.end());
    std::printf("%-30s %8.1f %8.1f %8.1f\n", name.c_str(), t.front(), t[t.size() / 2], t.back());
  };
  for (int s = 1; s < player::SceneCount; ++s)
    line(std::string("PgDn to ") + player::Scenes[s].name, down[s]);
  line("Right in the greetings", down[0]);
  for (int s = player::SceneCount - 1; s >= 0; --s)
    line(std::string("PgUp to ") + player::Scenes[s].name, up[s]);

  // Pause: the key to the device no longer taking the card's sound.
  frontend::session_key({true, keys::ScanHome});
  wait_until(seek_done, 30);
  std::vector<double> pauses;

  for (int r = 0; r < rounds; ++r) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto t = Clock::now();
    frontend::session_key({false, ' '});  // returns once the device has let go
    pauses.push_back(ms_since(t));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    frontend::session_key({false, ' '});
  }
  std::sort(pauses.begin(), pauses.end());
  line("pause, ms to the card let go", pauses);
  std::printf("and then what the device holds plays out: %.1f ms (its buffer and one more)\n",
              frontend::live_audio_latency_ms());
  frontend::session_key({false, 'q'});
  wait_until([] { return frontend::session_done(); }, 30);
  frontend::session_finish();
  std::filesystem::remove(file);
  return 0;
}
