/*
 * Reads the recorder's file layout. readUserDataTail measures the stream, takes the search window
 * from userDataWindow, copies that tail and locates the first "udat" tag with findUserDataArea.
 * The caller then hands area() and areaLength() to parseUserDataArea, which checks the three inner
 * boxes in order against the copied bytes. completeSamples() then counts the records present in
 * all three boxes. boxAt parses one generic box header, and the sensor codec converts a single
 * 16-byte record.
 */
#include "common/RecordingLayout.h"

#include "common/ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kv::mp4 {

namespace {

bool tagIs(const uint8_t* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

std::array<char, 4> tagAt(const uint8_t* p) {
    std::array<char, 4> tag;
    std::memcpy(tag.data(), p, 4);
    return tag;
}

constexpr char kUserDataTag[] = "udat";
// A window above this size plus one byte is capped at kUserDataWindow.
constexpr uint64_t kUncappedWindowLimit = kUserDataWindow + 16;

} // namespace

// Offsets follow the header layout: brands at 8, 16 and 20, and the mdat tag at 28 right after the
// 24-byte ftyp box. The size fields and the minor version at 12 are not checked.
bool headerMatches(const uint8_t* h) {
    return tagIs(h + 4, "ftyp") && tagIs(h + 8, "mp42") && tagIs(h + 16, "mp42") &&
           tagIs(h + 20, "isom") && tagIs(h + 28, "mdat");
}

bool Box::is(const char* tag) const {
    return std::memcmp(type.data(), tag, 4) == 0;
}

std::optional<Box> boxAt(const uint8_t* data, uint64_t at, uint64_t end) {
    // Written as end - at so a large `at` cannot overflow an addition.
    if (at > end || end - at < kBoxHeaderSize) {
        return std::nullopt;
    }
    Box box;
    box.start = at;
    box.header = uint32_t(kBoxHeaderSize);
    box.size = bytes::bigEndian32(data + at);
    box.type = tagAt(data + at + 4);
    if (box.size == 1) {
        if (end - at < 2 * kBoxHeaderSize) {
            return std::nullopt;
        }
        box.size = bytes::bigEndian64(data + at + 8);
        box.header = uint32_t(2 * kBoxHeaderSize);
    } else if (box.size == 0) {
        box.size = end - at;
    }
    // A size below the header, such as 4, or one running past end is rejected.
    if (box.size < box.header || box.size > end - at) {
        return std::nullopt;
    }
    return box;
}

std::optional<TailWindow> userDataWindow(uint64_t fileSize) {
    // n counts one byte past the end, so reading `request` bytes from n - request
    // yields the last request - 1 bytes of the file.
    const uint64_t n = fileSize + 1;
    if (fileSize < kMinSearchedFileSize) {
        return std::nullopt;
    }
    TailWindow w;
    // For fileSize 1023, n is 1024, the request 512 and the offset 512, so 511 bytes come back.
    // For 1,000,000 the request is capped at 468016 and starts at 531985.
    w.request = n > kUncappedWindowLimit ? kUserDataWindow : n / 2;
    w.offset = n - w.request;
    return w;
}

std::optional<size_t> findUserDataArea(const uint8_t* tail, size_t length) {
    if (length < 8) {
        return std::nullopt;
    }
    const uint8_t* end = tail + length;
    // Starting at tail + 4 leaves room for the size field, and the first match wins: a tag at byte
    // 20 gives offset 16.
    const uint8_t* tag = std::search(tail + 4, end, kUserDataTag, kUserDataTag + 4);
    if (tag == end) {
        return std::nullopt;
    }
    return size_t(tag - 4 - tail);
}

UserDataTail readUserDataTail(std::istream& file) {
    UserDataTail tail;
    // Clearing first lets a stream left at end-of-file or failed be positioned again.
    file.clear();
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0) {
        tail.status = TailStatus::ReadFailed;
        return tail;
    }
    const std::optional<TailWindow> window = userDataWindow(uint64_t(size));
    if (!window) {
        tail.status = TailStatus::TooShort;
        return tail;
    }
    // nothrow turns an allocation failure into NoMemory instead of an exception.
    tail.bytes.reset(new (std::nothrow) uint8_t[window->request]);
    if (!tail.bytes) {
        tail.status = TailStatus::NoMemory;
        return tail;
    }
    file.seekg(std::streamoff(window->offset));
    if (file.fail()) {
        tail.status = TailStatus::ReadFailed;
        return tail;
    }
    file.read(reinterpret_cast<char*>(tail.bytes.get()), std::streamsize(window->request));
    // The read normally comes up one byte short and sets eof and fail; only bad() counts as an
    // error.
    if (file.bad()) {
        tail.status = TailStatus::ReadFailed;
        return tail;
    }
    tail.length = size_t(file.gcount());
    if (tail.length == 0) {
        tail.status = TailStatus::NothingRead;
        return tail;
    }
    const std::optional<size_t> area = findUserDataArea(tail.bytes.get(), tail.length);
    if (!area) {
        tail.status = TailStatus::NoTag;
        return tail;
    }
    tail.areaOffset = *area;
    tail.status = TailStatus::Found;
    return tail;
}

