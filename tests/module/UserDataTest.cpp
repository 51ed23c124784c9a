/*
 * Tests the reading of a recording's user-data box and the mapping from play time to a telemetry
 * sample. Small helpers build whole udat boxes in memory, which go to parseUserData. The resulting
 * indexes then go to sampleIndexAt, with timed and untimed records and with infinite, NaN and
 * denormal times and lengths. Later tests read files written by the card generator through
 * readUserDataIndex. The last test checks that the engine's loadUserData and the module's index
 * accept and refuse the same changed copies of one recording.
 */
#include "module/UserData.h"
#include "engine/MVOXAdap.h"
#include "tests/engine/RecordingPlatform.h"
#include "tools/cardgen/CardGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

namespace {

using vidplay2::parseUserData;
using vidplay2::sampleIndexAt;
using vidplay2::UserDataIndex;

// Appends v most significant byte first; for example 0x00000108 becomes 00 00 01 08.
void be32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) {
        out.push_back(uint8_t(v >> s));
    }
}

// Writes an 8-byte header (size, then the four tag characters) followed by `payload` zero bytes. A
// non-zero sizeField replaces the computed payload + 8, so a test can declare a size that
// disagrees with the bytes that follow. Passing 0 means "compute it", so a literal zero size can't
// be written this way.
void box(std::vector<uint8_t>& out, const char* tag, size_t payload, uint32_t sizeField = 0) {
    be32(out, sizeField ? sizeField : uint32_t(payload + 8));
    for (int i = 0; i < 4; ++i) {
        out.push_back(uint8_t(tag[i]));
    }
    out.resize(out.size() + payload, 0);
}

// Builds a udat box with three children: a time box of 4 bytes per sample, GPSI with 100 bytes per
// sample and SENS with 16. For udat(2) the children take 16 + 208 + 40 = 264 bytes, and the outer
// box is 272.
std::vector<uint8_t> udat(size_t samples, const char* timeTag = "TIME", uint32_t gpsSize = 0) {
    std::vector<uint8_t> inner;
    box(inner, timeTag, samples * 4);
    for (size_t i = 0; i < samples; ++i) {
        const uint32_t ms = uint32_t(i * 500);
        // Offset 8 skips the time box header; sample i holds i * 500 in the machine's byte order,
        // copied raw rather than through be32.
        std::memcpy(&inner[8 + i * 4], &ms, 4);
    }
    box(inner, "GPSI", samples * 100, gpsSize);
    box(inner, "SENS", samples * 16);
    std::vector<uint8_t> out;
    // The outer box is given no payload but a size field of inner + 8; the resize and copy then
    // put the children right after that header.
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
    // Dropping the last 10 bytes leaves the outer size field claiming more bytes than the buffer
    // holds.
    auto truncated = udat(5);
    truncated.resize(truncated.size() - 10);
    // TIME and RTCD time tags are accepted and DATE is not; zero samples still counts as found.
    // The count follows the number of 4-byte time records.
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
    // Timed samples lie at 0, 500, ... 3500 ms: 0.49 s falls in sample 0 and 0.5 s in sample 1.
    // 3.6 s and 99 s clamp to the last index 7, and -1 s clamps to 0. Untimed indexes take seconds
    // / length * count, for example 1.99 / 8 * 8 = 1.99, giving 1. The last case spreads 0.2 / 0.5
    // * 8 = 3.2 and gives 3.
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
    // A default index, with no samples at all, gives 0 rather than a negative index.
    EXPECT_EQ(sampleIndexAt(UserDataIndex{}, 3, 4), 0);
}

