// cga_image.cpp - CGA pictures between palette PNGs, memory and runs.
#include "cga_image.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

namespace cgapic {

const uint32_t Mode4Colours[4] = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};

namespace {

constexpr uint8_t FirstRunCode = 0xC0;  // C0h: a run of 1
constexpr size_t LongestRun = 64;       // FFh: a run of 64
constexpr size_t MemoryBytes = 0x4000;  // the adapter's 16 KB
constexpr int PixelsPerByte = 4;

// Byte offset of line y in the memory image.
size_t line_offset(int y) { return (y % 2 == 0 ? 0 : OddBank) + BytesPerLine * size_t(y / 2); }

// Closes a stdio file when it goes out of scope.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng's error callback: jumps back to the caller's setjmp with the text.
void png_fail(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  std::longjmp(png_jmpbuf(png), 1);
}

}  // namespace

bool read_cga_png(const std::string& path, CgaPixels& pixels, std::string& error) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = "cannot open " + path;
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, png_fail, nullptr);
  png_infop info = png_create_info_struct(png);
  // Rows are read into this buffer so that no object with a destructor
  // lives between setjmp and a longjmp.
  static uint8_t rows[Height][Width];
  volatile bool ok = false;  // survives a longjmp from libpng
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file.get());
    png_read_info(png, info);
    png_colorp palette = nullptr;
    int entries = 0;
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
      error = "not a palette PNG";
    } else if (png_get_image_width(png, info) != Width ||
               png_get_image_height(png, info) != Height) {
      error = "not 320x200";
    } else if (png_get_PLTE(png, info, &palette, &entries) == 0 || entries != 4) {
      error = "palette must have exactly 4 colours";
    } else {
      ok = true;
      for (int i = 0; i < 4; ++i) {
        uint32_t rgb =
            uint32_t(palette[i].red) << 16 | uint32_t(palette[i].green) << 8 | palette[i].blue;
        if (rgb != Mode4Colours[i]) ok = false;
      }
      if (!ok) error = "palette must be 000000 55FFFF FF55FF FFFFFF (black, cyan, magenta, white)";
    }
    if (ok) {
      png_set_packing(png);
      png_bytep row_pointers[Height];
      for (int y = 0; y < Height; ++y) row_pointers[y] = rows[y];
      png_read_image(png, row_pointers);
      for (int y = 0; y < Height && ok; ++y)
        for (int x = 0; x < Width; ++x) {
          if (rows[y][x] > 3) {
            error = "pixel index above 3";
            ok = false;
            break;
          }
          pixels.index[y][x] = rows[y][x];
        }
    }
  } else {
    ok = false;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) error = path + ": " + error;
  return ok;
}

bool write_cga_png(const std::string& path, const CgaPixels& pixels, std::string& error) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    error = "cannot create " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, png_fail, nullptr);
  png_infop info = png_create_info_struct(png);
  static uint8_t rows[Height][Width / PixelsPerByte];
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; x += PixelsPerByte)
      rows[y][x / PixelsPerByte] = uint8_t(pixels.index[y][x] << 6 | pixels.index[y][x + 1] << 4 |
                                           pixels.index[y][x + 2] << 2 | pixels.index[y][x + 3]);
  volatile bool ok = false;  // survives a longjmp from libpng
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file.get());
    png_set_IHDR(png, info, Width, Height, 2, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[4];
    for (int i = 0; i < 4; ++i)
      palette[i] = png_color{png_byte(Mode4Colours[i] >> 16), png_byte(Mode4Colours[i] >> 8),
                             png_byte(Mode4Colours[i])};
    png_set_PLTE(png, info, palette, 4);
    png_write_info(png, info);
    png_bytep row_pointers[Height];
    for (int y = 0; y < Height; ++y) row_pointers[y] = rows[y];
    png_write_image(png, row_pointers);
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  return ok;
}

std::vector<uint8_t> pack_memory(const CgaPixels& pixels) {
  std::vector<uint8_t> memory(ImageBytes, 0);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      int shift = 6 - 2 * (x % PixelsPerByte);
      memory[line_offset(y) + size_t(x / PixelsPerByte)] |= uint8_t(pixels.index[y][x] << shift);
    }
  return memory;
}

void unpack_memory(const std::vector<uint8_t>& memory, CgaPixels& pixels) {
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      int shift = 6 - 2 * (x % PixelsPerByte);
      pixels.index[y][x] = uint8_t(memory[line_offset(y) + size_t(x / PixelsPerByte)] >> shift & 3);
    }
}

std::vector<uint8_t> encode_runs(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < bytes.size();) {
    uint8_t value = bytes[i];
    size_t run = 1;
    while (i + run < bytes.size() && run < LongestRun && bytes[i + run] == value) ++run;
    if (value < FirstRunCode && run <= 2) {
      out.insert(out.end(), run, value);
    } else {
      out.push_back(uint8_t(FirstRunCode + run - 1));
      out.push_back(value);
    }
    i += run;
  }
  return out;
}

std::vector<uint8_t> decode_runs(const std::vector<uint8_t>& stream) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < stream.size() && out.size() < MemoryBytes;) {
    uint8_t b = stream[i++];
    if (b < FirstRunCode) {
      out.push_back(b);
      continue;
    }
    if (i == stream.size()) break;
    size_t run = size_t(b - FirstRunCode) + 1;
    if (run > MemoryBytes - out.size()) run = MemoryBytes - out.size();
    out.insert(out.end(), run, stream[i++]);
  }
  return out;
}

}  // namespace cgapic
