// keys.h - the keys of the PC keyboard as DOS gives them to a program, and
// the one table of their names: the frontends (window, terminal, page) and
// the command line's --keys all turn a person's key into these codes here.
//
// DOS function 07h returns a key's ASCII code, or for an extended key (the
// cursor block, the function keys, Alt with a letter or digit, Shift-Tab)
// a 0 and then the key's scan code on the next call.
//
//   const keys::NamedKey* k = keys::key_named("pgdn");    // --keys=pgdn
//   const keys::NamedKey* k = keys::key_of_browser("PageDown");
//   uint8_t bytes[2]; int n = keys::dos_bytes(k->key, bytes);   // 0, 51h
#pragma once

#include <cstddef>
#include <cstdint>

namespace keys {

// A key as DOS reads it: an ASCII code, or (extended) a scan code after a 0.
struct DosKey {
  bool extended;
  uint8_t code;
};

// The codes DOS gives for the keys that have one of their own.
constexpr uint8_t Esc = 27, Enter = 13, Backspace = 8, Tab = 9, Space = 32;

// Scan codes of the extended keys.
constexpr uint8_t ScanUp = 0x48, ScanDown = 0x50, ScanLeft = 0x4B, ScanRight = 0x4D;
constexpr uint8_t ScanHome = 0x47, ScanEnd = 0x4F, ScanPgUp = 0x49, ScanPgDn = 0x51;
constexpr uint8_t ScanIns = 0x52, ScanDel = 0x53, ScanShiftTab = 0x0F;
constexpr uint8_t ScanF1 = 0x3B;  // F1..F10 are 3Bh..44h
constexpr uint8_t ScanF11 = 0x85, ScanF12 = 0x86;

// A key with a name: the --keys name, the browser's KeyboardEvent.key (null
// where the page passes no such key on), and its DOS code.
struct NamedKey {
  const char* name;
  const char* browser;
  DosKey key;
};

// Every named key, in the order the usage text lists them.
extern const NamedKey NamedKeys[];
extern const std::size_t NamedKeyCount;

// The key of that --keys name, or of that KeyboardEvent.key; null if none.
const NamedKey* key_named(const char* name);
const NamedKey* key_of_browser(const char* browser_key);

// Alt with a letter ('a'..'z') or a digit ('0'..'9'): the extended key DOS
// gives for it, or {false, 0} for any other character.
DosKey alt_key(char c);

// The one or two bytes DOS hands out for key, into out; their count.
int dos_bytes(DosKey key, uint8_t out[2]);

}  // namespace keys
