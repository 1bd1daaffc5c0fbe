// term_keys.cpp - decoding terminal key sequences into DOS key codes.
#include "program/terminal/term_keys.h"

#include "devices/cp437/cp437.h"
#include "devices/pc/keys.h"

namespace frontend {
namespace {

using namespace keys;

// (Terminals send 7Fh for Backspace.)

void extended(uint8_t scan, const KeyDecoder::Sink& sink) { sink(Key{true, scan}); }

// The scan code of F1..F4 and of the cursor block from the final byte of an
// SS3 or CSI sequence; 0 if the byte names none of them.
uint8_t final_byte_key(uint8_t f) {
  switch (f) {
    case 'A': return ScanUp;
    case 'B': return ScanDown;
    case 'C': return ScanRight;
    case 'D': return ScanLeft;
    case 'H': return ScanHome;
    case 'F': return ScanEnd;
    case 'P': return ScanF1;
    case 'Q': return ScanF1 + 1;
    case 'R': return ScanF1 + 2;
    case 'S': return ScanF1 + 3;
    case 'Z': return ScanShiftTab;
    default: return 0;
  }
}

// The scan code of a "CSI n ~" key; 0 if n names none.
uint8_t tilde_key(int n) {
  switch (n) {
    case 1:
    case 7: return ScanHome;
    case 2: return ScanIns;
    case 3: return ScanDel;
    case 4:
    case 8: return ScanEnd;
    case 5: return ScanPgUp;
    case 6: return ScanPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return uint8_t(ScanF1 + (n - 11));
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return uint8_t(ScanF1 + 5 + (n - 17));
    case 23: return ScanF11;
    case 24: return ScanF12;
    default: return 0;
  }
}

}  // namespace

void KeyDecoder::feed(const uint8_t* bytes, std::size_t n, const Sink& sink) {
  for (std::size_t i = 0; i < n; ++i) {
    uint8_t b = bytes[i];
    switch (state_) {
      case State::Ground: ground(b, sink); break;
      case State::Escape:
        if (b == '[') {
          state_ = State::Csi;
          length_ = 0;
        } else if (b == 'O') {
          state_ = State::Ss3;
        } else if (b == Esc) {
          sink(Key{false, Esc});  // the first of two Escs stands alone
        } else {
          state_ = State::Ground;
          uint8_t lower = uint8_t(b | 0x20);
          if (lower >= 'a' && lower <= 'z')
            extended(alt_key(char(lower)).code, sink);
          else if (b >= '0' && b <= '9')
            extended(alt_key(char(b)).code, sink);
          else if (b < 0x20 || b >= 0x7F) {
            sink(Key{false, Esc});  // Esc, then a key of its own
            ground(b, sink);
          }
          // Alt with any other printable character: no DOS key; dropped.
        }
        break;
      case State::Csi:
        if (b >= 0x40 && b <= 0x7E) {
          state_ = State::Ground;
          finish_csi(b, sink);
        } else if (b < 0x20 || b > 0x7E || length_ == MaxSequence) {
          state_ = State::Ground;  // broken or overlong: dropped
          if (b == Esc) state_ = State::Escape;
        } else {
          sequence_[length_++] = char(b);
        }
        break;
      case State::Ss3:
        state_ = State::Ground;
        if (uint8_t scan = final_byte_key(b)) extended(scan, sink);
        break;
    }
  }
}

void KeyDecoder::ground(uint8_t b, const Sink& sink) {
  if (utf8_left_ > 0) {
    if ((b & 0xC0) == 0x80) {
      utf8_ = utf8_ << 6 | (b & 0x3F);
      if (--utf8_left_ == 0) {
        int code = cp437_from_unicode(utf8_);
        if (code >= 0) sink(Key{false, uint8_t(code)});
      }
      return;
    }
    utf8_left_ = 0;  // a broken character: dropped, and b read afresh
  }
  if (b == Esc) {
    state_ = State::Escape;
  } else if (b == 0x7F) {
    sink(Key{false, Backspace});
  } else if (b < 0x80) {
    sink(Key{false, b});
  } else if ((b & 0xE0) == 0xC0) {
    utf8_ = b & 0x1F;
    utf8_left_ = 1;
  } else if ((b & 0xF0) == 0xE0) {
    utf8_ = b & 0x0F;
    utf8_left_ = 2;
  } else if ((b & 0xF8) == 0xF0) {
    utf8_ = b & 0x07;
    utf8_left_ = 3;
  }
}

void KeyDecoder::finish_csi(uint8_t final_byte, const Sink& sink) {
  // Private sequences (answers to queries: "?", ">", "=", or an
  // intermediate such as "$") are not keys.
  for (int i = 0; i < length_; ++i) {
    char c = sequence_[i];
    if (c == '?' || c == '>' || c == '=' || c == '<' || (c >= 0x20 && c <= 0x2F)) return;
  }
  int first = 0;
  for (int i = 0; i < length_ && sequence_[i] >= '0' && sequence_[i] <= '9'; ++i)
    if (first < 1000) first = first * 10 + (sequence_[i] - '0');  // no key has more digits
  uint8_t scan = final_byte == '~' ? tilde_key(first) : final_byte_key(final_byte);
  if (scan) extended(scan, sink);
}

void KeyDecoder::flush(const Sink& sink) {
  if (state_ == State::Escape) sink(Key{false, Esc});
  state_ = State::Ground;  // an unfinished sequence is dropped
  utf8_left_ = 0;
}

}  // namespace frontend
