// page.h - what the browser machine asks of the page that runs it: the two
// functions the WebAssembly module imports (module "env").
#pragma once

#include "machines/browser/browser.h"
#include "machines/browser/pictures.h"

namespace browser {

// Hands control back to the page until it calls the module again: the
// module's stack is saved (Binaryen's Asyncify) and the call the page made
// returns; the page resumes it later, and this returns then.  The machine
// checks again, after it returns, what it was waiting for.
__attribute__((import_module("env"), import_name("lumo_idle"))) void page_idle(Idle why);

// A finished picture has been kept: the console as the timer starts, the
// picture after each pass of the main loop, the show's last picture (kept
// before the shutdown's mode set).  The page may read and render it then
// (the tests do, in virtual time); it stays kept until 128 newer ones are.
__attribute__((import_module("env"), import_name("lumo_picture"))) void page_picture(
    const Picture* picture);

}  // namespace browser
