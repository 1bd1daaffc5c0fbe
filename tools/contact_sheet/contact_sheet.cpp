// contact_sheet OUT.png - every embedded picture decoded onto a black page
// and drawn as the window draws it (text pictures in text mode 3 with bright
// backgrounds, the CGA picture in mode 4), laid out two to a row at full
// size under their names.  An item that is still a one-byte stand-in is
// drawn too (black) and captioned as not drawn yet.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "cga_image.h"
#include "data/data.h"
#include "devices/video/render.h"
#include "picture.h"
#include "program/files/image_io.h"

namespace {

struct Item {
  const char* name;
  const uint8_t* bytes;
  const uint16_t* length;
  bool cga;
};

// Show order: intro, opinion, intruder, fight, closing.
const Item Items[] = {
    {"CgaPicture", CgaPicture, &CgaPictureLength, true},
    {"TitleScreen", TitleScreen, &TitleScreenLength, false},
    {"BustScreen", BustScreen, &BustScreenLength, false},
    {"BustVisorScreen", BustVisorScreen, &BustVisorScreenLength, false},
    {"ProfileScreen", ProfileScreen, &ProfileScreenLength, false},
    {"ProfileVisorScreen", ProfileVisorScreen, &ProfileVisorScreenLength, false},
    {"FightScreenA", FightScreenA, &FightScreenALength, false},
    {"FightScreenB", FightScreenB, &FightScreenBLength, false},
    {"ExclaimScreen", ExclaimScreen, &ExclaimScreenLength, false},
    {"ClosingScreen", ClosingScreen, &ClosingScreenLength, false},
};

constexpr int SheetColumns = 2;
constexpr int Gap = 16;              // pixels between and around pictures
constexpr int Caption = 24;          // caption band above each picture
constexpr uint32_t Page = 0x303030;  // the sheet's background
constexpr uint32_t Ink = 0xD0D0D0;   // caption colour
constexpr int GlyphColumns = 8, GlyphRows = 16;

// Writes text in the console font with its top left at (x, y).
void caption(std::vector<uint32_t>& sheet, int width, int x, int y, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t* rows = video::glyph_rows(uint8_t(text[i]));
    for (int r = 0; r < GlyphRows; ++r)
      for (int c = 0; c < GlyphColumns; ++c)
        if (rows[r] & (0x80 >> c))
          sheet[size_t(y + r) * size_t(width) + size_t(x + int(i) * GlyphColumns + c)] = Ink;
  }
}

// The adapter as it shows item: its stream decoded onto zeroed memory.
void decode_item(const Item& item, video::Screen& screen) {
  std::memset(&screen, 0, sizeof screen);
  screen.bright_background = true;
  if (item.cga) {
    screen.mode = video::ModeCga4;
    std::vector<uint8_t> memory =
        cgapic::decode_runs(std::vector<uint8_t>(item.bytes, item.bytes + *item.length));
    std::memcpy(screen.memory, memory.data(), std::min(memory.size(), sizeof screen.memory));
  } else {
    screen.mode = video::ModeText;
    crunch::decode_stream(item.bytes, *item.length, screen.memory);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: contact_sheet OUT.png\n");
    return 2;
  }
  constexpr int Count = int(std::size(Items));
  constexpr int SheetRows = (Count + SheetColumns - 1) / SheetColumns;
  constexpr int Width = Gap + SheetColumns * (video::FrameWidth + Gap);
  constexpr int Height = Gap + SheetRows * (Caption + video::FrameHeight + Gap);
  std::vector<uint32_t> sheet(size_t(Width) * Height, Page);
  static video::Screen screen;
  static video::Frame frame;
  for (int i = 0; i < Count; ++i) {
    const Item& item = Items[i];
    decode_item(item, screen);
    video::render_screen(screen, true, frame);
    int x0 = Gap + (i % SheetColumns) * (video::FrameWidth + Gap);
    int y0 = Gap + (i / SheetColumns) * (Caption + video::FrameHeight + Gap);
    bool stand_in = *item.length <= 1;
    caption(sheet, Width, x0, y0,
            std::string(item.name) + "  " +
                (stand_in ? "(not drawn yet)" : std::to_string(*item.length) + " bytes"));
    for (int y = 0; y < video::FrameHeight; ++y)
      std::memcpy(&sheet[size_t(y0 + Caption + y) * Width + size_t(x0)],
                  &frame.pixels[size_t(y) * video::FrameWidth],
                  video::FrameWidth * sizeof(uint32_t));
  }
  std::string error;
  if (!video::write_png(argv[1], sheet.data(), Width, Height, error)) {
    std::fprintf(stderr, "contact_sheet: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
