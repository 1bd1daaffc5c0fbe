// The tunnel's tables after the start-up precomputation, and the renderer.
#include "effects/tunnel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/random.h"
#include "tests/effects/fakes.h"

namespace {

constexpr uint32_t Seed = 1;

// The generator's state after n draws from state s.
uint32_t state_after(uint32_t s, int n) {
  for (int i = 0; i < n; ++i) s = s * 22695477u + 1u;
  return s;
}

class Tunnel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    random_state = Seed;
    fakes::console.clear();
    precalc_tunnel();
    console = fakes::console;
    state_after_precalc = random_state;
  }
  static uint16_t map(int row, int column) { return TunnelMap[row * 80 + column]; }
  static std::string console;
  static uint32_t state_after_precalc;
};
std::string Tunnel::console;
uint32_t Tunnel::state_after_precalc;

TEST_F(Tunnel, PrintsCalculatingAndOneDotPerRadiusStep) {
  EXPECT_EQ(console, "Calculating" + std::string(128, '.'));
}

TEST_F(Tunnel, DrawsTwoRandomNumbersPerTextureWord) {
  EXPECT_EQ(state_after_precalc, state_after(Seed, 8192));
}

TEST_F(Tunnel, MapCheckValues) {
  struct Case {
    int row, column;
    uint16_t value;
  };
  const Case cases[] = {
      {12, 40, 191},                 // the centre: ring 2, sector 63
      {0, 0, 3114},  {0, 40, 1696},  // ring 26, sector 32
      {12, 0, 2672}, {23, 79, 2954},
  };
  for (const Case& c : cases) EXPECT_EQ(map(c.row, c.column), c.value) << c.row << "," << c.column;
}

// Every cell of the 25 rows is reached, so the hole pass only fills the
// spare words, with the value of the last cell.
TEST_F(Tunnel, SpareWordsTakeTheLastCell) {
  EXPECT_EQ(TunnelMap[1999], 3018);
  for (int i = 2000; i < 2048; ++i) EXPECT_EQ(TunnelMap[i], 3018) << i;
  for (int i = 0; i < 2048; ++i) ASSERT_LT(TunnelMap[i], 4096) << i;
}

TEST_F(Tunnel, TextureStartsWithTheSeedOneWords) {
  const uint16_t* words = TunnelTables + 2048;
  EXPECT_EQ(words[0], 0x8A8B);
  EXPECT_EQ(words[1], 0x8A88);
  EXPECT_EQ(words[2], 0x8B88);
  EXPECT_EQ(words[3], 0x8A89);
  const uint8_t bytes[] = {0x8B, 0x8A, 0x88, 0x8A, 0x88, 0x8B, 0x89, 0x8A};
  EXPECT_EQ(std::memcmp(TunnelTexture, bytes, sizeof bytes), 0);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(TunnelMap) + 4096, TunnelTexture);
}

// Over the 64 x 64 bytes that are sampled: blue speckle (bits 0, 4) where
// bit 4 of ring and sector agree, red (bits 2, 6) elsewhere; bright bands
// on rings 0, 1, 16, 17, ...; bright lines on sectors 0, 16, 32, 48.
TEST_F(Tunnel, TextureHoldsCheckerboardBandsAndLines) {
  int blue_seen = 0, red_seen = 0;
  for (int ring = 0; ring < 64; ++ring) {
    for (int sector = 0; sector < 64; ++sector) {
      const uint8_t b = TunnelTexture[ring * 64 + sector];
      const bool band = (ring & 15) < 2;
      const bool line = (sector & 15) == 0;
      const uint8_t speckle = ((ring & 16) == (sector & 16)) ? 0x11 : 0x44;
      uint8_t fixed = 0;
      if (band) fixed |= (sector & 1) ? 0x8A : 0x88;
      if (line) fixed |= 0x8B;
      ASSERT_EQ(b & fixed, fixed) << ring << "," << sector;
      ASSERT_EQ(b & ~(fixed | speckle), 0) << ring << "," << sector;
      if (!band && !line) {
        blue_seen |= (speckle == 0x11) ? b : 0;
        red_seen |= (speckle == 0x44) ? b : 0;
      }
    }
  }
  EXPECT_EQ(blue_seen, 0x11);  // both random bits occur
  EXPECT_EQ(red_seen, 0x44);
}

TEST_F(Tunnel, RenderSamplesTheTextureAtTheOffsetAndWritesOnly1920Bytes) {
  struct Case {
    uint16_t offset;
    int ring_shift, sector_shift;  // what the offset adds to (ring, sector)
  };
  const Case cases[] = {{0, 0, 0}, {4096, 0, 0}, {64, 1, 0}, {65, 1, 1}, {0xFFFF, 63, 63}};
  for (const Case& c : cases) {
    uint8_t canvas[1920 + 16];
    std::memset(canvas, 0xEE, sizeof canvas);
    render_tunnel(canvas, TunnelMap, c.offset);
    for (int k = 0; k < 1920; ++k) {
      const int value = TunnelMap[k];
      const int ring = (value >> 6) + c.ring_shift;
      const int sector = (value & 63) + c.sector_shift;
      // The carry out of the sector moves into the ring.
      const int index = ((ring + sector / 64) * 64 + sector % 64) & 0xFFF;
      ASSERT_EQ(canvas[k], TunnelTexture[index]) << "offset " << c.offset << " cell " << k;
    }
    for (int k = 1920; k < 1920 + 16; ++k) ASSERT_EQ(canvas[k], 0xEE) << k;
  }
}

}  // namespace
