// clipping.cpp - the clipping line.
#include "program/sound/clipping.h"

#include <cstdio>

namespace audio {

// Words the clipped share of a run's samples as one line, or gives an empty string when none
// clipped.
std::string clipping_report(int percent, uint64_t clipped, uint64_t samples) {
  if (clipped == 0) return std::string();
  char line[160];
  // 3 of 1200 gives 0.25; zero samples skips the division and counts as 100.
  double share = samples ? 100.0 * double(clipped) / double(samples) : 100.0;
  std::snprintf(line, sizeof line, "the volume of %d %% clipped %llu of %llu samples (%.3g %%)",
                percent, static_cast<unsigned long long>(clipped),
                static_cast<unsigned long long>(samples), share);
  return line;
}

}  // namespace audio
