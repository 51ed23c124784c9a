#include "module/UserData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace vidplay2 {
namespace {

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool tagIs(const uint8_t* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

// A box inside udat: checks the header and that the payload stays inside.
bool innerBox(const uint8_t* data, size_t size, size_t at, const char* tagA, const char* tagB,
              size_t& payload, size_t& payloadSize, size_t& next) {
    if (at > size || size - at < 8) {
        return false;
    }
    const uint32_t boxSize = be32(data + at);
    if (!tagIs(data + at + 4, tagA) && !(tagB && tagIs(data + at + 4, tagB))) {
        return false;
    }
    if (boxSize < 8 || boxSize > size - at) {
        return false;
    }
    payload = at + 8;
    payloadSize = boxSize - 8;
    next = at + boxSize;
    return true;
}

constexpr size_t kMaxUdat = 64u << 20;

} // namespace

UserDataIndex parseUserData(const uint8_t* data, size_t size) {
    UserDataIndex out;
    if (size < 8 || !tagIs(data + 4, "udat")) {
        return out;
    }
    const uint32_t udatSize = be32(data);
    if (udatSize >= 8 && udatSize < size) {
        size = udatSize;
    }
    size_t timeAt = 0, timeSize = 0, gpsAt = 0, gpsSize = 0, sensAt = 0, sensSize = 0;
    size_t next = 0;
    if (!innerBox(data, size, 8, "TIME", "RTCD", timeAt, timeSize, next) ||
        !innerBox(data, size, next, "GPSI", nullptr, gpsAt, gpsSize, next) ||
        !innerBox(data, size, next, "SENS", nullptr, sensAt, sensSize, next)) {
        return out;
    }
    const size_t count = std::min({timeSize / 4, gpsSize / 100, sensSize / 16});
    out.found = true;
    out.sampleCount = int32_t(std::min<size_t>(count, INT32_MAX));
    out.times.reserve(size_t(out.sampleCount));
    for (int32_t i = 0; i < out.sampleCount; ++i) {
        out.times.push_back(le32(data + timeAt + size_t(i) * 4));
    }
    return out;
}

UserDataIndex readUserDataIndex(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return {};
    }
    file.seekg(0, std::ios::end);
    const auto end = static_cast<uint64_t>(file.tellg());
    // Walk the top-level boxes to the udat box.
    uint64_t at = 0;
    while (at + 8 <= end) {
        uint8_t header[16];
        file.seekg(std::streamoff(at));
        if (!file.read(reinterpret_cast<char*>(header), 8)) {
            return {};
        }
        uint64_t boxSize = be32(header);
        if (boxSize == 1) {
            if (!file.read(reinterpret_cast<char*>(header + 8), 8)) {
                return {};
            }
            boxSize = uint64_t(be32(header + 8)) << 32 | be32(header + 12);
        } else if (boxSize == 0) {
            boxSize = end - at;
        }
        if (boxSize < 8 || boxSize > end - at) {
            return {};
        }
        if (tagIs(header + 4, "udat")) {
            if (boxSize > kMaxUdat) {
                return {};
            }
            std::vector<uint8_t> box(boxSize);
            file.seekg(std::streamoff(at));
            if (!file.read(reinterpret_cast<char*>(box.data()), std::streamsize(boxSize))) {
                return {};
            }
            return parseUserData(box.data(), box.size());
        }
        at += boxSize;
    }
    return {};
}

int32_t sampleIndexAt(const UserDataIndex& index, double seconds, double lengthSeconds) {
    const int32_t count = index.sampleCount;
    if (count <= 0) {
        return 0;
    }
    if (!std::isfinite(seconds) || seconds < 0) {
        seconds = 0;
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
    const double i = std::floor(seconds / lengthSeconds * count);
    return int32_t(std::clamp(i, 0.0, double(count - 1)));
}

} // namespace vidplay2
