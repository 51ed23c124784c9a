// Frame capture without a player: frames handed over as the player module
// delivers them (640 x 480 BGRX), written as JPEG files and read back.
#include "recordings/FrameCapture.h"
#include "engine/ModuleInterface.h"
#include "tests/recordings/JpegReader.h"
#include "tests/recordings/TempCard.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The recording path each test hands to `take`. Its file stem becomes the front capture name,
// followed by an underscore, the play position and `.jpg`, and the cases below check that. A path
// whose stem has another form is refused.
const std::string kPath = "/card/Movie/drf0_20240315_093000.mp4";

// A frame of one colour with a white square in its top-left corner.
Bytes frame(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // The loop writes `kFrameWidth * kFrameHeight * 4` bytes, so `kFrameSize` must be at least
    // that; the header comment gives 640 x 480 at four bytes per pixel.
    Bytes bgrx(kFrameSize);
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            // The white 64 x 64 square sits only in the top-left corner, so a decoded picture that
            // is mirrored or upside down shows it elsewhere.
            const bool corner = x < 64 && y < 64;
            // Each row holds `kFrameWidth` pixels of four bytes with no padding, so pixel (x, y)
            // starts at `(y * width + x) * 4`.
            std::uint8_t* p = bgrx.data() + (std::size_t(y) * kFrameWidth + x) * 4;
            // The bytes are in BGRX order: byte 0 is blue, 1 is green, 2 is red, and the unused
            // fourth byte is left at 0.
            p[0] = corner ? 255 : b;
            p[1] = corner ? 255 : g;
            p[2] = corner ? 255 : r;
            p[3] = 0;
        }
    }
    return bgrx;
}

// Red, green and blue of the decoded pixel (x, y).
std::array<int, 3> pixel(const test::DecodedJpeg& picture, int x, int y) {
    // The decoded picture is packed RGB: three bytes per pixel, `width` pixels per row and no row
    // padding.
    const std::uint8_t* p = picture.rgb.data() + (std::size_t(y) * picture.width + x) * 3;
    return {p[0], p[1], p[2]};
}

// Each channel may differ by 10, because JPEG is lossy and a flat colour comes back close to its
// value but not always exactly.
void expectNear(const std::array<int, 3>& got, const std::array<int, 3>& expected) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(got[i], expected[i], 10) << "channel " << i;
    }
}

// The suffix is the play position as minutes and then seconds, each at least two digits wide. For
// example 83 s is 1 min 23 s, giving `0123`; 600 s gives `1000`; 6075 s is 101 min 15 s, giving
// `10115`, so the minutes widen past two digits.
TEST(FrameCapture, FileNamesFollowThePlayPosition) {
    const Bytes picture = frame(10, 20, 30);
    struct Case {
        std::uint32_t seconds;
        const char* front;
    };
    for (const Case c :
         {Case{0, "drf0_20240315_093000_0000.jpg"}, Case{59, "drf0_20240315_093000_0059.jpg"},
          Case{83, "drf0_20240315_093000_0123.jpg"}, Case{600, "drf0_20240315_093000_1000.jpg"},
          Case{100 * 60, "drf0_20240315_093000_10000.jpg"},
          Case{100 * 60 + 75, "drf0_20240315_093000_10115.jpg"}}) {
        // A new `CurrentFrames` for each case, so no name or frame carries over from the case
        // before.
        CurrentFrames frames;
        // Both channels share one buffer here, and the channel count is 2. `None` means the frames
        // and name were stored.
        ASSERT_EQ(frames.take(picture.data(), picture.data(), kFrameSize, 2, kPath, c.seconds),
                  ExportNotice::None);
        EXPECT_EQ(frames.fileName(), c.front);
        std::string rear = c.front;
        // The rear name is the front name with its first five characters, `drf0_`, replaced by
        // `drf1_`.
        rear.replace(0, 5, "drf1_");
        EXPECT_EQ(frames.fileName(Channel::Rear), rear);
    }
}

TEST(FrameCapture, NothingIsTakenWithoutARecordingOrAUsableFrame) {
    const Bytes picture = frame(10, 20, 30);
    // A buffer whose size is not `kFrameSize`, used to trigger the wrong-size refusal.
    const Bytes small(1000, 7);
    CurrentFrames frames;
    // A good take at 5 s comes first, so each later refusal can be checked to leave this copy
    // untouched.
    ASSERT_EQ(frames.take(picture.data(), picture.data(), kFrameSize, 2, kPath, 5),
              ExportNotice::None);
    struct Case {
        const char* what;
        const void* front;
        std::uint32_t size;
        std::string path;
    };
    // Each case breaks one requirement: empty path, a stem without the expected form, a null frame
    // pointer, or a size other than `kFrameSize`.
    for (const Case& c :
         {Case{"no recording", picture.data(), kFrameSize, ""},
          Case{"no tag", picture.data(), kFrameSize, "/card/clip.mp4"},
          Case{"no frame yet", nullptr, kFrameSize, kPath},
          Case{"wrong frame size", small.data(), std::uint32_t(small.size()), kPath}}) {
        // Position 9 would rename the capture to `_0009` if any of these takes were accepted.
        EXPECT_EQ(frames.take(c.front, c.front, c.size, 2, c.path, 9), ExportNotice::NothingLoaded)
            << c.what;
        // The earlier copy is kept as it was.
        EXPECT_EQ(frames.fileName(), "drf0_20240315_093000_0005.jpg") << c.what;
        // The stored front frame still equals the first picture byte for byte.
        EXPECT_EQ(frames.frame(Channel::Front), picture) << c.what;
    }
    // A `CurrentFrames` that never took a frame: capturing from it reports `NothingLoaded` and
    // must write nothing.
    CurrentFrames none;
    test::TempCard folder;
    EXPECT_EQ(captureChosenChannels(none, folder.folder(), true, false, 2),
              ExportNotice::NothingLoaded);
    EXPECT_TRUE(fs::is_empty(folder.folder()));
}