TEST(UserData, SampleIndexStaysInRangeForAnyTimeAndLength) {
    const auto bytes = udat(8);
    UserDataIndex untimed = parseUserData(bytes.data(), bytes.size());
    untimed.times.assign(8, 0);
    const UserDataIndex timed = parseUserData(bytes.data(), bytes.size());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double max = std::numeric_limits<double>::max();
    const double min = std::numeric_limits<double>::denorm_min();
    const UserDataIndex* const indexes[] = {&timed, &untimed};
    for (const UserDataIndex* index : indexes) {
        // Every pairing of an extreme or non-finite time with an extreme, negative or zero length
        // must still land on one of the 8 samples.
        for (double seconds : {nan, inf, -inf, max, -max, 0.0, 3.0}) {
            for (double length : {nan, inf, -inf, max, min, -1.0, 0.0, 8.0}) {
                const int32_t i = sampleIndexAt(*index, seconds, length);
                EXPECT_TRUE(i >= 0 && i <= 7) << seconds << " of " << length << ": " << i;
            }
        }
    }
    // A length that is no number leaves the time records in charge.
    EXPECT_EQ(sampleIndexAt(timed, 1.0, nan), 2);
    // Untimed with a NaN length leaves nothing to spread over, so the first sample is taken. The
    // timed line above maps 1000 ms to sample 2 of the 0/500/1000 ms records.
    EXPECT_EQ(sampleIndexAt(untimed, 5.0, nan), 0);
}

TEST(UserData, ReadsTheGeneratedRecordings) {
    const auto dir = std::filesystem::temp_directory_path() / "vidplay2-userdata-test";
    // Clearing the directory first keeps leftovers of an earlier run out of the generated card.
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
    // Each generated sample must appear as one time record, with the same millisecond value in the
    // same order.
    ASSERT_EQ(index.sampleCount, int32_t(recording.samples.size()));
    for (size_t i = 0; i < recording.samples.size(); ++i) {
        EXPECT_EQ(index.times[i], recording.samples[i].timeMs);
    }
    // The rear file has no user data, and a missing file yields not-found rather than an error.
    EXPECT_FALSE(vidplay2::readUserDataIndex(recording.rear.string()).found);
    EXPECT_FALSE(vidplay2::readUserDataIndex((dir / "missing.mp4").string()).found);
    std::filesystem::remove_all(dir);
}

// Other recorders' telemetry, made by the card generator: the sample index
// still follows the play time over the whole recording, and of an RMC and a
// GGA record of the same time the RMC one (with the position) is taken.
TEST(UserData, SampleIndexFollowsOtherRecordersTelemetry) {
    using kv::cardgen::TimeRecords;
    struct Variant {
        const char* name;
        TimeRecords times;
        bool otherSentences;
    };
    const Variant variants[] = {
        {"milliseconds", TimeRecords::Milliseconds, false},
        {"time of day", TimeRecords::TimeOfDay, false},
        {"seconds", TimeRecords::Seconds, false},
        {"none", TimeRecords::None, false},
        {"other sentences", TimeRecords::Milliseconds, true},
        {"time of day and other sentences", TimeRecords::TimeOfDay, true},
        {"no times and other sentences", TimeRecords::None, true},
    };
    const auto dir = std::filesystem::temp_directory_path() / "vidplay2-userdata-variants";
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        std::filesystem::remove_all(dir);
        kv::cardgen::CardOptions options;
        options.outDir = dir;
        options.normalCount = 1;
        options.seconds = 4;
        options.fps = 5;
        options.samplesPerSecond = 1;
        options.start = "20240315_213000"; // time-of-day records near 77 400 000
        options.timeRecords = v.times;
        options.otherSentences = v.otherSentences;
        const auto recording = kv::cardgen::generateCard(options).recordings.at(0);
        const UserDataIndex index = vidplay2::readUserDataIndex(recording.front.string());
        ASSERT_TRUE(index.found);
        // With the other sentences each second has two records, so four seconds give 8 samples
        // instead of 4.
        const int32_t perSample = v.otherSentences ? 2 : 1;
        ASSERT_EQ(index.sampleCount, 4 * perSample);
        ASSERT_EQ(index.times.empty(), v.times == TimeRecords::None);
        // Play time is stepped in tenths from 0.0 to 3.9 s against a 4-second length.
        for (int tenths = 0; tenths < 40; ++tenths) {
            const double t = tenths / 10.0;
            const int32_t second = tenths / 10;
            int32_t expected = second * perSample; // the RMC record of that second
            if (v.times == TimeRecords::None) {
                // For example t = 2.5 with 8 records gives 2.5 / 4 * 8 = 5.
                expected = int32_t(t / 4.0 * index.sampleCount); // spread evenly
            } else if (second == 3) {
                // With two records per second, second 3 expects index 7 rather than 6.
                expected = index.sampleCount - 1; // the last record ends the recording
            }
            EXPECT_EQ(sampleIndexAt(index, t, 4.0), expected) << "at " << t << " s";
        }
    }
    std::filesystem::remove_all(dir);
}

