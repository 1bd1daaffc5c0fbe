// keys.cpp - the table of named keys.
#include "devices/pc/keys.h"

#include <cstring>

namespace keys {
namespace {

// Marks a plain key: dos_bytes hands it out as one byte, where a key made by scan takes two.
constexpr DosKey code(uint8_t c) { return {false, c}; }
constexpr DosKey scan(uint8_t s) { return {true, s}; }

// Alt with a letter a..z: the scan code of the letter's key, in the order
// of the alphabet.
constexpr uint8_t AltLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                       0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                       0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// Alt with the digits 1..9 and 0: 78h..81h.
constexpr uint8_t AltDigitOneScan = 0x78;

}  // namespace

// clang-format off
const NamedKey NamedKeys[] = {
    {"esc",       "Escape",     code(Esc)},
    {"enter",     "Enter",      code(Enter)},
    {"space",     nullptr,      code(Space)},
    {"tab",       "Tab",        code(Tab)},
    {"backspace", "Backspace",  code(Backspace)},
    {"comma",     nullptr,      code(',')},
    {"colon",     nullptr,      code(':')},
    {"up",        "ArrowUp",    scan(ScanUp)},
    {"down",      "ArrowDown",  scan(ScanDown)},
    {"left",      "ArrowLeft",  scan(ScanLeft)},
    {"right",     "ArrowRight", scan(ScanRight)},
    {"home",      "Home",       scan(ScanHome)},
    {"end",       "End",        scan(ScanEnd)},
    {"pgup",      "PageUp",     scan(ScanPgUp)},
    {"pgdn",      "PageDown",   scan(ScanPgDn)},
    {"ins",       "Insert",     scan(ScanIns)},
    {"del",       "Delete",     scan(ScanDel)},
    {"f1",        "F1",         scan(ScanF1)},
    {"f2",        "F2",         scan(ScanF1 + 1)},
    {"f3",        "F3",         scan(ScanF1 + 2)},
    {"f4",        "F4",         scan(ScanF1 + 3)},
    {"f5",        "F5",         scan(ScanF1 + 4)},
    {"f6",        "F6",         scan(ScanF1 + 5)},
    {"f7",        "F7",         scan(ScanF1 + 6)},
    {"f8",        "F8",         scan(ScanF1 + 7)},
    {"f9",        "F9",         scan(ScanF1 + 8)},
    {"f10",       "F10",        scan(ScanF1 + 9)},
};
// clang-format on
const std::size_t NamedKeyCount = sizeof NamedKeys / sizeof NamedKeys[0];

// Compares exactly, case included, so "pgdn" is found and "PgDn" gives null. The result points
// into the static table, so a caller never frees it.
const NamedKey* key_named(const char* name) {
  for (const NamedKey& k : NamedKeys)
    if (std::strcmp(k.name, name) == 0) return &k;
  return nullptr;
}

const NamedKey* key_of_browser(const char* browser_key) {
  // The null test must come first, as strcmp may not be given a null pointer; space, comma and
  // colon have no browser name and are passed over here.
  for (const NamedKey& k : NamedKeys)
    if (k.browser && std::strcmp(k.browser, browser_key) == 0) return &k;
  return nullptr;
}

DosKey alt_key(char c) {
  // Lower case only: 'c' is index 2, scan code 2Eh, while 'C' falls through to the last return.
  if (c >= 'a' && c <= 'z') return scan(AltLetterScan[c - 'a']);
  if (c >= '1' && c <= '9') return scan(uint8_t(AltDigitOneScan + (c - '1')));
  // '0' comes after '9' in the scan codes but before '1' in ASCII, so it needs its own case: 78h +
  // 9 = 81h.
  if (c == '0') return scan(uint8_t(AltDigitOneScan + 9));
  // dos_bytes would turn this into a lone 0, the lead byte of an extended key, so check for it
  // before sending.
  return code(0);
}

int dos_bytes(DosKey key, uint8_t out[2]) {
  // For a plain key out[1] is left unwritten; read only as many bytes as the count returned.
  if (!key.extended) {
    out[0] = key.code;
    return 1;
  }
  // The 0 has to go first: without it ScanUp, 48h, would read as the letter 'H'.
  out[0] = 0;
  out[1] = key.code;
  return 2;
}

}  // namespace keys
