// envelope.h - the envelope generator of one operator, shared by the
// register writes (key on and off, new rates) and the sample loop.
#pragma once

#include <cstdint>

#include "devices/opl2/opl2.h"

namespace opl2 {

// Puts o into stage s and takes that stage's rate.  Entering the decay at
// or below the sustain level goes on to the sustain at once.
void enter_stage(Operator& o, Stage s);

// Recomputes the current stage's rate after a change of the rates, the
// sustain bit, the sustain level or the key scale offset.
void refresh_envelope(Operator& o);

// Moves the envelope of o at sample count t; called only on samples where
// (t & o.rate_mask) == 0.
void envelope_tick(Operator& o, uint32_t t);

}  // namespace opl2
