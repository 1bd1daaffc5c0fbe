#include "script/word_steps.h"

#include "screen/block_words.h"
#include "screen/text_screen.h"

namespace {
constexpr uint8_t UpperHalfBlock = 223;
constexpr int16_t BandCells = 240;  // rows 0..2
}  // namespace

void reserve_word_rows() {
  fill_band_chars(UpperHalfBlock, 0);
  clear_word_band();
  show_word_band(0);
  canvas_top = BandCells;
}

int16_t word_step(int16_t f, const char* const* words, int16_t first_word, int16_t last_word) {
  show_word_band(0);
  clear_word_band();
  int16_t k = int16_t((f - 100) / 4);
  if (k >= first_word && k <= last_word && words[k - first_word])
    draw_block_word(words[k - first_word]);
  return k;
}
