// tunnel_words.cpp - the tunnel with the spinning model, and a sentence of
// 51 words in block letters on rows 0..2, one word every four frames; the
// model changes halfway through.
//
// Each word step first shows the band drawn at the previous step, so a word
// drawn at frame 100 + 4k is on screen from frame 104 + 4k for four frames.
#include "data/data.h"
#include "effects/model.h"
#include "screen/block_words.h"
#include "screen/text_screen.h"
#include "script/scenes.h"
#include "script/word_steps.h"
#include "shell/main_loop.h"

namespace {

constexpr int16_t FirstStep = 132, LastStep = 340;
constexpr int16_t FirstWord = 8, LastWord = 58;
constexpr int16_t BoxFromWord = 32;  // the model changes after drawing "eik["
constexpr int16_t EndOfWords = 60;   // gives rows 0..2 back to the effect

// Words 8..58 in the block-font coding ("[" a-umlaut, "|" o-umlaut).
// clang-format off
constexpr const char* Words[LastWord - FirstWord + 1] = {
    "nykyaikaisen", "kuluttajan", "kiistaton", "ykk|s", "valinta", "kodin",
    "komistukseksi", "on", "simulari", "lumotuuri", "laitteisto", "sill[",
    "se", "tarjoaa", "h[nelle", "tilaisuuden", "olla", "suuri",
    "sankari", "joka", "tappaa", "kaiken", "mik[", "liikkuu",
    "eik[", "siin[", "viel[", "kaikki", "my|s", "p[ivitt[iset",
    "ruoka", "ostokset", "ja", "pankki", "asiat", "voidaan",
    "nyky[[n", "suorittaa", "helposti", "ja", "trendikk[[sti", "ns",
    "simulari", "lumotuuri", "j[rjestelm[n", "avulla", "olemme", "siis",
    "astuneet", "tulevaisuuden", "aikakauteen",
};
// clang-format on

}  // namespace

void TunnelWordsScene(int16_t f) {
  if (f == 0) {
    load_model(SpikedModel);
    EffectMode = 1;  // tunnel and model
    canvas_top = 0;
    fill_screen(TextScreen, 0x00B0);  // light shade, attribute 0, everywhere
  }
  if (f == 128) reserve_word_rows();
  if (f >= FirstStep && f <= LastStep && f % 4 == 0) {
    int16_t k = word_step(f, Words, FirstWord, LastWord);
    if (k == BoxFromWord) load_model(BoxModel);
    if (k == EndOfWords) {  // the effect takes rows 0..2 again, through 177
      canvas_top = 0;
      fill_band_chars(177, 0);
    }
  }
}
