// The engine's user-data parser on an arbitrary block: the parse result, the
// error flag and every record accessor, which must never point outside the
// block, whatever the box sizes and the sample count claim.
//
// Input: a 32-bit sample count (little-endian), then the block.
#include "engine/MVOXUDAT.h"
#include "fuzz/FuzzSupport.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kvfuzz::Input in(data, size);
    const uint32_t count = in.take<uint32_t>();
    const std::string_view bytes = in.rest();
    // The block on the heap with exactly its size, so that reads past it are caught.
    std::vector<uint8_t> block(bytes.begin(), bytes.end());

    kv::MVOXUDAT udat;
    udat.setBlock(block.empty() ? nullptr : block.data(), uint32_t(block.size()));
    udat.setSampleCount(count);
    const int32_t result = udat.parse();
    KV_FUZZ_CHECK(result >= kv::MVOXUDAT::ParseOk && result <= kv::MVOXUDAT::ParseBoxOverrun);
    KV_FUZZ_CHECK(udat.errorFlag() == (result != 0 ? 1 : 0));
    KV_FUZZ_CHECK(!block.empty() || result == kv::MVOXUDAT::ParseNoBlock);

    const auto inside = [&](const void* record, size_t length) {
        if (record == nullptr) {
            return true;
        }
        const auto* first = static_cast<const uint8_t*>(record);
        return first >= block.data() && first + length <= block.data() + block.size();
    };
    const auto checkIndex = [&](uint32_t i) {
        const uint8_t* time = udat.timeRecord(i);
        const char* gps = udat.gpsRecord(i);
        const uint8_t* sensor = udat.sensorRecord(i);
        KV_FUZZ_CHECK(inside(time, kv::kTimeRecordSize));
        KV_FUZZ_CHECK(inside(gps, kv::kGpsRecordSize));
        KV_FUZZ_CHECK(inside(sensor, kv::kSensorRecordSize));
        if (i >= count || result != 0) {
            KV_FUZZ_CHECK(time == nullptr && gps == nullptr && sensor == nullptr);
        }
        kv::GpsRecord gpsCopy{};
        kv::SensorRecord sensorCopy{};
        KV_FUZZ_CHECK(udat.copyGpsRecord(i, gpsCopy) == (gps != nullptr));
        KV_FUZZ_CHECK(udat.copySensorRecord(i, sensorCopy) == (sensor != nullptr));
        if (gps != nullptr) {
            KV_FUZZ_CHECK(std::memcmp(gpsCopy.data(), gps, gpsCopy.size()) == 0);
        }
    };
    // Every index up to the first that has no record at all, then the
    // indices whose offsets overflow 32 bits.
    for (uint32_t i = 0; i < count && i < 100000; ++i) {
        checkIndex(i);
        if (!udat.timeRecord(i) && !udat.gpsRecord(i) && !udat.sensorRecord(i)) {
            break;
        }
    }
    for (const uint32_t i : {count - 1, count, 42949673u, 268435456u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        checkIndex(i);
    }

    const kv::MVOXUDAT::Layout layout = udat.layout();
    if (result == 0) {
        KV_FUZZ_CHECK(layout.timeBoxSize >= 8 && layout.gpsBoxSize >= 8 &&
                      layout.sensorBoxSize >= 8);
        KV_FUZZ_CHECK(uint64_t(layout.timeBoxSize) + layout.gpsBoxSize + layout.sensorBoxSize + 8 <=
                      block.size());
    }
    return 0;
}
