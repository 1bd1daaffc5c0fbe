// cga_image.h - a four-colour 320x200 picture, the CGA memory that shows it
// in mode 4, and the run-length stream of that memory.
//
//   CgaPixels pixels; std::string error;
//   read_cga_png("assets/pictures/CgaPicture.png", pixels, error);
//   std::vector<uint8_t> memory = pack_memory(pixels);     // 3F40h bytes
//   std::vector<uint8_t> stream = encode_runs(memory);
//   std::vector<uint8_t> again = decode_runs(stream);       // == memory
//
// Memory layout: even line y at byte 80*(y/2), odd line y at 2000h +
// 80*((y-1)/2), four pixels a byte with the leftmost in bits 7-6.  The
// packed image runs up to the last displayed byte (3F3Fh); the undisplayed
// bytes 1F40h-1FFFh between the banks are zero.
//
// Run-length stream: a byte below C0h is itself; a byte b from C0h on is
// followed by a value written b - BFh times (1 to 64).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cgapic {

constexpr int Width = 320;
constexpr int Height = 200;
constexpr size_t BytesPerLine = 80;
constexpr size_t OddBank = 0x2000;                  // first byte of line 1
constexpr size_t BankBytes = 0x1F40;                // 100 lines of 80 bytes
constexpr size_t ImageBytes = OddBank + BankBytes;  // 3F40h: through the last displayed byte

// Palette index of each pixel (0 black, 1 cyan, 2 magenta, 3 white), line by line.
struct CgaPixels {
  uint8_t index[Height][Width];
};

// The mode-4 colours as 0xRRGGBB, in palette order.
extern const uint32_t Mode4Colours[4];

// Reads a 320x200 palette PNG whose palette is exactly the four mode-4
// colours in order.  False with a reason when the file is anything else.
bool read_cga_png(const std::string& path, CgaPixels& pixels, std::string& error);

// Writes pixels as such a palette PNG; false with a reason on failure.
bool write_cga_png(const std::string& path, const CgaPixels& pixels, std::string& error);

// The video memory image of pixels, ImageBytes long.
std::vector<uint8_t> pack_memory(const CgaPixels& pixels);

// The pixels that a memory image (at least ImageBytes long) shows.
void unpack_memory(const std::vector<uint8_t>& memory, CgaPixels& pixels);

// The shortest run-length stream of bytes: maximal runs cut into pieces of
// at most 64, pieces of one or two bytes below C0h written plainly.
std::vector<uint8_t> encode_runs(const std::vector<uint8_t>& bytes);

// The bytes a stream stands for, up to 4000h of them (the rest is cut); a
// run code that ends the stream without its value writes nothing.
std::vector<uint8_t> decode_runs(const std::vector<uint8_t>& stream);

}  // namespace cgapic