TEST(FrameCapture, BothChannelsAreWrittenUprightAsTheyWereShown) {
    const Bytes front = frame(200, 40, 40);
    const Bytes rear = frame(40, 40, 200);
    CurrentFrames frames;
    // Position 83 gives the `_0123` suffix that the file names below expect.
    ASSERT_EQ(frames.take(front.data(), rear.data(), kFrameSize, 2, kPath, 83), ExportNotice::None);
    test::TempCard folder;
    EXPECT_EQ(captureChosenChannels(frames, folder.folder(), true, true, 2),
              ExportNotice::CaptureComplete);

    for (const auto& [name, colour] :
         {std::pair{"drf0_20240315_093000_0123.jpg", std::array<int, 3>{200, 40, 40}},
          std::pair{"drf1_20240315_093000_0123.jpg", std::array<int, 3>{40, 40, 200}}}) {
        const test::DecodedJpeg picture = test::decodeJpeg(test::readBytes(folder.path(name)));
        ASSERT_TRUE(picture.ok) << name << ": " << picture.error;
        EXPECT_EQ(picture.width, kFrameWidth);
        EXPECT_EQ(picture.height, kFrameHeight);
        // (20, 20) lies inside the white corner square, so white here shows the file is neither
        // flipped nor mirrored.
        expectNear(pixel(picture, 20, 20), {255, 255, 255}); // the corner square, top left
        // (600, 440) is far from the corner square, so it carries the channel's own colour:
        // red-dominant for front, blue-dominant for rear.
        expectNear(pixel(picture, 600, 440), colour);
    }
}

TEST(FrameCapture, TheResultCountsEveryChosenChannel) {
    const Bytes front = frame(200, 40, 40);
    const Bytes rear = frame(40, 40, 200);
    test::TempCard folder;
    struct Case {
        const char* what;
        int channelsTaken; // channel count when the frames were taken
        bool front, rear;
        int channelsAvailable;
        std::string folder;
        ExportNotice expected;
        std::vector<std::string> files;
    };
    // `good` exists on disk; `missing` is only a path and is never created.
    const std::string good = folder.mkdir("good");
    const std::string missing = folder.path("missing");
    const Case cases[] = {
        {"front only", 2, true, false, 2, good, ExportNotice::CaptureComplete, {"drf0"}},
        {"rear only", 2, false, true, 2, good, ExportNotice::CaptureComplete, {"drf1"}},
        {"rear of a single-channel recording",
         1,
         true,
         true,
         1,
         good,
         ExportNotice::RearUnavailable,
         {}},
        {"no channel", 2, false, false, 2, good, ExportNotice::SelectChannel, {}},
        {"missing folder", 2, true, true, 2, missing, ExportNotice::CheckPath, {}},
        // The front file is written, but the rear has no picture: not complete.
        {"rear without a picture", 1, true, true, 2, good, ExportNotice::CheckPath, {"drf0"}},
    };
    for (const Case& c : cases) {
        // Every case starts from an empty `good` folder, so `written` lists only that case's
        // files.
        fs::remove_all(good);
        fs::create_directories(good);
        CurrentFrames frames;
        ASSERT_EQ(frames.take(front.data(), rear.data(), kFrameSize, c.channelsTaken, kPath, 7),
                  ExportNotice::None);
        EXPECT_EQ(captureChosenChannels(frames, c.folder, c.front, c.rear, c.channelsAvailable),
                  c.expected)
            << c.what;
        std::vector<std::string> written;
        // Only the first four characters (`drf0` or `drf1`) are compared, so the position suffix
        // does not matter. Listing order is unspecified, but no case expects more than one file.
        for (const auto& entry : fs::directory_iterator(good)) {
            written.push_back(entry.path().filename().string().substr(0, 4));
        }
        EXPECT_EQ(written, c.files) << c.what;
        // A capture into a folder that does not exist fails with `CheckPath` rather than creating
        // the folder.
        EXPECT_FALSE(fs::exists(missing)) << c.what;
    }
}

TEST(FrameCapture, ASecondCaptureAtTheSameSecondReplacesTheFirst) {
    test::TempCard folder;
    CurrentFrames frames;
    // Red, then green, both taken at 12 s with no rear frame and a channel count of 1, so both
    // captures get the same file name.
    for (const Bytes& picture : {frame(200, 40, 40), frame(40, 200, 40)}) {
        ASSERT_EQ(frames.take(picture.data(), nullptr, kFrameSize, 1, kPath, 12),
                  ExportNotice::None);
        ASSERT_EQ(captureChosenChannels(frames, folder.folder(), true, false, 1),
                  ExportNotice::CaptureComplete);
    }
    // Exactly one file means the second capture wrote over the first instead of adding a new name.
    std::vector<fs::path> files(fs::directory_iterator(folder.folder()), fs::directory_iterator());
    ASSERT_EQ(files.size(), 1u);
    const test::DecodedJpeg picture = test::decodeJpeg(test::readBytes(files[0]));
    ASSERT_TRUE(picture.ok) << picture.error;
    // The surviving file carries the second, green picture.
    expectNear(pixel(picture, 600, 440), {40, 200, 40});
}

} // namespace
} // namespace kv
