// The JPEG encoder: exact bytes for a picture worked out by hand, the tables
// against the standard's, and libjpeg reading the files back.
#include "recordings/JpegEncoder.h"
#include "tests/recordings/JpegReader.h"
#include "tests/recordings/TempCard.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <jpeglib.h>

#include <cmath>
#include <csignal>
#include <numbers>
#include <sys/resource.h>
#include <unistd.h>

namespace kv {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// ITU-T T.81 Annex K, Table K.1 (luminance) and Table K.2 (chrominance), in
// natural order as the standard prints them.
constexpr int kTableK1[64] = {16,  11,  10,  16,  24, 40, 51,  61,  12,  12,  14,  19,  26,
                              58,  60,  55,  14,  13, 16, 24,  40,  57,  69,  56,  14,  17,
                              22,  29,  51,  87,  80, 62, 18,  22,  37,  56,  68,  109, 103,
                              77,  24,  35,  55,  64, 81, 104, 113, 92,  49,  64,  78,  87,
                              103, 121, 120, 101, 72, 92, 95,  98,  112, 100, 103, 99};
// The chrominance table in natural row-major order. Every entry outside the top-left corner is 99.
constexpr int kTableK2[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                              24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                              99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                              99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Annex K.3: BITS (codes of each length 1..16) and HUFFVAL of the four tables.
const Bytes kDcLumaBits = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
// BITS lists the count of codes of each length from 1 to 16, so its entries add up to the number
// of values: 0 + 3 + nine 1s = 12, the length of `kDcValues`. The luminance DC list adds up to 12
// as well.
const Bytes kDcChromaBits = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
const Bytes kDcValues = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// 0 + 2 + 1 + 3 + 3 + 2 + 4 + 3 + 5 + 5 + 4 + 4 + 0 + 0 + 1 + 125 = 162 codes, the length of
// `kAcLumaValues`. The chrominance list below also adds up to 162.
const Bytes kAcLumaBits = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
const Bytes kAcChromaBits = {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77};
// AC symbols (run << 4 | size) in code order, as the standard lists them.
const Bytes kAcLumaValues = {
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
const Bytes kAcChromaValues = {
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

// Zigzag order built by walking the anti-diagonals: natural index of each
// zigzag position.
std::array<int, 64> zigzagOrder() {
    // Each anti-diagonal `d = row + col` runs from 0 to 14. Entries that fall outside the 8 x 8
    // block are skipped, so exactly 64 positions are filled.
    std::array<int, 64> order{};
    int k = 0;
    for (int d = 0; d < 15; ++d) {
        for (int i = 0; i <= d; ++i) {
            // For example, d = 1 is odd, so `row = i` gives (0,1) then (1,0), which are natural
            // indexes 1 and 8. Then d = 2 gives (2,0), (1,1), (0,2), which are 16, 9 and 2. This
            // reproduces the standard zigzag 0, 1, 8, 16, 9, 2.
            const int row = d % 2 == 0 ? d - i : i; // even diagonals run upwards
            const int col = d - row;
            if (row < 8 && col < 8) {
                order[k++] = row * 8 + col;
            }
        }
    }
    return order;
}

// The luminance table as written: K.1 with zigzag positions 22, 42, 43 at 36, 66, 57.
std::array<int, 64> lumaTableZigzag() {
    const auto zz = zigzagOrder();
    std::array<int, 64> table{};
    for (int k = 0; k < 64; ++k) {
        table[k] = kTableK1[zz[k]];
    }
    // These checks pin the K.1 values at the three positions before they are replaced, so a change
    // to `kTableK1` or the zigzag order shows up here.
    EXPECT_EQ(table[22], 35);
    EXPECT_EQ(table[42], 55);
    EXPECT_EQ(table[43], 56);
    table[22] = 36;
    table[42] = 66;
    table[43] = 57;
    return table;
}

std::array<int, 64> chromaTableZigzag() {
    const auto zz = zigzagOrder();
    std::array<int, 64> table{};
    for (int k = 0; k < 64; ++k) {
        table[k] = kTableK2[zz[k]];
    }
    return table;
}

// The first overload narrows each int to a byte; the second appends a byte vector whole.
void append(Bytes& out, std::initializer_list<int> bytes) {
    for (int b : bytes) {
        out.push_back(static_cast<std::uint8_t>(b));
    }
}
void append(Bytes& out, const Bytes& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Everything up to and including the SOS segment, from the tables above.
Bytes expectedHeaders(int width, int height) {
    Bytes out;
    append(out, {0xFF, 0xD8});
    // DQT segment: the length 67 is 2 length bytes + 1 precision/id byte + 64 entries. 0x00 means
    // 8-bit table 0, and the chroma table below is 0x01, table 1.
    append(out, {0xFF, 0xDB, 0x00, 67, 0x00});
    for (int q : lumaTableZigzag()) {
        out.push_back(static_cast<std::uint8_t>(q));
    }
    append(out, {0xFF, 0xDB, 0x00, 67, 0x01});
    for (int q : chromaTableZigzag()) {
        out.push_back(static_cast<std::uint8_t>(q));
    }
    // DHT segment holding all four tables: 2 + 4 x (1 class/id byte + 16 BITS) + 12 + 162 + 12 +
    // 162 = 418.
    append(out, {0xFF, 0xC4, 418 >> 8, 418 & 0xFF});
    // Class/id bytes: 0x00 is DC table 0, 0x10 is AC table 0, 0x01 is DC table 1 and 0x11 is AC
    // table 1.
    append(out, {0x00});
    append(out, kDcLumaBits);
    append(out, kDcValues);
    append(out, {0x10});
    append(out, kAcLumaBits);
    append(out, kAcLumaValues);
    append(out, {0x01});
    append(out, kDcChromaBits);
    append(out, kDcValues);
    append(out, {0x11});
    append(out, kAcChromaBits);
    append(out, kAcChromaValues);
    // Baseline SOF0: the length 17 is 2 + 1 precision byte + 4 size bytes + 1 component count + 3
    // x 3 component bytes. All three components use sampling 0x11 (no subsampling), with quant
    // table 0 for Y and 1 for Cb and Cr.
    append(out, {0xFF, 0xC0, 0, 17, 8, height >> 8, height & 0xFF, width >> 8, width & 0xFF, 3, 1,
                 0x11, 0, 2, 0x11, 1, 3, 0x11, 1});
    // SOS: the length 12 is 2 + 1 + 3 x 2 + 3. Y uses Huffman tables 0/0 and chroma uses 1/1, and
    // the spectral range is 0 to 63 with no successive approximation.
    append(out, {0xFF, 0xDA, 0, 12, 3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0});
    return out;
}

// A 24-bit bitmap, rows top-down, filled by `colour(x, y)` -> {r, g, b}.
template <typename Colour> Bytes picture(std::uint32_t width, std::uint32_t height, Colour colour) {
    // Rows are `rowStride` bytes apart and the buffer starts zeroed, so any bytes past `width * 3`
    // in a row stay 0.
    const std::size_t stride = JpegEncoder::rowStride(width);
    Bytes pixels(stride * height, 0);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::array<int, 3> rgb = colour(x, y);
            std::uint8_t* p = pixels.data() + y * stride + x * 3;
            // Each pixel is stored blue, green, red, while `colour` returns red, green, blue.
            p[0] = static_cast<std::uint8_t>(rgb[2]);
            p[1] = static_cast<std::uint8_t>(rgb[1]);
            p[2] = static_cast<std::uint8_t>(rgb[0]);
        }
    }
    return pixels;
}

Bytes encode(std::uint32_t width, std::uint32_t height, const Bytes& pixels) {
    return JpegEncoder().encodeToMemory(width, height, pixels.data(), pixels.size());
}

// The entropy-coded data: after the SOS segment, before EOI.
Bytes scanOf(const Bytes& file) {
    // Stopping at `i + 4 < size` keeps the two length bytes after a matched marker in range.
    for (std::size_t i = 0; i + 4 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xDA) {
            // The segment length counts its own two bytes but not the marker, so entropy data
            // starts at `i + 2 + length`.
            const std::size_t start = i + 2 + (file[i + 2] << 8 | file[i + 3]);
            // The last two bytes, the EOI marker, are dropped.
            return Bytes(file.begin() + static_cast<long>(start), file.end() - 2);
        }
    }
    return {};
}

TEST(JpegEncoder, BlackBlockGivesTheFileWorkedOutByHand) {
    // Y = 0 -> sample -128 everywhere: DC = trunc(0.25 * 0.7071 * 0.7071 * 64 * -128)
    // = trunc(-1023.98) = -1023, quantised trunc(-1023 / 16) = -63, category 6
    // (code 1110), amplitude bits of -64: 000000; all AC 0: EOB 1010.
    // Cb = Cr = 128 -> sample 0: DC category 0 (code 00), EOB 00.
    // 1110 000000 1010 | 00 00 | 00 00 -> 11100000 00101000 000000+00
    const Bytes black = picture(8, 8, [](auto, auto) { return std::array<int, 3>{0, 0, 0}; });
    // After the headers come the three scan bytes from the bit string above, then EOI.
    Bytes expected = expectedHeaders(8, 8);
    append(expected, {0xE0, 0x28, 0x00, 0xFF, 0xD9});
    EXPECT_EQ(encode(8, 8, black), expected);
}

TEST(JpegEncoder, TypedTablesAgreeWithLibjpegsStandardTables) {
    // A second, independent source for the tables typed in above: libjpeg's
    // defaults (quality 50 leaves the standard tables unscaled).
    jpeg_compress_struct info{};
    // `EXPECT` is used throughout, not `ASSERT`, so execution always reaches
    // `jpeg_destroy_compress` at the end, even when a table differs.
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    info.in_color_space = JCS_RGB;
    info.input_components = 3;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 50, TRUE);
    const auto zz = zigzagOrder();
    for (int k = 0; k < 64; ++k) {
        // `quantval` is indexed in natural order. Indexing both sides through `zz[k]` still covers
        // all 64 entries, because the zigzag order is a permutation.
        EXPECT_EQ(info.quant_tbl_ptrs[0]->quantval[zz[k]], kTableK1[zz[k]]) << k;
        EXPECT_EQ(info.quant_tbl_ptrs[1]->quantval[zz[k]], kTableK2[zz[k]]) << k;
    }
    const struct {
        JHUFF_TBL* table;
        const Bytes& bits;
        const Bytes& values;
    } tables[] = {{info.dc_huff_tbl_ptrs[0], kDcLumaBits, kDcValues},
                  {info.ac_huff_tbl_ptrs[0], kAcLumaBits, kAcLumaValues},
                  {info.dc_huff_tbl_ptrs[1], kDcChromaBits, kDcValues},
                  {info.ac_huff_tbl_ptrs[1], kAcChromaBits, kAcChromaValues}};
    for (const auto& t : tables) {
        // In libjpeg's `JHUFF_TBL`, `bits[0]` is unused and `bits[1..16]` hold the counts, hence
        // the range from `bits + 1` to `bits + 17`.
        EXPECT_EQ(Bytes(t.table->bits + 1, t.table->bits + 17), t.bits);
        // Only as many `huffval` entries as the typed list holds are compared.
        EXPECT_EQ(Bytes(t.table->huffval, t.table->huffval + t.values.size()), t.values);
    }
    jpeg_destroy_compress(&info);
}

TEST(JpegEncoder, OddSizeIsDeclaredAsItIsAndDecodesAtThatSize) {
    // 20 x 10 pads to 24 x 16; the padding must not change the declared size
    // or the colours inside it.
    const Bytes pixels = picture(20, 10, [](auto x, auto) {
        // The left half (x < 10) has red 200 and the right half has red 30. Green and blue are the
        // same across the picture.
        return std::array<int, 3>{x < 10 ? 200 : 30, 90, 40};
    });
    const Bytes file = encode(20, 10, pixels);
    ASSERT_GT(file.size(), 200u);
    const Bytes headers = expectedHeaders(20, 10);
    // The headers must match byte for byte with the declared size 20 x 10, not the padded 24 x 16.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + static_cast<long>(headers.size())), headers);

    const test::DecodedJpeg decoded = test::decodeJpeg(file);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.width, 20);
    EXPECT_EQ(decoded.height, 10);
    for (int x : {2, 17}) {
        // Row 5 lies in the middle of the picture. x = 2 and x = 17 both stay away from the colour
        // edge at x = 10, where lossy blurring would widen the error.
        const std::uint8_t* p = decoded.rgb.data() + (5 * 20 + x) * 3;
        EXPECT_NEAR(p[0], x < 10 ? 200 : 30, 12) << x;
        EXPECT_NEAR(p[1], 90, 12) << x;
        EXPECT_NEAR(p[2], 40, 12) << x;
    }
}

