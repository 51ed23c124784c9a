// The real engine driving the real module on recordings from the card
// generator, headless (no main window) and with an offscreen main window.
#include "engine/EngineFlags.h"
#include "engine/MVOXAdap.h"
#include "platform/WindowMessageEvent.h"
#include "tests/module/ModuleTestSupport.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <set>

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using vptest::waitUntil;

namespace {

constexpr int kPlaying = 1;
constexpr int kHalted = 3;
constexpr int kUnloaded = 0;

class PlayerTest : public ::testing::Test {
protected:
    void start(bool withMainWindow) {
        if (withMainWindow) {
            main_ = std::make_unique<vptest::ProbeWindow>();
            main_->show();
        }
        engine_ = std::make_unique<kv::MVOXAdap>(platform_, main_.get());
        state()->SetVideoRect(0, 26, 95, 474, 355);
        state()->SetVideoRect(1, 520, 95, 474, 355);
        ASSERT_EQ(state()->LoadModule(VIDPLAY2_MODULE), 0);
    }

    void TearDown() override {
        engine_.reset();
        vptest::pump(50ms);
        main_.reset();
        kv::setPlayerFailed(false);
        kv::setRearPresent(false);
    }

    kv::MVOXState* state() const { return engine_->current(); }
    int stateId() const { return engine_->current()->StateId(); }

    int32_t play(const fs::path& front, const fs::path& rear, bool rearPresent = true) {
        kv::setRearPresent(rearPresent);
        engine_->setState(engine_->stateForwarding());
        return state()->SetNextNPlay(front.c_str(), rear.c_str());
    }

    bool waitState(int id, std::chrono::milliseconds timeout = 20s) {
        return waitUntil([&] { return stateId() == id; }, timeout);
    }

    // Plays the pair and waits until the module reports it playing.
    void playAndWait(const fs::path& front, const fs::path& rear, bool rearPresent = true) {
        ASSERT_EQ(play(front, rear, rearPresent), 0);
        ASSERT_TRUE(waitState(kPlaying));
    }

    // Waits for the next telemetry sample posted after `seen` samples.
    std::optional<uint32_t> nextSample(size_t seen, std::chrono::milliseconds timeout = 20s) {
        if (!waitUntil([&] { return platform_.telemetry().size() > seen; }, timeout)) {
            return std::nullopt;
        }
        return platform_.telemetry()[seen];
    }

    // Pauses and waits until the picture in the front buffer stops changing.
    void pauseAndSettle() {
        ASSERT_EQ(state()->Pause(), 0);
        ASSERT_TRUE(waitUntil([] { return vptest::playerProperty("pause") == "yes"; }));
        int last = -2;
        int stableRounds = 0;
        ASSERT_TRUE(waitUntil([&] {
            vptest::pump(100ms);
            const int now = vptest::frameNumberOf(engine_->frontFrame());
            stableRounds = (now == last && now >= 0) ? stableRounds + 1 : 0;
            last = now;
            return stableRounds >= 3;
        }));
    }

    vptest::TapPlatform platform_;
    std::unique_ptr<vptest::ProbeWindow> main_;
    std::unique_ptr<kv::MVOXAdap> engine_;
};

const kv::cardgen::Recording& shortPair(size_t i) {
    return vptest::shortCard().recordings.at(i);
}
const kv::cardgen::Recording& longPair() {
    return vptest::longCard().recordings.at(0);
}

// --- Launch, length, sample count, telemetry, end of recording -------------------

class LaunchTest : public PlayerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LaunchTest, PlaysReportsLengthCountAndTelemetryUntilTheEnd) {
    start(GetParam());
    const auto& pair = shortPair(0);
    playAndWait(pair.front, pair.rear);

    // The length comes from report 14: asked through the front video window
    // when there is one, reported right after report 18 when there is none.
    ASSERT_TRUE(waitUntil([&] { return engine_->length() > 0; }));
    EXPECT_NEAR(engine_->length(), vptest::mediaDuration(pair.front), 0.02);
    EXPECT_EQ(engine_->lengthSeconds(), int32_t(vptest::mediaDuration(pair.front)));
    EXPECT_EQ(engine_->sampleCount(), int32_t(pair.samples.size()));

    ASSERT_TRUE(waitUntil([&] { return !platform_.posted(kv::WM_PLAY_NEXT).empty(); }));
    const auto next = platform_.posted(kv::WM_PLAY_NEXT);
    EXPECT_EQ(next[0].wParam, 0u);
    EXPECT_EQ(next[0].lParam, 1);

    // One sample per index change, from the first to the one before the last
    // (the last one ends the recording instead).
    const std::vector<uint32_t> samples = platform_.telemetry();
    ASSERT_GE(samples.size(), 2u);
    EXPECT_EQ(samples.front(), 0u);
    EXPECT_EQ(samples.back(), pair.samples.size() - 2);
    for (size_t i = 1; i < samples.size(); ++i) {
        EXPECT_GT(samples[i], samples[i - 1]) << "sample " << i;
    }
    EXPECT_EQ(engine_->frameSize(), kv::kFrameSize);
    EXPECT_NE(engine_->frontFrame(), nullptr);
    EXPECT_NE(engine_->rearFrame(), nullptr);

    // The file's end stops the player: Halted.
    EXPECT_TRUE(waitState(kHalted));
}

