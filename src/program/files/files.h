// files.h - whole files in and out, for the host side of the program.
//
// Writing goes through files::Output (output.h): a regular file is replaced
// whole or not at all, anything else (a device, a FIFO) is written straight
// through.  Reading takes regular files only, and never waits on opening.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace files {

// Writes size bytes to path, replacing what was there only once all of it
// is written.  False with a one-line reason in error ("cannot write PATH:
// REASON") when the file cannot be opened, written or closed; the older
// file is untouched then.
bool write_file(const std::string& path, const void* bytes, size_t size, std::string& error);

// Reads the whole of path, at most limit bytes: false with a reason ("cannot
// read PATH: REASON") when it cannot be read or is not a regular file (a
// directory, a FIFO, a device: a FIFO without a writer would otherwise hold
// the open forever); true with more than limit bytes in out when it is
// longer (the caller decides what that means).
bool read_file(const std::string& path, size_t limit, std::vector<uint8_t>& out,
               std::string& error);

}  // namespace files
