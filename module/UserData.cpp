#include "module/UserData.h"

#include "common/ByteOrder.h"
#include "common/RecordingLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace vidplay2 {

UserDataIndex parseUserData(const uint8_t* data, size_t size) {
    UserDataIndex out;
    if (size < kv::mp4::kBoxHeaderSize || std::memcmp(data + 4, "udat", 4) != 0) {
        return out;
    }
    const kv::mp4::UserDataArea area = kv::mp4::parseUserDataArea(data, size);
    if (area.status != kv::mp4::AreaStatus::Ok) {
        return out;
    }
    out.found = true;
    out.sampleCount = int32_t(std::min<uint32_t>(area.completeSamples(), INT32_MAX));
    out.times.reserve(size_t(out.sampleCount));
    for (int32_t i = 0; i < out.sampleCount; ++i) {
        out.times.push_back(
            kv::bytes::littleEndian32(data + area.time.payload + size_t(i) * kv::kTimeRecordSize));
    }
    return out;
}

UserDataIndex readUserDataIndex(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return {};
    }
    const kv::mp4::UserDataTail tail = kv::mp4::readUserDataTail(file);
    if (tail.status != kv::mp4::TailStatus::Found) {
        return {};
    }
    return parseUserData(tail.area(), tail.areaLength());
}

int32_t sampleIndexAt(const UserDataIndex& index, double seconds, double lengthSeconds) {
    const int32_t count = index.sampleCount;
    if (count <= 0) {
        return 0;
    }
    if (!std::isfinite(seconds) || seconds < 0) {
        seconds = 0;
    }
    // A length that is not a finite positive number says nothing about where
    // the samples lie.
    if (!std::isfinite(lengthSeconds) || lengthSeconds < 0) {
        lengthSeconds = 0;
    }
    bool timesUsable = index.times.size() == size_t(count);
    for (size_t i = 1; timesUsable && i < index.times.size(); ++i) {
        timesUsable = index.times[i] > index.times[i - 1];
    }
    if (timesUsable && lengthSeconds > 0) {
        timesUsable = index.times.back() <= lengthSeconds * 1000.0 + 1000.0;
    }
    if (timesUsable) {
        const double ms = seconds * 1000.0 + 0.5;
        auto it = std::upper_bound(index.times.begin(), index.times.end(), ms,
                                   [](double v, uint32_t t) { return v < double(t); });
        const auto i = int32_t(it - index.times.begin()) - 1;
        return std::clamp(i, 0, count - 1);
    }
    if (lengthSeconds <= 0) {
        return 0;
    }
    // seconds and lengthSeconds are finite and the length positive, but their
    // quotient may still overflow to infinity; the clamp takes care of that.
    const double i = std::floor(seconds / lengthSeconds * count);
    return int32_t(std::clamp(i, 0.0, double(count - 1)));
}

} // namespace vidplay2