INSTANTIATE_TEST_SUITE_P(Modes, LaunchTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Windows" : "Headless"; });

TEST_F(PlayerTest, TelemetryFollowsASeek) {
    start(false);
    playAndWait(longPair().front, longPair().rear);
    ASSERT_TRUE(nextSample(0));

    struct Case {
        float seconds;
        uint32_t index; // 2 samples per second
    };
    for (const Case c : {Case{15.0f, 30}, Case{3.0f, 6}, Case{20.25f, 40}}) {
        const size_t seen = platform_.telemetry().size();
        ASSERT_EQ(state()->Seek(c.seconds, false), 0);
        ASSERT_TRUE(waitUntil([&] {
            const auto s = platform_.telemetry();
            for (size_t i = seen; i < s.size(); ++i) {
                if (s[i] == c.index || s[i] == c.index + 1) {
                    return true;
                }
            }
            return false;
        })) << "seek to "
            << c.seconds;
        EXPECT_GE(engine_->playTime(), c.seconds - 0.01f);
    }
}

// --- Stop, load again, quit and unload --------------------------------------------

TEST_F(PlayerTest, StopHaltsAndALaterLoadPlaysAgain) {
    start(false);
    playAndWait(shortPair(0).front, shortPair(0).rear);
    ASSERT_EQ(state()->Stop(), 0);
    ASSERT_TRUE(waitState(kHalted));

    const size_t seen = platform_.telemetry().size();
    playAndWait(shortPair(1).front, shortPair(1).rear);
    EXPECT_EQ(vptest::playerProperty("path"), shortPair(1).front.string());
    const auto first = nextSample(seen);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, 0u);
}

TEST_F(PlayerTest, QuitEndsOstrelFromHalted) {
    start(false);
    playAndWait(shortPair(0).front, shortPair(0).rear);
    ASSERT_EQ(state()->Stop(), 0);
    ASSERT_TRUE(waitState(kHalted));
    // Halted's Shutdown sends "quit", waits for the module's end and unloads it.
    EXPECT_EQ(state()->Shutdown(), 0);
    EXPECT_FALSE(engine_->moduleLoaded());
    EXPECT_FALSE(engine_->playerThreadRecorded());
}

TEST_F(PlayerTest, PlayingShutdownLetsTheWatcherUnloadTheModule) {
    start(true);
    playAndWait(shortPair(0).front, shortPair(0).rear);
    ASSERT_NE(engine_->frontVideoWindow(), nullptr);
    EXPECT_EQ(state()->Shutdown(), 1); // asks through the quit flag
    ASSERT_TRUE(waitUntil([&] { return !engine_->moduleLoaded() && stateId() == kUnloaded; }))
        << "state " << stateId() << " loaded " << engine_->moduleLoaded() << " player "
        << engine_->playerThreadRecorded();
    // The video windows go with the player.
    EXPECT_TRUE(waitUntil([&] { return main_->findChildren<QWidget*>().isEmpty(); }));

    // And the module can be loaded and run again.
    ASSERT_EQ(state()->LoadModule(VIDPLAY2_MODULE), 0);
    playAndWait(shortPair(1).front, shortPair(1).rear);
}

// --- Pause, speed, volume -----------------------------------------------------------

TEST_F(PlayerTest, PauseHoldsThePosition) {
    start(false);
    playAndWait(longPair().front, longPair().rear);
    ASSERT_TRUE(nextSample(0));
    ASSERT_EQ(state()->Pause(), 0);
    ASSERT_TRUE(waitUntil([] { return vptest::playerProperty("pause") == "yes"; }));
    vptest::pump(200ms);
    const double held = vptest::playerNumber("time-pos");
    const size_t samples = platform_.telemetry().size();
    vptest::pump(1500ms);
    EXPECT_NEAR(vptest::playerNumber("time-pos"), held, 0.01);
    EXPECT_EQ(platform_.telemetry().size(), samples);

    ASSERT_EQ(state()->Pause(), 0); // toggles back
    EXPECT_TRUE(waitUntil([&] { return vptest::playerNumber("time-pos") > held + 0.3; }));
}

TEST_F(PlayerTest, FourTimesSpeedAdvancesFasterThanNormalSpeed) {
    start(false);
    playAndWait(longPair().front, longPair().rear);
    ASSERT_TRUE(nextSample(0));
    auto advanceOver = [](std::chrono::milliseconds wall) {
        const double from = vptest::playerNumber("time-pos");
        vptest::pump(wall);
        return vptest::playerNumber("time-pos") - from;
    };
    const double normal = advanceOver(1500ms);
    ASSERT_EQ(state()->SetSpeed(4.0f, false), 0);
    ASSERT_TRUE(waitUntil([] { return std::abs(vptest::playerNumber("speed") - 4.0) < 1e-6; }));
    const size_t seen = platform_.telemetry().size();
    const double fast = advanceOver(1500ms);
    EXPECT_GT(normal, 0.5);
    EXPECT_GT(fast, 2.0 * normal) << "normal " << normal << " s, fast " << fast << " s";
    // The telemetry keeps up with the faster position.
    EXPECT_GE(platform_.telemetry().size() - seen, 6u);
}

