// png_aspect.cpp - the pHYs chunk.
#include "devices/video/png_aspect.h"

namespace video {
namespace {

// CRC-32 as PNG chunks use it (ISO 3309, polynomial EDB88320h reflected),
// bit by bit: it runs over 13 bytes per file.
uint32_t png_crc(const uint8_t* bytes, std::size_t size) {
  uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    c ^= bytes[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}

void put_be32(uint8_t* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = uint8_t(v >> (24 - 8 * i));
}

}  // namespace

// Pixels per unit: a pixel `wide` units wide and `tall` units tall fits
// 1/wide of it per unit across and 1/tall down, so X gets tall and Y wide
// (any common multiple would do; these are the smallest).
void png_aspect_chunk(uint32_t wide, uint32_t tall, uint8_t out[AspectChunkBytes]) {
  put_be32(out, 9);  // the data: two counts and the unit
  out[4] = 'p';
  out[5] = 'H';
  out[6] = 'Y';
  out[7] = 's';
  put_be32(out + 8, tall);
  put_be32(out + 12, wide);
  out[16] = 0;  // unit unknown: the numbers give the shape only
  put_be32(out + 17, png_crc(out + 4, 13));
}

}  // namespace video
