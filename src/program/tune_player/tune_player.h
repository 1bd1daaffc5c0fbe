// tune_player.h - --play-tune: a RAD file through the show's own player,
// with no picture.
//
// The player runs like a small DOS program on the emulated PC: it accepts
// the tune with tune_init, hooks the timer interrupt (left at the standard
// 18.2 Hz, the replay's rate) with a handler that plays one replay tick, and
// waits in key tests until Esc or until the given number of seconds of
// ticks has passed; then it gives the vector back and silences the chip.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace frontend {

// Reads a tune file, checks it with the player's loader and keeps it for
// tune_player_program.  On failure returns false with a one-line reason.
bool load_tune_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// The player program, on the CPU thread of a powered-on machine: plays the
// tune of the last successful load_tune_file for seconds (0: until Esc).
void tune_player_program(int seconds);

}  // namespace frontend