TEST_F(PlayerTest, SpeedAndVolumeCommandsReachThePlayer) {
    start(false);
    playAndWait(longPair().front, longPair().rear);
    struct Case {
        std::function<int32_t(kv::MVOXState*)> request;
        const char* property;
        double expected;
    };
    const Case cases[] = {
        {[](kv::MVOXState* s) { return s->SetVolume(40, false); }, "volume", 40},
        {[](kv::MVOXState* s) { return s->SetVolume(0, false); }, "volume", 0},
        {[](kv::MVOXState* s) { return s->SetSpeed(0.15f, false); }, "speed", 0.15},
        {[](kv::MVOXState* s) { return s->SetSpeed(6.0f, false); }, "speed", 6.0},
        {[](kv::MVOXState* s) { return s->SetSpeed(-5.5f, true); }, "speed", 0.5},
        {[](kv::MVOXState* s) { return s->ScaleSpeed(3.0f, true); }, "speed", 1.5},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.request(state()), 0);
        EXPECT_TRUE(waitUntil([&] {
            return std::abs(vptest::playerNumber(c.property) - c.expected) < 1e-3;
        })) << c.property
            << " " << c.expected << ", got " << vptest::playerNumber(c.property);
    }
}

// At 16x the decoders keep only the key frames: every picture shown pairs the
// same moment of front and rear, and the recording still plays to its end.
// Back at 1x every picture is shown again.
TEST_F(PlayerTest, SixteenTimesSpeedShowsKeyFramesInStepToTheEndAndOneTimesAllAgain) {
    start(true);
    const auto& pair = longPair();
    const std::set<int> keys = vptest::keyFrameNumbers(pair.front);
    ASSERT_EQ(vptest::keyFrameNumbers(pair.rear), keys);
    ASSERT_GE(keys.size(), 10u);
    playAndWait(pair.front, pair.rear);
    ASSERT_TRUE(nextSample(0));
    ASSERT_EQ(state()->SetSpeed(16.0f, false), 0);

    std::vector<int> shown; // each new picture's front frame number
    std::vector<int> outOfStep;
    bool keysOnly = false; // a key frame was shown since the speed took effect
    std::vector<int> notKeys;
    const bool ended = waitUntil(
        [&] {
            const int front = vptest::frameNumberOf(engine_->frontFrame());
            if (front >= 0 && (shown.empty() || front != shown.back())) {
                shown.push_back(front);
                if (vptest::frameNumberOf(engine_->rearFrame()) != front) {
                    outOfStep.push_back(front);
                }
                if (keysOnly && !keys.count(front)) {
                    notKeys.push_back(front);
                }
                keysOnly = keysOnly || (keys.count(front) &&
                                        std::abs(vptest::playerNumber("speed") - 16.0) < 1e-6);
            }
            return !platform_.posted(kv::WM_PLAY_NEXT).empty();
        },
        30s);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(waitState(kHalted));
    EXPECT_TRUE(outOfStep.empty())
        << "front and rear differ at frames " << ::testing::PrintToString(outOfStep);
    EXPECT_TRUE(notKeys.empty()) << "frames between key frames shown at 16x: "
                                 << ::testing::PrintToString(notKeys);
    // Pictures were shown on the way, up to the last second.
    EXPECT_GE(shown.size(), 5u) << ::testing::PrintToString(shown);
    EXPECT_GE(shown.back(), *std::prev(keys.end(), 2));
    // The readout followed in order into the last two seconds (2 samples per
    // second); the last sample ended the recording.
    const std::vector<uint32_t> samples = platform_.telemetry();
    ASSERT_FALSE(samples.empty());
    EXPECT_TRUE(std::is_sorted(samples.begin(), samples.end()));
    EXPECT_GE(samples.back(), pair.samples.size() - 1 - 4);

    // Loaded again at 16x and set back to 1x, every picture is decoded again.
    playAndWait(pair.front, pair.rear);
    ASSERT_EQ(state()->SetSpeed(1.0f, false), 0);
    std::set<int> between; // pictures that are no key frames
    EXPECT_TRUE(waitUntil([&] {
        const int front = vptest::frameNumberOf(engine_->frontFrame());
        if (front >= 0 && !keys.count(front)) {
            between.insert(front);
            EXPECT_EQ(vptest::frameNumberOf(engine_->rearFrame()), front);
        }
        return between.size() >= 5;
    })) << ::testing::PrintToString(between);
}

// --- Pictures -------------------------------------------------------------------------

class PictureTest : public PlayerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PictureTest, BuffersShowFrontAndRearInStep) {
    start(GetParam());
    const auto& pair = longPair();
    playAndWait(pair.front, pair.rear);
    ASSERT_TRUE(nextSample(0));
    ASSERT_TRUE(nextSample(2)); // a second into the recording
    pauseAndSettle();

    const auto* front = static_cast<const uint8_t*>(engine_->frontFrame());
    const auto* rear = static_cast<const uint8_t*>(engine_->rearFrame());
    const int number = vptest::frameNumberOf(front);
    ASSERT_GT(number, 0);
    EXPECT_EQ(vptest::frameNumberOf(rear), number);

