// MVOXUDAT on user-data blocks in memory.
#include "engine/MVOXUDAT.h"
#include "tests/engine/TestRecordings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using kv::MVOXUDAT;
using kvtest::Bytes;

// Offsets in a block made by makeUdat with n samples.
size_t gpsBoxAt(uint32_t n) {
    // User-data header 8, time box header 8, then 4 bytes per sample: n 3 gives 28.
    return 8 + 8 + 4 * n;
}
size_t sensorBoxAt(uint32_t n) {
    // Adds the GPS box header and 100 bytes per sample: n 3 gives 336.
    return gpsBoxAt(n) + 8 + 100 * n;
}

// expected is 0 for a good parse, otherwise the MVOXUDAT parse code the block must produce.
struct ParseCase {
    const char* name;
    kvtest::UdatOptions options;
    std::function<void(Bytes&)> mutate; // may be empty
    int32_t expected;
};
// Shown by name in test listings.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class ParseTest : public testing::TestWithParam<ParseCase> {};

// Each case builds a fresh block, applies its change, parses, and checks the result, the error
// flag, and that record pointers exist only after a good parse.
TEST_P(ParseTest, ResultAndErrorFlag) {
    const ParseCase& c = GetParam();
    Bytes block = kvtest::makeUdat(c.options);
    if (c.mutate) {
        c.mutate(block);
    }
    MVOXUDAT udat;
    udat.setErrorFlag(c.expected == 0 ? 1 : 0); // the parse must overwrite it either way
    udat.setBlock(block.data(), uint32_t(block.size()));
    EXPECT_EQ(udat.parse(), c.expected);
    EXPECT_EQ(udat.errorFlag(), c.expected == 0 ? 0 : 1);
    // A failed parse never hands out a record, whatever the sample count.
    udat.setSampleCount(1);
    EXPECT_EQ(udat.gpsRecord(0) != nullptr, c.expected == 0);
    EXPECT_EQ(udat.sensorRecord(0) != nullptr, c.expected == 0);
    EXPECT_EQ(udat.timeRecord(0) != nullptr, c.expected == 0);
}

kvtest::UdatOptions withTimeTag(const char* tag) {
    kvtest::UdatOptions o;
    o.timeTag = tag;
    return o;
}
kvtest::UdatOptions withGpsTag(const char* tag) {
    kvtest::UdatOptions o;
    o.gpsTag = tag;
    return o;
}
kvtest::UdatOptions withSensorTag(const char* tag) {
    kvtest::UdatOptions o;
    o.sensorTag = tag;
    return o;
}
// Returns a change that writes a big-endian 32-bit size at the offset: setSize(0, 0) zeroes the
// user-data box's own size field.
auto setSize(size_t at, uint32_t value) {
    return [=](Bytes& b) { kvtest::putBigEndian32(b, at, value); };
}