// Integer division drops a partial record: payloads of 40, 1000 and 150 bytes give 10, 10 and 9
// records, so 9 samples.
uint32_t UserDataArea::completeSamples() const {
    if (status != AreaStatus::Ok) {
        return 0;
    }
    return std::min({time.payloadSize() / kTimeRecordSize, gps.payloadSize() / kGpsRecordSize,
                     sensor.payloadSize() / kSensorRecordSize});
}

UserDataArea parseUserDataArea(const uint8_t* area, size_t length) {
    UserDataArea out;
    if (length < 2 * kBoxHeaderSize) {
        out.status = AreaStatus::BoxOverrun;
        return out;
    }
    out.size = bytes::bigEndian32(area);
    out.tag = tagAt(area + 4);

    struct Step {
        AreaBox* box;
        const char* tag;
        const char* altTag;
        AreaStatus badTag;
    };
    // GPSI and SENS list their tag twice so one check covers both forms.
    const Step steps[] = {{&out.time, "TIME", "RTCD", AreaStatus::BadTimeTag},
                          {&out.gps, "GPSI", "GPSI", AreaStatus::BadGpsTag},
                          {&out.sensor, "SENS", "SENS", AreaStatus::BadSensorTag}};
    // 64-bit offsets: a box size near 4 GiB must not wrap around.
    const uint64_t end = length;
    // Inner boxes begin right after the area's 8-byte header.
    uint64_t at = kBoxHeaderSize;
    for (const Step& step : steps) {
        if (at + kBoxHeaderSize > end) {
            out.status = AreaStatus::BoxOverrun;
            return out;
        }
        AreaBox& box = *step.box;
        box.size = bytes::bigEndian32(area + at);
        box.tag = tagAt(area + at + 4);
        if (!tagIs(area + at + 4, step.tag) && !tagIs(area + at + 4, step.altTag)) {
            out.status = step.badTag;
            return out;
        }
        // Rejecting sizes below 8 also makes `at` advance on every step.
        if (box.size < kBoxHeaderSize || at + box.size > end) {
            out.status = AreaStatus::BoxOverrun;
            return out;
        }
        box.payload = size_t(at + kBoxHeaderSize);
        at += box.size;
    }
    out.status = AreaStatus::Ok;
    return out;
}

// Floats sit at 0, 4 and 8 and the event byte at 13; bytes 12, 14 and 15 are not read.
SensorReading decodeSensorRecord(const uint8_t* record) {
    SensorReading r;
    r.x = bytes::littleEndianFloat(record);
    r.y = bytes::littleEndianFloat(record + 4);
    r.z = bytes::littleEndianFloat(record + 8);
    r.event = record[kSensorEventOffset];
    return r;
}

SensorRecord encodeSensorRecord(const SensorReading& reading) {
    // Zero-initialised, so the unused bytes 12, 14 and 15 are written as zero.
    SensorRecord record{};
    bytes::putLittleEndianFloat(record.data(), reading.x);
    bytes::putLittleEndianFloat(record.data() + 4, reading.y);
    bytes::putLittleEndianFloat(record.data() + 8, reading.z);
    record[kSensorEventOffset] = reading.event;
    return record;
}

} // namespace kv::mp4
