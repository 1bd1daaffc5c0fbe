// tunnel.cpp - the tunnel's tables and its renderer.
//
// precalc_tunnel walks 128 radius steps by 256 angle steps from the centre
// (row 12, column 40) and records in each cell it lands on which ring and
// sector of the texture it shows; the renderer then costs one add and one
// read per cell.  The texture is a random speckle in a checkerboard of blue
// and red blocks, with bright rings and bright radial lines.
#include "effects/tunnel.h"

#include "boundary/machine.h"
#include "data/data.h"
#include "shell/random.h"

namespace {

constexpr uint16_t MapWords = 2048;   // 25 rows of 80 cells and 48 spare
constexpr uint16_t Unreached = 9999;  // map word that no (r, a) pair hit
constexpr uint16_t TextureWords = 4096;
constexpr uint16_t TextureMask = 0x0FFF;  // 64 x 64 texture bytes
constexpr uint16_t CanvasBytes = 1920;    // 24 rows of 80 cells
constexpr int16_t RadiusSteps = 128;
constexpr int16_t AngleSteps = 256;
constexpr int16_t CentreColumn = 40;
constexpr int16_t CentreRow = 12;
constexpr int16_t LastColumn = 79;
constexpr int16_t LastRow = 24;          // the map covers all 25 rows
constexpr uint16_t BlueBits = 0x1111;    // speckle bits 0 and 4 of each byte
constexpr uint16_t RedBits = 0x4444;     // speckle bits 2 and 6
constexpr uint16_t RingBand = 0x8A88;    // bright band: 88h, 8Ah in odd bytes
constexpr uint16_t SectorLine = 0x008B;  // bright line in the even byte

// Stores ring (r / 2) and sector (a / 4) in every cell the point at radius
// step r and angle step a falls on: r*sin/256 columns and r*cos/512 rows
// from the centre (half as many rows, as cells are twice as tall as wide;
// angle 0 points down, 64 right).  The divisions truncate toward zero as
// 16-bit signed divisions do; the products stay within +-16129.  A later
// pair overwrites an earlier one in the same cell.
void map_rings() {
  for (uint16_t i = 0; i < MapWords; ++i) TunnelMap[i] = Unreached;
  for (int16_t r = 0; r < RadiusSteps; ++r) {
    dos_print(".");
    for (int16_t a = 0; a < AngleSteps; ++a) {
      int16_t u = SineTable[a];
      int16_t v = SineTable[(a + 64) & 0xFF];
      int16_t x = int16_t(int16_t(r * u) / 256 + CentreColumn);
      int16_t y = int16_t(int16_t(r * v) / 512 + CentreRow);
      if (x >= 0 && x <= LastColumn && y >= 0 && y <= LastRow)
        TunnelMap[y * 80 + x] = uint16_t((r / 2) * 64 + a / 4);
    }
  }
}

// A cell that no point reached takes the value of the nearest earlier cell
// that one did (0 before the first).
void fill_holes() {
  uint16_t last = 0;
  for (uint16_t i = 0; i < MapWords; ++i) {
    if (TunnelMap[i] == Unreached)
      TunnelMap[i] = last;
    else
      last = TunnelMap[i];
  }
}

// Speckle in 16x16 blocks (bits 0 and 4, blue, where bit 9 of the word
// index equals bit 3; bits 2 and 6, red, elsewhere), then bright ring bands
// and bright sector lines.
void make_texture() {
  uint16_t* texture = TunnelTables + MapWords;
  for (uint16_t w = 0; w < TextureWords; ++w) {
    uint16_t r1 = random_draw();
    uint16_t r2 = random_draw();
    uint16_t mask = ((w >> 9 & 1) == (w >> 3 & 1)) ? BlueBits : RedBits;
    texture[w] = uint16_t(r1 & r2 & mask);
  }
  for (uint16_t m = 0; m < 8; ++m)
    for (uint16_t w = 512 * m; w < 512 * m + 64; ++w) texture[w] |= RingBand;
  for (uint16_t w = 0; w < TextureWords; w += 8) texture[w] |= SectorLine;
}

}  // namespace

uint16_t TunnelTables[TunnelWords];
uint16_t* const TunnelMap = TunnelTables;
uint8_t* const TunnelTexture = reinterpret_cast<uint8_t*>(TunnelTables + MapWords);

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "texture words are read as bytes, low byte first");

// Fills the map and the texture, printing "Calculating" and then one dot
// per radius step (128, no line break).  Draws 8192 random numbers.
void precalc_tunnel() {
  dos_print("Calculating");
  map_rings();
  fill_holes();
  make_texture();
}

// Writes canvas bytes 0..1919: cell k gets texture byte (map[k] + offset)
// AND 0FFFh, the sum wrapping at 16 bits, so offsets 4096 apart draw the
// same picture.  The texture is read from the bytes after the map's 2048
// words; only rows 0..23 of the map are sampled.
void render_tunnel(uint8_t* canvas, const uint16_t* map, uint16_t offset) {
  const uint8_t* texture = reinterpret_cast<const uint8_t*>(map + MapWords);
  for (uint16_t k = 0; k < CanvasBytes; ++k)
    canvas[k] = texture[uint16_t(map[k] + offset) & TextureMask];
}
