// The show's register stream through the synthesiser and through the
// reference chip model (Debian's libadplug), from the same writes on the
// same samples: the time each takes for the whole show, as a multiple of
// real time, how many times faster the synthesiser is, and whether the two
// gave the same samples.  A timed tool run by hand, best on a quiet core:
//
//   taskset -c 3 bench_show_stream [ROUNDS]
//
// Each round renders the whole show on the synthesiser and then on the
// model; ROUNDS rounds (5 unless given), and the fastest rendering of
// each counts.  The rounds alternate so that both meet the same spells of
// a shared host whose speed changes while it runs (a busy neighbour on the
// same core can slow it by half for seconds): all of one and then all of
// the other could each land in a different spell.  The median of the
// rounds' own ratios (the two renderings of a round are seconds apart) is
// printed beside the ratio of the fastest.  (Slices of the show taken in
// turns would meet the spells still closer, but the synthesiser timed a
// second of sound at a time between the model's seconds ran far slower
// than in one piece, which would measure the turns and not the chip.)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/opl2/reference/program.h"
#include "tests/opl2/reference/show_stream.h"

namespace {

// Renders by render into out and returns the seconds it took.
template <class Render>
double timed(Render render, std::vector<int16_t>& out) {
  auto start = std::chrono::steady_clock::now();
  out = render();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  if (rounds < 1) rounds = 1;
  const reference::ShowStream& show = reference::show_stream();
  double seconds = double(show.samples) / 49716.0;
  std::vector<int16_t> ours, model;
  double t_ours = 1e30, t_model = 1e30;
  std::vector<double> ratio;
  for (int r = 0; r < rounds; ++r) {
    double x = timed([&] { return reference::render_chip(show.writes, show.samples); }, ours);
    double y = timed([&] { return reference::render_model(show.writes, show.samples); }, model);
    t_ours = std::min(t_ours, x);
    t_model = std::min(t_model, y);
    ratio.push_back(y / x);
  }
  reference::Difference d = reference::compare(ours, model);
  std::printf("the show's stream: %zu writes, %.2f s of sound (%u samples), %d rounds\n",
              show.writes.size(), seconds, show.samples, rounds);
  std::printf("synthesiser %.4f s: %.0fx real time\n", t_ours, seconds / t_ours);
  std::printf("model       %.4f s: %.0fx real time\n", t_model, seconds / t_model);
  std::printf(
      "the synthesiser is %.1fx as fast as the model (the rounds' median %.1fx); "
      "samples that differ: %llu\n",
      t_model / t_ours, median(ratio), (unsigned long long)d.count);
  return d.count == 0 ? 0 : 1;
}
