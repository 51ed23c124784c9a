// Built with -ffp-contract=off and without fast-math (see CMakeLists.txt): the
// float arithmetic below must round after every operation in the order
// written, so that every build gives the same bytes.
#include "recordings/JpegEncoder.h"

#include "common/AtomicFile.h"

#include <algorithm>
#include <cstring>

namespace kv {

namespace {

constexpr int kBlock = 8;
constexpr int kBlockSize = kBlock * kBlock;
constexpr int kComponents = 3;
// Subtracted after colour conversion, so samples 0..255 become -128..127. The zero padding is then
// mid-grey.
constexpr int kLevelShift = 128;

// Natural (row-major) index of each zigzag position.
constexpr std::array<std::uint8_t, kBlockSize> kZigzag = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Quantisation tables in zigzag order. Table 0 is the usual luminance table
// with positions 22, 42 and 43 holding 36, 66 and 57.
constexpr std::array<std::uint8_t, kBlockSize> kLumaQuant = {
    16, 11, 12,  14,  12,  10, 16, 14,  13,  14,  18,  17,  16, 19,  24,  40,
    26, 24, 22,  22,  24,  49, 36, 37,  29,  40,  58,  51,  61, 60,  57,  51,
    56, 55, 64,  72,  92,  78, 64, 68,  87,  69,  66,  57,  80, 109, 81,  87,
    95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99};
// Table 1, used for both chroma components.
constexpr std::array<std::uint8_t, kBlockSize> kChromaQuant = {
    17, 18, 18, 24, 21, 24, 47, 26, 26, 47, 99, 66, 56, 66, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// The standard Huffman tables: code counts per length 1..16, then symbols.
constexpr std::uint8_t kDcLumaBits[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
// Code counts 0+3+9×1 = 12, one code for each entry of kDcValues, the same as the luminance DC
// counts 1+5+6×1.
constexpr std::uint8_t kDcChromaBits[16] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
constexpr std::uint8_t kDcValues[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// The counts add up to 162, the length of kAcLumaValues. The chroma counts below also add up to
// 162.
constexpr std::uint8_t kAcLumaBits[16] = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
constexpr std::uint8_t kAcLumaValues[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
    0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52,
    0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25,
    0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45,
    0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64,
    0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
    0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6,
    0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3,
    0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8,
    0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};
constexpr std::uint8_t kAcChromaBits[16] = {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77};
constexpr std::uint8_t kAcChromaValues[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
    0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33,
    0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18,
    0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44,
    0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63,
    0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
    0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
    0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4,
    0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca,
    0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7,
    0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

// classAndId keeps the DHT class in its high nibble (0 DC, 1 AC) and the table id in its low
// nibble.
struct HuffmanTableData {
    std::uint8_t classAndId;
    const std::uint8_t* bits;
    const std::uint8_t* values;
    std::size_t valueCount;
};
// In the order of the DHT segment and of JpegEncoder::huffman_.
const HuffmanTableData kHuffmanTableDatas[4] = {
    {0x00, kDcLumaBits, kDcValues, sizeof kDcValues},
    {0x10, kAcLumaBits, kAcLumaValues, sizeof kAcLumaValues},
    {0x01, kDcChromaBits, kDcValues, sizeof kDcValues},
    {0x11, kAcChromaBits, kAcChromaValues, sizeof kAcChromaValues},
};
// Indices into huffman_, which buildHuffmanTables fills in the order of kHuffmanTableDatas.
constexpr int kDcLuma = 0, kAcLuma = 1, kDcChroma = 2, kAcChroma = 3;
// AC symbol for run 15, size 0: it stands for sixteen zero coefficients.
constexpr std::uint8_t kZeroRun16 = 0xF0;
constexpr std::uint8_t kEndOfBlock = 0x00;

// cos((2x + 1)u pi / 16) to four decimals, row x, column u.
constexpr float kCos[kBlock][kBlock] = {
    {1.0000f, 0.9808f, 0.9239f, 0.8315f, 0.7071f, 0.5556f, 0.3827f, 0.1951f},
    {1.0000f, 0.8315f, 0.3827f, -0.1951f, -0.7071f, -0.9808f, -0.9239f, -0.5556f},
    {1.0000f, 0.5556f, -0.3827f, -0.9808f, -0.7071f, 0.1951f, 0.9239f, 0.8315f},
    {1.0000f, 0.1951f, -0.9239f, -0.5556f, 0.7071f, 0.8315f, -0.3827f, -0.9808f},
    {1.0000f, -0.1951f, -0.9239f, 0.5556f, 0.7071f, -0.8315f, -0.3827f, 0.9808f},
    {1.0000f, -0.5556f, -0.3827f, 0.9808f, -0.7071f, -0.1951f, 0.9239f, -0.8315f},
    {1.0000f, -0.8315f, 0.3827f, 0.1951f, -0.7071f, 0.9808f, -0.9239f, 0.5556f},
    {1.0000f, -0.9808f, 0.9239f, -0.8315f, 0.7071f, -0.5556f, 0.3827f, -0.1951f},
};
// Applied for frequency 0 in both directions, together with the 0.25 factor in transformBlock.
constexpr float kC0 = 0.7071f; // C(0); C(k) = 1 for k > 0

// Four floats, one lane per output frequency u; each lane rounds exactly as the
// scalar expression would.
typedef float Lanes __attribute__((vector_size(16)));
// The eight frequencies u are handled as two halves of four lanes.
constexpr int kLanes = 4;

// Rounds up to a multiple of 8: 480 stays 480, 481 becomes 488.
std::uint32_t paddedSide(std::uint32_t side) {
    return (side + kBlock - 1) / kBlock * kBlock;
}

// Dividing byteCount instead of multiplying stride by height avoids overflow. For width 640 the
// stride is 1920, and 921600/1920 = 480 rows.
bool sizeAccepted(std::uint32_t width, std::uint32_t height, std::size_t byteCount) {
    return width > 0 && height > 0 && width <= JpegEncoder::kMaxSide &&
           height <= JpegEncoder::kMaxSide && byteCount / JpegEncoder::rowStride(width) >= height;
}

// Counts the bits of |value|: 0 gives 0, 5 and -5 give 3.
int sizeCategory(int value) {
    unsigned magnitude = static_cast<unsigned>(value < 0 ? -value : value);
    int bits = 0;
    while (magnitude != 0) {
        ++bits;
        magnitude >>= 1;
    }
    return bits;
}

std::uint8_t clampToByte(float value) {
    // Truncation toward zero after clamping to 0..255.
    return static_cast<std::uint8_t>(static_cast<int>(std::clamp(value, 0.0f, 255.0f)));
}

void putMarker(std::vector<std::uint8_t>& out, std::uint8_t marker) {
    out.push_back(0xFF);
    out.push_back(marker);
}

void putWord(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// Each segment length counts its own two length bytes: DQT 2+1+64, DHT 2 + 4×17 + 348 = 418, SOF0
// 2+1+4+1+3×3 = 17, SOS 2+1+3×2+3 = 12.
void putHeaders(std::vector<std::uint8_t>& out, std::uint32_t width, std::uint32_t height) {
    putMarker(out, 0xD8); // SOI
    for (std::uint8_t id = 0; id < 2; ++id) {
        putMarker(out, 0xDB); // DQT
        putWord(out, 2 + 1 + kBlockSize);
        out.push_back(id);
        const auto& table = id == 0 ? kLumaQuant : kChromaQuant;
        out.insert(out.end(), table.begin(), table.end());
    }
    putMarker(out, 0xC4); // DHT
    std::size_t length = 2;
    for (const HuffmanTableData& data : kHuffmanTableDatas) {
        length += 1 + 16 + data.valueCount;
    }
    putWord(out, static_cast<std::uint32_t>(length));
    for (const HuffmanTableData& data : kHuffmanTableDatas) {
        out.push_back(data.classAndId);
        out.insert(out.end(), data.bits, data.bits + 16);
        out.insert(out.end(), data.values, data.values + data.valueCount);
    }
    putMarker(out, 0xC0); // SOF0
    putWord(out, 17);
    out.push_back(8);
    // SOF0 carries the true size, height before width, so a decoder drops the padding blocks.
    putWord(out, height);
    putWord(out, width);
    out.push_back(kComponents);
    for (std::uint8_t id = 1; id <= kComponents; ++id) {
        out.push_back(id);
        // Sampling 1×1 for every component gives full-resolution chroma. The next byte picks
        // quantisation table 0 for Y and 1 for Cb and Cr.
        out.push_back(0x11);
        out.push_back(id == 1 ? 0 : 1);
    }
    putMarker(out, 0xDA); // SOS
    putWord(out, 12);
    out.push_back(kComponents);
    for (std::uint8_t id = 1; id <= kComponents; ++id) {
        out.push_back(id);
        // DC and AC Huffman tables 0 for Y and 1 for chroma, in the huffman_ order.
        out.push_back(id == 1 ? 0x00 : 0x11);
    }
    // Spectral selection 0..63 and approximation 0, as baseline coding requires.
    out.push_back(0);
    out.push_back(kBlockSize - 1);
    out.push_back(0);
}

// Forward DCT of one block straight from its definition, then zigzag order and
// truncating quantisation. `samples` is the block's top-left sample in a plane
// `stride` samples wide.
void transformBlock(const std::int16_t* samples, std::size_t stride,
                    const std::array<std::uint8_t, kBlockSize>& quant, std::int16_t* out) {
    // s(y, x) * cos(x, u) for every u: the first factor of each product.
    Lanes rowProducts[kBlock][kBlock][kBlock / kLanes];
    // First pass: each sample is multiplied by its four cosines per half. The products are kept so
    // the second pass adds them in a fixed order.
    for (int y = 0; y < kBlock; ++y) {
        for (int x = 0; x < kBlock; ++x) {
            const float s = samples[y * stride + x];
            for (int half = 0; half < kBlock / kLanes; ++half) {
                Lanes cosines;
                std::memcpy(&cosines, &kCos[x][half * kLanes], sizeof cosines);
                rowProducts[y][x][half] = s * cosines;
            }
        }
    }
    std::int16_t natural[kBlockSize];
    for (int v = 0; v < kBlock; ++v) {
        for (int half = 0; half < kBlock / kLanes; ++half) {
            Lanes sum = {0.0f, 0.0f, 0.0f, 0.0f};
            for (int y = 0; y < kBlock; ++y) {
                const float cy = kCos[y][v];
                for (int x = 0; x < kBlock; ++x) {
                    // Adds over y and then x in the same order for every lane, so each sum rounds
                    // the same way on every build.
                    sum += rowProducts[y][x][half] * cy;
                }
            }
            for (int lane = 0; lane < kLanes; ++lane) {
                const int u = half * kLanes + lane;
                const float cu = u == 0 ? kC0 : 1.0f;
                const float cv = v == 0 ? kC0 : 1.0f;
                const float value = 0.25f * cu * cv * sum[lane];
                // Truncated toward zero, like the later quantisation.
                natural[v * kBlock + u] = static_cast<std::int16_t>(static_cast<int>(value));
            }
        }
    }
    for (int k = 0; k < kBlockSize; ++k) {
        // Integer division also truncates toward zero: -17/16 gives -1, 17/16 gives 1.
        out[k] = static_cast<std::int16_t>(natural[kZigzag[k]] / quant[k]);
    }
}

} // namespace

// Only rowStride(width)×height bytes are copied; any extra bytes in byteCount are ignored.
int JpegEncoder::SetImage(const BitmapHeader& header, const std::uint8_t* pixels,
                          std::size_t byteCount) {
    const std::uint32_t width = header[kWidthWord];
    const std::uint32_t height = header[kHeightWord];
    if (pixels == nullptr || !sizeAccepted(width, height, byteCount)) {
        return 0;
    }
    header_ = header;
    pixels_.assign(pixels, pixels + rowStride(width) * height);
    return 1;
}

void JpegEncoder::FlipRows() {
    const std::size_t stride = rowStride(header_[kWidthWord]);
    const std::size_t rows = stride == 0 ? 0 : pixels_.size() / stride;
    // Stops at the middle, so an odd middle row stays in place. With 3 rows only rows 0 and 2
    // swap.
    for (std::size_t top = 0, bottom = rows; top + 1 < bottom; ++top) {
        --bottom;
        std::swap_ranges(pixels_.begin() + top * stride, pixels_.begin() + (top + 1) * stride,
                         pixels_.begin() + bottom * stride);
    }
}

int JpegEncoder::SaveJpeg(const std::string& path) {
    if (pixels_.empty()) {
        return 0;
    }
    // Flips the stored rows in place, so they stay top-down after this call.
    FlipRows();
    return Encode(path, header_[kWidthWord], header_[kHeightWord], pixels_.data(), pixels_.size());
}

int JpegEncoder::Encode(const std::string& path, std::uint32_t width, std::uint32_t height,
                        const std::uint8_t* pixels, std::size_t byteCount) {
    if (pixels == nullptr || !sizeAccepted(width, height, byteCount)) {
        return 0;
    }
    // Opened before encoding, so a path that cannot be opened fails without the encoding work.
    AtomicFile file(path);
    if (!file.open()) {
        return 0;
    }
    const std::vector<std::uint8_t> bytes = encodeToMemory(width, height, pixels, byteCount);
    // Returns 1 only when the write and the commit both succeed.
    return file.write(bytes.data(), bytes.size()) && file.commit() ? 1 : 0;
}

std::vector<std::uint8_t> JpegEncoder::encodeToMemory(std::uint32_t width, std::uint32_t height,
                                                      const std::uint8_t* pixels,
                                                      std::size_t byteCount) {
    std::vector<std::uint8_t> out;
    if (pixels == nullptr || !sizeAccepted(width, height, byteCount)) {
        return out;
    }
    const std::uint32_t paddedWidth = paddedSide(width);
    const std::uint32_t paddedHeight = paddedSide(height);
    putHeaders(out, width, height);
    // Rebuilt on every call from the constant tables, so the result does not depend on earlier
    // calls.
    buildHuffmanTables();

    // Colour conversion and level shift over the true area; the padding stays
    // 0, that is mid-grey.
    const std::size_t stride = rowStride(width);
    for (auto& plane : planes_) {
        plane.assign(std::size_t(paddedWidth) * paddedHeight, 0);
    }
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels + y * stride;
        const std::size_t base = std::size_t(y) * paddedWidth;
        for (std::uint32_t x = 0; x < width; ++x) {
            const float b = row[x * 3];
            const float g = row[x * 3 + 1];
            const float r = row[x * 3 + 2];
            // Black (0,0,0) gives luma 0, blue 128, red 128, stored as -128, 0, 0.
            const float luma = 0.299f * r + 0.587f * g + 0.114f * b;
            const float blue = 0.5f * b - (0.1687f * r + 0.3313f * g) + 128.0f;
            const float red = 0.5f * r - 0.4187f * g - 0.0813f * b + 128.0f;
            planes_[0][base + x] = static_cast<std::int16_t>(clampToByte(luma) - kLevelShift);
            planes_[1][base + x] = static_cast<std::int16_t>(clampToByte(blue) - kLevelShift);
            planes_[2][base + x] = static_cast<std::int16_t>(clampToByte(red) - kLevelShift);
        }
    }

    transformPlanes(paddedWidth, paddedHeight);
    scan_.clear();
    // Only a capacity estimate; scan_ grows further when needed.
    scan_.reserve(std::size_t(paddedWidth) * paddedHeight / 4);
    encodeScan(paddedWidth, paddedHeight);
    out.insert(out.end(), scan_.begin(), scan_.end());
    putMarker(out, 0xD9); // EOI
    return out;
}

// Example, DC luminance: no 1-bit codes, so the code stays 0. The 2-bit code 00 goes to symbol 0.
// Then 1<<1 gives 2, so symbols 1..5 get 010 to 110. Symbols not listed keep length 0.
void JpegEncoder::buildHuffmanTables() {
    // Codes as assigned by the standard: consecutive within a length, shifted
    // left by one for every length step.
    for (std::size_t t = 0; t < huffman_.size(); ++t) {
        HuffmanTable& table = huffman_[t];
        table.fill(HuffmanCode{});
        const HuffmanTableData& data = kHuffmanTableDatas[t];
        std::uint16_t code = 0;
        std::size_t symbol = 0;
        for (int length = 1; length <= 16; ++length) {
            for (int i = 0; i < data.bits[length - 1]; ++i) {
                table[data.values[symbol++]] = {code, static_cast<std::uint8_t>(length)};
                ++code;
            }
            code = static_cast<std::uint16_t>(code << 1);
        }
    }
}

// Replaces every block of every plane by its quantised zigzag coefficients,
// block rows top to bottom, blocks left to right.
void JpegEncoder::transformPlanes(std::uint32_t paddedWidth, std::uint32_t paddedHeight) {
    // The block is transformed in place. transformBlock reads all 64 samples before the loop below
    // overwrites them, with zigzag index k stored at row k/8, column k%8.
    std::int16_t coefficients[kBlockSize];
    for (int c = 0; c < kComponents; ++c) {
        const auto& quant = c == 0 ? kLumaQuant : kChromaQuant;
        std::int16_t* plane = planes_[c].data();
        for (std::uint32_t by = 0; by < paddedHeight; by += kBlock) {
            for (std::uint32_t bx = 0; bx < paddedWidth; bx += kBlock) {
                std::int16_t* block = plane + std::size_t(by) * paddedWidth + bx;
                transformBlock(block, paddedWidth, quant, coefficients);
                for (int k = 0; k < kBlockSize; ++k) {
                    block[(k / kBlock) * paddedWidth + k % kBlock] = coefficients[k];
                }
            }
        }
    }
}

void JpegEncoder::encodeScan(std::uint32_t paddedWidth, std::uint32_t paddedHeight) {
    partialByte_ = 0;
    bitCount_ = 0;
    // The DC predictor of each component runs on across block rows.
    int previousDc[kComponents] = {0, 0, 0};
    std::int16_t zz[kBlockSize];
    // Interleaved order: Y, Cb, Cr of one block position before the next, the component order of
    // the SOS header.
    for (std::uint32_t by = 0; by < paddedHeight; by += kBlock) {
        for (std::uint32_t bx = 0; bx < paddedWidth; bx += kBlock) {
            for (int c = 0; c < kComponents; ++c) {
                const std::int16_t* block = planes_[c].data() + std::size_t(by) * paddedWidth + bx;
                for (int k = 0; k < kBlockSize; ++k) {
                    zz[k] = block[(k / kBlock) * paddedWidth + k % kBlock];
                }
                const HuffmanTable& dcTable = huffman_[c == 0 ? kDcLuma : kDcChroma];
                const HuffmanTable& acTable = huffman_[c == 0 ? kAcLuma : kAcChroma];

                // The DC is coded as its difference from the same component's previous block,
                // starting from 0.
                const int difference = zz[0] - previousDc[c];
                previousDc[c] = zz[0];
                const int dcSize = sizeCategory(difference);
                putCode(dcTable[dcSize]);
                // A negative value is sent as value-1 in size bits. For -3 (size 2) that is -4,
                // whose low bits are 00.
                putBits(static_cast<std::uint32_t>(difference < 0 ? difference - 1 : difference),
                        dcSize);

                int run = 0;
                for (int k = 1; k < kBlockSize; ++k) {
                    const int value = zz[k];
                    if (value == 0) {
                        ++run;
                        continue;
                    }
                    // Zero-run codes are written only before a nonzero coefficient; zeros that run
                    // to the end of the block are covered by the end-of-block code.
                    for (; run >= 16; run -= 16) {
                        putCode(acTable[kZeroRun16]);
                    }
                    const int size = sizeCategory(value);
                    // Symbol = run×16 + size. Two zeros before a 5 give 0x23.
                    putCode(acTable[run * 16 + size]);
                    putBits(static_cast<std::uint32_t>(value < 0 ? value - 1 : value), size);
                    run = 0;
                }
                // When the last coefficient is nonzero, the block ends without an end-of-block
                // code.
                if (zz[kBlockSize - 1] == 0) {
                    putCode(acTable[kEndOfBlock]);
                }
            }
        }
    }
    flushBits();
}

void JpegEncoder::putCode(const HuffmanCode& code) {
    putBits(code.code, code.length);
}

// The low `count` bits of `bits`, most significant first.
void JpegEncoder::putBits(std::uint32_t bits, int count) {
    for (int i = count - 1; i >= 0; --i) {
        // Bits enter partialByte_ most significant first; a full byte goes to putByte.
        partialByte_ = static_cast<std::uint8_t>((partialByte_ << 1) | ((bits >> i) & 1u));
        if (++bitCount_ == 8) {
            putByte(partialByte_);
            partialByte_ = 0;
            bitCount_ = 0;
        }
    }
}

void JpegEncoder::putByte(std::uint8_t byte) {
    scan_.push_back(byte);
    // A 0xFF in the scan data is followed by 0x00 so a decoder does not read it as a marker.
    if (byte == 0xFF) {
        scan_.push_back(0x00);
    }
}

// Completes a partly filled byte with 0 bits.
void JpegEncoder::flushBits() {
    if (bitCount_ > 0) {
        // Shifts the remaining bits to the top; the low bits are filled with 0.
        putByte(static_cast<std::uint8_t>(partialByte_ << (8 - bitCount_)));
        partialByte_ = 0;
        bitCount_ = 0;
    }
}

} // namespace kv