TEST(JpegEncoder, NoiseIsStuffedAfterEvery0xFFAndDecodes) {
    std::uint32_t seed = 12345;
    const Bytes pixels = picture(64, 48, [&](auto, auto) {
        std::array<int, 3> rgb{};
        for (int& c : rgb) {
            // A linear congruential step. Each channel takes the top 8 bits of the new seed.
            seed = seed * 1664525u + 1013904223u;
            c = static_cast<int>(seed >> 24);
        }
        return rgb;
    });
    std::array<bool, 256> seen{};
    for (std::uint8_t byte : pixels) {
        seen[byte] = true;
    }
    // All 256 byte values appear in the input, so the encoder is fed a wide spread of values.
    ASSERT_EQ(std::count(seen.begin(), seen.end(), true), 256); // every value occurs
    const Bytes file = encode(64, 48, pixels);
    const Bytes scan = scanOf(file);
    ASSERT_FALSE(scan.empty());
    int ffCount = 0;
    // Every 0xFF inside the scan must be followed by a stuffed 0x00. Skipping that 0x00 stops it
    // being read as the start of another pair.
    for (std::size_t i = 0; i < scan.size(); ++i) {
        if (scan[i] == 0xFF) {
            ++ffCount;
            ASSERT_LT(i + 1, scan.size());
            EXPECT_EQ(scan[i + 1], 0x00) << "at " << i;
            ++i;
        }
    }
    // More than ten stuffed bytes, so the check above is not passed trivially on a scan with none.
    EXPECT_GT(ffCount, 10);
    EXPECT_EQ(file[file.size() - 2], 0xFF);
    EXPECT_EQ(file[file.size() - 1], 0xD9);
    const test::DecodedJpeg decoded = test::decodeJpeg(file);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.width, 64);
    EXPECT_EQ(decoded.height, 48);
}

