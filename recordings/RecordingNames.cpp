/*
 * Derives every recording name from the position of a channel tag in the file-name part of a path.
 * The date, display, rear, copy and capture names all start at that index, and a path without the
 * tag yields nothing or an empty result.
 */
#include "recordings/RecordingNames.h"

namespace kv {

namespace {

std::size_t fileNameStart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    // With no slash, the whole path is the file name.
    return slash == std::string_view::npos ? 0 : slash + 1;
}

std::string_view tagText(TagKind kind) {
    return kind == TagKind::Panel ? kPanelTag : kFrontTag;
}

// Display name without its extension (last four characters), with the rear
// tag when asked for. The display name starts with "drf0_", so it is longer
// than four characters.
std::optional<std::string> baseName(std::string_view frontPath, Channel channel) {
    const auto tag = tagPosition(frontPath, TagKind::Front);
    if (!tag) {
        return std::nullopt;
    }
    const std::string_view display = frontPath.substr(*tag);
    // The last four characters are dropped whatever they are.
    std::string base(display.substr(0, display.size() - kRecordingExtension.size()));
    if (channel == Channel::Rear) {
        // The display name starts with "drf0_", so its first five characters are swapped for
        // "drf1_".
        base.replace(0, kRearTag.size(), kRearTag);
    }
    return base;
}

} // namespace

std::optional<std::size_t> tagPosition(std::string_view path, TagKind kind) {
    // The search starts at the file name, so a tag in a folder name is never found.
    const std::size_t position = path.find(tagText(kind), fileNameStart(path));
    if (position == std::string_view::npos) {
        return std::nullopt;
    }
    return position;
}

std::optional<std::string> rearCompanionPath(std::string_view frontPath) {
    const auto tag = tagPosition(frontPath, TagKind::Front);
    if (!tag) {
        return std::nullopt;
    }
    std::string rear(frontPath);
    // Only the first tag is replaced; the folder part is copied unchanged.
    rear.replace(*tag, kRearTag.size(), kRearTag);
    return rear;
}

std::string dateLabel(std::string_view path, TagKind kind) {
    const auto tag = tagPosition(path, kind);
    // The date follows "drf0_" in both cases: the panel's shorter tag is
    // followed by the underscore in every recorder name.
    const std::size_t first = tag ? *tag + kFrontTag.size() : 0;
    // Eight characters must follow the five-character "drf0_", or the result is empty, so the
    // substr calls below never run short.
    if (!tag || path.size() < first + kDateDigits) {
        return {};
    }
    const std::string_view date = path.substr(first, kDateDigits);
    std::string label;
    label.reserve(kDateDigits + 2);
    // The eight characters "YYYYMMDD" become "YYYY.MM.DD" by slicing at offsets 0, 4 and 6.
    label.append(date.substr(0, 4)).append(".").append(date.substr(4, 2)).append(".");
    label.append(date.substr(6, 2));
    return label;
}

std::string_view displayName(std::string_view path, TagKind kind) {
    const auto tag = tagPosition(path, kind);
    return path.substr(tag ? *tag : fileNameStart(path));
}

bool isEventRecording(std::string_view path) {
    const std::size_t position = path.find(kEventMark);
    // A match at index 0 is rejected, so only a path with something before "EventMovie" counts.
    return position != std::string_view::npos && position > 0;
}

std::optional<std::string> copyFileName(std::string_view frontPath, Channel channel) {
    auto base = baseName(frontPath, channel);
    if (!base) {
        return std::nullopt;
    }
    return "copy_" + *base + std::string(kRecordingExtension);
}

std::optional<std::string> captureFileName(std::string_view frontPath, Channel channel,
                                           std::uint32_t playSeconds) {
    auto base = baseName(frontPath, channel);
    if (!base) {
        return std::nullopt;
    }
    const std::uint32_t s = playSeconds;
    // For example, s = 754 gives 1, 12 % 10 = 2, 34 / 10 = 3 and 4, so the name ends in
    // "_1234.jpg", that is 12:34.
    return *base + "_" + std::to_string(s / 600) + std::to_string((s / 60) % 10) +
           std::to_string((s % 60) / 10) + std::to_string(s % 10) + ".jpg";
}

std::string normalizeCardFolder(std::string_view chosenFolder) {
    std::string folder(chosenFolder);
    // An empty choice stays empty, and "/" already ends in "/" and is left alone.
    if (!folder.empty() && folder.back() != '/') {
        folder.push_back('/');
    }
    return folder;
}

} // namespace kv
