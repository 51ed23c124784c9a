#include "module/UserData.h"

#include "common/ByteOrder.h"
#include "common/RecordingLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>

namespace vidplay2 {
namespace {

constexpr char kRmcPrefix[] = "$GPRMC";
// Time records may run this far past the recording's length.
constexpr double kTimeSlackMs = 1000.0;

// How the time records map to play time: record value = base + ms / scale.
struct TimeScale {
    double base = 0;
    double scale = 1; // 1: milliseconds, 1000: seconds
};

// Finds how the time records count, from how far they reach against the
// recording's length: milliseconds from 0 (the recorder's own), whole seconds,
// or either of them starting elsewhere (a time of day). Nothing when they are
// not in order or fit no reading.
std::optional<TimeScale> timeScale(const std::vector<uint32_t>& t, double lengthSeconds) {
    if (t.empty() || !std::is_sorted(t.begin(), t.end())) {
        return std::nullopt;
    }
    const double first = t.front();
    const double last = t.back();
    if (t.size() > 1 && last == first) {
        return std::nullopt; // one time for every sample says nothing
    }
    if (lengthSeconds <= 0) {
        return TimeScale{}; // nothing to check them against: milliseconds from 0
    }
    const double lengthMs = lengthSeconds * 1000.0;
    // Whole seconds cover at least half of the recording; milliseconds read as
    // seconds reach far beyond it.
    const auto seconds = [&](double span) {
        return span * 1000.0 <= lengthMs + kTimeSlackMs && span * 1000.0 >= lengthMs / 2;
    };
    if (last > first && seconds(last)) {
        return TimeScale{0, 1000};
    }
    if (last <= lengthMs + kTimeSlackMs) {
        return TimeScale{};
    }
    if (last > first && seconds(last - first)) {
        return TimeScale{first, 1000};
    }
    if (last - first <= lengthMs + kTimeSlackMs) {
        return TimeScale{first, 1};
    }
    return std::nullopt;
}

} // namespace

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
    const uint32_t timeRecords = area.time.payloadSize() / kv::kTimeRecordSize;
    uint32_t count = area.completeSamples();
    if (timeRecords == 0) {
        // No time records: the GPS and sensor records still make the samples.
        count = std::min(area.gps.payloadSize() / kv::kGpsRecordSize,
                         area.sensor.payloadSize() / kv::kSensorRecordSize);
    }
    out.sampleCount = int32_t(std::min<uint32_t>(count, INT32_MAX));
    out.rmc.reserve(size_t(out.sampleCount));
    for (int32_t i = 0; i < out.sampleCount; ++i) {
        const uint8_t* gps = data + area.gps.payload + size_t(i) * kv::kGpsRecordSize;
        out.rmc.push_back(std::memcmp(gps, kRmcPrefix, sizeof kRmcPrefix - 1) == 0);
    }
    if (timeRecords != 0) {
        out.times.reserve(size_t(out.sampleCount));
        for (int32_t i = 0; i < out.sampleCount; ++i) {
            out.times.push_back(kv::bytes::littleEndian32(data + area.time.payload +
                                                          size_t(i) * kv::kTimeRecordSize));
        }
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
    const std::vector<uint32_t>& t = index.times;
    const std::optional<TimeScale> scale =
        t.size() == size_t(count) ? timeScale(t, lengthSeconds) : std::nullopt;
    if (scale) {
        const double at = scale->base + (seconds * 1000.0 + 0.5) / scale->scale;
        auto it = std::upper_bound(t.begin(), t.end(), at,
                                   [](double v, uint32_t record) { return v < double(record); });
        int32_t i = std::clamp(int32_t(it - t.begin()) - 1, 0, count - 1);
        // Of the records of one time, the RMC sentence is the one with the
        // position; the last record of all still ends the recording.
        if (i < count - 1 && index.rmc.size() == size_t(count)) {
            int32_t j = i;
            while (!index.rmc[size_t(j)] && j > 0 && t[size_t(j - 1)] == t[size_t(i)]) {
                --j;
            }
            if (index.rmc[size_t(j)]) {
                i = j;
            }
        }
        return i;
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
