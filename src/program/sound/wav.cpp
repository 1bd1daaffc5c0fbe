// wav.cpp - the RIFF WAVE writer: a 44-byte header (RIFF, "fmt " chunk of
// 16 bytes for PCM, "data" chunk) and the samples, all little-endian.
#include "program/sound/wav.h"

#include "program/files/files.h"
#include "program/sound/le_bytes.h"

namespace audio {

std::vector<uint8_t> wav_bytes(const std::vector<int16_t>& samples, uint32_t rate) {
  uint32_t data_bytes = uint32_t(samples.size() * 2);
  std::vector<uint8_t> b;
  b.reserve(44 + data_bytes);
  put_tag(b, "RIFF");
  put32(b, 36 + data_bytes);
  put_tag(b, "WAVE");
  put_tag(b, "fmt ");
  put32(b, 16);        // chunk size
  put16(b, 1);         // PCM
  put16(b, 1);         // channels
  put32(b, rate);      // samples per second
  put32(b, rate * 2);  // bytes per second
  put16(b, 2);         // bytes per frame
  put16(b, 16);        // bits per sample
  put_tag(b, "data");
  put32(b, data_bytes);
  for (int16_t s : samples) put16(b, uint16_t(s));
  return b;
}

bool write_wav(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate,
               std::string& error) {
  std::vector<uint8_t> b = wav_bytes(samples, rate);
  return files::write_file(path, b.data(), b.size(), error);
}

}  // namespace audio
