// term_query.h - reading a terminal's answers to the start-up queries.
//
// At the start the terminal frontend sends a mode report request for
// synchronized output (DEC private mode 2026: ESC [ ? 2026 $ p) followed by
// a primary device attributes request (ESC [ c), which every terminal
// answers; the answers arrive in that order.
//
//   bool device_attributes_seen(answer)   the answer to ESC [ c (ESC [ ? ...
//                                         c) is in: nothing more will come.
//   bool synchronized_output_known(answer)
//                                         the mode report says the terminal
//                                         has mode 2026 (ESC [ ? 2026 ; n $ y
//                                         with n 1 set, 2 reset or 3 always
//                                         set; 0 unknown and 4 never).
#pragma once

#include <string>

namespace frontend {

bool device_attributes_seen(const std::string& answer);
bool synchronized_output_known(const std::string& answer);

}  // namespace frontend
