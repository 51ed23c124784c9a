// The binary layout of the recorder's MP4 files, read the same way by the
// playback engine, the player module, the card generator and the readout.
//
// A recording starts with a 24-byte file type box (major brand "mp42",
// compatible brands "mp42" and "isom") directly followed by the media data box.
// A front recording ends with a top-level "udat" box, the user-data area:
//
//   udat  size (32-bit big-endian, header included), "udat"
//     TIME or RTCD box: 4 bytes per sample (little-endian milliseconds)
//     GPSI box:         100 bytes per sample (zero-terminated NMEA sentence)
//     SENS box:         16 bytes per sample (float X, Y, Z little-endian,
//                       event byte at 13)
//
// The area is found by searching the file's tail for its tag, never by walking
// the boxes from the start, and every inner box is checked against the bytes
// actually copied out of the file (the area's own size field is not trusted:
// recorders write 0 or too small a value there).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>

namespace kv {

inline constexpr uint32_t kTimeRecordSize = 4;
inline constexpr uint32_t kGpsRecordSize = 100;
inline constexpr uint32_t kSensorRecordSize = 16;
inline constexpr size_t kSensorEventOffset = 13;

using GpsRecord = std::array<char, kGpsRecordSize>;
using SensorRecord = std::array<uint8_t, kSensorRecordSize>;

namespace mp4 {

inline constexpr size_t kBoxHeaderSize = 8;

// --- Header -----------------------------------------------------------------------

// Bytes of a file's start that headerMatches() looks at.
inline constexpr size_t kHeaderCheckSize = 32;
// True when the first kHeaderCheckSize bytes are the recorder's header.
bool headerMatches(const uint8_t* header);

// --- Box walk ---------------------------------------------------------------------

struct Box {
    uint64_t start = 0;  // offset of the size field
    uint32_t header = 0; // 8, or 16 with a 64-bit size
    uint64_t size = 0;   // whole box, header included
    std::array<char, 4> type{};
    bool is(const char* tag) const;
};

// The box whose header starts at `at`, within [at, end): a 64-bit size when the
// size field is 1, "to the end" when it is 0. None when the header does not fit
// or the box is smaller than its header or reaches past `end`.
std::optional<Box> boxAt(const uint8_t* data, uint64_t at, uint64_t end);

// --- User-data tail search ------------------------------------------------------

// The search reads at most this many bytes of the tail.
inline constexpr uint64_t kUserDataWindow = 468016;
// Files shorter than this have no user-data area to search.
inline constexpr uint64_t kMinSearchedFileSize = 1023;

struct TailWindow {
    uint64_t offset = 0;  // where the read starts
    uint64_t request = 0; // bytes asked for; the file holds one byte less from offset
};
// The part of a file of `fileSize` bytes that is searched; none when the file
// is too short. With n = fileSize + 1 the window is 468016 bytes when
// n > 468032, else n / 2, and starts at n - window.
std::optional<TailWindow> userDataWindow(uint64_t fileSize);

// Offset of the user-data area (its size field, four bytes before the first
// "udat" tag) in the bytes read from the tail. A tag within the first four
// bytes has no size field there and is skipped.
std::optional<size_t> findUserDataArea(const uint8_t* tail, size_t length);

enum class TailStatus {
    Found,
    TooShort,    // below kMinSearchedFileSize
    ReadFailed,  // the size, the positioning or the read failed
    NothingRead, // the read returned no byte
    NoTag,       // no "udat" tag in the window
    NoMemory,
};

// The tail of an open file and where its user-data area starts in it; the area
// runs to the end of the bytes read.
struct UserDataTail {
    TailStatus status = TailStatus::ReadFailed;
    std::unique_ptr<uint8_t[]> bytes;
    size_t length = 0;     // bytes read
    size_t areaOffset = 0; // valid when Found
    const uint8_t* area() const { return bytes.get() + areaOffset; }
    size_t areaLength() const { return length - areaOffset; }
};
// Reads the search window of `file` (positioned anywhere; its state is cleared
// first) and finds the user-data area in it.
UserDataTail readUserDataTail(std::istream& file);

// --- User-data area ---------------------------------------------------------------

enum class AreaStatus {
    Ok,
    BadTimeTag,   // first inner tag neither "TIME" nor "RTCD"
    BadGpsTag,    // second inner tag not "GPSI"
    BadSensorTag, // third inner tag not "SENS"
    BoxOverrun,   // a box smaller than its header, or reaching past the copied bytes
};

struct AreaBox {
    uint32_t size = 0; // from the file, header included
    std::array<char, 4> tag{};
    size_t payload = 0; // offset of the first record in the area
    uint32_t payloadSize() const { return size - uint32_t(kBoxHeaderSize); }
};

struct UserDataArea {
    AreaStatus status = AreaStatus::BoxOverrun;
    uint32_t size = 0; // the area's size field, as written (not trusted)
    std::array<char, 4> tag{};
    AreaBox time, gps, sensor;
    // Samples whose records are present in all three boxes.
    uint32_t completeSamples() const;
};

// Reads the three inner boxes of the area that starts at `area` (its size
// field) and of which `length` bytes were copied. Each box must lie wholly
// within the copied bytes.
UserDataArea parseUserDataArea(const uint8_t* area, size_t length);

// --- Records ------------------------------------------------------------------------

struct SensorReading {
    float x = 0, y = 0, z = 0; // acceleration along the three axes, in g
    uint8_t event = 0;
};
SensorReading decodeSensorRecord(const uint8_t* record);
SensorRecord encodeSensorRecord(const SensorReading& reading);

} // namespace mp4
} // namespace kv
