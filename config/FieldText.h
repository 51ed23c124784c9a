// Free text inside the "?"-separated stored texts (the viewer configuration
// and the paths text). A "?" in a text (legal in a folder name) would end its
// field early and shift every later one, so it is stored as "%3F", and the
// "%" itself as "%25". Reading turns exactly these two sequences back and
// leaves every other character alone, so texts stored before they were
// escaped read as they did (unless one held "%3F" or "%25" literally).
#pragma once

#include <string>
#include <string_view>

namespace kv {

std::string escapeField(std::string_view text);
std::string unescapeField(std::string_view text);

} // namespace kv
