// window_keys.h - SDL key presses as the keys DOS gives.
//
//   WindowKey window_key(keycode, modifiers)
//       What a key press means: a DOS key code (Esc 27, Enter 13, Backspace
//       8, Tab 9, Ctrl with a letter 1..26), an extended key (0 then the
//       scan code: cursor keys, Home, End, PgUp, PgDn, Ins, Del, F1..F10,
//       F12, Shift-Tab, Alt with a letter or digit), the window's own keys
//       (F11 and Alt+Enter: full screen; Ctrl-C: break, as in a terminal),
//       or nothing: keys that type a character come as text input instead,
//       and are decoded as a terminal's bytes are (see term_keys.h).
//
// keycode and modifiers are SDL's SDL_Keycode and SDL_Keymod values; the
// header needs no SDL.
#pragma once

#include <cstdint>

namespace frontend {

struct WindowKey {
  enum Kind { None, Code, Extended, ToggleFullscreen, Break } kind;
  uint8_t code;
};

WindowKey window_key(int32_t keycode, uint16_t modifiers);

}  // namespace frontend
