/*
 * Splits the viewer's stored configuration text into a ViewerConfiguration and builds the text
 * back. parseConfiguration walks up to nine "?"-terminated fields in a fixed order and unescapes
 * the four free-text fields. Everything after the ninth "?" goes unparsed into pathsText.
 * buildConfiguration writes the same fields in the same order, so its output splits back at the
 * same places.
 */
#include "config/ViewerConfiguration.h"

#include "config/FieldText.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace kv {

namespace {

// Decimal integer from the leading part of a text (0 when there is none).
int leadingInt(const std::string& text) {
    size_t start = 0;
    // Blanks and a '+' are skipped by hand because std::from_chars accepts neither. " 12abc" gives
    // 12, while "x" or "" gives 0 because value keeps its initial 0.
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) {
        ++start;
    }
    if (start < text.size() && text[start] == '+') {
        ++start;
    }
    int value = 0;
    std::from_chars(text.data() + start, text.data() + text.size(), value);
    return value;
}

template <size_t N> void copyInto(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    // The field is zero-filled first and at most N - 1 bytes are copied, so the last byte always
    // stays 0. For example, a 30-byte vehicle number copied into the 24-byte field keeps 23 bytes.
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

} // namespace

ViewerConfiguration parseConfiguration(const std::string& text, const std::string& driveRoot) {
    ViewerConfiguration c;
    // Only an empty text gets the first-run values. A non-empty text that holds no field ends the
    // loop at once and leaves every member at the struct's defaults.
    if (text.empty()) {
        c.record.sensitivityLevel = 2;
        c.record.timeZoneIndex = 21;
        c.cardFolder = driveRoot;
        c.eventFolder = driveRoot + "EventMovie/";
        return c;
    }
    // Field 0 ends at the first "?" after the first character; each further
    // field runs to the next "?". A field without its "?" ends the split.
    size_t begin = 0;
    for (int field = 0; field <= 9; ++field) {
        if (field == 9) {
            // Field 9 is reached only after the ninth "?" was found, so pathsText stays nullopt
            // for shorter texts. It is an empty string when the text ends right after that "?".
            c.pathsText = text.substr(begin);
            break;
        }
        // With "?3?..." field 0 is "?3", and leadingInt reads 0 from it, because '?' is neither a
        // blank nor a digit.
        const size_t end = text.find('?', field == 0 ? 1 : begin);
        if (end == std::string::npos) {
            break;
        }
        // Fields are taken whole: a folder cut to a fixed length would name
        // another folder. The record's own fields are cut to their widths.
        const std::string stored = text.substr(begin, end - begin);
        const std::string value = field >= 4 && field <= 7 ? unescapeField(stored) : stored;
        switch (field) {
        case 0:
            c.record.sensitivityLevel = leadingInt(value);
            break;
        case 1:
            c.record.timeZoneIndex = leadingInt(value);
            break;
        case 2:
            c.record.speedUnit = leadingInt(value);
            break;
        case 3:
            c.record.passwordUse = leadingInt(value);
            break;
        case 4:
            copyInto(c.record.password, value);
            break;
        case 5:
            copyInto(c.record.vehicleNumber, value);
            break;
        case 6:
            c.cardFolder = value;
            break;
        case 7:
            c.eventFolder = value;
            c.hasEventFolder = true;
            break;
        case 8: {
            const int volume = leadingInt(value);
            // An out-of-range volume falls back to 67, the same value a ViewerConfiguration starts
            // with. For example, 200 and -1 both give 67.
            c.volumePos = volume >= 0 && volume <= 135 ? volume : 67;
            break;
        }
        }
        begin = end + 1;
    }
    return c;
}

std::string buildConfiguration(const ViewerConfiguration& c, const std::string& cardFolderRoot) {
    const ViewerSettingsRecord& r = c.record;
    std::string text =
        std::to_string(r.sensitivityLevel) + "?" + std::to_string(r.timeZoneIndex) + "?" +
        std::to_string(r.speedUnit) + "?" + std::to_string(r.passwordUse) + "?" +
        escapeField({r.password, strnlen(r.password, sizeof r.password)}) + "?" +
        escapeField({r.vehicleNumber, strnlen(r.vehicleNumber, sizeof r.vehicleNumber)}) + "?";
    const size_t star = c.cardFolder.find('*');
    text +=
        escapeField(star != std::string::npos && star > 0 ? cardFolderRoot : c.cardFolder) + "?";
    text += escapeField(c.eventFolder) + "?";
    text += std::to_string(c.volumePos) + "?";
    text += c.pathsText.value_or("") + "?";
    return text;
}

} // namespace kv