// What the encoder should store for a block, in double precision with exact
// cosines: colour conversion, level shift, DCT, truncating quantisation.
TEST(JpegEncoder, CoefficientsMatchADoublePrecisionReferenceWithinOne) {
    // 640 and 480 are multiples of 8, so every block holds only real pixels and none holds
    // padding.
    constexpr int kWidth = 640, kHeight = 480;
    std::uint32_t seed = 99;
    const Bytes pixels = picture(kWidth, kHeight, [&](int x, int y) {
        seed = seed * 1664525u + 1013904223u;
        const int noise = static_cast<int>(seed >> 27); // 0..31
        const bool check = ((x / 24) + (y / 24)) % 2 == 0;
        // Red rises across the picture, green rises down it, and blue alternates between two
        // levels in 24-pixel checks, with noise added.
        return std::array<int, 3>{x * 255 / (kWidth - 1), y * 255 / (kHeight - 1),
                                  std::min(255, (check ? 210 : 20) + noise)};
    });
    // `readCoefficients` gives the quantised coefficients stored in the file, one block array per
    // component.
    const test::JpegCoefficients stored = test::readCoefficients(encode(kWidth, kHeight, pixels));
    ASSERT_TRUE(stored.ok) << stored.error;
    ASSERT_EQ(stored.width, kWidth);
    ASSERT_EQ(stored.height, kHeight);

    const std::size_t stride = JpegEncoder::rowStride(kWidth);
    std::array<std::vector<double>, 3> planes;
    for (auto& plane : planes) {
        plane.assign(std::size_t(kWidth) * kHeight, 0.0);
    }
    // Clamp to 0..255, truncate, then level-shift by 128. For example 255.7 becomes 255 and then
    // 127.
    auto toSample = [](double value) { return std::trunc(std::clamp(value, 0.0, 255.0)) - 128; };
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = pixels.data() + y * stride + x * 3;
            const double b = p[0], g = p[1], r = p[2];
            // The JFIF RGB to YCbCr conversion, with the +128 offset on both chroma channels.
            planes[0][y * kWidth + x] = toSample(0.299 * r + 0.587 * g + 0.114 * b);
            planes[1][y * kWidth + x] = toSample(-0.1687 * r - 0.3313 * g + 0.5 * b + 128);
            planes[2][y * kWidth + x] = toSample(0.5 * r - 0.4187 * g - 0.0813 * b + 128);
        }
    }
    const auto zz = zigzagOrder();
    std::array<std::array<int, 64>, 2> quantNatural{};
    const auto luma = lumaTableZigzag();
    const auto chroma = chromaTableZigzag();
    // The tables are written in zigzag order. Here they are turned back to natural order so that
    // they can be indexed as `v * 8 + u`.
    for (int k = 0; k < 64; ++k) {
        quantNatural[0][zz[k]] = luma[k];
        quantNatural[1][zz[k]] = chroma[k];
    }
    const double pi = std::numbers::pi;
    int worst = 0;
    for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(stored.blocksWide[c], kWidth / 8);
        ASSERT_EQ(stored.blocksHigh[c], kHeight / 8);
        for (int by = 0; by < kHeight / 8; ++by) {
            for (int bx = 0; bx < kWidth / 8; ++bx) {
                const std::int16_t* block =
                    stored.blocks[c].data() + (std::size_t(by) * (kWidth / 8) + bx) * 64;
                for (int v = 0; v < 8; ++v) {
                    for (int u = 0; u < 8; ++u) {
                        double sum = 0;
                        for (int y = 0; y < 8; ++y) {
                            for (int x = 0; x < 8; ++x) {
                                // The direct 2-D DCT-II: the sum over x and y of the sample times
                                // cos((2x+1)u pi/16) times cos((2y+1)v pi/16). It is scaled below
                                // by 1/4, and C(0) = 1/sqrt 2.
                                sum += planes[c][(by * 8 + y) * kWidth + bx * 8 + x] *
                                       std::cos((2 * x + 1) * u * pi / 16) *
                                       std::cos((2 * y + 1) * v * pi / 16);
                            }
                        }
                        const double cu = u == 0 ? 1 / std::sqrt(2.0) : 1;
                        const double cv = v == 0 ? 1 / std::sqrt(2.0) : 1;
                        // The cast truncates toward zero, as in the worked black block: -1023.98
                        // becomes -1023.
                        const int coefficient = static_cast<int>(0.25 * cu * cv * sum);
                        // Integer division also truncates toward zero: -1023 / 16 = -63, not -64.
                        const int expected = coefficient / quantNatural[c == 0 ? 0 : 1][v * 8 + u];
                        const int difference = std::abs(block[v * 8 + u] - expected);
                        worst = std::max(worst, difference);
                        // A difference of one is allowed, as the test name states. Any larger
                        // difference stops the test at the first offending coefficient.
                        ASSERT_LE(difference, 1) << "component " << c << " block " << bx << ","
                                                 << by << " (" << v << "," << u << ")";
                    }
                }
            }
        }
    }
    EXPECT_LE(worst, 1);
}

