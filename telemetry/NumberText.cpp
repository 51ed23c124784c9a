#include "telemetry/NumberText.h"

#include <array>
#include <charconv>

namespace kv {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Skips leading white space and one sign; tells whether the sign was "-".
std::string_view unsign(std::string_view text, bool& negative) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) {
        ++i;
    }
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    return text.substr(i);
}

} // namespace

double leadingDouble(std::string_view text) {
    bool negative = false;
    const std::string_view rest = unsign(text, negative);
    if (rest.empty() || rest.front() == '+' || rest.front() == '-') {
        return 0.0;
    }
    double value = 0.0;
    const auto result = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    // Numbers beyond the range of a double read as 0 (strtod would give an
    // extreme value); no telemetry field comes near that range.
    if (result.ec != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

int leadingInt(std::string_view text) {
    bool negative = false;
    const std::string_view rest = unsign(text, negative);
    if (rest.empty() || rest.front() == '+' || rest.front() == '-') {
        return 0;
    }
    long long value = 0;
    const auto result = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (result.ec != std::errc() || value > 2147483647LL) {
        return 0;
    }
    return static_cast<int>(negative ? -value : value);
}

std::string fixedText(double value, int decimals) {
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) {
        return {};
    }
    return std::string(buffer.data(), result.ptr);
}

} // namespace kv
