// The user-data reader on recordings made by the card generator, good and broken.
#include "engine/EngineFlags.h"
#include "engine/MVOXAdap.h"
#include "tests/engine/RecordingPlatform.h"
#include "tests/engine/TestRecordings.h"

#include "tools/cardgen/CardGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

using kv::cardgen::Broken;

// Recording k on the card is the recording for kBroken[k]. The parameterized test recovers k from
// a kind with std::find, so this order must match the order the card is generated in.
constexpr Broken kBroken[] = {Broken::Truncated,      Broken::NoUdat,      Broken::WrongBrand,
                              Broken::RearWrongBrand, Broken::UdatOverrun, Broken::Front1024,
                              Broken::Rear1024};
constexpr int kBrokenCount = int(std::size(kBroken));
// The good recordings follow the broken ones, at indexes kBrokenCount and kBrokenCount + 1.
constexpr int kGoodCount = 2; // the last good one has no rear file

class CardRecordings : public testing::Test {
protected:
    // The card is built once for the whole suite, in a temporary folder. It holds nine recordings
    // of 3 s at 64x64, 5 fps and 2 samples per second. frontOnly names index 8, the last good
    // recording. Both objects are static raw pointers because suite setup has no instance;
    // TearDownTestSuite frees the card before its folder.
    static void SetUpTestSuite() {
        folder_ = new kvtest::TempFolder;
        kv::cardgen::CardOptions o;
        o.outDir = folder_->path() / "card";
        o.normalCount = kBrokenCount + kGoodCount;
        o.seconds = 3;
        o.width = 64;
        o.height = 64;
        o.fps = 5;
        o.samplesPerSecond = 2;
        o.broken.assign(std::begin(kBroken), std::end(kBroken));
        o.frontOnly = {kBrokenCount + kGoodCount - 1};
        card_ = new kv::cardgen::Card(kv::cardgen::generateCard(o));
    }
    static void TearDownTestSuite() {
        delete card_;
        delete folder_;
    }
    // setRearPresent sets a process-wide engine flag. Clearing it after each test keeps one test's
    // value out of the next.
    void TearDown() override { kv::setRearPresent(false); }

    // Loads recording k the way the main window does: rearPresent when a rear
    // file of at least 1024 bytes exists (or as the test forces it).
    int32_t load(int k, std::optional<bool> rearPresent = std::nullopt) {
        const kv::cardgen::Recording& r = card_->recordings.at(size_t(k));
        const bool rear = !r.rear.empty() && std::filesystem::file_size(r.rear) >= 1024;
        kv::setRearPresent(rearPresent.value_or(rear));
        // A front-only recording hands nullptr as the rear rather than an empty path.
        adapter_.setRecordingPair(r.front.c_str(), r.rear.empty() ? nullptr : r.rear.c_str());
        // Standard output is captured and thrown away so the reader's diagnostic prints stay out
        // of the test log. The loadUserData result code is returned as is.
        testing::internal::CaptureStdout();
        const int32_t result = adapter_.loadUserData();
        testing::internal::GetCapturedStdout();
        return result;
    }

    static kvtest::TempFolder* folder_;
    static kv::cardgen::Card* card_;
    kvtest::RecordingPlatform platform_;
    // platform_ is declared before adapter_, so it is constructed first and outlives the adapter,
    // which holds a reference to it.
    kv::MVOXAdap adapter_{platform_, kvtest::kMainWindow};
};

kvtest::TempFolder* CardRecordings::folder_ = nullptr;
kv::cardgen::Card* CardRecordings::card_ = nullptr;

