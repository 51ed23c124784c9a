/*
 * Prints text as one prefixed line on stderr, bounded by its length rather than a terminator.
 */
#include "module/Log.h"

#include <cstdio>

namespace vidplay2 {

void logLine(std::string_view text) {
    std::fprintf(stderr, "vidplay2: %.*s\n", int(text.size()), text.data());
}

} // namespace vidplay2
