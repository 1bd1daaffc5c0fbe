// entry.cpp - the program entry and the sound menu.
//
// The first byte of the first argument, folded to lower case, chooses the
// sound without asking: 'n' none, 'a' the AdLib.  Otherwise the console menu
// asks until it gets an answer.  Then the fixed start-up order, the show, and
// the shutdown order: text mode first, then the timer given back (which
// silences the chip), then the console cleared.
#include "shell/entry.h"

#include "boundary/machine.h"
#include "effects/bars.h"
#include "effects/tunnel.h"
#include "screen/text_screen.h"
#include "shell/main_loop.h"
#include "shell/timer.h"

int8_t sound_choice = 2;

// "\204" is CP437 a-umlaut (84h).
const char* const MenuTexts[6] = {
    "%c[2J\n\r",
    "zOz : Tulppana ]I[ : Simulari Lumotuuri Demo\n\r\n\r",
    "Valitse \204\204nitulosteen tulostuslaite, ole hyv\204:\n\r",
    "0] nOSOUND\n\r",
    "1] ADLiB / BLASSU (default)\n\r",
    "%c[2J",
};

namespace {

constexpr uint8_t Escape = 27;

// Prints a stored text, the escape character in place of each "%c".
void print_text(const char* text) {
  char piece[64];
  uint16_t n = 0;
  for (const char* p = text; *p; ++p) {
    if (p[0] == '%' && p[1] == 'c') {
      piece[n++] = char(Escape);
      ++p;
    } else {
      piece[n++] = *p;
    }
    if (n == sizeof piece - 1) {
      piece[n] = 0;
      dos_print(piece);
      n = 0;
    }
  }
  piece[n] = 0;
  if (n) dos_print(piece);
}

}  // namespace

void parse_arguments(int argc, const char* const* argv) {
  if (argc > 1) {
    uint8_t first = uint8_t(uint8_t(argv[1][0]) | 0x20);
    if (first == 0x6E)
      sound_choice = 0;  // 'n'
    else if (first == 0x61)
      sound_choice = 1;  // 'a'
  }
}

// Redraws the menu and reads a key until the choice is 1 or less (read as a
// signed byte): '0' gives 0, '1' and Enter 1, '2' to '9' and the letters
// (codes 50..175) ask again, and every other key gives a negative value,
// which means music.
void run_menu() {
  while (sound_choice > 1) {
    for (int i = 0; i < 5; ++i) print_text(MenuTexts[i]);
    uint8_t key = dos_read_key();
    sound_choice = int8_t(uint8_t(key - 48));
    if (uint8_t(sound_choice) == 0xDD) sound_choice = 1;  // Enter (13)
  }
}

int program_entry(int argc, const char* const* argv) {
  parse_arguments(argc, argv);
  run_menu();
  precalc_tunnel();
  init_bars();
  music_loop = 3;
  start_timer();
  main_loop();
  set_video_mode(0x0003, 0);
  stop_timer();
  print_text(MenuTexts[5]);
  return 0;
}
