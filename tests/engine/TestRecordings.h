// Small recordings written byte by byte for the user-data reader's tests: the
// recorder's file header, a media-data box, and user-data boxes wherever the
// test puts them. Files are sparse, so sizes beyond 4 GiB cost nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kvtest {

using Bytes = std::vector<uint8_t>;

struct UdatOptions {
    uint32_t samples = 3;
    std::string timeTag = "TIME";
    std::string gpsTag = "GPSI";
    std::string sensorTag = "SENS";
    std::string marker = "A"; // written into every GPS sentence, to tell boxes apart
    uint32_t padding = 0;     // extra bytes inside the user-data box after the sensor box
};

// The record contents of sample i.
std::string gpsSentence(const std::string& marker, uint32_t i);
float sensorX(uint32_t i);
float sensorY(uint32_t i);
float sensorZ(uint32_t i);
uint8_t sensorEvent(uint32_t i);
uint32_t timeMs(uint32_t i);

Bytes makeUdat(const UdatOptions& options = {});
void putBigEndian32(Bytes& bytes, size_t at, uint32_t value);

struct HeaderOptions {
    std::string ftyp = "ftyp", major = "mp42", compatible1 = "mp42", compatible2 = "isom",
                mdat = "mdat";
};

struct Piece {
    uint64_t offset;
    Bytes bytes;
};

// Writes a file of exactly `size` bytes: the header (when size allows), zeros,
// and the pieces at their offsets.
void writeRecording(const std::filesystem::path& path, uint64_t size,
                    const std::vector<Piece>& pieces, const HeaderOptions& header = {});
// A recording of `size` bytes ending in a user-data box.
void writeRecordingWithUdat(const std::filesystem::path& path, uint64_t size,
                            const UdatOptions& udat = {}, const HeaderOptions& header = {});

// A fresh folder for one test, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace kvtest
