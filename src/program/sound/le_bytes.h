// le_bytes.h - appending little-endian fields to a file image, as the WAV
// and DRO headers want them.
#pragma once

#include <cstdint>
#include <vector>

namespace audio {

inline void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}

inline void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// The four characters of a chunk or file tag.  One at a time: gcc 12 takes
// a range insert at the start of a freshly reserved vector for an overflow
// (a false -Wstringop-overflow at -O2 and above).
inline void put_tag(std::vector<uint8_t>& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(tag[i]));
}

}  // namespace audio