// For each good recording, every sample written by the generator must read back. For each sample
// the test checks the GPS sentence, three sensor floats, the event character at sensor byte 13 and
// a 4-byte time in milliseconds.
TEST_F(CardRecordings, EverySampleOfAGoodRecording) {
    for (int k = kBrokenCount; k < kBrokenCount + kGoodCount; ++k) {
        SCOPED_TRACE(k);
        const auto& samples = card_->recordings[size_t(k)].samples;
        ASSERT_FALSE(samples.empty());
        ASSERT_EQ(load(k), 0);
        EXPECT_EQ(adapter_.userDataError(), 0);
        kv::SampleCountInfo info{{}, int32_t(samples.size())};
        kv::SampleCountRecord record{{}, &info};
        // The sample count is delivered as a module report would deliver it, before any record is
        // read.
        adapter_.onModuleReport(&record, kv::ReportSampleCount);
        const kv::MVOXUDAT& udat = adapter_.userData();
        for (uint32_t i = 0; i < samples.size(); ++i) {
            SCOPED_TRACE(i);
            const kv::cardgen::Sample& s = samples[i];
            kv::GpsRecord gps;
            kv::SensorRecord sensor;
            ASSERT_TRUE(udat.copyGpsRecord(i, gps));
            ASSERT_TRUE(udat.copySensorRecord(i, sensor));
            EXPECT_EQ(std::string(gps.data()), s.rmc);
            float xyz[3];
            // The floats are copied out of the raw record bytes rather than read through a cast
            // pointer, which avoids alignment and aliasing problems.
            std::memcpy(xyz, sensor.data(), sizeof xyz);
            EXPECT_EQ(xyz[0], s.gx);
            EXPECT_EQ(xyz[1], s.gy);
            EXPECT_EQ(xyz[2], s.gz);
            EXPECT_EQ(char(sensor[13]), s.event);
            uint32_t t;
            std::memcpy(&t, udat.timeRecord(i), 4);
            EXPECT_EQ(t, s.timeMs);
        }
        // An index equal to the reported count gives nullptr, so the count bounds the readable
        // records.
        EXPECT_EQ(udat.gpsRecord(uint32_t(samples.size())), nullptr);
    }
}

struct BrokenCase {
    Broken broken;
    std::optional<bool> rearPresent; // none: as the main window would set it
    int32_t expected;
};
// Shown by name in test listings.
void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << kv::cardgen::brokenName(c.broken);
}

class BrokenRecordings : public CardRecordings, public testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenRecordings, Result) {
    const BrokenCase& c = GetParam();
    // The broken kind is mapped back to its recording index on the card.
    const int k =
        int(std::find(std::begin(kBroken), std::end(kBroken), c.broken) - std::begin(kBroken));
    EXPECT_EQ(load(k, c.rearPresent), c.expected);
    // Any non-zero result must also set the error flag to 1.
    EXPECT_EQ(adapter_.userDataError(), c.expected == 0 ? 0 : 1);
}

// RearWrongBrand appears twice. With the rear forced absent, the bad rear header is not examined
// and the data is copied. Rear1024 reads as copied, while Front1024 reports no tag.
INSTANTIATE_TEST_SUITE_P(
    Variants, BrokenRecordings,
    testing::Values(BrokenCase{Broken::Truncated, {}, kv::UserDataNoTag},
                    BrokenCase{Broken::NoUdat, {}, kv::UserDataNoTag},
                    BrokenCase{Broken::WrongBrand, {}, kv::UserDataBadHeader},
                    BrokenCase{Broken::RearWrongBrand, {}, kv::UserDataBadHeader},
                    BrokenCase{Broken::RearWrongBrand, false, kv::UserDataCopied},
                    BrokenCase{Broken::UdatOverrun, {}, kv::UserDataUnparsable},
                    BrokenCase{Broken::Front1024, {}, kv::UserDataNoTag},
                    BrokenCase{Broken::Rear1024, {}, kv::UserDataCopied}),
    [](const testing::TestParamInfo<BrokenCase>& info) {
        std::string name = kv::cardgen::brokenName(info.param.broken);
        // The "-" characters are removed because gtest parameter names allow only letters, digits
        // and underscores.
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        // The optional is tested for having a value, so a forced false also gets the suffix. This
        // keeps the names of the two RearWrongBrand cases distinct.
        return name + (info.param.rearPresent ? "RearNotExamined" : "");
    });

} // namespace
