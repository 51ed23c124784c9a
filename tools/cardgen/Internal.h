// Pieces of the card generator shared between its source files.
#pragma once

#include "tools/cardgen/CardGenerator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv::cardgen {

enum class Channel { Front, Rear };

// A planar 4:2:0 picture.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> y, u, v; // strides: width, width / 2, width / 2
};

// The unchanging part of a channel's picture, made once per recording.
Picture makeBackground(Channel channel, int width, int height);
// Draws frame `index` of the channel: background, moving elements, frame barcode.
void drawFrame(const Picture& background, Channel channel, int index, Picture& out);
// Draws the frame barcode of `index` across the bottom of the picture.
void drawBarcode(int index, Picture& out);
// First row of the barcode.
int barcodeTop(int height);

struct SceneTextures;

// Camera-like pictures of one channel of one recording: a textured road in
// perspective flowing towards (front) or away from (rear) the camera, scenery
// and sky panning with the car's sway, a shaking horizon, and sensor noise drawn
// from a generator seeded by the recording index and the frame number. The
// motion runs on from one recording to the next.
class CameraScene {
public:
    CameraScene(Channel channel, int width, int height, int fps, int seconds, int recordingIndex);
    // Draws frame `index` with its barcode into `out` (sized on first use).
    void draw(int index, Picture& out) const;

private:
    Channel channel_;
    int width_, height_, fps_;
    int recordingIndex_;
    int64_t firstFrame_; // frames of the drive before this recording
    const SceneTextures& textures_;
};

// The udat box (TIME, GPSI, SENS) for the samples; without time records the
// TIME box is empty.
std::vector<uint8_t> buildUdat(const std::vector<Sample>& samples, bool timeRecords = true);

// "$GPRMC,...*CS" with the checksum of everything between '$' and '*'.
std::string withChecksum(const std::string& body);

struct EncodeRequest {
    std::string tempPath; // where libavformat writes first
    Channel channel;
    int width, height, fps, seconds;
    bool audio;
    int crf;                  // flat footage: constant quality
    std::string creationTime; // ISO 8601
    ColourTags colourTags = ColourTags::None;
    Footage footage = Footage::Flat;
    int recordingIndex = 0;
    int bFrames = 0;
    int64_t bitRate = 0; // camera footage: average and highest rate, bit/s
};
// Encodes one channel into an MP4 at request.tempPath.
void encodeChannel(const EncodeRequest& request);

// Rewrites an MP4 from libavformat into the recorder's layout: a 24-byte ftyp
// (mp42; mp42, isom), the media data box right after it, the movie box, then
// `trailer` (the udat box, or nothing). Chunk offsets are moved along.
std::vector<uint8_t> relayout(const std::vector<uint8_t>& mp4, const std::vector<uint8_t>& trailer);

// Offset of the first "udat" tag in the tail that the viewer searches, or -1.
int64_t firstUdatTagInTail(const std::vector<uint8_t>& file);

} // namespace kv::cardgen
