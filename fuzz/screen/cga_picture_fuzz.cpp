// decode_cga_picture on arbitrary streams and lengths.
//
// The whole input is the stream, copied into a heap block of exactly its
// size, so AddressSanitizer reports any read past the item; the adapter
// memory is a global of exactly 16 KiB, so it reports any write past
// 4000h.  The bytes the stream describes are checked against a plain
// expansion of it as well, and nothing after them may change.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "boundary/machine.h"
#include "screen/cga.h"

namespace {

constexpr uint8_t MemoryFill = 0x6B;
uint8_t expected[VideoMemorySize];

// What the stream says video memory holds: literals and runs, cut at 16 KiB
// and at the end of the input.
void expand(const uint8_t* stream, size_t length) {
  std::memset(expected, MemoryFill, sizeof expected);
  size_t out = 0;
  for (size_t in = 0; in < length && out < VideoMemorySize;) {
    uint8_t code = stream[in++];
    size_t count = 1;
    uint8_t value = code;
    if (code >= 0xC0) {
      if (in == length) break;
      count = code - 0xBFu;
      value = stream[in++];
    }
    for (size_t i = 0; i < count && out < VideoMemorySize; ++i) expected[out++] = value;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint16_t length = uint16_t(size > 0xFFFF ? 0xFFFF : size);
  // One byte more in front, so that even an empty item has an address whose
  // every byte lies outside the block's end.
  uint8_t* block = new uint8_t[length + 1];
  uint8_t* picture = block + 1;
  std::memcpy(picture, data, length);
  std::memset(video_memory, MemoryFill, VideoMemorySize);

  decode_cga_picture(picture, length);

  expand(picture, length);
  if (std::memcmp(video_memory, expected, VideoMemorySize) != 0) std::abort();
  delete[] block;
  return 0;
}
