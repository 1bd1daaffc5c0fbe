// term_keys.h - the bytes a terminal sends for keys, as the keys DOS gives.
//
//   KeyDecoder d;
//   d.feed(bytes, n, sink);   decodes bytes as they arrive, calling sink(key)
//                             for every complete key;
//   d.pending()               true while a lone Esc may still be the start
//                             of a sequence;
//   d.flush(sink)             when no byte followed in time: the Esc, if one
//                             is pending, is a key of its own.
//
// A key is either a code (Esc 27, Enter 13, Backspace 8, Tab 9, characters
// as typed in code page 437) or an extended key (0 then a PC scan code):
// cursor keys, Home, End, PgUp, PgDn, Ins, Del, F1..F12, Shift-Tab, and
// Alt with a letter or digit.  Sequences it does not know, and answers of
// the terminal to queries, are swallowed whole: they never become Esc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace frontend {

struct Key {
  bool extended;  // true: 0 then code, a scan code
  uint8_t code;
};

class KeyDecoder {
 public:
  using Sink = std::function<void(Key)>;
  void feed(const uint8_t* bytes, std::size_t n, const Sink& sink);
  bool pending() const { return state_ != State::Ground || utf8_left_ != 0; }
  void flush(const Sink& sink);

 private:
  enum class State { Ground, Escape, Csi, Ss3 };
  void ground(uint8_t b, const Sink& sink);
  void finish_csi(uint8_t final_byte, const Sink& sink);

  // The longest control sequence kept; a longer one is dropped unread.
  static constexpr int MaxSequence = 32;

  State state_ = State::Ground;
  char sequence_[MaxSequence];
  int length_ = 0;
  char32_t utf8_ = 0;
  int utf8_left_ = 0;
};

}  // namespace frontend
