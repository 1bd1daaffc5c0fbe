// scout.h - the sound card's states through a whole run of the show with
// music, made ahead by a child process while the live show starts, so
// that a seek takes the card up at a nearby pass instead of running the
// chip from the show's start.
//
//   scout_start();                           // before any other thread runs
//   int64_t at;
//   const audio::SoundCard::State* s = scout_state(pass, at);   // or null
//   scout_stop();
//
// The child runs the program with music ("a") in virtual time, its card
// fed from the emulated PC's write and tick hooks as the live card is fed,
// and keeps the card's state as the tick of every ScoutEvery-th pass of
// the show begins, in memory it shares with this process.  The show's
// sound is the same whichever key chose music, so every live run with
// music can take up these states.  (A show without music needs none: its
// card stays silent, see SoundCard::fast_forward.)  Should the child not
// start or not finish, seeks still land exactly, only slower.
#pragma once

#include <cstdint>

#include "devices/sound/sound_card.h"

namespace frontend {

// The passes between two kept states: 73 ticks, about a second.
constexpr int64_t ScoutEvery = 73;

// Forks the child.  Call while this process has no other thread that
// could hold a lock the child needs (before the live session's threads).
void scout_start();
// The newest kept state at or before pass (null when none is kept yet), and
// in at the pass whose tick it was taken at.
const audio::SoundCard::State* scout_state(int64_t pass, int64_t& at);
// Ends the child if it still runs.
void scout_stop();

}  // namespace frontend
