#include "tests/effects/fakes.h"

#include "boundary/machine.h"
#include "screen/text_screen.h"

namespace fakes {
std::string console;
}

uint8_t EffectCanvas[CanvasCells];
int16_t canvas_top;

void dos_print(const char* text) { fakes::console += text; }
