// png_aspect.h - how a PNG file tells a viewer the shape of its pixels: the
// pHYs chunk, made in one place for the program's PNG files (--shot, 's')
// and the page's download of the picture.
//
//   uint8_t chunk[video::AspectChunkBytes];
//   video::png_aspect_chunk(video::PixelAspectWidth, video::PixelAspectHeight, chunk);
//   ... insert it at video::AspectChunkAt of the file's bytes ...
#pragma once

#include <cstddef>
#include <cstdint>

namespace video {

// The chunk's bytes: its length (4), its type "pHYs" (4), pixels per unit
// across and down (4 each), the unit (1), its CRC (4).
constexpr std::size_t AspectChunkBytes = 21;
// Where it goes: right after the PNG signature (8 bytes) and the IHDR chunk
// that every PNG file begins with (25 bytes).
constexpr std::size_t AspectChunkAt = 8 + 25;

// The chunk for pixels `wide` units wide when they are `tall` units tall
// (pixels per unit, the unit unknown: only the ratio counts), into out.
void png_aspect_chunk(uint32_t wide, uint32_t tall, uint8_t out[AspectChunkBytes]);

}  // namespace video
