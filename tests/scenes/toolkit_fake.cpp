#include "tests/scenes/toolkit_fake.h"

#include <cstdarg>
#include <cstdio>

#include "data/data.h"
#include "effects/model.h"
#include "screen/block_words.h"
#include "screen/cga.h"
#include "screen/crunched.h"
#include "screen/sparkle.h"
#include "screen/text_screen.h"
#include "shell/main_loop.h"

namespace toolkit_fake {
std::vector<std::string> calls;
void reset() { calls.clear(); }
}  // namespace toolkit_fake

namespace {

void record(const char* format, ...) __attribute__((format(printf, 1, 2)));
void record(const char* format, ...) {
  char line[128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  toolkit_fake::calls.push_back(line);
}

uint8_t fake_video[0x4000];

const char* page_name(const uint8_t* page) {
  return page == ShadowPage ? "shadow" : page == TextScreen ? "text" : "?";
}

}  // namespace

// The page globals and the state the scenes write.
uint8_t* const TextScreen = fake_video;
uint8_t ShadowPage[TextPageBytes];
uint8_t EffectCanvas[CanvasCells];
int16_t canvas_top;
uint8_t EffectMode;
uint8_t quit_flag;

// Data items: only their addresses matter here.
#define ITEM(name)            \
  const uint8_t name[] = {0}; \
  const uint16_t name##Length = 1;
ITEM(TitleScreen)
ITEM(BustScreen)
ITEM(BustVisorScreen)
ITEM(ProfileScreen)
ITEM(ProfileVisorScreen)
ITEM(FightScreenA)
ITEM(FightScreenB)
ITEM(ExclaimScreen)
ITEM(ClosingScreen)
ITEM(CgaPicture)
const uint8_t SpikedModel[173] = {};
const uint8_t BoxModel[74] = {};

namespace {
const char* item_name(const uint8_t* p) {
  struct Named {
    const uint8_t* item;
    const char* name;
  };
  const Named items[] = {
      {TitleScreen, "TitleScreen"},
      {BustScreen, "BustScreen"},
      {BustVisorScreen, "BustVisorScreen"},
      {ProfileScreen, "ProfileScreen"},
      {ProfileVisorScreen, "ProfileVisorScreen"},
      {FightScreenA, "FightScreenA"},
      {FightScreenB, "FightScreenB"},
      {ExclaimScreen, "ExclaimScreen"},
      {ClosingScreen, "ClosingScreen"},
      {CgaPicture, "CgaPicture"},
      {SpikedModel, "SpikedModel"},
      {BoxModel, "BoxModel"},
  };
  for (const Named& n : items)
    if (n.item == p) return n.name;
  return "?";
}
}  // namespace

void set_video_mode(uint16_t ax, uint16_t bx) { record("mode %04X %d", ax, bx); }
void fill_screen(uint8_t* page, uint16_t value) { record("fill %s %04X", page_name(page), value); }
void present_canvas(const uint8_t*, uint16_t first) { record("present %d", first); }
void poke_video_byte(uint16_t offset, uint8_t value) {
  record("poke %d %02X", offset, value);
  fake_video[offset] = value;
}
void poke_video_word(uint16_t offset, uint16_t value) { record("pokew %d %04X", offset, value); }

void decode_crunched(const uint8_t* source, uint8_t* page, uint16_t, uint16_t start) {
  record("decode %s %s %d", item_name(source), page_name(page), start);
}
void clear_word_band() { record("band clear"); }
void draw_block_glyph(int16_t, uint8_t) { record("glyph"); }
void draw_block_word(const char* text) { record("word %s", text); }
void show_word_band(uint16_t offset) { record("band show %d", offset); }
void fill_band_chars(uint8_t ch, uint16_t offset) { record("band fill %d %d", ch, offset); }
void clear_shadow_page() { record("shadow clear"); }
void sparkle_reveal(uint8_t row, uint8_t rows, uint8_t column, uint8_t columns, uint8_t mask) {
  record("sparkle %d %d %d %d %02X", row, rows, column, columns, mask);
}
void clear_cga_memory() { record("cga clear"); }
void draw_banner_glyph(uint16_t, uint8_t) { record("banner glyph"); }
void draw_banner_text(uint16_t offset, const char* text) { record("banner %d %s", offset, text); }
void decode_cga_picture(const uint8_t* picture, uint16_t) { record("cga %s", item_name(picture)); }
void load_model(const uint8_t* model) { record("model %s", item_name(model)); }
