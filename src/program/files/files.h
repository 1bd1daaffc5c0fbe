// files.h - whole files in and out, for the host side of the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// Writes size bytes to path, replacing what was there.  False with a
// one-line reason in error ("cannot write PATH: REASON") when the file
// cannot be opened, written or closed.
bool write_file(const std::string& path, const void* bytes, size_t size, std::string& error);

// Reads the whole of path, at most limit bytes: false with a reason when it
// cannot be read; true with more than limit bytes in out when it is longer
// (the caller decides what that means).
bool read_file(const std::string& path, size_t limit, std::vector<uint8_t>& out, std::string& error);

}  // namespace pc
