// Fixed-width integers and floats at a byte address, in a stated byte order,
// whatever the host's order and the address's alignment.
#pragma once

#include <bit>
#include <cstdint>

namespace kv::bytes {

// Assembled byte by byte, so neither alignment nor host order matters; bytes 00 00 01 02 give 258.
inline uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline uint64_t bigEndian64(const uint8_t* p) {
    // High half first: the first four bytes become the upper 32 bits.
    return uint64_t(bigEndian32(p)) << 32 | bigEndian32(p + 4);
}

inline uint32_t littleEndian32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// bit_cast reinterprets the 32 bits as a float without a pointer cast.
inline float littleEndianFloat(const uint8_t* p) {
    return std::bit_cast<float>(littleEndian32(p));
}

inline void putBigEndian32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Writes the upper 32 bits first, mirroring bigEndian64.
inline void putBigEndian64(uint8_t* p, uint64_t v) {
    putBigEndian32(p, uint32_t(v >> 32));
    putBigEndian32(p + 4, uint32_t(v));
}

inline void putLittleEndian32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// The float's bit pattern is stored unchanged, so littleEndianFloat reads back the same value.
inline void putLittleEndianFloat(uint8_t* p, float v) {
    putLittleEndian32(p, std::bit_cast<uint32_t>(v));
}

} // namespace kv::bytes
