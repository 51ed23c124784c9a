// The notifications that capturing and copying end with. The numbers are
// those of the notification popup's table.
#pragma once

namespace kv {

enum class ExportNotice : int {
    None = 0,            // nothing to show
    CaptureComplete = 1, // "Capture is complete."
    CopyComplete = 2,    // "File copy is complete."
    NothingLoaded = 6,   // "Play is possible only when."
    CheckPath = 7,       // "ERROR : Check the file path."
    FileMissing = 8,     // "ERROR : Can't find the file."
    RearUnavailable = 9, // "ERROR : REAR file available."
    SelectChannel = 11,  // "  Select the video channel."
};

} // namespace kv
