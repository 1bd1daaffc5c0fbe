// wav.h - writing sound as a RIFF WAVE file: 16-bit PCM, mono.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace audio {

// The whole file for samples at rate Hz.
std::vector<uint8_t> wav_bytes(const std::vector<int16_t>& samples, uint32_t rate);

// Writes samples at rate Hz to path (files::write_file: whole or not at all).  False with a
// one-line reason in error when the file cannot be written.
bool write_wav(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate,
               std::string& error);

}  // namespace audio
