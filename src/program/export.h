// export.h - the embedded data items as files.
#pragma once

#include <string>

namespace frontend {

// Writes every embedded item to DIR/NAME.bin, creating DIR if needed.
// Returns 0, or 1 with a message on standard error.
int export_data(const std::string& dir);

// Writes the show's tune, the embedded RAD 1.0 module, to path.  Returns 0,
// or 1 with a message on standard error.
int export_tune(const std::string& path);

}  // namespace frontend
