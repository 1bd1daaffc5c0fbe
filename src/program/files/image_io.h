// image_io.h - files made from frames: PNG pictures and SHA-256 hashes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "devices/video/render.h"

namespace video {

// Writes a frame (or any 0x00RRGGBB image) as an 8-bit RGB PNG.  On failure
// returns false and puts a one-line reason into error.
bool write_png(const std::string& path, const uint32_t* pixels, int width, int height,
               std::string& error);
bool write_png(const std::string& path, const Frame& frame, std::string& error);

// Reads an 8-bit RGB or RGBA PNG (for tests and tools); false on failure.
bool read_png(const std::string& path, int& width, int& height, std::vector<uint32_t>& pixels,
              std::string& error);

// SHA-256 of bytes as 64 lower-case hexadecimal digits.
std::string sha256_hex(const void* bytes, size_t size);

}  // namespace video
