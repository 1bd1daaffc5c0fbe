// script.cpp - the global timeline.
//
// Frames are 16-bit and compared as signed.  The ranges do not overlap, so
// at most one scene runs per frame; in the gaps (960..964, 1530..1537,
// 1930..1951) no scene runs and the screen keeps what the last one left.
#include "script/script.h"

#include "script/scenes.h"
#include "shell/main_loop.h"

namespace {

struct SceneRange {
  int16_t first;  // first global frame
  int16_t end;    // one past the last; INT16_MAX for the open-ended last scene
  void (*scene)(int16_t local_frame);
};

// clang-format off
constexpr SceneRange Timeline[] = {
    {0, 575, IntroScene},          {575, 960, TunnelWordsScene},
    {965, 1150, OpinionScene},     {1150, 1530, BarsWordsScene},
    {1538, 1730, IntruderScene},   {1730, 1930, HitPointsScene},
    {1952, INT16_MAX, GreetingsScene},
};
// clang-format on

}  // namespace

void script_step(int16_t frame) {
  for (const SceneRange& range : Timeline) {
    bool last = range.end == INT16_MAX;
    if (frame >= range.first && (last || frame < range.end))
      range.scene(int16_t(frame - range.first));
  }
  if (frame == LastFrame) quit_flag = 1;
}
