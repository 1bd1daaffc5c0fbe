// bars_words.cpp - the column bars, and a sentence of 49 words in block
// letters on rows 0..2, one word every four frames, with one empty step in
// the middle.  Unlike the tunnel words it keeps rows 0..2 at its end.
#include "screen/text_screen.h"
#include "script/scenes.h"
#include "script/word_steps.h"
#include "shell/main_loop.h"

namespace {

constexpr int16_t FirstStep = 132, LastStep = 340;
constexpr int16_t FirstWord = 8, LastWord = 57;

// Words 8..57; index 50 has none (the band stays black for one step).
// clang-format off
constexpr const char* Words[LastWord - FirstWord + 1] = {
    "nykyajan", "turmiollinen", "cyber", "nuoriso", "k[ytt[[", "simulari",
    "lumotuuri", "j[rjestelm[[", "p[[asiassa", "eritt[in", "t|rkeiden", "lapsi",
    "ja", "el[in", "porno", "kuvien", "v[litt[miseen", "mantereelta",
    "toiselle", "osaava", "multimedia", "taitoinen", "nuori", "voi",
    "jopa", "murtautua", "kansain", "v[listen", "yritysten", "ja",
    "j[rjest|jen", "kotisivu", "palvelimiin", "voidakseen", "ujuttaa", "niihin",
    "harvinaisen", "t|rke[[", "ja", "vaarallista", "kuva", "materiaalia",
    nullptr, "tulevaisuuden", "yhteiskunnan", "moraalinen", "selk[ranka", "on",
    "siis", "olematon",
};
// clang-format on

}  // namespace

void BarsWordsScene(int16_t f) {
  if (f == 0) {
    canvas_top = 0;
    EffectMode = 2;  // column bars
    fill_screen(TextScreen, 0x00B0);
  }
  if (f == 128) reserve_word_rows();  // the bars from row 3 down
  if (f >= FirstStep && f <= LastStep && f % 4 == 0) word_step(f, Words, FirstWord, LastWord);
}
