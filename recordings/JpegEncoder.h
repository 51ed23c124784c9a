// The viewer's own baseline JPEG encoder: three components at full resolution,
// fixed quantisation tables, the standard Huffman tables, no application
// segment and no restart markers. It takes a 24-bit bitmap (rows bottom-up,
// bytes blue, green, red, each row padded to a multiple of 4 bytes) and writes
// one file. Every step is fixed (direct DCT from a four-decimal cosine table in
// single precision, truncating quantisation, zero padding bits, mid-grey
// padding blocks), so the same picture always gives the same bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class JpegEncoder {
public:
    // The eleven 32-bit words of a bitmap information block: header size,
    // width, height, planes and bit count, compression, image size, the two
    // resolutions, colours used, colours important, one colour-table word.
    using BitmapHeader = std::array<std::uint32_t, 11>;
    static constexpr std::size_t kWidthWord = 1;
    static constexpr std::size_t kHeightWord = 2;

    // Largest width or height accepted (a frame of a 4K picture fits).
    static constexpr std::uint32_t kMaxSide = 4096;
    static constexpr std::uint32_t kBytesPerPixel = 3;

    // Bytes of one pixel row of a 24-bit bitmap `width` pixels wide.
    static std::size_t rowStride(std::uint32_t width) {
        return (std::size_t(width) * kBytesPerPixel + 3) / 4 * 4;
    }

    // Stores the header and a copy of the pixels. Returns 1, or 0 (nothing
    // stored) when the width or height is 0 or above kMaxSide, or when
    // `byteCount` holds fewer than height rows of rowStride(width) bytes.
    int SetImage(const BitmapHeader& header, const std::uint8_t* pixels, std::size_t byteCount);

    // Reverses the order of the stored pixel rows (bottom-up to top-down).
    void FlipRows();

    // Writes the JPEG of `pixels` (rows top-down) to `path`. Returns 1 when the
    // whole file was written, 0 when the size is refused (as by SetImage), the
    // file cannot be created or any write fails; a failed file leaves nothing
    // behind (an older file of that name stays as it was).
    int Encode(const std::string& path, std::uint32_t width, std::uint32_t height,
               const std::uint8_t* pixels, std::size_t byteCount);

    // FlipRows, then Encode of the stored image. 0 when nothing is stored.
    int SaveJpeg(const std::string& path);

    // The whole file for `pixels` (rows top-down), as Encode writes it; empty
    // when the size is refused.
    std::vector<std::uint8_t> encodeToMemory(std::uint32_t width, std::uint32_t height,
                                             const std::uint8_t* pixels, std::size_t byteCount);

    const BitmapHeader& header() const { return header_; }

private:
    struct HuffmanCode {
        std::uint16_t code = 0;
        std::uint8_t length = 0; // 0: the table has no code for the symbol
    };
    using HuffmanTable = std::array<HuffmanCode, 256>;

    void buildHuffmanTables();
    void transformPlanes(std::uint32_t paddedWidth, std::uint32_t paddedHeight);
    void encodeScan(std::uint32_t paddedWidth, std::uint32_t paddedHeight);
    void putBits(std::uint32_t bits, int count);
    void putCode(const HuffmanCode& code);
    void putByte(std::uint8_t byte);
    void flushBits();

    BitmapHeader header_{};
    std::vector<std::uint8_t> pixels_;

    // DC 0, AC 0, DC 1, AC 1, each by symbol.
    std::array<HuffmanTable, 4> huffman_{};
    // Y, Cb and Cr samples, padded width x padded height each; after the
    // transform each 8 x 8 block holds its quantised coefficients in zigzag order.
    std::array<std::vector<std::int16_t>, 3> planes_;
    std::vector<std::uint8_t> scan_;
    std::uint8_t partialByte_ = 0;
    int bitCount_ = 0; // bits already placed in partialByte_
};

} // namespace kv
