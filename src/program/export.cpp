#include "program/export.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "data/data.h"
#include "program/files/files.h"

namespace frontend {

namespace {

bool write_file(const std::string& path, const void* bytes, size_t size) {
  std::string error;
  if (pc::write_file(path, bytes, size, error)) return true;
  std::fprintf(stderr, "lumotuuri: %s\n", error.c_str());
  return false;
}

}  // namespace

int export_tune(const std::string& path) { return write_file(path, RadTune, RadTuneLength) ? 0 : 1; }

int export_data(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "lumotuuri: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  for (size_t i = 0; i < DataItemCount; ++i) {
    const DataItem& item = DataItems[i];
    std::string path = (std::filesystem::path(dir) / (std::string(item.name) + ".bin")).string();
    if (!write_file(path, item.bytes, item.size)) return 1;
  }
  return 0;
}

}  // namespace frontend
