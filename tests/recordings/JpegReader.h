// Reads JPEG files back with libjpeg, for checking the encoder's output.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kv::test {

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path);

struct DecodedJpeg {
    bool ok = false;
    std::string error;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // rows top-down, 3 bytes a pixel
};
DecodedJpeg decodeJpeg(const std::vector<std::uint8_t>& file);

// The quantised coefficients as stored in the file, in natural (row-major)
// order, 64 per block, blocks row by row; DC values are absolute.
struct JpegCoefficients {
    bool ok = false;
    std::string error;
    int width = 0;
    int height = 0;
    std::array<int, 3> blocksWide{};
    std::array<int, 3> blocksHigh{};
    std::array<std::vector<std::int16_t>, 3> blocks;
    // The quantisation table of each component, natural order.
    std::array<std::array<std::uint16_t, 64>, 3> quant{};
};
JpegCoefficients readCoefficients(const std::vector<std::uint8_t>& file);

} // namespace kv::test