    const auto frontPicture = vptest::referencePicture(pair.front, number);
    const auto rearPicture = vptest::referencePicture(pair.rear, number);
    ASSERT_FALSE(frontPicture.empty());
    ASSERT_FALSE(rearPicture.empty());
    const double frontToFront = vptest::pictureDifference(front, frontPicture.data());
    const double frontToRear = vptest::pictureDifference(front, rearPicture.data());
    const double rearToRear = vptest::pictureDifference(rear, rearPicture.data());
    const double rearToFront = vptest::pictureDifference(rear, frontPicture.data());
    EXPECT_LT(frontToFront, 8.0);
    EXPECT_LT(rearToRear, 8.0);
    EXPECT_LT(frontToFront * 3, frontToRear);
    EXPECT_LT(rearToRear * 3, rearToFront);

    if (GetParam()) {
        // The video window paints the front buffer.
        auto* window = static_cast<QWidget*>(engine_->frontVideoWindow());
        const QImage shown = window->grab()
                                 .toImage()
                                 .scaled(kv::kFrameWidth, kv::kFrameHeight)
                                 .convertToFormat(QImage::Format_RGB32);
        EXPECT_LT(vptest::pictureDifference(shown.constBits(), front) * 3,
                  vptest::pictureDifference(shown.constBits(), rear));
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, PictureTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Windows" : "Headless"; });

TEST_F(PlayerTest, SingleChannelLeavesTheRearBufferBlack) {
    start(false);
    const auto& recording = vptest::frontOnlyCard().recordings.at(0);
    ASSERT_TRUE(recording.rear.empty());
    playAndWait(recording.front, recording.front, false);
    ASSERT_TRUE(nextSample(0));
    pauseAndSettle();
    EXPECT_GE(vptest::frameNumberOf(engine_->frontFrame()), 0);
    EXPECT_TRUE(vptest::allBlack(engine_->rearFrame()));
    // The front is opened once: only its own video and audio tracks.
    EXPECT_EQ(vptest::playerProperty("track-list/count"), "2");
}

class MissingRearTest : public PlayerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MissingRearTest, FrontPlaysAndTheRearStaysBlack) {
    start(false);
    const auto& pair = shortPair(2);
    const fs::path dir =
        vptest::scratchDir() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir.parent_path());
    fs::create_directories(dir);
    const fs::path front = dir / pair.front.filename();
    const fs::path rear = dir / pair.rear.filename();
    fs::copy_file(pair.front, front, fs::copy_options::overwrite_existing);
    fs::copy_file(pair.rear, rear, fs::copy_options::overwrite_existing);
    if (std::string(GetParam()) == "vanished") {
        fs::remove(rear);
    } else {
        fs::resize_file(rear, fs::file_size(rear) / 2);
    }
    // The viewer only checks a rear file that exists at full size.
    playAndWait(front, rear, false);
    ASSERT_TRUE(nextSample(0));
    pauseAndSettle();
    EXPECT_GE(vptest::frameNumberOf(engine_->frontFrame()), 0);
    EXPECT_TRUE(vptest::allBlack(engine_->rearFrame()));
    EXPECT_TRUE(platform_.posted(kv::WM_PLAYER_FAILED).empty());
}

INSTANTIATE_TEST_SUITE_P(Rear, MissingRearTest, ::testing::Values("vanished", "truncated"));

// --- Failures --------------------------------------------------------------------------

TEST_F(PlayerTest, FrontDeletedWhilePlayingReportsAReadError) {
    start(false);
    const fs::path dir = vptest::scratchDir() / "deleted";
    fs::create_directories(dir);
    const auto& pair = longPair();
    const fs::path front = dir / pair.front.filename();
    fs::copy_file(pair.front, front, fs::copy_options::overwrite_existing);
    playAndWait(front, pair.rear);
    ASSERT_TRUE(nextSample(0));

    // The engine shows a modal box on report 35; close it like a user would.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            box->close();
        }
    });
    closer.start(50);
    fs::remove(front);
    ASSERT_TRUE(waitUntil([&] { return !platform_.boxes().empty(); }));
    EXPECT_EQ(platform_.boxes().front(), "ERROR - Please Check DISK and FILE.");
    EXPECT_EQ(engine_->lastStateId(), kPlaying);
    EXPECT_TRUE(waitState(kHalted));
    EXPECT_TRUE(platform_.posted(kv::WM_PLAYER_FAILED).empty());
}

// A front file that passes the viewer's checks (header, user data) but has no
// movie box, so nothing in it can be decoded.
fs::path unplayableCopy(const fs::path& good) {
    const fs::path dir = vptest::scratchDir() / "unplayable";
    fs::create_directories(dir);
    const fs::path front = dir / good.filename();
    fs::copy_file(good, front, fs::copy_options::overwrite_existing);
    std::fstream file(front, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), {});
    const size_t moov = bytes.find("moov");
    if (moov == std::string::npos) {
        return {};
    }
    file.seekp(std::streamoff(moov));
    file.write("junk", 4);
    return front;
}

// A pair the player cannot open is the recording's fault, not the module's:
// the failure names the recording, the player failed flag stays clear, and
// the running module takes the next pair.
TEST_F(PlayerTest, PairThePlayerCannotOpenAtLaunchReportsFailure) {
    start(false);
    const fs::path front = unplayableCopy(shortPair(0).front);
    ASSERT_FALSE(front.empty());
    ASSERT_EQ(play(front, shortPair(0).rear), 0);
    ASSERT_TRUE(waitUntil([&] { return !platform_.posted(kv::WM_PLAYER_FAILED).empty(); }));
    EXPECT_EQ(platform_.posted(kv::WM_PLAYER_FAILED)[0].wParam, kv::kPlayerFailedRecording);
    EXPECT_FALSE(kv::playerFailed());
    EXPECT_TRUE(waitState(kHalted));

    const size_t seen = platform_.telemetry().size();
    playAndWait(shortPair(1).front, shortPair(1).rear);
    EXPECT_TRUE(nextSample(seen));
}

