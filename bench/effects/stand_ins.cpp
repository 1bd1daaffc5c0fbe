// stand_ins.cpp - the canvas and a silent console for the benchmarks.
#include "boundary/machine.h"
#include "screen/text_screen.h"

uint8_t EffectCanvas[CanvasCells];
int16_t canvas_top;

void dos_print(const char*) {}
