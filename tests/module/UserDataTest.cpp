#include "module/UserData.h"
#include "tools/cardgen/CardGenerator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

using vidplay2::parseUserData;
using vidplay2::sampleIndexAt;
using vidplay2::UserDataIndex;

void be32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) {
        out.push_back(uint8_t(v >> s));
    }
}

void box(std::vector<uint8_t>& out, const char* tag, size_t payload, uint32_t sizeField = 0) {
    be32(out, sizeField ? sizeField : uint32_t(payload + 8));
    for (int i = 0; i < 4; ++i) {
        out.push_back(uint8_t(tag[i]));
    }
    out.resize(out.size() + payload, 0);
}

std::vector<uint8_t> udat(size_t samples, const char* timeTag = "TIME", uint32_t gpsSize = 0) {
    std::vector<uint8_t> inner;
    box(inner, timeTag, samples * 4);
    for (size_t i = 0; i < samples; ++i) {
        const uint32_t ms = uint32_t(i * 500);
        std::memcpy(&inner[8 + i * 4], &ms, 4);
    }
    box(inner, "GPSI", samples * 100, gpsSize);
    box(inner, "SENS", samples * 16);
    std::vector<uint8_t> out;
    box(out, "udat", 0, uint32_t(inner.size() + 8));
    out.resize(8 + inner.size());
    std::memcpy(out.data() + 8, inner.data(), inner.size());
    return out;
}

TEST(UserData, ParsesWellFormedAreasAndRefusesBrokenOnes) {
    struct Case {
        std::vector<uint8_t> bytes;
        bool found;
        int32_t count;
    };
    auto truncated = udat(5);
    truncated.resize(truncated.size() - 10);
    const Case cases[] = {
        {udat(8), true, 8},          {udat(3, "RTCD"), true, 3},          {udat(0), true, 0},
        {udat(4, "DATE"), false, 0}, {udat(4, "TIME", 100000), false, 0}, // GPSI overruns the area
        {truncated, false, 0},
    };
    for (const Case& c : cases) {
        const UserDataIndex index = parseUserData(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(index.found, c.found);
        EXPECT_EQ(index.sampleCount, c.count);
    }
}

TEST(UserData, SampleIndexFollowsThePlayTime) {
    const auto bytes = udat(8); // samples every 500 ms
    const UserDataIndex timed = parseUserData(bytes.data(), bytes.size());
    UserDataIndex untimed = timed;
    untimed.times.assign(8, 0); // not increasing: spread over the length
    struct Case {
        const UserDataIndex* index;
        double seconds;
        double length;
        int32_t expected;
    };
    const Case cases[] = {
        {&timed, 0, 4, 0},
        {&timed, 0.49, 4, 0},
        {&timed, 0.5, 4, 1},
        {&timed, 3.6, 4, 7},
        {&timed, 99, 4, 7},
        {&timed, -1, 4, 0},
        {&untimed, 0, 8, 0},
        {&untimed, 1.99, 8, 1},
        {&untimed, 2, 8, 2},
        {&untimed, 7.99, 8, 7},
        {&untimed, 50, 8, 7},
        {&untimed, 3, 0, 0},
        // TIME records far beyond the length are not milliseconds of this recording.
        {&timed, 0.2, 0.5, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sampleIndexAt(*c.index, c.seconds, c.length), c.expected)
            << c.seconds << " of " << c.length;
    }
    EXPECT_EQ(sampleIndexAt(UserDataIndex{}, 3, 4), 0);
}

TEST(UserData, ReadsTheGeneratedRecordings) {
    const auto dir = std::filesystem::temp_directory_path() / "vidplay2-userdata-test";
    std::filesystem::remove_all(dir);
    kv::cardgen::CardOptions options;
    options.outDir = dir;
    options.normalCount = 1;
    options.seconds = 3;
    options.fps = 5;
    options.samplesPerSecond = 3;
    options.broken = {};
    const auto card = kv::cardgen::generateCard(options);
    const auto& recording = card.recordings.at(0);
    const UserDataIndex index = vidplay2::readUserDataIndex(recording.front.string());
    ASSERT_TRUE(index.found);
    ASSERT_EQ(index.sampleCount, int32_t(recording.samples.size()));
    for (size_t i = 0; i < recording.samples.size(); ++i) {
        EXPECT_EQ(index.times[i], recording.samples[i].timeMs);
    }
    EXPECT_FALSE(vidplay2::readUserDataIndex(recording.rear.string()).found);
    EXPECT_FALSE(vidplay2::readUserDataIndex((dir / "missing.mp4").string()).found);
    std::filesystem::remove_all(dir);
}

} // namespace
