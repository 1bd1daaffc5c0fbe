// clipping.h - the one line that tells, at the end of a run, how many
// samples a volume above 100 % had to limit to 16 bits.
#pragma once

#include <cstdint>
#include <string>

namespace audio {

// "the volume of P % clipped N of M samples (X %)", or an empty string when
// nothing was clipped.
std::string clipping_report(int percent, uint64_t clipped, uint64_t samples);

}  // namespace audio
