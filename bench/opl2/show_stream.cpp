// The show's register stream through the synthesiser and through the
// reference chip model (Debian's libadplug), one after the other, from the
// same writes on the same samples: the time each takes for the whole show,
// as a multiple of real time, how many times faster the synthesiser is, and
// whether the two gave the same samples.  A timed tool run by hand, best on
// a quiet core:
//
//   taskset -c 3 bench_show_stream [ROUNDS]
//
// Each is timed ROUNDS times (3 unless given) and its fastest run counts.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/opl2/reference/program.h"
#include "tests/opl2/reference/show_stream.h"

namespace {

// The fastest of rounds renderings by render, in seconds; the last
// rendering in out.
template <class Render>
double fastest(int rounds, Render render, std::vector<int16_t>& out) {
  double best = 1e30;
  for (int i = 0; i < rounds; ++i) {
    auto start = std::chrono::steady_clock::now();
    out = render();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (s < best) best = s;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  if (rounds < 1) rounds = 1;
  const reference::ShowStream& show = reference::show_stream();
  double seconds = double(show.samples) / 49716.0;
  std::vector<int16_t> ours, model;
  double t_ours = fastest(
      rounds, [&] { return reference::render_chip(show.writes, show.samples); }, ours);
  double t_model = fastest(
      rounds, [&] { return reference::render_model(show.writes, show.samples); }, model);
  reference::Difference d = reference::compare(ours, model);
  std::printf("the show's stream: %zu writes, %.2f s of sound (%u samples)\n", show.writes.size(),
              seconds, show.samples);
  std::printf("synthesiser %.4f s: %.0fx real time\n", t_ours, seconds / t_ours);
  std::printf("model       %.4f s: %.0fx real time\n", t_model, seconds / t_model);
  std::printf("the synthesiser is %.1fx as fast as the model; samples that differ: %llu\n",
              t_model / t_ours, (unsigned long long)d.count);
  return d.count == 0 ? 0 : 1;
}
