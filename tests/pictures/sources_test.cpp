// Every picture source: it reads, its embedded bytes are its encoding, the
// toolkit's decoder gives back exactly its described cells, and each text
// stream keeps the form the show relies on.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "cga_image.h"
#include "item_source.h"
#include "machines/linux/machine.h"
#include "picture.h"
#include "pictures.h"
#include "screen/cga.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> text_sources() {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(PICTURE_DIR))
    if (entry.path().extension() == ".txt") found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  return found;
}

TEST(PictureSources, EveryPictureHasOne) {
  const char* const texts[] = {"TitleScreen",   "BustScreen",         "BustVisorScreen",
                               "ProfileScreen", "ProfileVisorScreen", "FightScreenA",
                               "FightScreenB",  "ExclaimScreen",      "ClosingScreen"};
  for (const char* name : texts)
    EXPECT_TRUE(fs::exists(fs::path(PICTURE_DIR) / (std::string(name) + ".txt"))) << name;
  EXPECT_TRUE(fs::exists(fs::path(PICTURE_DIR) / "CgaPicture.png"));
}

TEST(PictureSources, EachEncodesToItsItemAndRoundTrips) {
  std::vector<fs::path> sources = text_sources();
  for (const fs::path& path : sources) {
    SCOPED_TRACE(path.filename().string());
    std::string text, error;
    static crunch::Picture picture;
    ASSERT_TRUE(crunch::read_text_file(path.string(), text, error)) << error;
    ASSERT_TRUE(crunch::parse_picture(text, picture, error)) << error;
    std::vector<uint8_t> stream = crunch::encode_picture(picture);
    const DataItem* item = pictures::item(path.stem().string());
    ASSERT_NE(item, nullptr) << "no item of this name";
    const auto* bytes = static_cast<const uint8_t*>(item->bytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + item->size), stream)
        << "the embedded item is not this source's encoding";
    for (uint8_t filler : {uint8_t(0x00), uint8_t(0xFF)}) {
      pictures::Page page = pictures::decode(*item, filler);
      for (int r = 0; r < crunch::Rows; ++r)
        for (int c = 0; c < crunch::Columns; ++c) {
          const crunch::Cell& cell = picture.cells[r][c];
          const uint8_t* got = page.cell(r, c);
          uint8_t want[2] = {cell.character, crunch::attribute_of(cell)};
          if (!cell.described) want[0] = want[1] = filler;
          ASSERT_TRUE(got[0] == want[0] && got[1] == want[1])
              << "row " << r << " column " << c << " on filler " << int(filler);
        }
    }
  }
}

// The embedded text items that have a source.
std::vector<const DataItem*> text_items() {
  std::vector<const DataItem*> items;
  for (const fs::path& path : text_sources())
    if (const DataItem* item = pictures::item(path.stem().string())) items.push_back(item);
  return items;
}

TEST(PictureStreams, KeepTheFormTheShowRelies) {
  for (const DataItem* item : text_items()) {
    SCOPED_TRACE(item->name);
    const auto* s = static_cast<const uint8_t*>(item->bytes);
    size_t n = item->size;
    ASSERT_GE(n, 27u);
    EXPECT_LE(s[0], 0x0F) << "opens with a foreground";
    EXPECT_EQ(s[1], 0x10) << "then background 0";
    EXPECT_EQ(s[n - 1], 0x18) << "ends with a line break";
    int breaks = 0, cells = 0;
    size_t i = 0;
    while (i < n) {
      uint8_t code = s[i];
      ASSERT_NE(code, 0x1B) << "toggle code at byte " << i;
      size_t size = code == 0x19 ? 2 : code == 0x1A ? 3 : 1;
      ASSERT_LE(i + size, n) << "element cut off at byte " << i;
      if (code == 0x18) {
        ++breaks;
        cells = 0;
      } else if (code == 0x19 || code == 0x1A) {
        cells += s[i + 1] + 1;
      } else if (code >= 0x1C) {
        ++cells;
      }
      ASSERT_LE(cells, 80) << "row " << breaks << " runs past 80 cells";
      i += size;
    }
    EXPECT_EQ(breaks, 25);
  }
}

TEST(CgaPictureSource, EmbeddedStreamShowsThePngExactly) {
  static cgapic::CgaPixels pixels;
  std::string error;
  ASSERT_TRUE(cgapic::read_cga_png(std::string(PICTURE_DIR) + "/CgaPicture.png", pixels, error))
      << error;
  std::vector<uint8_t> memory = cgapic::pack_memory(pixels);
  // The stream ends exactly after the last displayed byte.
  std::vector<uint8_t> stream(CgaPicture, CgaPicture + CgaPictureLength);
  EXPECT_EQ(cgapic::decode_runs(stream).size(), cgapic::ImageBytes);
  // The toolkit's decoder writes the picture and leaves the tail alone.
  machine::power_on();
  std::memset(video_memory, 0xA5, VideoMemorySize);
  decode_cga_picture(CgaPicture, CgaPictureLength);
  for (size_t i = 0; i < VideoMemorySize; ++i) {
    bool displayed = i < cgapic::BankBytes || (i >= cgapic::OddBank && i < cgapic::ImageBytes);
    uint8_t want = displayed ? memory[i] : i < cgapic::ImageBytes ? 0x00 : 0xA5;
    ASSERT_EQ(video_memory[i], want) << "byte " << std::hex << i;
  }
  // All four colours appear.
  int used[4] = {0, 0, 0, 0};
  for (int y = 0; y < cgapic::Height; ++y)
    for (int x = 0; x < cgapic::Width; ++x) ++used[pixels.index[y][x]];
  for (int c = 0; c < 4; ++c) EXPECT_GT(used[c], 0) << "colour " << c;
}

}  // namespace
