// The word band, the sparkle reveal and the banner letters called in
// arbitrary order with arbitrary arguments.
//
// Each call is an operation byte followed by its arguments.  Under
// AddressSanitizer any touch outside the WordBand, the ShadowPage, the fonts
// or the adapter memory is reported; besides, the text-page operations must
// leave every adapter byte from 4000 on as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "boundary/machine.h"
#include "screen/block_words.h"
#include "screen/cga.h"
#include "screen/sparkle.h"
#include "screen/text_screen.h"

namespace {

constexpr size_t MaxText = 40;  // letters of one fuzzed text

// Reads the input front to back; bytes past its end read as 0.
struct Reader {
  const uint8_t* data;
  size_t size;
  uint8_t byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  uint16_t word() { return uint16_t(byte() | byte() << 8); }
  // A zero-terminated text of up to MaxText non-zero bytes in a heap block
  // of exactly its size; the caller frees it.
  char* text() {
    size_t n = byte() % (MaxText + 1);
    char* t = new char[n + 1];
    for (size_t i = 0; i < n; ++i) {
      uint8_t b = byte();
      t[i] = char(b == 0 ? '@' : b);
    }
    t[n] = 0;
    return t;
  }
};

uint8_t beyond_page[VideoMemorySize - TextPageBytes];

void remember_beyond_page() {
  std::memcpy(beyond_page, video_memory + TextPageBytes, sizeof beyond_page);
}
void check_beyond_page() {
  if (std::memcmp(beyond_page, video_memory + TextPageBytes, sizeof beyond_page) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  while (in.size > 0) {
    uint8_t op = in.byte() % 8;
    if (op >= 2 && op <= 4) remember_beyond_page();
    switch (op) {
      case 0: {
        char* t = in.text();
        draw_block_word(t);
        delete[] t;
        break;
      }
      case 1: {
        int16_t index = int16_t(in.word());
        draw_block_glyph(index, in.byte());
        break;
      }
      case 2:
        show_word_band(in.word());
        check_beyond_page();
        break;
      case 3: {
        uint8_t ch = in.byte();
        fill_band_chars(ch, in.word());
        check_beyond_page();
        break;
      }
      case 4: {
        uint8_t row = in.byte(), rows = in.byte(), column = in.byte(), columns = in.byte();
        sparkle_reveal(row, rows, column, columns, in.byte());
        check_beyond_page();
        break;
      }
      case 5: {
        uint16_t offset = in.word();
        char* t = in.text();
        draw_banner_text(offset, t);
        delete[] t;
        break;
      }
      case 6: {
        uint16_t offset = in.word();
        draw_banner_glyph(offset, in.byte());
        break;
      }
      default:
        clear_word_band();
        clear_shadow_page();
        clear_cga_memory();
        break;
    }
  }
  return 0;
}
