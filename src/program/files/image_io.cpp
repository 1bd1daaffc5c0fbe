// image_io.cpp - PNG files through libpng, SHA-256 through nettle.
#include "program/files/image_io.h"

#include <nettle/sha2.h>
#include <png.h>

#include <cstring>

#include "devices/video/png_aspect.h"
#include "devices/video/scale.h"
#include "program/files/files.h"

namespace video {

// Packs the 0x00RRGGBB pixels into RGB bytes and lets libpng's simplified
// interface compress them into memory (its own file writer removes the file
// it failed to write, whatever that file was).  Width and height must be
// positive.
bool encode_png(const uint32_t* pixels, int width, int height, std::vector<uint8_t>& png,
                std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "empty image";
    return false;
  }
  std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
  for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i) {
    rgb[3 * i + 0] = uint8_t(pixels[i] >> 16);
    rgb[3 * i + 1] = uint8_t(pixels[i] >> 8);
    rgb[3 * i + 2] = uint8_t(pixels[i]);
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
    error = image.message;
    png_image_free(&image);
    return false;
  }
  png.resize(size);
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr)) {
    error = image.message;
    png_image_free(&image);
    return false;
  }
  png.resize(size);
  return true;
}

bool write_png(const std::string& path, const uint32_t* pixels, int width, int height,
               std::string& error) {
  std::vector<uint8_t> png;
  if (!encode_png(pixels, width, height, png, error)) {
    error = "cannot write " + path + ": " + error;
    return false;
  }
  return files::write_file(path, png.data(), png.size(), error);
}

namespace {

// The PNG file signature, which the IHDR chunk follows.
constexpr uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace

bool add_pixel_aspect(std::vector<uint8_t>& png, uint32_t wide, uint32_t tall) {
  if (png.size() < AspectChunkAt ||
      std::memcmp(png.data(), PngSignature, sizeof PngSignature) != 0 ||
      std::memcmp(png.data() + 12, "IHDR", 4) != 0)
    return false;
  uint8_t chunk[AspectChunkBytes];
  png_aspect_chunk(wide, tall, chunk);
  png.insert(png.begin() + std::ptrdiff_t(AspectChunkAt), chunk, chunk + AspectChunkBytes);
  return true;
}

bool write_png(const std::string& path, const Frame& frame, std::string& error) {
  std::vector<uint8_t> png;
  if (!encode_png(frame.pixels, FrameWidth, FrameHeight, png, error) ||
      !add_pixel_aspect(png, PixelAspectWidth, PixelAspectHeight)) {
    error = "cannot write " + path + ": " + (error.empty() ? "no PNG made" : error);
    return false;
  }
  return files::write_file(path, png.data(), png.size(), error);
}

// Lets libpng convert whatever the file holds to 8-bit RGB and unpacks it
// into 0x00RRGGBB pixels.
bool read_png(const std::string& path, int& width, int& height, std::vector<uint32_t>& pixels,
              std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = "cannot read " + path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    error = "cannot read " + path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  width = int(image.width);
  height = int(image.height);
  pixels.resize(size_t(width) * size_t(height));
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
  return true;
}

std::string sha256_hex(const void* bytes, size_t size) {
  sha256_ctx ctx;
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_init(&ctx);
  sha256_update(&ctx, size, static_cast<const uint8_t*>(bytes));
  sha256_digest(&ctx, sizeof digest, digest);
  static const char Hex[] = "0123456789abcdef";
  std::string out(2 * SHA256_DIGEST_SIZE, '0');
  for (int i = 0; i < SHA256_DIGEST_SIZE; ++i) {
    out[size_t(2 * i)] = Hex[digest[i] >> 4];
    out[size_t(2 * i + 1)] = Hex[digest[i] & 15];
  }
  return out;
}

}  // namespace video
