// Writes a card folder the way the recorder does: Movie/ and EventMovie/ with
// front/rear MP4 pairs (drf0_/drf1_YYYYMMDD_HHMMSS.mp4) carrying telemetry in a
// trailing udat box, and Setup/ruredozi_setup.ini.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace kv::cardgen {

// Ways to break one recording on purpose, for tests.
enum class Broken {
    Truncated,      // front file ends after the media data: no movie box, no udat
    NoUdat,         // front file without the udat box
    WrongBrand,     // front file's major brand is "isom" instead of "mp42"
    RearWrongBrand, // rear file's compatible brand "isom" replaced by "avc1"
    UdatOverrun,    // the GPSI box inside udat claims more bytes than udat holds
    Front1024,      // front file cut to exactly 1024 bytes
    Rear1024,       // rear file cut to exactly 1024 bytes
};

// How the TIME records of the udat box count. The recorder writes milliseconds
// from the recording's start; the others are what other recorders write.
enum class TimeRecords {
    Milliseconds, // milliseconds from the recording's start
    TimeOfDay,    // milliseconds since midnight UTC: they start far from 0
    Seconds,      // whole seconds from the recording's start
    None,         // an empty TIME box: no time records at all
};

// The colour tags the H.264 streams carry (the picture bytes stay the same).
enum class ColourTags {
    None,          // untagged, read as BT.601 limited range
    Bt709,         // BT.709, limited range
    FullRange,     // BT.601, full range
    Bt709FullRange // BT.709, full range
};

// What the pictures show.
enum class Footage {
    Flat,   // flat colour fields with a few moving shapes: tiny files, cheap to decode
    Camera, // a textured road scene in motion with sensor noise, encoded the way cameras
            // write: H.264 High profile at a camera's bit rate, a key frame every second
};

// The bit rates cameras write, in bit/s: the front at 1920 x 1080, the rear at
// 1280 x 720, both at 30 frames per second. Camera footage of other sizes and
// rates gets the same bits per pixel unless a bit rate is given.
inline constexpr int64_t kFrontCameraBitRate = 12'000'000;
inline constexpr int64_t kRearCameraBitRate = 6'000'000;

struct CardOptions {
    std::filesystem::path outDir;
    int normalCount = 6;
    int eventCount = 0;
    int seconds = 60;
    int width = 640;
    int height = 480;
    // Rear picture size; 0 x 0 = the front's.
    int rearWidth = 0;
    int rearHeight = 0;
    int fps = 30;
    int samplesPerSecond = 1;
    // Indices (in recording order, normal and event together) of recordings that get no rear file.
    std::vector<int> frontOnly;
    // UTC start of the first recording, "YYYYMMDD_HHMMSS".
    std::string start = "20240315_093000";
    double startLatitude = 37.431572;
    double startLongitude = 127.169215;
    // The i-th entry breaks the i-th recording (in recording order).
    std::vector<Broken> broken;
    TimeRecords timeRecords = TimeRecords::Milliseconds;
    ColourTags colourTags = ColourTags::None;
    // Every RMC record is followed by a GGA record of the same time and sensor values.
    bool otherSentences = false;
    Footage footage = Footage::Flat;
    // B-frames between reference frames (0 = none).
    int bFrames = 0;
    // Bit rates of camera footage in bit/s; 0 = the camera's for the picture size
    // (see kFrontCameraBitRate). Flat footage is encoded at constant quality.
    int64_t frontBitRate = 0;
    int64_t rearBitRate = 0;
    // Encoder threads per channel are always 1; this many channels are encoded at once
    // (the front and rear of a recording count as two).
    int parallel = 2;
};

// One telemetry sample as written into the udat box.
struct Sample {
    uint32_t timeMs = 0;          // TIME record as written (see TimeRecords)
    std::string rmc;              // GPSI record text: "$GPRMC,...*CS" (or "$GPGGA,...*CS")
    float gx = 0, gy = 0, gz = 1; // SENS record
    char event = 'A';             // SENS byte 13
    // The values the sentence encodes, for checks.
    bool fix = false;
    double latitude = 0, longitude = 0, speedKmh = 0, course = 0;
};

struct Recording {
    std::filesystem::path front;
    std::filesystem::path rear; // empty when the recording has no rear file
    bool event = false;
    std::string stamp; // "YYYYMMDD_HHMMSS", UTC of sample 0
    std::vector<Sample> samples;
};

struct Card {
    std::filesystem::path root;
    std::vector<Recording> recordings; // in recording (time) order
};

class CardError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Makes the whole card; throws CardError on bad options or a write failure.
Card generateCard(const CardOptions& options);

// The drive's telemetry alone (no files): what generateCard writes into each front file.
std::vector<Recording> planCard(const CardOptions& options);

// Frame marks: the frame number is drawn as a barcode of kBarcodeBits cells
// across the bottom 1/16 of every picture (white = 1, black = 0, least
// significant bit on the left). Reads it back from a luma plane of any size.
inline constexpr int kBarcodeBits = 16;
int readFrameNumber(const uint8_t* luma, int lumaStride, int width, int height);
// The same from a BGRX picture (as the player module delivers frames).
int readFrameNumberBgrx(const uint8_t* bgrx, int stride, int width, int height);

std::string brokenName(Broken b);
bool parseBroken(const std::string& name, Broken& out);
// "ms", "time-of-day", "seconds", "none".
bool parseTimeRecords(const std::string& name, TimeRecords& out);
// "none", "bt709", "full", "bt709-full".
bool parseColourTags(const std::string& name, ColourTags& out);
// "flat", "camera".
bool parseFootage(const std::string& name, Footage& out);

// The bit rate camera footage of a channel is encoded at: the asked one, or the
// camera's for the picture size and frame rate.
int64_t cameraBitRate(const CardOptions& options, bool rear);

} // namespace kv::cardgen