// Release, Debug and the sanitizer builds must write the same bytes: float
// operations that were fused or reordered by one build would change a few
// coefficients. The digest is that of the Release build's file.
TEST(JpegEncoder, EveryBuildWritesTheSameBytes) {
    std::uint32_t seed = 2024;
    const Bytes pixels = picture(640, 480, [&](int x, int y) {
        seed = seed * 1664525u + 1013904223u;
        // Red and green follow fixed patterns of x and y, and blue is pseudo-random.
        return std::array<int, 3>{(x * 7 + y) & 0xFF, (x ^ y) & 0xFF, static_cast<int>(seed >> 24)};
    });
    const Bytes file = encode(640, 480, pixels);
    // The 64-bit FNV-1a offset basis. Each byte is XORed in and then multiplied by the FNV prime.
    std::uint64_t digest = 14695981039346656037ull; // FNV-1a
    for (std::uint8_t byte : file) {
        digest = (digest ^ byte) * 1099511628211ull;
    }
    // The size and the digest must both match. A single changed byte in the file changes the
    // digest.
    EXPECT_EQ(file.size(), 57944u);
    EXPECT_EQ(digest, 4547013510793254635ull);
}

TEST(JpegEncoder, SaveJpegTurnsTheBottomUpBitmapUpright) {
    // Bottom-up rows: the first stored row is the picture's bottom (blue).
    const std::uint32_t width = 16, height = 16;
    // `picture` stores row y at offset `y * stride`, so the blue rows (y < 8) come first. Read
    // bottom-up, they are the bottom of the picture.
    const Bytes bottomUp = picture(width, height, [](auto, auto y) {
        return y < 8 ? std::array<int, 3>{0, 0, 255} : std::array<int, 3>{255, 0, 0};
    });
    // The fields follow a Windows BITMAPINFOHEADER: header size 40, width, height, then 1 in the
    // low 16 bits (planes) and 24 in the high 16 bits (bits per pixel) of one word, then 0, then
    // the image byte count.
    const JpegEncoder::BitmapHeader header = {
        40, width, height, 1 | 24 << 16, 0, static_cast<std::uint32_t>(bottomUp.size())};
    test::TempCard folder;
    const std::string path = folder.path("upright.jpg");
    JpegEncoder encoder;
    // `SetImage` and `SaveJpeg` return 1 on success and 0 on refusal or failure.
    ASSERT_EQ(encoder.SetImage(header, bottomUp.data(), bottomUp.size()), 1);
    ASSERT_EQ(encoder.SaveJpeg(path), 1);
    const test::DecodedJpeg decoded = test::decodeJpeg(test::readBytes(path));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    // Row 2, red channel: red at the top shows the rows were reversed when saved. Row 13, blue
    // channel (offset + 2): blue is at the bottom.
    EXPECT_GT(decoded.rgb[(2 * width + 4) * 3], 200);      // top row red
    EXPECT_GT(decoded.rgb[(13 * width + 4) * 3 + 2], 200); // bottom row blue
}

