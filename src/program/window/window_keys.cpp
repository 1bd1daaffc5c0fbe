// window_keys.cpp - the DOS meaning of SDL key presses.
#include "program/window/window_keys.h"

#ifdef LUMO_HAVE_SDL2

#include <SDL.h>

#include "devices/pc/keys.h"

namespace frontend {
namespace {

using namespace keys;

// The scan code of a key that is an extended key by itself; 0 otherwise.
uint8_t extended_scan(SDL_Keycode k) {
  switch (k) {
    case SDLK_UP: return ScanUp;
    case SDLK_DOWN: return ScanDown;
    case SDLK_LEFT: return ScanLeft;
    case SDLK_RIGHT: return ScanRight;
    case SDLK_HOME: return ScanHome;
    case SDLK_END: return ScanEnd;
    case SDLK_PAGEUP: return ScanPgUp;
    case SDLK_PAGEDOWN: return ScanPgDn;
    case SDLK_INSERT: return ScanIns;
    case SDLK_DELETE: return ScanDel;
    case SDLK_F12: return ScanF12;
    default: break;
  }
  if (k >= SDLK_F1 && k <= SDLK_F10) return uint8_t(ScanF1 + (k - SDLK_F1));
  return 0;
}

}  // namespace

WindowKey window_key(int32_t keycode, uint16_t modifiers) {
  SDL_Keycode k = keycode;
  bool alt = modifiers & KMOD_ALT, ctrl = modifiers & KMOD_CTRL, shift = modifiers & KMOD_SHIFT;
  if (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER)))
    return {WindowKey::ToggleFullscreen, 0};
  if (ctrl && k == SDLK_c) return {WindowKey::Break, 0};
  if (k == SDLK_ESCAPE) return {WindowKey::Code, Esc};
  if (k == SDLK_RETURN || k == SDLK_KP_ENTER) return {WindowKey::Code, Enter};
  if (k == SDLK_BACKSPACE) return {WindowKey::Code, Backspace};
  if (k == SDLK_TAB)
    return shift ? WindowKey{WindowKey::Extended, ScanShiftTab} : WindowKey{WindowKey::Code, Tab};
  if (uint8_t scan = extended_scan(k)) return {WindowKey::Extended, scan};
  if (k >= SDLK_a && k <= SDLK_z) {
    if (ctrl) return {WindowKey::Code, uint8_t(k - SDLK_a + 1)};
    if (alt) return {WindowKey::Extended, alt_key(char('a' + (k - SDLK_a))).code};
  }
  if (alt && k >= SDLK_0 && k <= SDLK_9)
    return {WindowKey::Extended, alt_key(char('0' + (k - SDLK_0))).code};
  return {WindowKey::None, 0};
}

}  // namespace frontend

#else  // no SDL2: no window, no window keys

namespace frontend {
WindowKey window_key(int32_t, uint16_t) { return {WindowKey::None, 0}; }
}  // namespace frontend

#endif
