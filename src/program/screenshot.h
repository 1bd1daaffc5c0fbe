// screenshot.h - the player's 's': the picture on screen as a PNG file in
// the current folder, named for the moment of the show it shows.
//
//   std::string line;
//   save_screenshot(screen, frame, line);   // line: what was written, or why not
//
// The picture is the one --shot makes of that frame (720 x 400 with its
// pixels' shape in the file, the blink phase of the frame's time), and the
// file is written whole or not at all (files::write_file).  Its name is
// player::screenshot_name's (the time and the frame), as the page names its
// download.
#pragma once

#include <string>

#include "devices/video/screen.h"

namespace frontend {

// Writes the PNG; true with "wrote NAME" in line, false with the reason.
bool save_screenshot(const video::Screen& screen, int frame, std::string& line);

}  // namespace frontend
