// sprites.cpp - the two 8x8 sprites ORed over the column bars.
//
// Attribute bytes row by row from the top left; 00h is transparent (ORing
// it changes nothing).
#include "data/data.h"

namespace {

constexpr uint8_t F = 0xBB;  // light cyan on light cyan
constexpr uint8_t S = 0xFF;  // white on white

}  // namespace

// A small human figure: head, shoulders, arms spread, legs apart.
// clang-format off
extern const uint8_t FigureSprite[64] = {
    0, 0, 0, F, F, 0, 0, 0,
    0, 0, F, F, F, F, 0, 0,
    0, 0, 0, F, F, 0, 0, 0,
    F, F, F, F, F, F, F, F,
    0, 0, F, F, F, F, 0, 0,
    0, 0, F, 0, 0, F, 0, 0,
    0, 0, F, 0, 0, F, 0, 0,
    0, F, F, 0, 0, F, F, 0,
};
// clang-format on

// A cross-hair with an open centre.
// clang-format off
extern const uint8_t SightSprite[64] = {
    0, 0, 0, S, S, 0, 0, 0,
    0, 0, 0, S, S, 0, 0, 0,
    0, 0, 0, S, S, 0, 0, 0,
    S, S, S, 0, 0, S, S, S,
    S, S, S, 0, 0, S, S, S,
    0, 0, 0, S, S, 0, 0, 0,
    0, 0, 0, S, S, 0, 0, 0,
    0, 0, 0, S, S, 0, 0, 0,
};
// clang-format on
