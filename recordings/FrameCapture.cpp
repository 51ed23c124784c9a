/*
 * Captures the frames on screen and later writes the chosen channels as JPEG files. take copies
 * the front frame, the rear frame only for two-channel playback, and the capture file name; it
 * refuses and keeps the earlier copies when any of these is missing or the wrong size.
 * captureChosenChannels checks the user's choice and then calls captureChannel for each channel.
 * captureChannel turns the copied frame into a bottom-up 24-bit bitmap with bitmapOfFrame, hands
 * it to JpegEncoder and saves it under the channel's file name.
 */
#include "recordings/FrameCapture.h"

#include "engine/ModuleInterface.h"

#include <filesystem>

namespace kv {

namespace {

constexpr std::uint32_t kBitmapInfoSize = 40;
// Low 16 bits hold the plane count 1, high 16 bits the bit count 24, packed as one header word.
constexpr std::uint32_t kPlanesAndBitCount = 1u | (24u << 16);
constexpr std::size_t kFrameBytesPerPixel = 4;

} // namespace

ExportNotice CurrentFrames::take(const void* frontFrame, const void* rearFrame,
                                 std::uint32_t frameSize, int channelCount,
                                 std::string_view currentPath, std::uint32_t playSeconds) {
    // The name is derived first, so a path that yields no name is refused before any copy is
    // touched.
    const auto name = captureFileName(currentPath, Channel::Front, playSeconds);
    if (!name || frontFrame == nullptr || frameSize != kFrameSize) {
        return ExportNotice::NothingLoaded;
    }
    const auto* front = static_cast<const std::uint8_t*>(frontFrame);
    front_.assign(front, front + frameSize);
    if (channelCount == 2 && rearFrame != nullptr) {
        const auto* rear = static_cast<const std::uint8_t*>(rearFrame);
        rear_.assign(rear, rear + frameSize);
    } else {
        // Single-channel playback has no rear picture; never keep one from an
        // earlier recording.
        rear_.clear();
    }
    fileName_ = *name;
    return ExportNotice::None;
}

// The rear name swaps only the first kFrontTag for kRearTag. When the tag is absent, the rear name
// equals the front name.
std::string CurrentFrames::fileName(Channel channel) const {
    if (channel == Channel::Front || fileName_.empty()) {
        return fileName_;
    }
    std::string name = fileName_;
    const auto tag = name.find(kFrontTag);
    if (tag != std::string::npos) {
        name.replace(tag, kFrontTag.size(), kRearTag);
    }
    return name;
}

// Returns an empty bitmap when the frame is not exactly kFrameSize bytes, for example a cleared
// rear copy.
CaptureBitmap bitmapOfFrame(const std::vector<std::uint8_t>& bgrx) {
    CaptureBitmap bitmap;
    if (bgrx.size() != kFrameSize) {
        return bitmap;
    }
    const std::uint32_t width = kFrameWidth;
    const std::uint32_t height = kFrameHeight;
    // Padding bytes at row ends stay 0 from the assign below.
    const std::size_t stride = JpegEncoder::rowStride(width);
    bitmap.header = {kBitmapInfoSize,
                     width,
                     height,
                     kPlanesAndBitCount,
                     0,
                     static_cast<std::uint32_t>(stride * height),
                     0,
                     0,
                     0,
                     0,
                     0};
    bitmap.pixels.assign(stride * height, 0);
    for (std::uint32_t row = 0; row < height; ++row) {
        // Output row 0 reads input row height-1, so the rows come out bottom-up. The fourth byte
        // of each input pixel is dropped.
        const std::uint8_t* in =
            bgrx.data() + std::size_t(height - 1 - row) * width * kFrameBytesPerPixel;
        std::uint8_t* out = bitmap.pixels.data() + row * stride;
        for (std::uint32_t x = 0; x < width; ++x) {
            out[x * 3] = in[x * kFrameBytesPerPixel];
            out[x * 3 + 1] = in[x * kFrameBytesPerPixel + 1];
            out[x * 3 + 2] = in[x * kFrameBytesPerPixel + 2];
        }
    }
    return bitmap;
}

bool captureChannel(const CurrentFrames& frames, Channel channel,
                    const std::string& captureFolder) {
    const CaptureBitmap bitmap = bitmapOfFrame(frames.frame(channel));
    // Empty pixels mean the channel has no usable frame.
    if (bitmap.pixels.empty() || captureFolder.empty()) {
        return false;
    }
    JpegEncoder encoder;
    if (encoder.SetImage(bitmap.header, bitmap.pixels.data(), bitmap.pixels.size()) != 1) {
        return false;
    }
    const std::filesystem::path target =
        std::filesystem::path(captureFolder) / frames.fileName(channel);
    return encoder.SaveJpeg(target.string()) == 1;
}

ExportNotice captureChosenChannels(const CurrentFrames& frames, const std::string& captureFolder,
                                   bool front, bool rear, int channelsAvailable) {
    if (channelsAvailable == 1 && rear) {
        return ExportNotice::RearUnavailable;
    }
    // The checks run in this order, so a rear choice on a single-channel recording is reported
    // before a missing frame is.
    if (!front && !rear) {
        return ExportNotice::SelectChannel;
    }
    if (!frames.hasFrame(Channel::Front)) {
        return ExportNotice::NothingLoaded;
    }
    bool allWritten = true;
    if (front) {
        // captureChannel comes before && so that the rear is still attempted after the front
        // fails.
        allWritten = captureChannel(frames, Channel::Front, captureFolder) && allWritten;
    }
    if (rear) {
        allWritten = captureChannel(frames, Channel::Rear, captureFolder) && allWritten;
    }
    return allWritten ? ExportNotice::CaptureComplete : ExportNotice::CheckPath;
}

} // namespace kv
