// Copying the loaded recording out as a standard MP4 file: every byte
// unchanged except the first 24, which become a plain file type box (mp42;
// mp42, isom). A copy appears under its final name only when it was written
// whole.
#pragma once

#include "recordings/ExportNotices.h"

#include <array>
#include <cstdint>
#include <string>

namespace kv {

inline constexpr std::array<std::uint8_t, 24> kCopyFileTypeBox = {
    0x00, 0x00, 0x00, 0x18, 'f', 't', 'y', 'p', 'm', 'p', '4', '2',
    0x00, 0x00, 0x00, 0x00, 'm', 'p', '4', '2', 'i', 's', 'o', 'm'};

// Copies `source` to `destination` with the file type box over its first 24
// bytes. Returns 0 on success, 8 when the source is missing, unreadable or
// shorter than the box, 7 when the destination is the source itself or cannot
// be written whole (nothing is left behind then).
ExportNotice copyWithFileTypeBox(const std::string& source, const std::string& destination);

// The copy request for the loaded recording `frontPath`: the front and/or
// rear channel into `copyFolder` as "copy_drf0_…mp4" / "copy_drf1_…mp4".
// Returns the notification to show: 2 when everything asked for was copied;
// 8 when the front file cannot be read (the rear is not attempted); 9 when the
// rear file cannot be read (a finished front copy stays); 7 when a copy cannot
// be written; 11 when no channel is asked for; 0 (nothing) when no recording
// is loaded.
ExportNotice copyRecording(const std::string& frontPath, const std::string& copyFolder, bool front,
                           bool rear);

// The copy page's check before it asks for a copy: 11 when no channel is
// chosen, 9 when the rear is chosen but only the front channel is available,
// otherwise None (the request may go).
ExportNotice copyRequestRefusal(bool front, bool rear, int channelsAvailable);

} // namespace kv