TEST(JpegEncoder, RefusesSizesItCannotReadSafely) {
    // The buffer holds exactly one 8 x 8 picture with its row stride, for the cases that reuse it.
    const Bytes pixels(JpegEncoder::rowStride(8) * 8, 0);
    struct Case {
        const char* what;
        std::uint32_t width, height;
        std::size_t bytes;
    };
    for (const Case c :
         {Case{"zero width", 0, 8, pixels.size()}, Case{"zero height", 8, 0, pixels.size()},
          Case{"too wide", JpegEncoder::kMaxSide + 1, 1, pixels.size()},
          Case{"negative height", 8, std::uint32_t(-8), pixels.size()},
          Case{"one byte short", 8, 8, pixels.size() - 1},
          Case{"row padding missing", 7, 8, 7 * 3 * 8}}) {
        JpegEncoder encoder;
        // The fields left out are zero-initialised.
        const JpegEncoder::BitmapHeader header = {40, c.width, c.height, 1 | 24 << 16};
        EXPECT_EQ(encoder.SetImage(header, pixels.data(), c.bytes), 0) << c.what;
        test::TempCard folder;
        // `SaveJpeg` after a refused `SetImage` has no image to write, so it returns 0 as well.
        EXPECT_EQ(encoder.SaveJpeg(folder.path("x.jpg")), 0) << c.what;
        EXPECT_EQ(encoder.Encode(folder.path("y.jpg"), c.width, c.height, pixels.data(), c.bytes),
                  0)
            << c.what;
        // None of the three calls may leave a file behind, not even an empty one.
        EXPECT_TRUE(fs::is_empty(folder.folder())) << c.what;
    }
}

