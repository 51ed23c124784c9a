// The recorder's naming rules. Everything the viewer knows about a recording
// comes from its full path: which channel it holds, its rear companion, the
// day it was recorded and whether it is an event recording.
//
// A front recording is named "drf0_YYYYMMDD....mp4"; its rear companion lies
// in the same folder under the same name with "drf1_" in place of "drf0_".
// All searches are case-sensitive and the first occurrence counts. The channel
// tag is searched for in the file name only (the text after the last "/"), so
// a folder whose name happens to contain "drf0" never moves the tag, the rear
// companion or the date label out of the file name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

inline constexpr std::string_view kFrontTag = "drf0_";
inline constexpr std::string_view kRearTag = "drf1_";
// The file open panel locates its "Date" and "File Name" columns by this
// shorter tag; everything else uses kFrontTag.
inline constexpr std::string_view kPanelTag = "drf0";
inline constexpr std::string_view kEventMark = "EventMovie";
inline constexpr std::string_view kRecordingExtension = ".mp4";
// Number of date characters (YYYYMMDD) that follow kFrontTag.
inline constexpr std::size_t kDateDigits = 8;

enum class TagKind {
    Front, // "drf0_": playlist, title, loading, copy, capture
    Panel, // "drf0": the file open panel's columns
};

enum class Channel { Front, Rear };

// Index into `path` of the first tag inside the file name, or nothing.
std::optional<std::size_t> tagPosition(std::string_view path, TagKind kind = TagKind::Front);

// `frontPath` with "drf1_" in place of its tag; nothing when it has no tag.
std::optional<std::string> rearCompanionPath(std::string_view frontPath);

// "YYYY.MM.DD" from the eight characters after the tag. Empty when the path
// has no tag or fewer than eight characters follow it, so callers never read
// past the end of a short name.
std::string dateLabel(std::string_view path, TagKind kind = TagKind::Front);

// The text from the tag to the end of the path. A path without a tag shows
// its file name instead.
std::string_view displayName(std::string_view path, TagKind kind = TagKind::Front);

// True when "EventMovie" occurs in the path at an index above 0.
bool isEventRecording(std::string_view path);

// "copy_" + display name without its last four characters + ".mp4"; for the
// rear channel with "drf1_" in place of the display name's "drf0_". Nothing
// when the path has no tag.
std::optional<std::string> copyFileName(std::string_view frontPath, Channel channel);

// Display name without its last four characters + "_" + four digits of the
// play position + ".jpg"; the digits are s / 600, (s / 60) % 10, (s % 60) / 10
// and s % 10 (from 100 minutes on the first number has more digits). For the
// rear channel with "drf1_" in place of "drf0_". Nothing when the path has no
// tag.
std::optional<std::string> captureFileName(std::string_view frontPath, Channel channel,
                                           std::uint32_t playSeconds);

// A card folder as stored: the chosen folder with exactly one trailing "/".
// A mount point's own path (the drive root) gets its "/" too, and "/" stays
// "/". An empty choice stays empty.
std::string normalizeCardFolder(std::string_view chosenFolder);

} // namespace kv
