// strips.h - the moving sparkle rectangles that several scenes sweep over a
// picture, as rows of a table.
//
// A sweep runs a sparkle_reveal on every frame from first to last inclusive.
// A sideways sweep keeps its rows and moves right by 2 columns a frame; an
// upward wipe keeps its columns and moves up by one row a frame.
#pragma once

#include <cstdint>

struct SidewaysSweep {
  int16_t first, last;    // local frames
  uint8_t row, rows;      // the rows it covers
  int16_t origin;         // column = 2 * (f - origin)
  uint8_t columns, mask;  // strip width and the random bits it may add
};

struct UpwardWipe {
  int16_t first, last;            // local frames
  int16_t origin;                 // start row = origin - f
  uint8_t rows, column, columns;  // strip height and the columns it covers
  uint8_t mask;
};

// Runs, in table order, the sweeps and wipes whose frame range holds f.
void run_sweeps(const SidewaysSweep* sweeps, uint8_t count, int16_t f);
void run_wipes(const UpwardWipe* wipes, uint8_t count, int16_t f);