// Case names become test names, so each must be unique. RTCD is accepted as a time tag like TIME.
// Dropping the last byte leaves the user-data box's size past the copy. A time box size of 4 is
// below its own 8-byte header. 8 + 300 is the real 3-sample GPS box, so adding 4096 runs past the
// user-data box. 8 + 48 is the real sensor box, so one byte more runs past the end. Twelve bytes
// hold the user-data header and only half a time header.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ParseTest,
    testing::Values(
        ParseCase{"Good", {}, {}, 0}, ParseCase{"RtcdTimeTag", withTimeTag("RTCD"), {}, 0},
        ParseCase{"BadTimeTag", withTimeTag("TIMX"), {}, MVOXUDAT::ParseBadTimeTag},
        ParseCase{"BadGpsTag", withGpsTag("GPSX"), {}, MVOXUDAT::ParseBadGpsTag},
        ParseCase{"BadSensorTag", withSensorTag("SENX"), {}, MVOXUDAT::ParseBadSensorTag},
        ParseCase{"UdatLongerThanCopy",
                  {},
                  [](Bytes& b) { b.resize(b.size() - 1); },
                  MVOXUDAT::ParseBoxOverrun},
        // The area's own size field is not trusted: 0 ("to the end") or too small
        // a value still gives every box that the copy holds.
        ParseCase{"UdatSizeZero", {}, setSize(0, 0), 0},
        ParseCase{"UdatSizeUnderstated", {}, setSize(0, 12), 0},
        ParseCase{"TimeBoxBelowHeader", {}, setSize(8, 4), MVOXUDAT::ParseBoxOverrun},
        ParseCase{"TimeBoxHuge", {}, setSize(8, 0xFFFFFFF0u), MVOXUDAT::ParseBoxOverrun},
        ParseCase{"GpsBoxOverrunsUdat",
                  {},
                  setSize(gpsBoxAt(3), 8 + 300 + 4096),
                  MVOXUDAT::ParseBoxOverrun},
        ParseCase{"SensorBoxOverrunsUdat",
                  {},
                  setSize(sensorBoxAt(3), 8 + 48 + 1),
                  MVOXUDAT::ParseBoxOverrun},
        ParseCase{"BlockShorterThanHeaders",
                  {},
                  [](Bytes& b) { b.resize(12); },
                  MVOXUDAT::ParseBoxOverrun}),
    [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// With no block set, parse fails with ParseNoBlock and raises the error flag.
TEST(UserDataParser, NoBlock) {
    MVOXUDAT udat;
    EXPECT_EQ(udat.parse(), MVOXUDAT::ParseNoBlock);
    EXPECT_EQ(udat.errorFlag(), 1);
}

TEST(UserDataParser, RecordsOfEachSample) {
    kvtest::UdatOptions o;
    o.samples = 4;
    o.padding = 64; // the user-data box may hold more than its three boxes
    const Bytes block = kvtest::makeUdat(o);
    MVOXUDAT udat;
    udat.setBlock(block.data(), uint32_t(block.size()));
    ASSERT_EQ(udat.parse(), 0);
    udat.setSampleCount(4);
    for (uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(udat.gpsRecord(i), nullptr);
        EXPECT_EQ(std::string(udat.gpsRecord(i)), kvtest::gpsSentence("A", i));
        const uint8_t* s = udat.sensorRecord(i);
        ASSERT_NE(s, nullptr);
        float xyz[3];
        std::memcpy(xyz, s, 12);
        EXPECT_EQ(xyz[0], kvtest::sensorX(i));
        EXPECT_EQ(xyz[1], kvtest::sensorY(i));
        EXPECT_EQ(xyz[2], kvtest::sensorZ(i));
        // Byte 13 is where makeUdat puts the event.
        EXPECT_EQ(s[13], kvtest::sensorEvent(i));
        uint32_t t;
        std::memcpy(&t, udat.timeRecord(i), 4);
        EXPECT_EQ(t, kvtest::timeMs(i));
        kv::GpsRecord gps;
        kv::SensorRecord sensor;
        ASSERT_TRUE(udat.copyGpsRecord(i, gps));
        ASSERT_TRUE(udat.copySensorRecord(i, sensor));
        // The copies must match the pointed-to bytes for the full size of each record type.
        EXPECT_EQ(std::memcmp(gps.data(), udat.gpsRecord(i), gps.size()), 0);
        EXPECT_EQ(std::memcmp(sensor.data(), s, sensor.size()), 0);
    }
    const MVOXUDAT::Layout layout = udat.layout();
    // The whole block is 8 + 24 + 408 + 72 + 64 padding = 576 bytes.
    EXPECT_EQ(layout.userDataSize, block.size());
    EXPECT_EQ(layout.timeBoxSize, 8u + 16);
    EXPECT_EQ(layout.gpsBoxSize, 8u + 400);
    EXPECT_EQ(layout.sensorBoxSize, 8u + 64);
    EXPECT_EQ(std::string(layout.gpsTag.data(), 4), "GPSI");
}

TEST(UserDataParser, RecordBounds) {
    const Bytes block = kvtest::makeUdat(); // 3 samples
    MVOXUDAT udat;
    udat.setBlock(block.data(), uint32_t(block.size()));
    ASSERT_EQ(udat.parse(), 0);
    struct Case {
        uint32_t count, index;
        bool present;
    };
    // The sample count bounds the index (unsigned), and the box bounds the record.
    for (const Case& c : {Case{3, 2, true}, Case{3, 3, false}, Case{2, 2, false}, Case{0, 0, false},
                          Case{uint32_t(-1), 2, true}, Case{uint32_t(-1), 3, false},
                          Case{uint32_t(-1), 0xFFFFFFFEu, false}}) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " index " << c.index);
        // Records need both index < count and room in the box: with the count at its maximum,
        // index 2 still fits the 3-sample box, but indexes 3 and 0xFFFFFFFE do not.
        udat.setSampleCount(c.count);
        EXPECT_EQ(udat.timeRecord(c.index) != nullptr, c.present);
        EXPECT_EQ(udat.gpsRecord(c.index) != nullptr, c.present);
        EXPECT_EQ(udat.sensorRecord(c.index) != nullptr, c.present);
        kv::GpsRecord gps;
        EXPECT_EQ(udat.copyGpsRecord(c.index, gps), c.present);
    }
}

// Replacing the block drops the earlier parse, so records are null again until the next parse.
TEST(UserDataParser, ReplacingTheBlockForgetsTheParse) {
    const Bytes block = kvtest::makeUdat();
    MVOXUDAT udat;
    udat.setBlock(block.data(), uint32_t(block.size()));
    ASSERT_EQ(udat.parse(), 0);
    udat.setSampleCount(3);
    udat.setBlock(nullptr, 0);
    EXPECT_EQ(udat.gpsRecord(0), nullptr);
    EXPECT_EQ(udat.sampleCount(), 3u); // the count changes only with the module's report
}

} // namespace
