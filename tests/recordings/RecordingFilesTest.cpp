/*
 * Checks how a front recording's path is paired with its rear companion. The cases show that a
 * front loads only above 1024 bytes, and that a rear counts as present from 1024 bytes on. When
 * the rear is absent, the pair's rear field holds the front's path.
 */
#include "recordings/RecordingFiles.h"
#include "tests/recordings/TempCard.h"

#include <gtest/gtest.h>

#include <optional>

namespace kv {
namespace {

// 1025 and 1024 bytes sit on either side of the front's limit, and 1024 and 1023 on either side of
// the rear's. {1024, 4096} shows that a present rear does not make a small front load.
TEST(RecordingFiles, PairForPlaybackAndCompanions) {
    struct Case {
        std::uintmax_t front;
        std::optional<std::uintmax_t> rear;
        bool loads;
        bool rearPresent;
    };
    const Case cases[] = {
        {1025, 1024, true, true},  {1025, 1023, true, false},
        {1025, 0, true, false},    {1025, std::nullopt, true, false},
        {1024, 4096, false, true}, {0, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        // A fresh card per case, so a rear file from an earlier case cannot linger.
        test::TempCard card;
        const std::string front = card.file("Movie/drf0_20100422_120000.mp4", c.front);
        const std::string rear = card.path("Movie/drf1_20100422_120000.mp4");
        if (c.rear) {
            card.file("Movie/drf1_20100422_120000.mp4", *c.rear);
        }
        // The rear rule holds whether or not the front can be played.
        const PlaybackPair companions = companionPair(front);
        EXPECT_EQ(companions.front, front);
        EXPECT_EQ(companions.rearPresent, c.rearPresent) << c.front;
        EXPECT_EQ(companions.rear, c.rearPresent ? rear : front);
        const auto pair = pairForPlayback(front);
        ASSERT_EQ(pair.has_value(), c.loads) << c.front;
        if (pair) {
            EXPECT_EQ(pair->rearPresent, companions.rearPresent);
            EXPECT_EQ(pair->rear, companions.rear);
        }
    }
}

// A front that does not exist is refused, and a folder's size reads as 0.
TEST(RecordingFiles, MissingFrontIsRefused) {
    test::TempCard card;
    EXPECT_EQ(pairForPlayback(card.path("Movie/drf0_20100422_120000.mp4")), std::nullopt);
    EXPECT_EQ(fileSizeOrZero(card.folder()), 0u);
}

} // namespace
} // namespace kv
