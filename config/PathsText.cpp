/*
 * Converts the settings panel's folders and channel flags to and from a "?"-separated text, and
 * shapes folder strings for display and storage. parsePathsText starts from the given defaults and
 * overwrites only fields whose closing "?" is found, so the output of buildPathsText, which ends
 * every field with "?", reads back whole. Folders go through escapeField and unescapeField, and
 * flags are written as "1" or "0".
 */
#include "config/PathsText.h"

#include "config/FieldText.h"

#include <charconv>

namespace kv {

PathsSettings defaultPaths(const std::string& tempFolder, const std::string& driveRoot) {
    PathsSettings p;
    p.captureFolder = tempFolder;
    p.copyFolder = tempFolder;
    p.settingsFolder = driveRoot + "Setup/";
    return p;
}

PathsSettings parsePathsText(const std::string& text, const PathsSettings& defaults) {
    PathsSettings p = defaults;
    size_t begin = 0;
    // The seven fields come in a fixed order: capture folder, its two flags, copy folder, its two
    // flags, settings folder. A text such as "C:/a/?1?" stops after field 1, so captureRear and
    // everything after it keep their defaults.
    for (int field = 0; field < 7; ++field) {
        const size_t end = text.find('?', begin);
        if (end == std::string::npos) {
            break;
        }
        const std::string value = unescapeField(text.substr(begin, end - begin));
        int number = 0;
        // This is parsed for every field but used only by the flag cases. A field that does not
        // start with a digit or '-' leaves number at 0, so "yes" reads as false.
        std::from_chars(value.data(), value.data() + value.size(), number);
        switch (field) {
        case 0:
            p.captureFolder = value.empty() ? defaults.captureFolder : value;
            break;
        case 1:
            p.captureFront = number != 0;
            break;
        case 2:
            p.captureRear = number != 0;
            break;
        case 3:
            p.copyFolder = value.empty() ? defaults.copyFolder : value;
            break;
        case 4:
            p.copyFront = number != 0;
            break;
        case 5:
            p.copyRear = number != 0;
            break;
        case 6:
            p.settingsFolder = value.empty() ? defaults.settingsFolder : value;
            break;
        }
        begin = end + 1;
    }
    return p;
}

std::string buildPathsText(const PathsSettings& p) {
    auto flag = [](bool f) { return f ? std::string("1") : std::string("0"); };
    return escapeField(p.captureFolder) + "?" + flag(p.captureFront) + "?" + flag(p.captureRear) +
           "?" + escapeField(p.copyFolder) + "?" + flag(p.copyFront) + "?" + flag(p.copyRear) +
           "?" + escapeField(p.settingsFolder) + "?";
}

std::string shownFolderText(const std::string& folder) {
    // Count characters by their lead bytes; continuation bytes are 10xxxxxx.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < folder.size(); ++i) {
        if ((static_cast<unsigned char>(folder[i]) & 0xC0) == 0x80) {
            continue;
        }
        // This is reached on the lead byte of the 14th character when the limit is 13. The result
        // keeps the bytes of the first 13 characters and adds "...".
        if (characters == kShownFolderLength) {
            return folder.substr(0, i) + "...";
        }
        ++characters;
    }
    // A folder of exactly 13 characters leaves the loop with the count at the limit, so it also
    // gets "..." appended.
    return characters == kShownFolderLength ? folder + "..." : folder;
}

std::string chosenFolder(const std::string& chosen, const std::string& current) {
    if (chosen.empty()) {
        return current;
    }
    return chosen.back() == '/' ? chosen : chosen + "/";
}

} // namespace kv
