// cgapic PICTURE.png NAME OUT.cpp - turns the four-colour palette PNG into
// the run-length stream of the mode-4 video memory that shows it, and
// writes the C++ source defining item NAME.  The stream is decoded again
// before writing and must give back every pixel.  Prints the stream's size;
// exits 1 (writing nothing) on any fault.
#include <cstdio>
#include <cstring>
#include <string>

#include "cga_image.h"
#include "item_source.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: cgapic PICTURE.png NAME OUT.cpp\n");
    return 2;
  }
  std::string source = argv[1], name = argv[2], error;
  static cgapic::CgaPixels pixels, again;
  if (!cgapic::read_cga_png(source, pixels, error)) {
    std::fprintf(stderr, "cgapic: %s\n", error.c_str());
    return 1;
  }
  std::vector<uint8_t> memory = cgapic::pack_memory(pixels);
  std::vector<uint8_t> stream = cgapic::encode_runs(memory);
  std::vector<uint8_t> decoded = cgapic::decode_runs(stream);
  if (decoded != memory) {
    std::fprintf(stderr, "cgapic: encoder fault: the stream does not decode to the picture\n");
    return 1;
  }
  cgapic::unpack_memory(decoded, again);
  if (std::memcmp(&pixels, &again, sizeof pixels) != 0 || stream.size() > 0xFFFF) {
    std::fprintf(stderr, "cgapic: packing fault\n");
    return 1;
  }
  std::string origin =
      source.substr(source.rfind("assets/") == std::string::npos ? 0 : source.rfind("assets/"));
  if (!crunch::write_text_file(argv[3], crunch::item_source(name, stream, origin, "tools/cgapic"),
                               error)) {
    std::fprintf(stderr, "cgapic: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %zu bytes\n", name.c_str(), stream.size());
  return 0;
}
