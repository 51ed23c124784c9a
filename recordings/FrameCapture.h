// Frame capture: the frames on screen are copied when the user presses
// capture, and written later, front and/or rear, as 640 x 480 JPEG files named
// after the recording and the play position.
#pragma once

#include "recordings/ExportNotices.h"
#include "recordings/JpegEncoder.h"
#include "recordings/RecordingNames.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Copies of the front and rear frames (640 x 480 BGRX, as the player module
// delivers them) and the capture file name of the front channel.
class CurrentFrames {
public:
    // Takes copies of the frames on screen. `rearFrame` is copied only when
    // `channelCount` is 2. Refused, with the earlier copies kept, when there is
    // no recording (empty path or a path without the channel tag), no frame
    // yet, or a frame size other than 640 x 480 x 4 bytes.
    ExportNotice take(const void* frontFrame, const void* rearFrame, std::uint32_t frameSize,
                      int channelCount, std::string_view currentPath, std::uint32_t playSeconds);

    bool hasFrame(Channel channel) const { return !frame(channel).empty(); }
    const std::vector<std::uint8_t>& frame(Channel channel) const {
        return channel == Channel::Front ? front_ : rear_;
    }
    // The front channel's capture file name ("" before the first take).
    const std::string& fileName() const { return fileName_; }
    // The file name for `channel` ("drf1_" in place of "drf0_" for the rear).
    std::string fileName(Channel channel) const;

private:
    std::vector<std::uint8_t> front_;
    std::vector<std::uint8_t> rear_;
    std::string fileName_;
};

// The 24-bit bitmap of a 640 x 480 BGRX frame as the display would hand it
// over: the header words and the rows bottom-up in blue, green, red.
struct CaptureBitmap {
    JpegEncoder::BitmapHeader header{};
    std::vector<std::uint8_t> pixels;
};
CaptureBitmap bitmapOfFrame(const std::vector<std::uint8_t>& bgrx);

// Writes one channel's frame into `captureFolder` (an existing file of the
// same name is replaced). True when the whole file was written.
bool captureChannel(const CurrentFrames& frames, Channel channel, const std::string& captureFolder);

// The capture page's action: the chosen channels, front first. Returns the
// notification to show: 9 when the rear is chosen but only the front channel
// is available, 11 when no channel is chosen, 6 before any frame was taken,
// 1 when every chosen capture was written, otherwise 7.
ExportNotice captureChosenChannels(const CurrentFrames& frames, const std::string& captureFolder,
                                   bool front, bool rear, int channelsAvailable);

} // namespace kv
