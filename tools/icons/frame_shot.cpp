// frame_shot FRAME OUT.png - the picture of one frame of the show with its
// sound off, as `lumotuuri --headless --shot=FRAME:OUT.png n` writes it
// (the same run and the same bytes), from a tool that links no frontend:
// the window's icon is cut from it, and the window is part of the program.
// Errors: one line on standard error, status 1.  Run by the build
// (cmake/install.cmake).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "devices/pc/pc.h"
#include "devices/video/render.h"
#include "program/files/image_io.h"
#include "program/options.h"
#include "program/run/show_run.h"

namespace {

// Keeps the picture of one frame.
struct OneFrame : frontend::FrameSink {
  int wanted = 0;
  bool seen = false;
  video::Screen screen{};
  void frame(int f, const video::Screen& s) override {
    if (f != wanted) return;
    screen = s;
    seen = true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: frame_shot FRAME OUT.png\n");
    return 2;
  }
  frontend::Options options;
  options.program_args = {"n"};
  OneFrame sink;
  sink.wanted = std::atoi(argv[1]);
  options.until = sink.wanted;
  frontend::ShowRun run(options);
  run.add_sink(&sink);
  run.run();
  if (!sink.seen) {
    std::fprintf(stderr, "frame_shot: the show has no frame %s\n", argv[1]);
    return 1;
  }
  auto frame = std::make_unique<video::Frame>();
  // The blink phase at the frame's time, four ticks a frame (as --shot).
  double seconds = 4.0 * sink.wanted * 16384.0 / pc::PitClockHz;
  video::render_screen(sink.screen, video::blink_phase_at(seconds), *frame);
  std::string error;
  if (!video::write_png(argv[2], *frame, error)) {
    std::fprintf(stderr, "frame_shot: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
