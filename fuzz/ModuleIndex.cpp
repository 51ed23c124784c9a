// The player module's telemetry index on an arbitrary user-data box, and the
// sample index it gives for a play position and length (any double, NaN and
// infinities included): always a valid index.
//
// Input: the play position and the length in seconds (two doubles), then the
// box.
#include "fuzz/FuzzSupport.h"
#include "module/UserData.h"

#include <cmath>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kvfuzz::Input in(data, size);
    const double seconds = in.take<double>();
    const double length = in.take<double>();
    const std::string_view bytes = in.rest();
    std::vector<uint8_t> box(bytes.begin(), bytes.end());

    const vidplay2::UserDataIndex index = vidplay2::parseUserData(box.data(), box.size());
    KV_FUZZ_CHECK(index.sampleCount >= 0);
    KV_FUZZ_CHECK(index.found || index.sampleCount == 0);
    for (const double at : {seconds, 0.0, length, seconds * 1000.0}) {
        const int32_t sample = vidplay2::sampleIndexAt(index, at, length);
        KV_FUZZ_CHECK(sample >= 0);
        KV_FUZZ_CHECK(sample == 0 || sample < index.sampleCount);
    }
    return 0;
}
