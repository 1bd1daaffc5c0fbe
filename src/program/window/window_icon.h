// window_icon.h - the window's icon: the same as the desktop entry's (the
// sun over the horizon of the closing picture), 64 x 64 pixels,
// 0xAARRGGBB, row by row from the top left.  Written by tools/icons with
// the desktop's icons (cmake/install.cmake).
#pragma once

#include <cstdint>

constexpr int WindowIconSize = 64;
extern const uint32_t WindowIcon[WindowIconSize * WindowIconSize];
