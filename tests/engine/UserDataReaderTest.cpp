// readFileToMem and loadUserData on recordings written byte by byte: the
// header checks, the bounded tail search and its boundaries.
#include "engine/EngineFlags.h"
#include "engine/MVOXAdap.h"
#include "tests/engine/RecordingPlatform.h"
#include "tests/engine/TestRecordings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

namespace {

using kvtest::Bytes;
using kvtest::TempFolder;
using kvtest::UdatOptions;

// Paths handed to setRecordingPair. An empty optional becomes a null pointer there, which is how
// NoFrontName passes no front file.
struct Pair {
    std::optional<std::string> front, rear;
};

// A user-data box of exactly `size` bytes (size >= 152).
UdatOptions udatOfSize(uint32_t size, std::string marker = "A") {
    // The arithmetic takes 32 bytes as fixed and 120 per sample, and the remainder becomes
    // padding. 999 gives (999 - 32) / 120 = 8 samples and 967 % 120 = 7 padding bytes, and 0x175
    // (373) gives 2 samples and 101 bytes. Below 152 no whole sample fits.
    UdatOptions o;
    o.samples = (size - 32) / 120;
    o.padding = (size - 32) % 120;
    o.marker = std::move(marker);
    return o;
}

// Writes a `size`-byte recording holding one user-data box built from `udat`, with its file header
// shaped by `header`; the rear stays absent. Default options give the 392-byte area that most
// cases expect.
Pair frontOnly(const TempFolder& dir, uint64_t size, const UdatOptions& udat = {},
               const kvtest::HeaderOptions& header = {}) {
    const auto path = dir / "drf0_front.mp4";
    kvtest::writeRecordingWithUdat(path, size, udat, header);
    return {path.string(), std::nullopt};
}

// A default 4000-byte front plus a 3000-byte rear that is written without any user-data box; only
// the rear's header varies. RearGood still reads 392 bytes, so the area comes from the front
// alone.
Pair withRear(const TempFolder& dir, const kvtest::HeaderOptions& rearHeader) {
    Pair pair = frontOnly(dir, 4000);
    const auto rear = dir / "drf1_front.mp4";
    kvtest::writeRecording(rear, 3000, {}, rearHeader);
    pair.rear = rear.string();
    return pair;
}

// Sets one string field of HeaderOptions through a member pointer and leaves the rest at their
// defaults, so each header case breaks a single field, e.g. header(&kvtest::HeaderOptions::ftyp,
// "free").
kvtest::HeaderOptions header(std::string kvtest::HeaderOptions::*field, const char* value) {
    kvtest::HeaderOptions h;
    h.*field = value;
    return h;
}

// One table row: the files to make, the value handed to kv::setRearPresent, the expected
// loadUserData result and the expected area length.
struct ReaderCase {
    const char* name;
    std::function<Pair(const TempFolder&)> make;
    bool rearPresent;
    int32_t expected;
    uint32_t expectedLength; // 0: not checked
};
// Shown by name in test listings.
void PrintTo(const ReaderCase& c, std::ostream* os) {
    *os << c.name;
}

class ReaderTest : public testing::TestWithParam<ReaderCase> {
protected:
    // The rear flag is set per case outside the adapter, so it is put back to false here.
    // Otherwise a rear case would leave the rear examined for whichever test runs next.
    void TearDown() override { kv::setRearPresent(false); }
    // Each test instance gets its own folder, so cases that reuse file names such as
    // drf0_front.mp4 don't collide.
    TempFolder dir_;
    kvtest::RecordingPlatform platform_;
};

TEST_P(ReaderTest, ResultLengthAndDiagnostics) {
    const ReaderCase& c = GetParam();
    const Pair pair = c.make(dir_);
    // Set after the files exist and before loading. RearWithoutIsom and RearWithoutIsomNotExamined
    // differ only in this flag, and the rear's header is checked only when it is true.
    kv::setRearPresent(c.rearPresent);
    kv::MVOXAdap adapter(platform_, kvtest::kMainWindow);
    adapter.setRecordingPair(pair.front ? pair.front->c_str() : nullptr,
                             pair.rear ? pair.rear->c_str() : nullptr);

    // loadUserData prints its diagnostics to stdout, and capturing around just this call keeps
    // other output out of the comparison.
    testing::internal::CaptureStdout();
    const int32_t result = adapter.loadUserData();
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(result, c.expected);
    // Any non-zero result, UserDataUnparsable included, raises the error flag to 1 both on the
    // adapter and on its user-data object.
    EXPECT_EQ(adapter.userDataError(), c.expected == 0 ? 0 : 1);
    EXPECT_EQ(adapter.userData().errorFlag(), c.expected == 0 ? 0 : 1);
    // With no front path the name is empty, yet the readFileToMem line is still expected.
    const std::string name = pair.front.value_or("");
    std::string expectedOut = "\n*** readFileToMem - " + name + "\n";
    // The parsing line appears only once an area was found and copied, so for success and for
    // UserDataUnparsable. Its size is userDataLength in hex, e.g. 392 prints as 188.
    if (c.expected == 0 || c.expected == kv::UserDataUnparsable) {
        char line[600];
        std::snprintf(line, sizeof line, "*** Parsing udat area : sized %x - %s\n\n",
                      adapter.userDataLength(), name.c_str());
        expectedOut += line;
    }
    EXPECT_EQ(out, expectedOut);
    if (c.expectedLength != 0) {
        EXPECT_EQ(adapter.userDataLength(), c.expectedLength);
    }
    // Every other failure leaves no copy behind.
    if (c.expected != 0 && c.expected != kv::UserDataUnparsable) {
        EXPECT_EQ(adapter.userDataLength(), 0u);
    }
}

// File size for the tail boundary pair. With the box at the file's end, a box of kTail10M bytes
// fills exactly the bytes read. One byte more puts its size field partly before them and gives 7,
// like a file with no area.
constexpr uint64_t kTenMillion = 10'000'000;
constexpr uint32_t kTail10M = 468015; // the last W - 1 bytes of a 10 000 000-byte file

// Each row is named by its name field, both in the generated test names and through PrintTo.
INSTANTIATE_TEST_SUITE_P(
    Files, ReaderTest,
    testing::Values(
        ReaderCase{"NoFrontName", [](const TempFolder&) { return Pair{}; }, false, 1, 0},
        ReaderCase{"MissingFront",
                   [](const TempFolder& d) {
                       // A path that names no file gives 2, the same code as the missing rear in
                       // RearMissing.
                       return Pair{(d / "absent.mp4").string(), {}};
                   },
                   false, 2, 0},
        ReaderCase{"NoFtyp",
                   [](const TempFolder& d) {
                       // The header cases each break one field. All of them, and a file too short
                       // to hold a header, give 9.
                       return frontOnly(d, 4000, {}, header(&kvtest::HeaderOptions::ftyp, "free"));
                   },
                   false, 9, 0},
        ReaderCase{"MajorBrandIsom",
                   [](const TempFolder& d) {
                       // A major brand of isom is refused too, not only a wrong ftyp tag.
                       return frontOnly(d, 4000, {}, header(&kvtest::HeaderOptions::major, "isom"));
                   },
                   false, 9, 0},
        ReaderCase{"FirstCompatibleBrand",
                   [](const TempFolder& d) {
                       // An avc1 first compatible brand is refused even though the second slot
                       // keeps its default.
                       return frontOnly(d, 4000, {},
                                        header(&kvtest::HeaderOptions::compatible1, "avc1"));
                   },
                   false, 9, 0},
        ReaderCase{"NoIsom",
                   [](const TempFolder& d) {
                       // With avc1 in the second compatible slot the file carries no isom brand
                       // and is refused.
                       return frontOnly(d, 4000, {},
                                        header(&kvtest::HeaderOptions::compatible2, "avc1"));
                   },
                   false, 9, 0},
        ReaderCase{"NoMdat",
                   [](const TempFolder& d) {
                       // Replacing the mdat tag with moov also fails the header check.
                       return frontOnly(d, 4000, {}, header(&kvtest::HeaderOptions::mdat, "moov"));
                   },
                   false, 9, 0},
        ReaderCase{"ShorterThanHeader",
                   [](const TempFolder& d) {
                       kvtest::writeRecording(d / "short.mp4", 20, {});
                       // Size is a separate bound: 1022 bytes fails with 4, while 1023 bytes is
                       // the smallest file read.
                       return Pair{(d / "short.mp4").string(), {}};
                   },
                   false, 9, 0},
        ReaderCase{"Bytes1022", [](const TempFolder& d) { return frontOnly(d, 1022); }, false, 4,
                   0},
        ReaderCase{"Bytes1023", [](const TempFolder& d) { return frontOnly(d, 1023); }, false, 0,
                   392},
        // 2000 bytes: W = 1000, reading starts at byte 1001: a box whose size field is
        // byte 1001 is found whole; one starting a byte earlier has its tag at the
        // window's fourth byte, without a size field in the window.
        ReaderCase{"Bytes2000AreaAtWindowStart",
                   [](const TempFolder& d) { return frontOnly(d, 2000, udatOfSize(999)); }, false,
                   0, 999},
        ReaderCase{"Bytes2000AreaBeforeWindow",
                   [](const TempFolder& d) { return frontOnly(d, 2000, udatOfSize(1000)); }, false,
                   7, 0},
        ReaderCase{
            "TenMillionAreaAtWindowStart",
            [](const TempFolder& d) { return frontOnly(d, kTenMillion, udatOfSize(kTail10M)); },
            false, 0, kTail10M},
        ReaderCase{
            "TenMillionAreaBeforeWindow",
            [](const TempFolder& d) { return frontOnly(d, kTenMillion, udatOfSize(kTail10M + 1)); },
            false, 7, 0},
        // The byte before the tag is the letter u (box size 0x175).
        ReaderCase{"SizeEndingIn0x75",
                   [](const TempFolder& d) { return frontOnly(d, 5000, udatOfSize(0x175)); }, false,
                   0, 0x175},
        ReaderCase{"RtcdTimeBox",
                   [](const TempFolder& d) {
                       // A time box tagged RTCD instead of the default tag is still accepted, with
                       // the full 392 bytes.
                       UdatOptions o;
                       o.timeTag = "RTCD";
                       return frontOnly(d, 4000, o);
                   },
                   false, 0, 392},
        ReaderCase{"NoUdat",
                   [](const TempFolder& d) {
                       // A recording without any user-data box fails with 7, the same code as an
                       // area that starts before the tail that is read.
                       kvtest::writeRecording(d / "plain.mp4", 4000, {});
                       return Pair{(d / "plain.mp4").string(), {}};
                   },
                   false, 7, 0},
        ReaderCase{"UnparsableArea",
                   [](const TempFolder& d) {
                       // An unknown sensor tag lets the area be found and copied (392 bytes, parse
                       // line printed), but the result is UserDataUnparsable.
                       UdatOptions o;
                       o.sensorTag = "SENX";
                       return frontOnly(d, 4000, o);
                   },
                   false, kv::UserDataUnparsable, 392},
        ReaderCase{"RearWithoutIsom",
                   [](const TempFolder& d) {
                       // Same files as the next row. With the rear flag set, the rear's missing
                       // isom fails the load with 9.
                       return withRear(d, header(&kvtest::HeaderOptions::compatible2, "avc1"));
                   },
                   true, 9, 0},
        ReaderCase{"RearWithoutIsomNotExamined",
                   [](const TempFolder& d) {
                       // With the flag clear the rear's header is never checked, so the bad brand
                       // goes unnoticed.
                       return withRear(d, header(&kvtest::HeaderOptions::compatible2, "avc1"));
                   },
                   false, 0, 392},
        ReaderCase{"RearGood", [](const TempFolder& d) { return withRear(d, {}); }, true, 0, 392},
        ReaderCase{"RearMissing",
                   [](const TempFolder& d) {
                       // A rear path naming no file fails with 2 when the rear is expected, even
                       // though the front is good.
                       Pair p = frontOnly(d, 4000);
                       p.rear = (d / "drf1_absent.mp4").string();
                       return p;
                   },
                   true, 2, 0},
        // Sizes and offsets beyond 32 bits.
        ReaderCase{"SparseOver4GiB",
                   [](const TempFolder& d) { return frontOnly(d, (5ull << 30) + 12345); }, false, 0,
                   392}),
    [](const testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });

// Two 400-byte areas sit at 5200 and 5600 in a 6000-byte file. The copy runs from the first area
// to the file's end, 6000 - 5200 = 800 bytes, and its records come from FIRST.
TEST(UserDataReader, FirstOfTwoAreasIsUsed) {
    TempFolder dir;
    kvtest::RecordingPlatform platform;
    Bytes first = kvtest::makeUdat(udatOfSize(400, "FIRST"));
    Bytes second = kvtest::makeUdat(udatOfSize(400, "SECOND"));
    const auto path = dir / "two.mp4";
    kvtest::writeRecording(path, 6000, {{6000 - 800, first}, {6000 - 400, second}});
    kv::MVOXAdap adapter(platform, kvtest::kMainWindow);
    adapter.setRecordingPair(path.c_str(), nullptr);
    ASSERT_EQ(adapter.loadUserData(), 0);
    EXPECT_EQ(adapter.userDataLength(), 800u);
    // Records are looked up after the sample count (2 here) is reported through onModuleReport, as
    // in each test here that reads records.
    kv::SampleCountInfo info{{}, 2};
    kv::SampleCountRecord record{{}, &info};
    adapter.onModuleReport(&record, kv::ReportSampleCount);
    ASSERT_NE(adapter.userData().gpsRecord(1), nullptr);
    // Record 1 matching FIRST's sentence shows that the earlier area was parsed rather than
    // SECOND's.
    EXPECT_EQ(std::string(adapter.userData().gpsRecord(1)), kvtest::gpsSentence("FIRST", 1));
}

// Offsets past 4 GiB: a file of 4 GiB + 1 bytes with 5 samples, checked at its last record, index
// 4.
TEST(UserDataReader, SparseFileRecordsAreRead) {
    TempFolder dir;
    kvtest::RecordingPlatform platform;
    UdatOptions o;
    o.samples = 5;
    const Pair pair = frontOnly(dir, (4ull << 30) + 1, o);
    kv::MVOXAdap adapter(platform, kvtest::kMainWindow);
    adapter.setRecordingPair(pair.front->c_str(), nullptr);
    ASSERT_EQ(adapter.loadUserData(), 0);
    kv::SampleCountInfo info{{}, 5};
    kv::SampleCountRecord record{{}, &info};
    adapter.onModuleReport(&record, kv::ReportSampleCount);
    kv::SensorRecord sensor;
    ASSERT_TRUE(adapter.userData().copySensorRecord(4, sensor));
    float x;
    // memcpy reads the float out of the raw record bytes without alignment or aliasing trouble.
    // Exact equality is expected, so the stored value must come back bit for bit.
    std::memcpy(&x, sensor.data(), 4);
    EXPECT_EQ(x, kvtest::sensorX(4));
    EXPECT_EQ(std::string(adapter.userData().gpsRecord(4)), kvtest::gpsSentence("A", 4));
}

// A failed load returns its code and raises the error flag but keeps the earlier 392-byte copy. A
// later good load clears the flag again. A fresh adapter that fails, as in the table, has length 0
// instead.
TEST(UserDataReader, FailedLoadKeepsTheCopyButRaisesTheFlag) {
    TempFolder dir;
    kvtest::RecordingPlatform platform;
    const Pair good = frontOnly(dir, 4000);
    kv::MVOXAdap adapter(platform, kvtest::kMainWindow);
    adapter.setRecordingPair(good.front->c_str(), nullptr);
    ASSERT_EQ(adapter.loadUserData(), 0);
    adapter.setRecordingPair((dir / "absent.mp4").c_str(), nullptr);
    EXPECT_EQ(adapter.loadUserData(), 2);
    EXPECT_EQ(adapter.userDataError(), 1);
    EXPECT_EQ(adapter.userDataLength(), 392u);
    adapter.setRecordingPair(good.front->c_str(), nullptr);
    EXPECT_EQ(adapter.loadUserData(), 0);
    EXPECT_EQ(adapter.userDataError(), 0);
}

// resetPlayerData drops both the copied area and the records built from it, so gpsRecord returns
// null afterwards.
TEST(UserDataReader, ResetReleasesTheCopyAndItsRecords) {
    TempFolder dir;
    kvtest::RecordingPlatform platform;
    const Pair good = frontOnly(dir, 4000);
    kv::MVOXAdap adapter(platform, kvtest::kMainWindow);
    adapter.setRecordingPair(good.front->c_str(), nullptr);
    ASSERT_EQ(adapter.loadUserData(), 0);
    kv::SampleCountInfo info{{}, 3};
    kv::SampleCountRecord record{{}, &info};
    adapter.onModuleReport(&record, kv::ReportSampleCount);
    ASSERT_NE(adapter.userData().gpsRecord(0), nullptr);
    adapter.resetPlayerData();
    EXPECT_EQ(adapter.userDataLength(), 0u);
    EXPECT_EQ(adapter.userData().gpsRecord(0), nullptr);
}

} // namespace
