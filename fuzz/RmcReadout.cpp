// RMC decoding and the readout computations on any GPS record, sensor values,
// time zone, speed unit, play time and length: every value drawn stays in its
// range and nothing reads past the record.
//
// Input: time-zone index (int8), speed unit (uint8), X, Y, Z (floats), event
// byte, play seconds and length seconds (int64 each), then the GPS record.
#include "fuzz/FuzzSupport.h"
#include "telemetry/Readout.h"
#include "telemetry/RmcDecoder.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kvfuzz::Input in(data, size);
    const int zone = in.take<int8_t>();
    const int unit = in.take<uint8_t>();
    const float x = in.take<float>();
    const float y = in.take<float>();
    const float z = in.take<float>();
    const uint8_t event = in.take<uint8_t>();
    const int64_t playSeconds = in.take<int64_t>();
    const int64_t lengthSeconds = in.take<int64_t>();
    const std::string_view bytes = in.rest();
    std::vector<char> record(bytes.begin(), bytes.end());

    kv::RmcDecoder decoder;
    const auto fields = kv::rmcFieldText(record.data(), record.size());
    if (fields) {
        KV_FUZZ_CHECK(fields->empty() ||
                      (fields->data() >= record.data() &&
                       fields->data() + fields->size() <= record.data() + record.size()));
        decoder.decode(*fields, zone, unit);
        // Missing fields keep the previous sentence's values: decode once more.
        decoder.decode(*fields, 25 - zone, unit);
    }
    const kv::RmcValues& v = decoder.values();
    KV_FUZZ_CHECK(v.hour < 24);
    for (const int digit : kv::speedDigits(v.speed)) {
        KV_FUZZ_CHECK(digit >= 0 && digit <= 9);
    }
    KV_FUZZ_CHECK(kv::coordinateText(v.latitude).size() <= 15);
    KV_FUZZ_CHECK(kv::coordinateText(v.longitude).size() <= 15);
    KV_FUZZ_CHECK(kv::positionLine(kv::coordinateText(v.latitude), v.latitudeHemisphere).size() >=
                  13);
    KV_FUZZ_CHECK(!kv::mapDateTimeText(v).empty());
    kv::ShownPosition shown;
    shown.update(v.latitude, v.longitude);

    // The G readout: the texts for any value, the graph only for drawable ones.
    for (const float value : {x, y, z}) {
        KV_FUZZ_CHECK(!kv::gAxisText('X', value).empty());
        const int graphY = kv::gGraphY(value);
        KV_FUZZ_CHECK(graphY >= 623 && graphY <= 719);
    }
    kv::GHistory history;
    for (int i = 0; i < kv::GHistory::kCapacity + 2; ++i) {
        history.place(x, y, z, uint8_t(event + i));
        KV_FUZZ_CHECK(history.cursorX() >= kv::GHistory::kFirstX - 1);
        for (int p = 1; p < history.count(); ++p) {
            history.markerAt(p);
        }
        history.advance();
        KV_FUZZ_CHECK(history.count() < kv::GHistory::kCapacity);
    }
    const kv::LevelBar bar = kv::levelBar(event);
    // High levels draw the bar upwards from its lower end; both ends stay in the graph.
    KV_FUZZ_CHECK(bar.from >= 626 && bar.from <= 716 && bar.to >= 626 && bar.to <= 716);
    KV_FUZZ_CHECK(bar.red >= 0 && bar.red <= 255 && bar.green >= 0 && bar.green <= 255);

    const int position = kv::timelinePosition(int(event), playSeconds, lengthSeconds);
    KV_FUZZ_CHECK(position >= 0 && position <= kv::kTimelineEnd);
    return 0;
}
