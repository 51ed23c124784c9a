// The module's diagnostics: one line of plain text on standard error, marked
// as the module's.
#pragma once

#include <string_view>

namespace vidplay2 {

void logLine(std::string_view text);

} // namespace vidplay2
