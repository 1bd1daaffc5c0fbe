// storyboard OUT.png - runs the show headless (without sound), takes the
// pictures of a few frames of every scene, and lays them out at half size in
// a captioned grid.
#include <cstdio>
#include <string>
#include <vector>

#include "devices/video/render.h"
#include "program/files/image_io.h"
#include "program/headless/headless.h"

namespace {

struct Pick {
  // Values must rise through the table, because the run ends at the last entry's frame. They must
  // also be distinct, since each one names its own temporary picture.
  int frame;
  const char* scene;
};

// A few frames of each scene, in show order.
const Pick Picks[] = {
    {100, "intro"},        {200, "intro"},       {345, "intro"},        {395, "intro"},
    {470, "intro"},        {515, "intro"},       {700, "tunnel words"}, {780, "tunnel words"},
    {830, "tunnel words"}, {1000, "opinion"},    {1060, "opinion"},     {1118, "opinion"},
    {1250, "bars words"},  {1420, "bars words"}, {1600, "intruder"},    {1690, "intruder"},
    {1790, "hit points"},  {1868, "hit points"}, {1885, "hit points"},  {1910, "hit points"},
    {2010, "greetings"},   {2070, "greetings"},  {2135, "greetings"},   {2260, "greetings"},
};

constexpr int Columns = 4;
// Half the frame each way, to match the 2 x 2 averaging in main.
constexpr int CellWidth = video::FrameWidth / 2, CellHeight = video::FrameHeight / 2;
constexpr int Caption = 20, Gap = 8;

// Writes text in the console font at (x, y) of a width-wide image.
void caption(std::vector<uint32_t>& image, int width, int x, int y, const std::string& text) {
  // Nothing is clipped here, so the caller must leave 8 pixels per character and 16 rows inside
  // the image.
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t* rows = video::glyph_rows(uint8_t(text[i]));
    // Each glyph is 16 bytes, one per row, with the high bit as the leftmost pixel. Clear bits
    // leave the background as it was.
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 8; ++c)
        if (rows[r] & (0x80 >> c)) image[size_t(y + r) * width + x + int(i) * 8 + c] = 0xC0C0C0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: storyboard OUT.png\n");
    return 2;
  }
  // A file name prefix rather than a directory: for out.png, frame 100 goes to
  // out.png.frames-100.png.
  std::string dir = std::string(argv[1]) + ".frames";
  frontend::Options options;
  options.headless = true;
  options.program_args = {"n"};
  // Shots are added in table order, so shots[i] below belongs to Picks[i].
  for (const Pick& p : Picks)
    options.shots.push_back({p.frame, dir + "-" + std::to_string(p.frame) + ".png"});
  options.until = Picks[std::size(Picks) - 1].frame;
  if (frontend::run_headless(options) != 0) return 1;

  // Rounds up so that a partly filled last row still gets space: 24 picks give 27 / 4 = 6 rows,
  // and 25 would give 7.
  int rows = int((std::size(Picks) + Columns - 1) / Columns);
  int width = Gap + Columns * (CellWidth + Gap);
  int height = Gap + rows * (Caption + CellHeight + Gap);
  std::vector<uint32_t> sheet(size_t(width) * height, 0x202020);
  for (size_t i = 0; i < std::size(Picks); ++i) {
    const std::string& path = options.shots[i].path;
    int w, h;
    std::vector<uint32_t> frame;
    std::string error;
    if (!video::read_png(path, w, h, frame, error) || w != video::FrameWidth ||
        h != video::FrameHeight) {
      std::fprintf(stderr, "storyboard: %s\n", error.c_str());
      return 1;
    }
    std::remove(path.c_str());
    // Pick 5, for example, lands in column 1 of row 1, counting from zero.
    int x0 = Gap + int(i % Columns) * (CellWidth + Gap);
    int y0 = Gap + int(i / Columns) * (Caption + CellHeight + Gap);
    caption(sheet, width, x0, y0,
            "frame " + std::to_string(Picks[i].frame) + "  " + Picks[i].scene);
    for (int y = 0; y < CellHeight; ++y)
      for (int x = 0; x < CellWidth; ++x) {
        // Each pixel the average of a 2 x 2 block, channel by channel.
        uint32_t sum[3] = {0, 0, 0};
        // Channels are summed apart so that a carry can't spill into the next colour; a sum
        // reaches at most 4 * 255 = 1020.
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) {
            uint32_t p = frame[size_t(2 * y + dy) * w + 2 * x + dx];
            sum[0] += p >> 16 & 0xFF;
            sum[1] += p >> 8 & 0xFF;
            sum[2] += p & 0xFF;
          }
        // The picture starts Caption rows below the cell's top, leaving the text strip clear.
        sheet[size_t(y0 + Caption + y) * width + x0 + x] =
            (sum[0] / 4) << 16 | (sum[1] / 4) << 8 | sum[2] / 4;
      }
  }
  std::string error;
  if (!video::write_png(argv[1], sheet.data(), width, height, error)) {
    std::fprintf(stderr, "storyboard: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
