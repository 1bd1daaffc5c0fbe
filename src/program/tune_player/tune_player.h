// tune_player.h - --play-tune: a RAD file through the show's own player,
// with what plays on the text page.
//
// The player runs like a small DOS program on the emulated PC: it accepts
// the tune with tune_init, hooks the timer interrupt (at the tune's rate,
// below) with a handler that plays one replay tick,
// and waits in key tests, drawing the tracker view of tune_view.h after
// every tick, until Esc or until the given number of seconds has been
// played; Space pauses (the chip silenced, the ticks not counted) and
// resumes.  Then it gives the vector back and silences the chip.
//
// A RAD 1.0 tune says its own tick rate: bit 6 of its flags set is the
// slow timer, the standard 18.2 Hz (the show's tune is one such); clear is
// 50 Hz.  For 50 Hz the player sets the timer's divisor to 23864
// (1193182 / 23864 = 49.9992 Hz) and passes an interrupt on to the BIOS
// handler whenever a standard period of 65536 cycles has gone by, so that
// the time of day still runs at 18.2 Hz, as a DOS player does.
//
// Length.  With seconds given, the player plays that many seconds of ticks
// (rounded to the nearest tick), and a recording of the run is cut to the
// seconds exactly (tune_player_end_seconds).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace frontend {

// Reads a tune file, checks it with the player's loader and keeps it for
// tune_player_program.  On failure returns false with a one-line reason.
bool load_tune_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// The timer divisor of 50 Hz: 1193182 / 50, rounded.
constexpr uint32_t FastTimerDivisor = 23864;

// The timer divisor a tune asks for: 65536 (18.2 Hz) when bit 6 of its
// flags (byte 17) is set, FastTimerDivisor (50 Hz) otherwise.
uint32_t tune_timer_divisor(const std::vector<uint8_t>& bytes);

// The player program, on the CPU thread of a powered-on machine: plays the
// tune of the last successful load_tune_file for seconds (0: until Esc),
// at the tune's own rate, which its page names.
void tune_player_program(int seconds);

// The time the last run of the player ended at: the seconds it was given,
// or the time played when Esc (or a break) ended it sooner.
double tune_player_end_seconds();

}  // namespace frontend
