// entry.h - the program entry: the sound-device choice from the first
// argument or the console menu, then start-up, the show and shutdown.
#pragma once

#include <cstdint>

#include "boundary/machine.h"

// 2 at load (ask), 0 no sound, any other value music.  Read as a signed byte.
extern int8_t sound_choice;

// The menu texts as stored (CP437; "%c" stands for the escape character).
extern const char* const MenuTexts[6];

// program_entry, the whole program as DOS runs it, is declared with the
// boundary (boundary/machine.h), which is where its machine calls it.

// The first two steps on their own, for tests: the choice the command line
// makes (sound_choice left at 2 when the menu must ask), and the menu loop.
void parse_arguments(int argc, const char* const* argv);
void run_menu();
