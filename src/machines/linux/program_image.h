// program_image.h - the core's variables as they are at load, kept and put
// back: each run of the program on the Linux machine then starts as from a
// fresh load, as DOS loads a program anew for every run.
//
// The build gathers the core's writable variables into two sections of
// their own (cmake/core_image.ld): lumo_core_data, their initial values,
// and lumo_core_bss, zero at load.  The image is taken before main (the
// core has no constructors: its variables are at their load values until
// its code first runs) and put back by program_image_load, which
// machine::power_on calls.  A binary linked without that image (a test of
// one subsystem with fakes) has neither section: then nothing is kept and
// loading does nothing.
#pragma once

#include <cstddef>

namespace machine {

// True when this binary has the core's image.
bool program_image_present();
// The bytes of the core's variables (both sections).
std::size_t program_image_size();
// Puts every variable of the core back to its value at load.  Only while
// no core code runs (no CPU thread, no interrupt).
void program_image_load();

}  // namespace machine
