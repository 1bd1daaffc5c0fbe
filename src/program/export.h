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

// Writes the DOS program, the LUMO.COM built with this program, to
// DIR/LUMO.COM, creating DIR but not its missing parents.  Returns 0; 1 with
// a one-line message when it cannot be written or this build has no DOS
// program (LUMO_DOS=OFF); 128 + n after signal n, with nothing written.
int export_dos(const std::string& dir);

}  // namespace frontend
