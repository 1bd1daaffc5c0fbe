// pictures.h - the finished pictures of the last passes, each with its time,
// so that the page shows the one whose time its audio clock has reached:
// the show runs a little ahead of what is heard, and what is seen keeps to
// what is heard.
#pragma once

#include <cstdint>

#include "devices/video/screen.h"

namespace browser {

struct Picture {
  video::Screen screen;
  uint32_t ticks;   // IRQ 0s raised when it was finished: the picture of
                    // frame f has 4f + 1, the console at the timer's start 0
  uint64_t sample;  // the chip sample at which that last tick began
};

// Forgets every picture.
void pictures_reset();
// The place of a new picture at ticks and sample, taking that of the
// oldest; the caller fills in its screen.  Null when the newest picture has
// those ticks already (a pass that processed no tick keeps nothing).
Picture* new_picture(uint32_t ticks, uint64_t sample);
// The newest kept picture whose sample is at most sample, or the oldest one
// still kept when none is that old; null when none is kept.
const Picture* picture_at(uint64_t sample);
// The newest kept picture, or null.
const Picture* newest_picture();

}  // namespace browser
