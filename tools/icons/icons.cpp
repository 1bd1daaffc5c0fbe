// icons - the program's icon in several sizes, cut from one of the show's
// own pictures.
//
//   icons SHOT.png X Y WIDTH HEIGHT OUT SIZE... [--source=FILE.cpp]
//
// Takes the WIDTH x HEIGHT rectangle at (X, Y) of the 720 x 400 picture of
// a --shot, which is square as the picture is shown at 4:3 when WIDTH :
// HEIGHT is 27 : 20 (the raster's pixels are 20:27 as wide as tall), and
// writes it as OUT-SIZE.png, SIZE x SIZE pixels, for each SIZE.  Each
// icon pixel is the exact area average of the picture's pixels under it,
// channel by channel, in whole numbers (the same bytes on every machine).
// With --source, the icon of WindowIconSize (one of the sizes) is also
// written as the C++ source of the window's icon (program/window/
// window_icon.h), so that the window shows the same icon as the desktop.
// Errors: one line on standard error, status 1.  Run by the build
// (cmake/install.cmake).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "devices/video/render.h"
#include "program/files/image_io.h"
#include "program/window/window_icon.h"

namespace {

// The largest icon side (freedesktop's themes go up to 512).
constexpr int MaxSize = 1024;

// The rectangle (x, y, w, h) of picture (width pixels a row) as size x size
// pixels.  In units of 1/size of a picture pixel across and down, picture
// column i covers [i * size, (i + 1) * size) and icon column o covers
// [o * w, (o + 1) * w); each picture pixel counts with the area it shares
// with the icon pixel, and the sum is divided by the icon pixel's area,
// w * h, rounding to nearest.
std::vector<uint32_t> cut(const std::vector<uint32_t>& picture, int width, int x, int y, int w,
                          int h, int size) {
  std::vector<uint32_t> icon(size_t(size) * size);
  for (int oy = 0; oy < size; ++oy)
    for (int ox = 0; ox < size; ++ox) {
      uint64_t sum[3] = {0, 0, 0};
      for (int iy = oy * h / size; iy < h && iy * size < (oy + 1) * h; ++iy) {
        int64_t down = std::min((iy + 1) * size, (oy + 1) * h) - std::max(iy * size, oy * h);
        for (int ix = ox * w / size; ix < w && ix * size < (ox + 1) * w; ++ix) {
          int64_t across = std::min((ix + 1) * size, (ox + 1) * w) - std::max(ix * size, ox * w);
          uint32_t p = picture[size_t(y + iy) * width + x + ix];
          for (int c = 0; c < 3; ++c)
            sum[c] += uint64_t(((p >> (16 - 8 * c)) & 0xFF) * across * down);
        }
      }
      uint64_t area = uint64_t(w) * h;
      uint32_t pixel = 0;
      for (int c = 0; c < 3; ++c) pixel |= uint32_t((sum[c] + area / 2) / area) << (16 - 8 * c);
      icon[size_t(oy) * size + ox] = pixel;
    }
  return icon;
}

// A whole number from text in [low, high], or exits with a message.
int number(const char* text, int low, int high, const char* what) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (*text == '\0' || *end != '\0' || v < low || v > high) {
    std::fprintf(stderr, "icons: %s must be a whole number from %d to %d, not '%s'\n", what, low,
                 high, text);
    std::exit(1);
  }
  return int(v);
}

// The icon as the source that defines WindowIcon (0xAARRGGBB, opaque).
bool write_source(const std::string& path, const std::vector<uint32_t>& icon) {
  std::string text =
      "// The window's icon: written by tools/icons with the desktop's icon.\n"
      "#include \"program/window/window_icon.h\"\n\n"
      "const uint32_t WindowIcon[WindowIconSize * WindowIconSize] = {\n";
  for (std::size_t i = 0; i < icon.size(); ++i) {
    char word[16];
    std::snprintf(word, sizeof word, "0x%08X,", 0xFF000000u | icon[i]);
    text += (i % 8 == 0 ? "    " : " ") + std::string(word) + (i % 8 == 7 ? "\n" : "");
  }
  text += "};\n";
  FILE* f = std::fopen(path.c_str(), "w");
  bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (f && std::fclose(f) != 0) ok = false;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string source;
  if (argc > 1 && std::string(argv[argc - 1]).rfind("--source=", 0) == 0)
    source = std::string(argv[--argc]).substr(9);
  if (argc < 8) {
    std::fprintf(stderr,
                 "usage: icons SHOT.png X Y WIDTH HEIGHT OUT SIZE... [--source=FILE.cpp]\n");
    return 2;
  }
  int width = 0, height = 0;
  std::vector<uint32_t> picture;
  std::string error;
  if (!video::read_png(argv[1], width, height, picture, error)) {
    std::fprintf(stderr, "icons: %s\n", error.c_str());
    return 1;
  }
  int x = number(argv[2], 0, width - 1, "X"), y = number(argv[3], 0, height - 1, "Y");
  int w = number(argv[4], 1, width - x, "WIDTH"), h = number(argv[5], 1, height - y, "HEIGHT");
  for (int i = 7; i < argc; ++i) {
    int size = number(argv[i], 1, MaxSize, "SIZE");
    std::string path = std::string(argv[6]) + "-" + argv[i] + ".png";
    std::vector<uint32_t> icon = cut(picture, width, x, y, w, h, size);
    if (!video::write_png(path, icon.data(), size, size, error)) {
      std::fprintf(stderr, "icons: %s\n", error.c_str());
      return 1;
    }
    if (size == WindowIconSize && !source.empty()) {
      if (!write_source(source, icon)) {
        std::fprintf(stderr, "icons: cannot write %s\n", source.c_str());
        return 1;
      }
      source.clear();
    }
  }
  if (!source.empty()) {
    std::fprintf(stderr, "icons: --source needs the size %d among the sizes\n", WindowIconSize);
    return 1;
  }
  return 0;
}
