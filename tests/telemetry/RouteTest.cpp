/*
 * Checks that assembleRoute turns parsed recorder user data into map points and event markers, and
 * that routeJson renders a route as text. The helpers build the user-data box byte by byte in the
 * recorder's layout. Parsed then feeds that block through MVOXUDAT's setBlock, setSampleCount and
 * parse, in that order. Each test compares the resulting route with the fixes and event characters
 * it put in. Samples come from the card generator's planned drives, or from fix and noFix, which
 * write RMC sentences with and without a valid position.
 */
#include "telemetry/Route.h"

#include "tools/cardgen/CardGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace kv {
namespace {

using Bytes = std::vector<uint8_t>;

// Appends one box: a 4-byte big-endian size that counts the 8 header bytes, then the first four
// characters of tag, then the payload. A 12-byte payload gives size 20, written as 00 00 00 14.
// Tag must point at four or more characters, because exactly four are copied.
void putBox(Bytes& out, const char* tag, const Bytes& payload) {
    const uint32_t size = uint32_t(payload.size() + 8);
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(uint8_t(size >> shift));
    }
    out.insert(out.end(), tag, tag + 4);
    out.insert(out.end(), payload.begin(), payload.end());
}

// A user-data box holding the samples the recorder writes.
Bytes userDataBox(const std::vector<cardgen::Sample>& samples) {
    // The three child boxes are built in step, with one record per sample in each. So the Nth
    // time, Nth GPS record and Nth sensor record all describe sample N.
    Bytes time, gps, sensor;
    for (const cardgen::Sample& s : samples) {
        // Times are written little-endian, low byte first, unlike the big-endian box sizes. For
        // example, timeMs 1500 (0x05DC) becomes DC 05 00 00.
        for (int shift = 0; shift < 32; shift += 8) {
            time.push_back(uint8_t(s.timeMs >> shift));
        }
        Bytes record(kGpsRecordSize, 0);
        // The sentence is cut to one byte short of the record, so the last byte of every GPS
        // record stays zero and ends the text.
        std::memcpy(record.data(), s.rmc.data(), std::min(s.rmc.size(), record.size() - 1));
        gps.insert(gps.end(), record.begin(), record.end());
        Bytes values(kSensorRecordSize, 0);
        const float g[3] = {s.gx, s.gy, s.gz};
        // The first twelve bytes hold the three G values as floats in native byte order. Byte 12
        // stays zero and byte 13 carries the event character, so kSensorRecordSize must be at
        // least 14.
        std::memcpy(values.data(), g, sizeof g);
        values[13] = uint8_t(s.event);
        sensor.insert(sensor.end(), values.begin(), values.end());
    }
    Bytes inner;
    putBox(inner, "TIME", time);
    putBox(inner, "GPSI", gps);
    putBox(inner, "SENS", sensor);
    Bytes box;
    // The three children sit inside one udat box, whose size also counts their headers.
    putBox(box, "udat", inner);
    return box;
}

// Keeping block as a member keeps the bytes given to setBlock alive for as long as userData. A
// failed parse is reported through EXPECT_EQ, but the object is still built, so the test goes on
// with whatever parse left.
struct Parsed {
    Bytes block;
    MVOXUDAT userData;
    explicit Parsed(const std::vector<cardgen::Sample>& samples) : block(userDataBox(samples)) {
        userData.setBlock(block.data(), uint32_t(block.size()));
        userData.setSampleCount(uint32_t(samples.size()));
        EXPECT_EQ(userData.parse(), MVOXUDAT::ParseOk);
    }
};

// Writes latitude and longitude as RMC degrees and minutes from their absolute values, with the
// hemisphere letter taken from the sign. For example, 37.5 becomes 3730.0000,N, -33.5 becomes
// 3330.0000,S and 127.25 becomes 12715.0000,E.
cardgen::Sample fix(double lat, double lon, char event = 'A') {
    cardgen::Sample s;
    char text[128];
    std::snprintf(text, sizeof text, "$GPRMC,120000,A,%02d%07.4f,%c,%03d%07.4f,%c,10.0,90.0,150324",
                  int(std::fabs(lat)), (std::fabs(lat) - int(std::fabs(lat))) * 60,
                  lat < 0 ? 'S' : 'N', int(std::fabs(lon)),
                  (std::fabs(lon) - int(std::fabs(lon))) * 60, lon < 0 ? 'W' : 'E');
    s.rmc = text;
    s.event = event;
    return s;
}

// Status V with empty position fields gives a sentence that is read but yields no position.
cardgen::Sample noFix(char event = 'A') {
    cardgen::Sample s;
    s.rmc = "$GPRMC,120000,V,,,,,,,150324";
    s.event = event;
    return s;
}

