// image.h - the bytes of LUMO.COM inside the Linux program, so that
// `lumotuuri --export-dos=DIR` can hand a user the DOS program.  Generated
// at build time from build/dos/LUMO.COM (image.cmake); a build made with
// LUMO_DOS=OFF has none (size 0).  Hosted code only: the DOS program
// itself never sees this header.
#pragma once

#include <cstddef>
#include <cstdint>

extern const uint8_t DosImage[];
extern const size_t DosImageSize;
