#include "engine/MVOXUDAT.h"

#include <cstring>

namespace kv {

namespace {

uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

std::array<char, 4> tagAt(const uint8_t* p) {
    std::array<char, 4> tag;
    std::memcpy(tag.data(), p, 4);
    return tag;
}

bool tagIs(const std::array<char, 4>& tag, const char* text) {
    return std::memcmp(tag.data(), text, 4) == 0;
}

constexpr uint64_t kHeader = 8;

} // namespace

void MVOXUDAT::setBlock(const uint8_t* block, uint32_t length) {
    std::lock_guard<std::mutex> lock(mutex_);
    block_ = block;
    length_ = block ? length : 0;
    parsed_ = false;
    userDataSize_ = 0;
    userDataTag_ = {};
    time_ = gps_ = sensor_ = Box{};
}

int32_t MVOXUDAT::parse() {
    int32_t result;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        result = parseLocked();
        parsed_ = result == ParseOk;
    }
    errorFlag_.store(result == ParseOk ? 0 : 1);
    return result;
}

int32_t MVOXUDAT::parseLocked() {
    if (block_ == nullptr) {
        return ParseNoBlock;
    }
    // The user-data box header and the first inner header.
    if (length_ < 2 * kHeader) {
        return ParseBoxOverrun;
    }
    userDataSize_ = bigEndian32(block_);
    userDataTag_ = tagAt(block_ + 4);
    if (userDataSize_ < 2 * kHeader || userDataSize_ > length_) {
        return ParseBoxOverrun;
    }
    const uint64_t end = userDataSize_;

    // Each inner box: header inside the user-data box, tag as expected, and the
    // whole box inside the user-data box.
    struct Step {
        Box* box;
        const char* tag;
        const char* altTag;
        int32_t badTag;
    };
    const Step steps[] = {{&time_, "TIME", "RTCD", ParseBadTimeTag},
                          {&gps_, "GPSI", "GPSI", ParseBadGpsTag},
                          {&sensor_, "SENS", "SENS", ParseBadSensorTag}};
    uint64_t at = kHeader;
    for (const Step& step : steps) {
        if (at + kHeader > end) {
            return ParseBoxOverrun;
        }
        Box& box = *step.box;
        box.size = bigEndian32(block_ + at);
        box.tag = tagAt(block_ + at + 4);
        if (!tagIs(box.tag, step.tag) && !tagIs(box.tag, step.altTag)) {
            return step.badTag;
        }
        if (box.size < kHeader || at + box.size > end) {
            return ParseBoxOverrun;
        }
        box.payload = block_ + at + kHeader;
        at += box.size;
    }
    return ParseOk;
}

const uint8_t* MVOXUDAT::record(const Box& box, uint32_t recordSize, uint32_t i) const {
    if (!parsed_ || i >= sampleCount_.load()) {
        return nullptr;
    }
    const uint64_t payloadSize = box.size - kHeader;
    if ((uint64_t(i) + 1) * recordSize > payloadSize) {
        return nullptr;
    }
    return box.payload + uint64_t(i) * recordSize;
}

const uint8_t* MVOXUDAT::timeRecord(uint32_t i) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return record(time_, kTimeRecordSize, i);
}

const char* MVOXUDAT::gpsRecord(uint32_t i) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reinterpret_cast<const char*>(record(gps_, kGpsRecordSize, i));
}

const uint8_t* MVOXUDAT::sensorRecord(uint32_t i) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return record(sensor_, kSensorRecordSize, i);
}

bool MVOXUDAT::copyGpsRecord(uint32_t i, GpsRecord& out) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint8_t* p = record(gps_, kGpsRecordSize, i);
    if (p == nullptr) {
        return false;
    }
    std::memcpy(out.data(), p, out.size());
    return true;
}

bool MVOXUDAT::copySensorRecord(uint32_t i, SensorRecord& out) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint8_t* p = record(sensor_, kSensorRecordSize, i);
    if (p == nullptr) {
        return false;
    }
    std::memcpy(out.data(), p, out.size());
    return true;
}

MVOXUDAT::Layout MVOXUDAT::layout() const {
    std::lock_guard<std::mutex> lock(mutex_);
    Layout l;
    if (!parsed_) {
        return l;
    }
    l.userDataSize = userDataSize_;
    l.userDataTag = userDataTag_;
    l.timeBoxSize = time_.size;
    l.timeTag = time_.tag;
    l.gpsBoxSize = gps_.size;
    l.gpsTag = gps_.tag;
    l.sensorBoxSize = sensor_.size;
    l.sensorTag = sensor_.tag;
    return l;
}

} // namespace kv
