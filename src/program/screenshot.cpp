// screenshot.cpp - the picture on screen into a PNG file.
#include "program/screenshot.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "devices/video/render.h"
#include "player/player.h"
#include "program/files/image_io.h"

namespace frontend {

std::string screenshot_name(int frame) {
  double t = player::frame_seconds(frame);
  long hundredths = long(std::floor(t * 100.0));
  char name[64];
  std::snprintf(name, sizeof name, "lumotuuri-%ldm%02ld.%02lds-frame%d.png", hundredths / 6000,
                hundredths / 100 % 60, hundredths % 100, frame);
  return name;
}

bool save_screenshot(const video::Screen& screen, int frame, std::string& line) {
  auto picture = std::make_unique<video::Frame>();
  video::render_screen(screen, video::blink_phase_at(player::frame_seconds(frame)), *picture);
  std::string name = screenshot_name(frame);
  if (!video::write_png(name, *picture, line)) return false;
  line = "wrote " + name;
  return true;
}

}  // namespace frontend
