/*
 * Formats the text commands sent to the player module. It also provides the float and integer
 * conversions their numbers need, which clamp instead of overflowing.
 */
#include "engine/CommandText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace kv {

std::string fixed2(float value) {
    char text[64];
    // std::to_chars ignores the locale, so the separator is always '.'. The 64 bytes are enough
    // for any float in fixed notation: the largest float has 39 integer digits, plus the sign, the
    // point and two decimals.
    const auto result =
        std::to_chars(text, text + sizeof text, double(value), std::chars_format::fixed, 2);
    return std::string(text, result.ptr);
}

std::string valueCommand(const char* word, float value, const char* suffix) {
    return std::string(word) + " " + fixed2(value) + suffix;
}

namespace {

// A path inside the load command's double quotes.
void appendQuotedPath(std::string& text, const char* path) {
    text += '"';
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '\\') {
            text += '/';
        } else if (*p == '"') {
            text += "\\\"";
        } else {
            text += *p;
        }
    }
    text += '"';
}

} // namespace

bool buildLoadCommand(const char* frontFile, const char* rearFile, std::string& command) {
    if (frontFile == nullptr) {
        return false;
    }
    std::string text = "mvox_loadfile ";
    appendQuotedPath(text, frontFile);
    text += ' ';
    appendQuotedPath(text, rearFile != nullptr ? rearFile : "");
    command = std::move(text);
    return true;
}

int32_t truncateToInt32(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    const double t = std::trunc(double(value));
    // The comparisons use the truncated double, which represents both int32 limits exactly. So
    // 3e9f gives INT32_MAX, and -2.5f gives -2.
    if (t <= double(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    if (t >= double(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    return int32_t(t);
}

int32_t saturatingAdd(int32_t a, int32_t b) {
    // The sum is formed in 64 bits, where it cannot overflow, and is then clamped. INT32_MAX + 1
    // therefore stays INT32_MAX.
    const int64_t sum = int64_t(a) + int64_t(b);
    return int32_t(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

} // namespace kv