// The engine (which decides whether a recording plays) and the module (which
// counts its samples) must agree on every recording: both find the user data
// by the tail search and check it against the bytes copied.
TEST(UserData, ModuleAndEngineAgreeOnEveryRecording) {
    const auto dir = std::filesystem::temp_directory_path() / "vidplay2-userdata-agree";
    std::filesystem::remove_all(dir);
    kv::cardgen::CardOptions options;
    options.outDir = dir / "card";
    options.normalCount = 1;
    options.seconds = 2;
    options.fps = 5;
    options.samplesPerSecond = 3;
    options.broken = {};
    const auto card = kv::cardgen::generateCard(options);
    const auto& recording = card.recordings.at(0);
    std::ifstream in(recording.front, std::ios::binary);
    const std::vector<uint8_t> original{std::istreambuf_iterator<char>(in), {}};
    const size_t samples = recording.samples.size();
    // The udat box is the file's last box: 32 bytes of headers (itself and three children) plus 4
    // + 100 + 16 = 120 bytes per sample. For example 6 samples put it 752 bytes before the end.
    const size_t udatAt = original.size() - (32 + 120 * samples);
    auto be32At = [](const std::vector<uint8_t>& b, size_t at) {
        return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
               b[at + 3];
    };
    auto putBe32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) {
            b[at + size_t(k)] = uint8_t(v >> (24 - 8 * k));
        }
    };
    // The box at offset 24 is skipped by its own size field; the box after it is the one the
    // variants call the movie box.
    const size_t moovAt = 24 + be32At(original, 24);

    struct Variant {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> change;
        bool plays;
    };
    // `plays` is the expected answer of both the engine and readUserDataIndex for each changed
    // copy.
    const Variant variants[] = {
        {"as recorded", {}, true},
        // "To the end of the file".
        {"udat size 0", [&](auto& b) { putBe32(b, udatAt, 0); }, true},
        {"udat size understated", [&](auto& b) { putBe32(b, udatAt, 16); }, true},
        // The box walk from the start breaks at the movie box; the tail is fine.
        {"movie box size past the end", [&](auto& b) { putBe32(b, moovAt, 0xFFFFFF00u); }, true},
        {"GPS box overruns the copy",
         [&](auto& b) { putBe32(b, udatAt + 8 + 8 + 4 * samples, 8 + 100 * samples + 4096); },
         false},
        {"no user data", [&](auto& b) { b.resize(udatAt); }, false},
    };
    kvtest::RecordingPlatform platform;
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        std::vector<uint8_t> bytes = original;
        if (v.change) {
            v.change(bytes);
        }
        const auto path = dir / "front.mp4";
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

        // A new engine for each variant keeps one variant's loaded user data from carrying into
        // the next.
        kv::MVOXAdap engine(platform, kvtest::kMainWindow);
        engine.setRecordingPair(path.c_str(), nullptr);
        // loadUserData returns 0 when the engine accepts the recording.
        const bool enginePlays = engine.loadUserData() == 0;
        const UserDataIndex index = vidplay2::readUserDataIndex(path.string());
        EXPECT_EQ(enginePlays, v.plays);
        EXPECT_EQ(index.found, v.plays);
        if (v.plays) {
            EXPECT_EQ(index.sampleCount, int32_t(samples));
            // The sample count is reported to the engine as the module would report it. The
            // engine's last GPS record must then match the generator's RMC text, so both sides
            // split the records the same way. A null record compares as "(none)" so a mismatch
            // prints readable text.
            kv::SampleCountInfo info{{}, index.sampleCount};
            kv::SampleCountRecord record{{}, &info};
            engine.onModuleReport(&record, kv::ReportSampleCount);
            const char* last = engine.userData().gpsRecord(uint32_t(samples - 1));
            EXPECT_EQ(last ? std::string(last) : "(none)", recording.samples.back().rmc);
        }
    }
    std::filesystem::remove_all(dir);
}

} // namespace
