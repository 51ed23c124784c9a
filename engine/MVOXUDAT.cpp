/*
 * Keeps a borrowed block and the boxes found in it behind mutex_. setBlock swaps the block and
 * clears the last parse, and parse fills area_ and sets parsed_. The record accessors read area_
 * only while parsed_ holds, and the atomic error flag is set after the lock is released.
 */
#include "engine/MVOXUDAT.h"

#include <cstring>

namespace kv {

void MVOXUDAT::setBlock(const uint8_t* block, uint32_t length) {
    std::lock_guard<std::mutex> lock(mutex_);
    block_ = block;
    // A null block always gets length 0, whatever length was passed.
    length_ = block ? length : 0;
    parsed_ = false;
    area_ = {};
}

int32_t MVOXUDAT::parse() {
    int32_t result;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        result = parseLocked();
        // Any result but ParseOk leaves parsed_ false, so the accessors and layout() give nothing
        // until a later good parse.
        parsed_ = result == ParseOk;
    }
    // Every failure code sets the flag to 1, and success sets it to 0.
    errorFlag_.store(result == ParseOk ? 0 : 1);
    return result;
}

int32_t MVOXUDAT::parseLocked() {
    if (block_ == nullptr) {
        return ParseNoBlock;
    }
    area_ = mp4::parseUserDataArea(block_, length_);
    switch (area_.status) {
    case mp4::AreaStatus::Ok:
        return ParseOk;
    case mp4::AreaStatus::BadTimeTag:
        return ParseBadTimeTag;
    case mp4::AreaStatus::BadGpsTag:
        return ParseBadGpsTag;
    case mp4::AreaStatus::BadSensorTag:
        return ParseBadSensorTag;
    // BoxOverrun, and any status outside the cases above, reaches the final return.
    case mp4::AreaStatus::BoxOverrun:
        break;
    }
    return ParseBoxOverrun;
}

const uint8_t* MVOXUDAT::record(const mp4::AreaBox& box, uint32_t recordSize, uint32_t i) const {
    // Called with mutex_ already held by each accessor.
    if (!parsed_ || i >= sampleCount_.load()) {
        return nullptr;
    }
    // Computed in 64 bits so the product cannot wrap; with recordSize 100, record 3 needs 400
    // payload bytes, so a payload of 350 gives null.
    if ((uint64_t(i) + 1) * recordSize > box.payloadSize()) {
        return nullptr;
    }
    return block_ + box.payload + uint64_t(i) * recordSize;
}

const uint8_t* MVOXUDAT::timeRecord(uint32_t i) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return record(area_.time, kTimeRecordSize, i);
}

const char* MVOXUDAT::gpsRecord(uint32_t i) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reinterpret_cast<const char*>(record(area_.gps, kGpsRecordSize, i));
}

const uint8_t* MVOXUDAT::sensorRecord(uint32_t i) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return record(area_.sensor, kSensorRecordSize, i);
}

bool MVOXUDAT::copyGpsRecord(uint32_t i, GpsRecord& out) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint8_t* p = record(area_.gps, kGpsRecordSize, i);
    if (p == nullptr) {
        return false;
    }
    // The copy is made under the lock, so out stays valid after the block is replaced or released.
    std::memcpy(out.data(), p, out.size());
    return true;
}

bool MVOXUDAT::copySensorRecord(uint32_t i, SensorRecord& out) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint8_t* p = record(area_.sensor, kSensorRecordSize, i);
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
    l.userDataSize = area_.size;
    l.userDataTag = area_.tag;
    l.timeBoxSize = area_.time.size;
    l.timeTag = area_.time.tag;
    l.gpsBoxSize = area_.gps.size;
    l.gpsTag = area_.gps.tag;
    l.sensorBoxSize = area_.sensor.size;
    l.sensorTag = area_.sensor.tag;
    return l;
}

} // namespace kv
