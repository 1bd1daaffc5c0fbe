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
// what was at path only once it is whole (pc::write_file).  On failure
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
