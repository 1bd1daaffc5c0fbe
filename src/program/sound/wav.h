// wav.h - writing sound as a RIFF WAVE file: 16-bit PCM, mono.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace audio {

// Writes samples at rate Hz to path.  False with a one-line reason in
// error when the file cannot be written.
bool write_wav(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate,
               std::string& error);

}  // namespace audio
