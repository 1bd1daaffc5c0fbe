// headless.h - the deterministic recorder: the show in virtual time, with
// pictures, hashes and scripted keys, as fast as the machine allows.
#pragma once

#include "program/options.h"

namespace frontend {

// Runs the program on a freshly powered-on machine with the virtual clock
// and writes what the options ask for.  Returns the process exit status: 0,
// 1 when an output file could not be written, 2 when the menu waits for a
// key that no --keys gives, 128 + n after signal n.
int run_headless(const Options& options);

}  // namespace frontend
