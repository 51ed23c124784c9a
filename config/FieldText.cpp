/*
 * Escapes '?' and '%' as "%3F" and "%25" for storage in '?'-separated texts and turns exactly
 * those two sequences back on reading.
 */
#include "config/FieldText.h"

namespace kv {

namespace {

constexpr std::string_view kEscapedQuestionMark = "%3F";
constexpr std::string_view kEscapedPercent = "%25";

} // namespace

std::string escapeField(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (c == '?') {
            escaped += kEscapedQuestionMark;
        } else if (c == '%') {
            escaped += kEscapedPercent;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string unescapeField(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    // Prefixes are tested left to right, so "%253F", the escape of a literal "%3F", reads back as
    // "%3F" and not as "%?".
    while (!text.empty()) {
        if (text.starts_with(kEscapedQuestionMark)) {
            plain += '?';
            text.remove_prefix(kEscapedQuestionMark.size());
        } else if (text.starts_with(kEscapedPercent)) {
            plain += '%';
            text.remove_prefix(kEscapedPercent.size());
        } else {
            plain += text.front();
            text.remove_prefix(1);
        }
    }
    return plain;
}

} // namespace kv
