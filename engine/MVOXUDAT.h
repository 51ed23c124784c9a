// Parser of a recording's user-data area (layout in common/RecordingLayout.h):
// a "udat" box holding a time box, a GPS box and a sensor box.
//
// The parser points into a block that it does not own (the adapter owns the
// copy). Every box is checked against the block's length (the copied bytes,
// not the area's own size field) and every record against its box, so no
// accessor ever points outside the block.
//
// Thread use: the sample count and the error flag may be set and read from any
// thread. The block is handed over and parsed on the user-interface thread;
// the copying accessors are safe against the block being replaced or released
// from another thread, the pointer accessors stay valid until then.
#pragma once

#include "common/RecordingLayout.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace kv {

class MVOXUDAT {
public:
    // Results of parse().
    enum ParseResult : int32_t {
        ParseOk = 0,
        ParseNoBlock = 1,
        ParseBadTimeTag = 2,   // first inner tag neither "TIME" nor "RTCD"
        ParseBadGpsTag = 3,    // second inner tag not "GPSI"
        ParseBadSensorTag = 4, // third inner tag not "SENS"
        // A box size smaller than its own header, or a box reaching beyond the
        // copied block.
        ParseBoxOverrun = 5,
    };

    virtual ~MVOXUDAT() = default;

    // Hands over a new block (or none) and forgets the previous parse.
    void setBlock(const uint8_t* block, uint32_t length);
    int32_t parse();

    void setSampleCount(uint32_t count) { sampleCount_.store(count); }
    uint32_t sampleCount() const { return sampleCount_.load(); }
    int32_t errorFlag() const { return errorFlag_.load(); }
    void setErrorFlag(int32_t flag) { errorFlag_.store(flag); }

    // Record i, or none when i >= the sample count, when the last parse failed
    // or when the record does not lie wholly inside its box.
    const uint8_t* timeRecord(uint32_t i) const;
    const char* gpsRecord(uint32_t i) const;
    const uint8_t* sensorRecord(uint32_t i) const;

    // The same records copied out; false when there is none.
    bool copyGpsRecord(uint32_t i, GpsRecord& out) const;
    bool copySensorRecord(uint32_t i, SensorRecord& out) const;

    // What the last successful parse found (zero sizes and empty tags otherwise).
    struct Layout {
        uint32_t userDataSize = 0, timeBoxSize = 0, gpsBoxSize = 0, sensorBoxSize = 0;
        std::array<char, 4> userDataTag{}, timeTag{}, gpsTag{}, sensorTag{};
    };
    Layout layout() const;

private:
    const uint8_t* record(const mp4::AreaBox& box, uint32_t recordSize, uint32_t i) const;
    int32_t parseLocked();

    std::atomic<int32_t> errorFlag_{0};
    std::atomic<uint32_t> sampleCount_{0};

    mutable std::mutex mutex_;
    const uint8_t* block_ = nullptr;
    uint32_t length_ = 0;
    bool parsed_ = false;
    mp4::UserDataArea area_;
};

} // namespace kv
