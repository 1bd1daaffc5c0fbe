// image_io.h - files made from frames: PNG pictures and SHA-256 hashes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "devices/video/render.h"

namespace video {

// A 0x00RRGGBB image as the bytes of an 8-bit RGB PNG file.  On failure
// returns false with the reason in error.
bool encode_png(const uint32_t* pixels, int width, int height, std::vector<uint8_t>& png,
                std::string& error);

// Writes a frame (or any 0x00RRGGBB image) as an 8-bit RGB PNG, replacing
// what was at path only once it is whole (files::write_file).  On failure
// returns false and puts a one-line reason into error.
bool write_png(const std::string& path, const uint32_t* pixels, int width, int height,
               std::string& error);
// The 720 x 400 frame, with a pHYs chunk giving its pixels' shape (20:27,
// video::PixelAspectWidth/Height), so that a viewer that reads it shows the
// picture at 4:3 instead of squashed.
bool write_png(const std::string& path, const Frame& frame, std::string& error);

// Puts a pHYs chunk (pixels per unit, unit unknown: only the ratio counts)
// right after the IHDR chunk of a PNG file's bytes: a pixel then is as wide
// as `wide` units when it is `tall` units tall.  False when png does not
// start with a PNG signature and IHDR.
bool add_pixel_aspect(std::vector<uint8_t>& png, uint32_t wide, uint32_t tall);

// Reads an 8-bit RGB or RGBA PNG (for tests and tools); false on failure.
bool read_png(const std::string& path, int& width, int& height, std::vector<uint32_t>& pixels,
              std::string& error);

// SHA-256 of bytes as 64 lower-case hexadecimal digits.
std::string sha256_hex(const void* bytes, size_t size);

}  // namespace video
