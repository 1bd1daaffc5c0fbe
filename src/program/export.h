// export.h - the embedded data items and the show's tune as files.
#pragma once

#include <string>

namespace frontend {

// Writes every embedded item to DIR/NAME.bin (dir empty: none), creating
// DIR but not its missing parents, and the show's tune, the embedded RAD 1.0
// module, to tune_path (empty: none).  All of them are written or none: the
// files are renamed into place only once every one is whole.  Returns 0; 1
// with a one-line message on standard error when a file cannot be written
// (a directory created for the run is removed again); 128 + n after
// signal n, with nothing written.
int export_files(const std::string& dir, const std::string& tune_path);

}  // namespace frontend