TEST_F(PlayerTest, PairThePlayerCannotOpenWhilePlayingReportsFailure) {
    start(false);
    playAndWait(shortPair(0).front, shortPair(0).rear);
    const fs::path front = unplayableCopy(shortPair(1).front);
    ASSERT_FALSE(front.empty());
    ASSERT_EQ(play(front, shortPair(1).rear), 0);
    ASSERT_TRUE(waitUntil([&] { return !platform_.posted(kv::WM_PLAYER_FAILED).empty(); }));
    EXPECT_EQ(platform_.posted(kv::WM_PLAYER_FAILED)[0].wParam, kv::kPlayerFailedRecording);
    EXPECT_FALSE(kv::playerFailed());
    EXPECT_TRUE(platform_.boxes().empty()); // not a read error
    EXPECT_TRUE(waitState(kHalted));

    // The module still runs and plays the next good pair.
    const size_t seen = platform_.telemetry().size();
    playAndWait(shortPair(2).front, shortPair(2).rear);
    EXPECT_TRUE(nextSample(seen));
    EXPECT_EQ(vptest::playerProperty("path"), shortPair(2).front.string());
}

// --- Other recorders' telemetry ---------------------------------------------------

struct TelemetryVariant {
    const char* name;
    kv::cardgen::TimeRecords times;
    bool otherSentences;
};

class TelemetryVariantTest : public PlayerTest,
                             public ::testing::WithParamInterface<TelemetryVariant> {};

