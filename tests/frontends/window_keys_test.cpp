// SDL key presses as DOS keys.
#include "program/window/window_keys.h"

#include <gtest/gtest.h>

#ifdef LUMO_HAVE_SDL2
#include <SDL.h>

namespace {

using frontend::window_key;
using frontend::WindowKey;

TEST(WindowKeys, PressesAsDosKeys) {
  struct Press {
    SDL_Keycode key;
    uint16_t mod;
    WindowKey::Kind kind;
    uint8_t code;
  } const presses[] = {
      {SDLK_ESCAPE, KMOD_NONE, WindowKey::Code, 27},
      {SDLK_RETURN, KMOD_NONE, WindowKey::Code, 13},
      {SDLK_KP_ENTER, KMOD_NONE, WindowKey::Code, 13},
      {SDLK_BACKSPACE, KMOD_NONE, WindowKey::Code, 8},
      {SDLK_TAB, KMOD_NONE, WindowKey::Code, 9},
      {SDLK_TAB, KMOD_LSHIFT, WindowKey::Extended, 0x0F},
      {SDLK_UP, KMOD_NONE, WindowKey::Extended, 0x48},
      {SDLK_DOWN, KMOD_NONE, WindowKey::Extended, 0x50},
      {SDLK_LEFT, KMOD_NONE, WindowKey::Extended, 0x4B},
      {SDLK_RIGHT, KMOD_NONE, WindowKey::Extended, 0x4D},
      {SDLK_PAGEDOWN, KMOD_NONE, WindowKey::Extended, 0x51},
      {SDLK_DELETE, KMOD_NONE, WindowKey::Extended, 0x53},
      {SDLK_F1, KMOD_NONE, WindowKey::Extended, 0x3B},
      {SDLK_F10, KMOD_NONE, WindowKey::Extended, 0x44},
      {SDLK_F12, KMOD_NONE, WindowKey::Extended, 0x86},
      {SDLK_a, KMOD_LCTRL, WindowKey::Code, 1},
      {SDLK_z, KMOD_RCTRL, WindowKey::Code, 26},
      {SDLK_x, KMOD_LALT, WindowKey::Extended, 0x2D},
      {SDLK_1, KMOD_LALT, WindowKey::Extended, 0x78},
      {SDLK_0, KMOD_LALT, WindowKey::Extended, 0x81},
      {SDLK_F11, KMOD_NONE, WindowKey::ToggleFullscreen, 0},
      {SDLK_RETURN, KMOD_LALT, WindowKey::ToggleFullscreen, 0},
      {SDLK_c, KMOD_LCTRL, WindowKey::Break, 0},
      {SDLK_a, KMOD_NONE, WindowKey::None, 0},    // comes as text
      {SDLK_1, KMOD_LSHIFT, WindowKey::None, 0},  // comes as text
      {SDLK_LSHIFT, KMOD_LSHIFT, WindowKey::None, 0},
  };
  for (const Press& p : presses) {
    WindowKey k = window_key(p.key, p.mod);
    EXPECT_EQ(k.kind, p.kind) << SDL_GetKeyName(p.key) << " mod " << p.mod;
    EXPECT_EQ(k.code, p.code) << SDL_GetKeyName(p.key) << " mod " << p.mod;
  }
}

}  // namespace

#endif
