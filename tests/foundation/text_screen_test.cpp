// The text-page services at their edges.
#include "screen/text_screen.h"

#include <gtest/gtest.h>

#include <cstring>

#include "machines/linux/machine.h"

namespace {

// Checks which bytes of the text page canvas copies, fills and pokes change, and which they leave
// alone. The fixture powers the machine on, fills video memory with 0x11 and gives the canvas a
// pattern, so untouched bytes stand out. A cell is two bytes, character then attribute.
class TextPage : public ::testing::Test {
 protected:
  void SetUp() override {
    machine::power_on();
    std::memset(video_memory, 0x11, VideoMemorySize);
    // Neighbours differ by 7 modulo 256 (cell 36 holds 253, cell 37 holds 4), so a copy shifted by
    // one cell fails.
    for (uint16_t i = 0; i < CanvasCells; ++i) EffectCanvas[i] = uint8_t(i * 7 + 1);
  }
};

TEST_F(TextPage, PresentCanvasCopiesAttributesFromFirstToTheEndOfRow23) {
  for (uint16_t first : {uint16_t(0), uint16_t(240), uint16_t(1919)}) {
    // Needed again for each pass: attributes copied from cell 0 would otherwise remain where the
    // pass from 240 expects 0x11.
    SetUp();
    present_canvas(EffectCanvas, first);
    for (uint32_t cell = 0; cell < VideoMemorySize / 2; ++cell) {
      uint8_t attr = video_memory[2 * cell + 1];
      ASSERT_EQ(video_memory[2 * cell], 0x11) << "characters never change";
      if (cell >= first && cell < CanvasCells)
        ASSERT_EQ(attr, EffectCanvas[cell]) << "first " << first << " cell " << cell;
      else
        ASSERT_EQ(attr, 0x11) << "first " << first << " cell " << cell;
    }
  }
}

TEST_F(TextPage, FillScreenWritesTheWholePageAndNothingBeyond) {
  uint8_t buffer[TextPageBytes + 32];
  std::memset(buffer, 0xEE, sizeof buffer);
  fill_screen(buffer + 16, 0x1FB0);
  for (size_t i = 0; i < sizeof buffer; ++i) {
    bool inside = i >= 16 && i < 16 + TextPageBytes;
    // The low byte comes first: 0x1FB0 puts 0xB0 at even page offsets and 0x1F at odd ones.
    uint8_t expected = !inside ? 0xEE : (i - 16) % 2 == 0 ? 0xB0 : 0x1F;
    ASSERT_EQ(buffer[i], expected) << i;
  }
  fill_screen(TextScreen, 0xFFFF);
  EXPECT_EQ(video_memory[0], 0xFF);
  EXPECT_EQ(video_memory[3999], 0xFF);
  EXPECT_EQ(video_memory[4000], 0x11);
}

TEST_F(TextPage, PokesStoreBytesAndWordsAtAnyOffset) {
  poke_video_byte(3999, 0x4E);
  EXPECT_EQ(video_memory[3999], 0x4E);
  poke_video_word(87, 0x0000);  // attribute of cell 43, character of cell 44
  EXPECT_EQ(video_memory[86], 0x11);
  EXPECT_EQ(video_memory[87], 0x00);
  EXPECT_EQ(video_memory[88], 0x00);
  EXPECT_EQ(video_memory[89], 0x11);
  poke_video_word(100, 0xABCD);
  EXPECT_EQ(video_memory[100], 0xCD);
  EXPECT_EQ(video_memory[101], 0xAB);
}

}  // namespace