// Played end to end: the sample index runs through the whole recording and
// ends it, only RMC records are shown while it plays, and the play time
// follows to the end.
TEST_P(TelemetryVariantTest, PlaysToTheEndWithTheReadoutFollowing) {
    const TelemetryVariant v = GetParam();
    kv::cardgen::CardOptions options;
    options.outDir = vptest::scratchDir() / (std::string("variant-") + v.name);
    options.normalCount = 1;
    options.seconds = 4;
    options.fps = 10;
    options.samplesPerSecond = 1;
    options.start = "20240315_213000";
    options.timeRecords = v.times;
    options.otherSentences = v.otherSentences;
    const auto pair = kv::cardgen::generateCard(options).recordings.at(0);
    const int32_t count = int32_t(pair.samples.size());

    start(false);
    playAndWait(pair.front, pair.rear);
    ASSERT_TRUE(waitUntil([&] { return !platform_.posted(kv::WM_PLAY_NEXT).empty(); }));
    ASSERT_TRUE(waitState(kHalted));
    EXPECT_EQ(engine_->sampleCount(), -1); // reset by the end of the samples

    const std::vector<uint32_t> shown = platform_.telemetry();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 0u);
    uint32_t highest = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        ASSERT_LT(shown[i], uint32_t(count));
        if (i > 0) {
            EXPECT_GE(shown[i], shown[i - 1]) << "report " << i;
        }
        highest = std::max(highest, shown[i]);
        if (v.otherSentences && v.times != kv::cardgen::TimeRecords::None &&
            shown[i] + 1 < uint32_t(count)) {
            EXPECT_EQ(pair.samples[shown[i]].rmc.rfind("$GPRMC", 0), 0u) << "index " << shown[i];
        }
    }
    // The samples of the second before the last were shown; the last ended
    // the recording.
    const uint32_t perSecond = v.otherSentences ? 2 : 1;
    EXPECT_GE(highest, uint32_t(count) - 2 * perSecond);
    // The play time (the timeline's source) followed up to the last sample,
    // at 3 s.
    EXPECT_GE(engine_->playTime(), 2.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, TelemetryVariantTest,
    ::testing::Values(
        TelemetryVariant{"TimeOfDay", kv::cardgen::TimeRecords::TimeOfDay, false},
        TelemetryVariant{"Seconds", kv::cardgen::TimeRecords::Seconds, false},
        TelemetryVariant{"NoTimes", kv::cardgen::TimeRecords::None, false},
        TelemetryVariant{"OtherSentences", kv::cardgen::TimeRecords::Milliseconds, true},
        TelemetryVariant{"SecondsAndOtherSentences", kv::cardgen::TimeRecords::Seconds, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A recording without any telemetry sample: the play time still reaches the
// engine with every second played.
TEST_F(PlayerTest, PlayTimeFollowsARecordingWithoutSamples) {
    const auto& pair = shortPair(0);
    std::ifstream in(pair.front, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const size_t udatAt = bytes.size() - (32 + 120 * pair.samples.size());
    ASSERT_EQ(bytes.compare(udatAt + 4, 4, "udat"), 0);
    bytes.resize(udatAt);
    for (const char* tag : {"udat", "TIME", "GPSI", "SENS"}) {
        bytes += std::string("\0\0\0", 3) + char(std::strcmp(tag, "udat") == 0 ? 32 : 8) + tag;
    }
    const fs::path front = vptest::scratchDir() / "no-samples" / pair.front.filename();
    fs::create_directories(front.parent_path());
    std::ofstream(front, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));

    start(false);
    playAndWait(front, pair.rear);
    ASSERT_TRUE(waitState(kHalted));
    EXPECT_EQ(engine_->sampleCount(), 0);
    EXPECT_GE(platform_.telemetry().size(), 4u); // the start, then seconds 1, 2 and 3
    EXPECT_GE(engine_->playTime(), engine_->length() - 1.2f);
    EXPECT_TRUE(platform_.posted(kv::WM_PLAY_NEXT).empty());
}

// --- Colours --------------------------------------------------------------------------

struct Rgb {
    double r, g, b;
};

// The colour a Y'CbCr triple stands for under a matrix (BT.709 or BT.601) and range.
Rgb toRgb(double y, double u, double v, bool bt709, bool full) {
    const double kr = bt709 ? 0.2126 : 0.299;
    const double kb = bt709 ? 0.0722 : 0.114;
    const double yn = full ? y / 255 : (y - 16) / 219;
    const double cb = (u - 128) / (full ? 255 : 224);
    const double cr = (v - 128) / (full ? 255 : 224);
    const double r = yn + 2 * (1 - kr) * cr;
    const double b = yn + 2 * (1 - kb) * cb;
    const double g = (yn - kr * r - kb * b) / (1 - kr - kb);
    return {255 * r, 255 * g, 255 * b};
}

double farthest(const Rgb& a, const Rgb& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

class ColourTest : public PlayerTest,
                   public ::testing::WithParamInterface<kv::cardgen::ColourTags> {};

// The front picture's sky at row 100 is Y'CbCr (117, 170, 105) in every
// recording; what colour that is depends on the recording's own tags.
TEST_P(ColourTest, PicturesKeepTheRecordingsColourSpaceAndRange) {
    using kv::cardgen::ColourTags;
    const ColourTags tags = GetParam();
    const bool bt709 = tags == ColourTags::Bt709 || tags == ColourTags::Bt709FullRange;
    const bool full = tags == ColourTags::FullRange || tags == ColourTags::Bt709FullRange;
    const Rgb expected = toRgb(117, 170, 105, bt709, full);
    if (tags != ColourTags::None) {
        // The test tells the tags apart from the untagged reading.
        ASSERT_GT(farthest(expected, toRgb(117, 170, 105, false, false)), 3.5);
    }
    kv::cardgen::CardOptions options;
    options.outDir = vptest::scratchDir() / ("colour-" + std::to_string(int(tags)));
    options.normalCount = 1;
    options.seconds = 2;
    options.fps = 10;
    options.colourTags = tags;
    const auto pair = kv::cardgen::generateCard(options).recordings.at(0);

    start(false);
    playAndWait(pair.front, pair.rear);
    ASSERT_TRUE(nextSample(0));
    pauseAndSettle();
    const auto* frame = static_cast<const uint8_t*>(engine_->frontFrame());
    const uint8_t* pixel = frame + (size_t(100) * kv::kFrameWidth + 320) * 4; // B, G, R, X
    const Rgb shown{double(pixel[2]), double(pixel[1]), double(pixel[0])};
    EXPECT_LE(farthest(shown, expected), 3.0)
        << "shown " << shown.r << " " << shown.g << " " << shown.b << ", expected " << expected.r
        << " " << expected.g << " " << expected.b;
}

std::string colourTagsName(const ::testing::TestParamInfo<kv::cardgen::ColourTags>& info) {
    static const char* const names[] = {"Untagged", "Bt709", "FullRange", "Bt709FullRange"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Tags, ColourTest,
                         ::testing::Values(kv::cardgen::ColourTags::None,
                                           kv::cardgen::ColourTags::Bt709,
                                           kv::cardgen::ColourTags::FullRange,
                                           kv::cardgen::ColourTags::Bt709FullRange),
                         colourTagsName);

// --- Any path -----------------------------------------------------------------------

// A copy of a short pair in a folder whose name holds a double quote, or whose
// name makes both paths 200 characters long (the load command is then far
// beyond 255 characters).
std::pair<fs::path, fs::path> pairInOddFolder(bool quote) {
    const auto& pair = shortPair(0);
    const std::string scratch = vptest::scratchDir().string();
    std::string name = "say \"cheese\"";
    if (!quote) {
        const size_t around = scratch.size() + 2 + pair.front.filename().string().size();
        name = std::string(200 - around, 'n');
    }
    const fs::path folder = vptest::scratchDir() / name;
    fs::create_directories(folder);
    const fs::path front = folder / pair.front.filename();
    const fs::path rear = folder / pair.rear.filename();
    fs::copy_file(pair.front, front, fs::copy_options::overwrite_existing);
    fs::copy_file(pair.rear, rear, fs::copy_options::overwrite_existing);
    return {front, rear};
}

class AnyPathTest : public PlayerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AnyPathTest, PlaysAtLaunchAndByLoadCommand) {
    const auto [front, rear] = pairInOddFolder(GetParam());
    if (!GetParam()) {
        ASSERT_EQ(front.string().size(), 200u);
        ASSERT_EQ(rear.string().size(), 200u);
    }
    start(false);
    playAndWait(front, rear); // the launch arguments
    EXPECT_EQ(vptest::playerProperty("path"), front.string());
    EXPECT_TRUE(nextSample(0));

    playAndWait(shortPair(1).front, shortPair(1).rear);
    playAndWait(front, rear); // the load command
    ASSERT_TRUE(waitUntil([&] { return vptest::playerProperty("path") == front.string(); }));
    const size_t seen = platform_.telemetry().size();
    EXPECT_TRUE(nextSample(seen));
    EXPECT_TRUE(platform_.posted(kv::WM_PLAYER_FAILED).empty());
    // The rear recording is attached: front video and audio, rear video.
    EXPECT_EQ(vptest::playerProperty("track-list/count"), "3");
}

INSTANTIATE_TEST_SUITE_P(Folders, AnyPathTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Quote" : "Long200"; });

TEST_F(PlayerTest, MalformedCommandsAreIgnored) {
    start(false);
    playAndWait(longPair().front, longPair().rear);
    void* module = dlopen(VIDPLAY2_MODULE, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    auto command = reinterpret_cast<kv::CmdDirectFn>(dlsym(module, "cmd_direct"));
    ASSERT_NE(command, nullptr);
    const std::string longText(100000, 'x');
    const char* texts[] = {
        nullptr,
        "",
        "   ",
        "frobnicate 1 2",
        "seek",
        "seek abc",
        "seek 1 7",
        "seek nan 2",
        "speed_set -1 2",
        "speed_mult 0",
        "volume",
        "volume 10 x",
        "pt_step 2 1",
        "quit now",
        "mvox_loadfile \"/no/such/front.mp4",
        "mvox_loadfile /a.mp4 /b.mp4",
        "mvox_loadfile \"/a.mp4\"",
        "mvox_loadfile \"\" \"/b.mp4\"",
        "\"pause\"",
        longText.c_str(),
    };
    for (const char* text : texts) {
        command(text);
    }
    vptest::pump(300ms);
    EXPECT_EQ(stateId(), kPlaying);
    EXPECT_EQ(vptest::playerProperty("pause"), "no");
    EXPECT_EQ(vptest::playerProperty("path"), longPair().front.string());
    // Still takes well-formed commands.
    command("volume 33 2");
    EXPECT_TRUE(waitUntil([] { return vptest::playerNumber("volume") == 33; }));
    dlclose(module);
}

TEST_F(PlayerTest, ALoadWhileAnotherPairPlaysReplacesIt) {
    start(true);
    playAndWait(longPair().front, longPair().rear);
    ASSERT_TRUE(waitUntil([&] { return engine_->sampleCount() > 0 && engine_->length() > 20; }));
    ASSERT_TRUE(nextSample(2));
    const auto& next = shortPair(1);
    const size_t seen = platform_.telemetry().size();
    ASSERT_EQ(play(next.front, next.rear), 0);
    ASSERT_TRUE(waitUntil([&] {
        return engine_->sampleCount() == int32_t(next.samples.size()) && engine_->length() < 5;
    }));
    EXPECT_NEAR(engine_->length(), vptest::mediaDuration(next.front), 0.02);
    EXPECT_EQ(vptest::playerProperty("path"), next.front.string());
    const auto first = nextSample(seen);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, 0u);
    EXPECT_TRUE(waitUntil([&] { return !platform_.posted(kv::WM_PLAY_NEXT).empty(); }));
    EXPECT_TRUE(platform_.posted(kv::WM_PLAYER_FAILED).empty());
}

// --- Advance to the next recording ----------------------------------------------------------

// The next recording of the folder is opened ahead in a core of its own; the
// load that asks for it plays that core (its first playlist entry), from the
// recording's first picture, with front and rear in step, to its end.
class AdvanceTest : public PlayerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AdvanceTest, TheNextRecordingOpenedAheadPlaysFromItsStartInStepToItsEnd) {
    start(GetParam());
    playAndWait(shortPair(0).front, shortPair(0).rear);
    ASSERT_TRUE(waitUntil([&] { return !platform_.posted(kv::WM_PLAY_NEXT).empty(); }));
    const auto& next = shortPair(1);
    platform_.clear();
    const int before = vptest::frameNumberOf(engine_->frontFrame());
    ASSERT_GT(before, 5);
    ASSERT_EQ(play(next.front, next.rear), 0);
    // The first new picture is the recording's first.
    int firstShown = -1;
    ASSERT_TRUE(waitUntil([&] {
        const int now = vptest::frameNumberOf(engine_->frontFrame());
        if (now >= 0 && now < before) {
            firstShown = now;
        }
        return firstShown >= 0;
    }));
    EXPECT_LE(firstShown, 1);
    ASSERT_TRUE(waitUntil([&] {
        return engine_->sampleCount() == int32_t(next.samples.size()) && stateId() == kPlaying;
    }));
    EXPECT_EQ(vptest::playerProperty("path"), next.front.string());
    EXPECT_EQ(vptest::playerProperty("playlist/0/id"), "1");
    ASSERT_TRUE(waitUntil([&] { return std::abs(engine_->length() - 4.0) < 0.5; }));
    EXPECT_NEAR(engine_->length(), vptest::mediaDuration(next.front), 0.02);
    const auto first = nextSample(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, 0u);

    // The pictures move on from the start, front and rear showing the same moment.
    ASSERT_TRUE(waitUntil([&] { return vptest::frameNumberOf(engine_->frontFrame()) >= 8; }));
    pauseAndSettle();
    const int front = vptest::frameNumberOf(engine_->frontFrame());
    EXPECT_GE(front, 8);
    EXPECT_EQ(vptest::frameNumberOf(engine_->rearFrame()), front);
    ASSERT_EQ(state()->Play(), 0);

    EXPECT_TRUE(waitUntil([&] { return !platform_.posted(kv::WM_PLAY_NEXT).empty(); }));
    // Every sample of the new recording up to the one before the last (the
    // last one ends the recording), in order.
    const auto samples = platform_.telemetry();
    ASSERT_GE(samples.size(), 2u);
    EXPECT_EQ(samples.front(), 0u);
    EXPECT_EQ(samples.back(), uint32_t(next.samples.size() - 2));
    for (size_t i = 1; i < samples.size(); ++i) {
        EXPECT_GT(samples[i], samples[i - 1]) << "sample " << i;
    }
    EXPECT_TRUE(platform_.posted(kv::WM_PLAYER_FAILED).empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, AdvanceTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Window" : "Headless"; });

TEST_F(PlayerTest, ALoadOfAnotherPairThanTheNextPlaysThePairAsked) {
    start(false);
    playAndWait(shortPair(0).front, shortPair(0).rear);
    // By now the next recording has been opened ahead (3 s before the end).
    ASSERT_TRUE(waitUntil([&] { return vptest::playerNumber("time-pos") > 2.0; }));
    const auto& other = shortPair(2);
    platform_.clear();
    ASSERT_EQ(play(other.front, other.rear), 0);
    ASSERT_TRUE(waitUntil([&] {
        return engine_->sampleCount() == int32_t(other.samples.size()) && stateId() == kPlaying;
    }));
    EXPECT_EQ(vptest::playerProperty("path"), other.front.string());
    EXPECT_EQ(vptest::playerProperty("playlist/0/id"), "2");
    ASSERT_TRUE(waitUntil([&] { return vptest::frameNumberOf(engine_->frontFrame()) >= 5; }));
    pauseAndSettle();
    EXPECT_EQ(vptest::frameNumberOf(engine_->rearFrame()),
              vptest::frameNumberOf(engine_->frontFrame()));
    ASSERT_EQ(state()->Play(), 0);
    EXPECT_TRUE(waitUntil([&] { return !platform_.posted(kv::WM_PLAY_NEXT).empty(); }));
    EXPECT_TRUE(platform_.posted(kv::WM_PLAYER_FAILED).empty());
}

// --- Video windows -------------------------------------------------------------------------

TEST_F(PlayerTest, VideoWindowsFollowTheRectanglesAndPopups) {
    start(true);
    playAndWait(longPair().front, longPair().rear);
    auto* front = static_cast<QWidget*>(engine_->frontVideoWindow());
    auto* rear = static_cast<QWidget*>(engine_->rearVideoWindow());
    ASSERT_NE(front, nullptr);
    ASSERT_NE(rear, nullptr);
    EXPECT_EQ(front->parentWidget(), main_.get());
    EXPECT_EQ(front->geometry(), QRect(26, 95, 474, 355));
    EXPECT_EQ(rear->geometry(), QRect(520, 95, 474, 355));

    // WM_MOVE: the module places the windows from the rectangle tables again.
    front->setGeometry(0, 0, 10, 10);
    EXPECT_EQ(engine_->NotifyMove(), 0);
    EXPECT_EQ(front->geometry(), QRect(26, 95, 474, 355));

    // 0x690 / 0x760: a shown popup takes its video window at the popup rectangle.
    QWidget popup;
    popup.resize(640, 480);
    popup.show();
    engine_->setFrontPopupWindow(&popup);
    engine_->setFrontPopupShown(true);
    ASSERT_EQ(state()->SetPopupVideoRect(0, 5, 6, 300, 200), 0);
    ASSERT_EQ(state()->RefreshVideo(1), 0);
    ASSERT_TRUE(waitUntil([&] { return front->parentWidget() == &popup; }));
    EXPECT_EQ(front->geometry(), QRect(5, 6, 300, 200));
    EXPECT_EQ(rear->parentWidget(), main_.get());

    engine_->setFrontPopupShown(false);
    ASSERT_EQ(state()->RefreshVideo(1), 0);
    ASSERT_TRUE(waitUntil([&] { return front->parentWidget() == main_.get(); }));
    EXPECT_EQ(front->geometry(), QRect(26, 95, 474, 355));
    EXPECT_EQ(state()->SendTabKey(), 0);

    // A double click asks the main window for the video popup of that channel.
    struct Case {
        QWidget* window;
        uintptr_t channel;
    };
    for (const Case c : {Case{front, 1}, Case{rear, 2}}) {
        main_->received.clear();
        QTest::mouseDClick(c.window, Qt::LeftButton, {}, QPoint(20, 20));
        ASSERT_EQ(main_->received.size(), 1u);
        EXPECT_EQ(main_->received[0].message, kv::WM_VIDEO_POPUP);
        EXPECT_EQ(main_->received[0].wParam, c.channel);
    }
    engine_->setFrontPopupWindow(nullptr);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
