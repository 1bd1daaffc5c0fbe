// screen_check HOST.png SHOT.png... - DOSBox's screenshots of the DOS
// program's text page against the host's picture of the same frame, cell
// by cell (80 x 25 cells over each picture, whatever its size: the host's
// 720 x 400, a VGA's 720 x 400, a CGA's 640 x 400 with its 8 x 8 font):
//   - a cell of one colour in the host's picture is of one colour in every
//     screenshot, within FlatTolerance per channel (a cursor would draw its
//     lines there; a dim background where a bright one belongs differs by
//     85);
//   - any other cell's mean colour within GlyphTolerance of the host's (the
//     fonts differ: a CGA's 8 x 8 letters are bolder than the host's 8 x 16).
// Prints the cells that differ (at most a few) and exits with 1 when any
// does, 2 on a file that cannot be read.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "program/files/image_io.h"

namespace {

constexpr int Columns = 80, Rows = 25;
constexpr int FlatTolerance = 24, GlyphTolerance = 80;
constexpr int MostShown = 5;

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

struct CellLook {
  int mean[3];
  bool flat;  // one colour throughout
};

CellLook look(const Picture& p, int row, int column) {
  int x0 = column * p.width / Columns, x1 = (column + 1) * p.width / Columns;
  int y0 = row * p.height / Rows, y1 = (row + 1) * p.height / Rows;
  long sum[3] = {0, 0, 0};
  long n = 0;
  uint32_t first = p.pixels[std::size_t(y0 * p.width + x0)];
  bool flat = true;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++n) {
      uint32_t v = p.pixels[std::size_t(y * p.width + x)];
      flat = flat && v == first;
      for (int c = 0; c < 3; ++c) sum[c] += v >> (16 - 8 * c) & 0xFF;
    }
  CellLook l{};
  for (int c = 0; c < 3; ++c) l.mean[c] = int(sum[c] / n);
  l.flat = flat;
  return l;
}

bool read(const char* path, Picture& p) {
  std::string error;
  if (video::read_png(path, p.width, p.height, p.pixels, error)) return true;
  std::fprintf(stderr, "screen_check: %s\n", error.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: screen_check HOST.png SHOT.png...\n");
    return 2;
  }
  Picture host;
  if (!read(argv[1], host)) return 2;
  int wrong = 0;
  for (int i = 2; i < argc; ++i) {
    Picture shot;
    if (!read(argv[i], shot)) return 2;
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Columns; ++c) {
        CellLook want = look(host, r, c), got = look(shot, r, c);
        int worst = 0;
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(want.mean[k] - got.mean[k]));
        bool ok = want.flat ? got.flat && worst <= FlatTolerance : worst <= GlyphTolerance;
        if (ok) continue;
        if (++wrong <= MostShown)
          std::printf("%s: cell %d,%d: %02X%02X%02X%s, the host's %02X%02X%02X%s\n", argv[i], r, c,
                      got.mean[0], got.mean[1], got.mean[2], got.flat ? "" : " (not flat)",
                      want.mean[0], want.mean[1], want.mean[2], want.flat ? " (flat)" : "");
      }
  }
  if (wrong) {
    std::printf("%d cells differ\n", wrong);
    return 1;
  }
  std::printf("every cell as the host's in %d screenshots\n", argc - 2);
  return 0;
}