// Uses planned drives with two normal and two event recordings. For each recording, the route's
// points must be exactly the generated samples that have a fix, in order, within 1e-5 degrees.
TEST(Route, GeneratedDriveGivesEveryValidFixAndItsEvents) {
    cardgen::CardOptions options;
    options.normalCount = 2;
    options.eventCount = 2;
    options.seconds = 20;
    options.samplesPerSecond = 2;
    const std::vector<cardgen::Recording> plan = cardgen::planCard(options);
    int withEvents = 0;
    for (const cardgen::Recording& recording : plan) {
        Parsed parsed(recording.samples);
        const Route route = assembleRoute(parsed.userData);
        std::vector<RoutePoint> expected;
        for (const cardgen::Sample& s : recording.samples) {
            if (s.fix) {
                expected.push_back({s.latitude, s.longitude});
            }
        }
        ASSERT_EQ(route.points.size(), expected.size()) << recording.front;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(route.points[i].latitude, expected[i].latitude, 1e-5);
            EXPECT_NEAR(route.points[i].longitude, expected[i].longitude, 1e-5);
        }
        std::vector<uint8_t> kinds;
        for (const RouteEvent& e : route.events) {
            kinds.push_back(e.kind);
        }
        if (recording.event) {
            // An event recording starts with '2' and holds one braking spike.
            EXPECT_EQ(kinds, (std::vector<uint8_t>{'2', '3'})) << recording.front;
            ++withEvents;
        } else {
            EXPECT_TRUE(kinds.empty()) << recording.front;
        }
    }
    // Both event recordings must have been seen, matching eventCount 2.
    EXPECT_EQ(withEvents, 2);
}

TEST(Route, EventsSitAtTheNearestEarlierFixOrTheFirstLaterOne) {
    const std::vector<cardgen::Sample> samples = {
        noFix('2'),        // before any fix: placed at the first fix
        noFix('2'),        // the same event continues: no second marker
        fix(37.5, 127.25), // 2
        fix(37.5, 127.5, '3'),
        fix(37.75, 127.5, '3'),
        noFix('1'), // a bump is no event for the map
        noFix('3'), // no fix here: placed at the last fix
        fix(-33.5, 151.25),
    };
    Parsed parsed(samples);
    const Route route = assembleRoute(parsed.userData);
    // Only samples 2, 3, 4 and 7, the ones built by fix, give points.
    ASSERT_EQ(route.points.size(), 4u);
    EXPECT_EQ(route.points[3], (RoutePoint{-33.5, 151.25}));
    // The third value is the index of the sample where the event began. The '2' run starts at
    // sample 0 and is drawn at the first fix. The '3' at sample 3 sits on its own fix. The '3' at
    // sample 6 follows the '1' that ended the earlier run, has no fix, and so takes the fix of
    // sample 4.
    const std::vector<RouteEvent> expected = {
        {{37.5, 127.25}, '2', 0},
        {{37.5, 127.5}, '3', 3},
        {{37.75, 127.5}, '3', 6},
    };
    EXPECT_EQ(route.events, expected);
}

TEST(Route, RecordingsWithoutUsablePositions) {
    // No fix at all: no points and no events.
    {
        Parsed parsed({noFix('2'), noFix('3')});
        const Route route = assembleRoute(parsed.userData);
        EXPECT_TRUE(route.points.empty());
        EXPECT_TRUE(route.events.empty());
        // An empty route still renders both arrays.
        EXPECT_EQ(routeJson(route), R"({"points":[],"events":[]})");
    }
    // Out-of-range positions and records that are not RMC sentences are skipped.
    {
        cardgen::Sample other = fix(37.5, 127.5);
        // A GGA sentence and an RMC latitude of 99 degrees are each dropped, so only the third
        // sample adds a point.
        other.rmc = "$GPGGA,120000,3730.0000,N,12730.0000,E,1,08";
        cardgen::Sample far = fix(37.5, 127.5);
        far.rmc = "$GPRMC,120000,A,9930.0000,N,12730.0000,E,1.0,0,150324";
        Parsed parsed({other, far, fix(37.5, 127.5)});
        EXPECT_EQ(assembleRoute(parsed.userData).points.size(), 1u);
    }
    // User data that did not parse gives an empty route.
    {
        MVOXUDAT broken;
        // The header claims a 16-byte udat box, but the body is only zero bytes with no child
        // boxes, against a sample count of 5. The result of parse is ignored, and the route must
        // still come out empty.
        const uint8_t junk[16] = {0, 0, 0, 16, 'u', 'd', 'a', 't'};
        broken.setBlock(junk, sizeof junk);
        broken.setSampleCount(5);
        broken.parse();
        EXPECT_TRUE(assembleRoute(broken).points.empty());
    }
}

TEST(Route, JsonForThePage) {
    Route route;
    route.points = {{37.431572, 127.169215}, {-33.86882, -151.20929}};
    route.events = {{{-33.86882, -151.20929}, '3', 9}};
    // Coordinates are printed with six decimals, so -33.86882 appears as -33.868820. The event's
    // third value is left out, and its kind is written as a one-character string.
    EXPECT_EQ(routeJson(route), R"({"points":[[37.431572,127.169215],[-33.868820,-151.209290]],)"
                                R"("events":[{"at":[-33.868820,-151.209290],"kind":"3"}]})");
}

} // namespace
} // namespace kv
