// show_stream.h - the show's register stream as a register program: every
// OPL2 write of a whole run with music, on the sample where the headless
// recorder makes it heard (the writes of a timer tick from that tick's
// first sample on, those before the first tick from sample 0).
//
//   const reference::ShowStream& show = reference::show_stream();
//   // show.writes, show.samples
#pragma once

#include <cstdint>

#include "tests/opl2/reference/program.h"

namespace reference {

struct ShowStream {
  Program writes;
  uint32_t samples;  // the sound's length: one timer period past the last tick
};

// The show with music, run in virtual time on the first call (about 126 s
// of sound, a small fraction of a second of CPU); every later call returns
// the same stream, as the show runs once in a process.  The run takes the
// machine's OPL2 write and timer hooks and gives them back.
const ShowStream& show_stream();

}  // namespace reference