TEST(JpegEncoder, AFailedWriteReturnsZeroAndLeavesNoFile) {
    const Bytes pixels = picture(64, 64, [](auto x, auto y) {
        // The largest value is 63 x 4 = 252, which fits in a byte.
        return std::array<int, 3>{int(x * 4), int(y * 4), int((x ^ y) * 4)};
    });
    test::TempCard folder;
    JpegEncoder encoder;
    {
        // The limit holds only while `full` is alive, so the braces end it before the next writes.
        const test::FileSizeLimit full(1000); // less than the file needs
        EXPECT_EQ(encoder.Encode(folder.path("full.jpg"), 64, 64, pixels.data(), pixels.size()), 0);
    }
    // A failed write leaves no partial file.
    EXPECT_TRUE(fs::is_empty(folder.folder()));

    // The `missing` subfolder does not exist, so the file cannot be opened.
    EXPECT_EQ(encoder.Encode(folder.path("missing/x.jpg"), 64, 64, pixels.data(), pixels.size()),
              0);
    if (::geteuid() != 0) { // root writes into read-only folders
        const std::string locked = folder.mkdir("locked");
        // Read and search only, with no write permission, so creating a file inside fails for a
        // non-root user.
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(encoder.Encode(locked + "/x.jpg", 64, 64, pixels.data(), pixels.size()), 0);
        fs::permissions(locked, fs::perms::owner_all);
        EXPECT_TRUE(fs::is_empty(locked));
    }
    // The same encoder still writes a good file afterwards.
    EXPECT_EQ(encoder.Encode(folder.path("ok.jpg"), 64, 64, pixels.data(), pixels.size()), 1);
    // The file written after three failures also decodes, so the failures left the encoder in a
    // usable state.
    EXPECT_TRUE(test::decodeJpeg(test::readBytes(folder.path("ok.jpg"))).ok);
}

} // namespace
} // namespace kv
