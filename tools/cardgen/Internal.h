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
    int crf;
    std::string creationTime; // ISO 8601
    ColourTags colourTags = ColourTags::None;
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
