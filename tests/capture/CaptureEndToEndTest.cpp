// Capture of what the real player module shows: a generated pair played by
// the real engine and module (headless), paused, and both channels written as
// JPEG files, which are read back.
#include "engine/EngineFlags.h"
#include "engine/MVOXAdap.h"
#include "recordings/FrameCapture.h"
#include "tests/module/ModuleTestSupport.h"
#include "tests/recordings/JpegReader.h"
#include "tests/recordings/TempCard.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr int kPlaying = 1;

// The decoded picture as the module's BGRX frames are laid out.
std::vector<uint8_t> toBgrx(const kv::test::DecodedJpeg& picture) {
    // Each pixel takes four bytes, with the RGB order reversed into the first three and the fourth
    // left 0. For example, RGB (10, 20, 30) becomes 30, 20, 10, 0. The size is worked out in
    // size_t, so width × height × 4 cannot overflow int.
    std::vector<uint8_t> bgrx(std::size_t(picture.width) * picture.height * 4, 0);
    for (std::size_t i = 0; i < std::size_t(picture.width) * picture.height; ++i) {
        bgrx[i * 4] = picture.rgb[i * 3 + 2];
        bgrx[i * 4 + 1] = picture.rgb[i * 3 + 1];
        bgrx[i * 4 + 2] = picture.rgb[i * 3];
    }
    return bgrx;
}

class CaptureTest : public ::testing::Test {
protected:
    // The engine is destroyed before pumping, so events it leaves queued are handled here and not
    // in the next test. The rear-present setting the test turns on is then switched back off.
    void TearDown() override {
        engine_.reset();
        vptest::pump(50ms);
        kv::setRearPresent(false);
    }

    vptest::TapPlatform platform_;
    std::unique_ptr<kv::MVOXAdap> engine_;
};

TEST_F(CaptureTest, PausedPairIsCapturedAsShownOnBothChannels) {
    const auto& pair = vptest::shortCard().recordings.at(0);
    engine_ = std::make_unique<kv::MVOXAdap>(platform_, nullptr);
    ASSERT_EQ(engine_->current()->LoadModule(VIDPLAY2_MODULE), 0);
    kv::setRearPresent(true);
    // Rear presence is set before the state change and SetNextNPlay, so the pair is handed over
    // with its rear channel counted in.
    engine_->setState(engine_->stateForwarding());
    ASSERT_EQ(engine_->current()->SetNextNPlay(pair.front.c_str(), pair.rear.c_str()), 0);
    ASSERT_TRUE(vptest::waitUntil([&] { return engine_->current()->StateId() == kPlaying; }));
    // Three telemetry entries show that playback has actually advanced before it is paused.
    ASSERT_TRUE(vptest::waitUntil([&] { return platform_.telemetry().size() >= 3; }));

    // Pause and wait until the picture stops changing.
    ASSERT_EQ(engine_->current()->Pause(), 0);
    ASSERT_TRUE(vptest::waitUntil([] { return vptest::playerProperty("pause") == "yes"; }));
    // -2 never equals a read frame number, and negative reads reset the count. So a pass needs
    // four equal, non-negative reads 100 ms apart.
    int last = -2;
    int stableRounds = 0;
    ASSERT_TRUE(vptest::waitUntil([&] {
        vptest::pump(100ms);
        const int now = vptest::frameNumberOf(engine_->frontFrame());
        stableRounds = (now == last && now >= 0) ? stableRounds + 1 : 0;
        last = now;
        return stableRounds >= 3;
    }));

    // The capture command: the frames and the position of this moment.
    const int shown = vptest::frameNumberOf(engine_->frontFrame());
    // A frame number above 0 shows the pause landed after the first picture, so the file name's
    // seconds and the reference frame mean something.
    ASSERT_GT(shown, 0);
    kv::CurrentFrames frames;
    ASSERT_EQ(frames.take(engine_->frontFrame(), engine_->rearFrame(), engine_->frameSize(),
                          engine_->channelCount(), pair.front.string(),
                          static_cast<uint32_t>(engine_->playSeconds())),
              kv::ExportNotice::None);
    // For example, stem drf0_20240315_093000 at 2 play seconds gives
    // "drf0_20240315_093000_0002.jpg".
    EXPECT_EQ(frames.fileName(), pair.front.stem().string() + "_000" +
                                     std::to_string(engine_->playSeconds()) + ".jpg");

    // The capture page's action, both channels.
    kv::test::TempCard folder;
    ASSERT_EQ(kv::captureChosenChannels(frames, folder.folder(), true, true, 2),
              kv::ExportNotice::CaptureComplete);

    // Reference pictures for the same frame number are taken from each source file, to compare
    // with what was written.
    const auto frontPicture = vptest::referencePicture(pair.front, shown);
    const auto rearPicture = vptest::referencePicture(pair.rear, shown);
    ASSERT_FALSE(frontPicture.empty());
    ASSERT_FALSE(rearPicture.empty());
    struct Channel {
        kv::Channel channel;
        const std::vector<uint8_t>& own;
        const std::vector<uint8_t>& other;
    };
    // Each written JPEG must be close to its own channel (difference under 10) and at least three
    // times closer to it than to the other. Swapped channels therefore fail.
    for (const Channel c : {Channel{kv::Channel::Front, frontPicture, rearPicture},
                            Channel{kv::Channel::Rear, rearPicture, frontPicture}}) {
        const fs::path file = folder.path(frames.fileName(c.channel));
        const kv::test::DecodedJpeg picture = kv::test::decodeJpeg(kv::test::readBytes(file));
        ASSERT_TRUE(picture.ok) << file << ": " << picture.error;
        ASSERT_EQ(picture.width, kv::kFrameWidth);
        ASSERT_EQ(picture.height, kv::kFrameHeight);
        // The picture is converted to the module's frame layout so that frameNumberOf and
        // pictureDifference read it the same way as live frames.
        const std::vector<uint8_t> bgrx = toBgrx(picture);
        EXPECT_EQ(vptest::frameNumberOf(bgrx.data()), shown) << file;
        const double toOwn = vptest::pictureDifference(bgrx.data(), c.own.data());
        const double toOther = vptest::pictureDifference(bgrx.data(), c.other.data());
        EXPECT_LT(toOwn, 10.0) << file;
        EXPECT_LT(toOwn * 3, toOther) << file;
    }
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is chosen only when none is set, so the test runs without a display
    // but a caller's choice is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
