// crunch SOURCE.txt NAME OUT.cpp - checks a text-picture source, crunches it
// and writes the C++ source that defines item NAME.  The stream is decoded
// again before writing and must give back every described cell exactly.
// Prints the stream's size; exits 1 (writing nothing) on any fault.
#include <cstdio>
#include <string>

#include "item_source.h"
#include "picture.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: crunch SOURCE.txt NAME OUT.cpp\n");
    return 2;
  }
  std::string source = argv[1], name = argv[2], text, error;
  static crunch::Picture picture;
  if (!crunch::read_text_file(source, text, error) ||
      !crunch::parse_picture(text, picture, error)) {
    std::fprintf(stderr, "%s: %s\n", source.c_str(), error.c_str());
    return 1;
  }
  std::vector<uint8_t> stream = crunch::encode_picture(picture);
  if (stream.size() > 0xFFFF || !crunch::round_trips(picture, stream, error)) {
    std::fprintf(stderr, "%s: encoder fault: %s\n", source.c_str(),
                 stream.size() > 0xFFFF ? "stream too long" : error.c_str());
    return 1;
  }
  std::string origin =
      source.substr(source.rfind("assets/") == std::string::npos ? 0 : source.rfind("assets/"));
  if (!crunch::write_text_file(argv[3], crunch::item_source(name, stream, origin, "tools/crunch"),
                               error)) {
    std::fprintf(stderr, "crunch: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %zu bytes\n", name.c_str(), stream.size());
  return 0;
}
