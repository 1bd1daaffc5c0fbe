#include "screen/text_screen.h"

#include "boundary/machine.h"

uint8_t* const TextScreen = video_memory;
uint8_t ShadowPage[TextPageBytes];
uint8_t EffectCanvas[CanvasCells];
int16_t canvas_top;

void set_video_mode(uint16_t ax, uint16_t bx) { bios_video(ax, bx); }

void fill_screen(uint8_t* page, uint16_t value) {
  uint8_t character = uint8_t(value), attribute = uint8_t(value >> 8);
  for (uint16_t i = 0; i < TextPageBytes; i += 2) {
    page[i] = character;
    page[i + 1] = attribute;
  }
}

void present_canvas(const uint8_t* canvas, uint16_t first) {
  uint8_t* attribute = TextScreen + 2 * first + 1;
  for (uint16_t i = first; i < CanvasCells; ++i, attribute += 2) *attribute = canvas[i];
}

// Offsets at or past 16 KiB lie beyond the adapter's memory; the show never
// writes there, and such a store is dropped.
void poke_video_byte(uint16_t offset, uint8_t value) {
  if (offset < VideoMemorySize) video_memory[offset] = value;
}

void poke_video_word(uint16_t offset, uint16_t value) {
  poke_video_byte(offset, uint8_t(value));
  poke_video_byte(uint16_t(offset + 1), uint8_t(value >> 8));
}
