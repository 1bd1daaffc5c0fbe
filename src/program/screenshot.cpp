// screenshot.cpp - the picture on screen into a PNG file.
#include "program/screenshot.h"

#include <memory>

#include "devices/video/render.h"
#include "player/player.h"
#include "program/files/image_io.h"

namespace frontend {

// Draws the screen with the blink phase worked out from the frame number, not the clock, and names
// the PNG from that same number.
bool save_screenshot(const video::Screen& screen, int frame, std::string& line) {
  auto picture = std::make_unique<video::Frame>();
  video::render_screen(screen, video::blink_phase_at(player::frame_seconds(frame)), *picture);
  std::string name = player::screenshot_name(frame);
  // A failed write returns before line is overwritten, so write_png's reason stays in it.
  if (!video::write_png(name, *picture, line)) return false;
  line = "wrote " + name;
  return true;
}

}  // namespace frontend
