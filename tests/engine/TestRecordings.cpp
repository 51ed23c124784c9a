/*
 * Builds test recordings byte by byte. The per-sample helpers give fixed values for sample i, and
 * makeUdat lays them out as three tagged, size-prefixed boxes inside one user-data box.
 * writeRecording makes a zero-filled file of the exact size, writes a 32-byte header clipped to
 * that size, then writes each piece at its offset. writeRecordingWithUdat places the user-data box
 * so that it ends exactly at the end of the file. TempFolder gives each test its own folder under
 * the framework's temp directory and removes it in the destructor.
 */
#include "tests/engine/TestRecordings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace kvtest {

namespace fs = std::filesystem;

// The sentence ends in the marker, "*" and the decimal index, so samples and boxes differ in text:
// marker "A" with i 2 ends in ",A*2".
std::string gpsSentence(const std::string& marker, uint32_t i) {
    return "$GPRMC,093000.00,A,3725.894,N,12710.152,E,1.5,90.0,150324,,," + marker + "*" +
           std::to_string(i);
}
// These values stay exact in float for small i, which lets tests compare them with EXPECT_EQ; i 3
// gives 3.25, -1.5 and 1.375.
float sensorX(uint32_t i) {
    return 0.25f + float(i);
}
float sensorY(uint32_t i) {
    return -0.5f * float(i);
}
float sensorZ(uint32_t i) {
    return 1.0f + float(i) / 8;
}
// Even samples get 'A' and odd ones get 'E'.
uint8_t sensorEvent(uint32_t i) {
    return i % 2 ? 'E' : 'A';
}
// Sample 2 gives 2007.
uint32_t timeMs(uint32_t i) {
    return 1000 * i + 7;
}

// Writes most significant byte first over four bytes that must already exist, so at + 4 must not
// exceed the size.
void putBigEndian32(Bytes& bytes, size_t at, uint32_t value) {
    bytes[at] = uint8_t(value >> 24);
    bytes[at + 1] = uint8_t(value >> 16);
    bytes[at + 2] = uint8_t(value >> 8);
    bytes[at + 3] = uint8_t(value);
}

namespace {

// Box layout: a 4-byte big-endian size that counts the 8-byte header, then the first four chars of
// tag (it needs at least four), then the payload. A time box for 3 samples has 12 payload bytes
// and size 20.
void appendBox(Bytes& out, const std::string& tag, const Bytes& payload) {
    const size_t at = out.size();
    out.resize(at + 8);
    putBigEndian32(out, at, uint32_t(payload.size() + 8));
    std::memcpy(&out[at + 4], tag.data(), 4);
    out.insert(out.end(), payload.begin(), payload.end());
}

void appendLittle(Bytes& out, const void* value, size_t size) {
    const auto* p = static_cast<const uint8_t*>(value);
    out.insert(out.end(), p, p + size); // the test machines are little-endian
}

} // namespace

Bytes makeUdat(const UdatOptions& o) {
    Bytes times, gps, sensors;
    // Per sample: a 4-byte time, a 100-byte zero-filled GPS record whose text is cut at 99 so a
    // terminating zero remains, and 16 sensor bytes holding three floats with the event at byte
    // 13.
    for (uint32_t i = 0; i < o.samples; ++i) {
        const uint32_t t = timeMs(i);
        appendLittle(times, &t, 4);
        Bytes record(100, 0);
        const std::string text = gpsSentence(o.marker, i);
        std::memcpy(record.data(), text.data(), std::min<size_t>(text.size(), 99));
        gps.insert(gps.end(), record.begin(), record.end());
        const float xyz[3] = {sensorX(i), sensorY(i), sensorZ(i)};
        appendLittle(sensors, xyz, 12);
        const uint8_t tail[4] = {0, sensorEvent(i), 0, 0};
        appendLittle(sensors, tail, 4);
    }
    Bytes inner;
    appendBox(inner, o.timeTag, times);
    appendBox(inner, o.gpsTag, gps);
    appendBox(inner, o.sensorTag, sensors);
    // Padding lies inside the user-data box after the sensor box and counts in its size.
    inner.resize(inner.size() + o.padding, 0);
    Bytes udat;
    appendBox(udat, "udat", inner);
    return udat;
}

void writeRecording(const fs::path& path, uint64_t size, const std::vector<Piece>& pieces,
                    const HeaderOptions& h) {
    {
        // Create and truncate first, because an fstream opened with in|out does not create a
        // missing file.
        std::ofstream create(path, std::ios::binary | std::ios::trunc);
        if (!create) {
            throw std::runtime_error("cannot create " + path.string());
        }
    }
    // Extends the file with zeros to the exact size, which may be above 4 GiB.
    fs::resize_file(path, size);
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    Bytes header(32, 0);
    // The first box is 24 bytes with bytes 12-15 left zero. At 24 comes the media-data header,
    // whose size covers the rest of the file clamped to 32 bits: size 1000 gives 976. Files under
    // 32 bytes get only their first size header bytes.
    putBigEndian32(header, 0, 24);
    std::memcpy(&header[4], h.ftyp.data(), 4);
    std::memcpy(&header[8], h.major.data(), 4);
    std::memcpy(&header[16], h.compatible1.data(), 4);
    std::memcpy(&header[20], h.compatible2.data(), 4);
    putBigEndian32(header, 24, uint32_t(std::min<uint64_t>(size - 24, 0xFFFFFFFFu)));
    std::memcpy(&header[28], h.mdat.data(), 4);
    file.write(reinterpret_cast<const char*>(header.data()),
               std::streamsize(std::min<uint64_t>(size, header.size())));
    // Pieces are written in order, so a later piece overwrites the header or an earlier piece
    // where they overlap.
    for (const Piece& piece : pieces) {
        file.seekp(std::streamoff(piece.offset));
        file.write(reinterpret_cast<const char*>(piece.bytes.data()),
                   std::streamsize(piece.bytes.size()));
    }
    if (!file.flush()) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

void writeRecordingWithUdat(const fs::path& path, uint64_t size, const UdatOptions& udat,
                            const HeaderOptions& header) {
    Bytes box = makeUdat(udat);
    // Offset size - box.size() makes the box the last bytes of the file.
    writeRecording(path, size, {{size - box.size(), std::move(box)}}, header);
}

TempFolder::TempFolder() {
    // The counter is shared by every TempFolder in the process, and the pid keeps test processes
    // that run in parallel apart.
    static std::atomic<int> counter{0};
    path_ = fs::path(testing::TempDir()) /
            ("kvengine-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(path_);
}

TempFolder::~TempFolder() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

} // namespace kvtest
