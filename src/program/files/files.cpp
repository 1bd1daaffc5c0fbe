#include "program/files/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pc {

bool write_file(const std::string& path, const void* bytes, size_t size, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(bytes, 1, size, f) == size;
  int saved = errno;
  if (std::fclose(f) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) error = "cannot write " + path + ": " + std::strerror(saved);
  return ok;
}

bool read_file(const std::string& path, size_t limit, std::vector<uint8_t>& out, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  out.clear();
  uint8_t buffer[4096];
  size_t n;
  while (out.size() <= limit && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    out.insert(out.end(), buffer, buffer + n);
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    error = "cannot read " + path;
    return false;
  }
  return true;
}

}  // namespace pc
