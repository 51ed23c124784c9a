/*
 * Checks the name rules built on the "drf0"/"drf1" tag in a recording's file name. These cover
 * where the tag sits, the rear companion's path, the date label, display and copy names, capture
 * image names, event folders, and card folder normalisation. Tags in folder names never count.
 */
#include "recordings/RecordingNames.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kv {
namespace {

// "/media/card/Movie/" is 18 characters, so the tag starts at 18.
constexpr const char* kFront = "/media/card/Movie/drf0_20100422_101530.mp4";

TEST(RecordingNames, TagPosition) {
    struct Case {
        const char* path;
        TagKind kind;
        std::optional<std::size_t> expected;
    };
    // In "xdrf0drf0", Front picks the later tag at 23 and Panel the earlier one at 19.
    // "/home/u/drf0_copy/Movie/" is 24 characters, and its folder tag is skipped.
    const Case cases[] = {
        {kFront, TagKind::Front, 18},
        {kFront, TagKind::Panel, 18},
        {"/media/card/Movie/drf1_20100422_101530.mp4", TagKind::Front, std::nullopt},
        {"/media/card/Movie/xdrf0drf0_20100422.mp4", TagKind::Front, 23},
        {"/media/card/Movie/xdrf0drf0_20100422.mp4", TagKind::Panel, 19},
        // A folder named like a recording does not move the tag.
        {"/home/u/drf0_copy/Movie/drf0_20100422.mp4", TagKind::Front, 24},
        {"/home/u/drf0_copy/Movie/notes.mp4", TagKind::Front, std::nullopt},
        {"drf0_20100422.mp4", TagKind::Front, 0},
        {"", TagKind::Front, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tagPosition(c.path, c.kind), c.expected) << c.path;
    }
}

TEST(RecordingNames, RearCompanionPath) {
    EXPECT_EQ(rearCompanionPath(kFront), "/media/card/Movie/drf1_20100422_101530.mp4");
    // Only the file name's tag changes; the "drf0" in the folder name stays.
    EXPECT_EQ(rearCompanionPath("/home/u/drf0_copy/Movie/drf0_1.mp4"),
              "/home/u/drf0_copy/Movie/drf1_1.mp4");
    EXPECT_EQ(rearCompanionPath("/media/card/Movie/drf1_1.mp4"), std::nullopt);
}

TEST(RecordingNames, DateLabel) {
    const struct {
        const char* path;
        TagKind kind;
        const char* label;
    } cases[] = {
        {kFront, TagKind::Front, "2010.04.22"},
        {kFront, TagKind::Panel, "2010.04.22"},
        {"/c/drf0_20100422", TagKind::Front, "2010.04.22"},
        // Fewer than eight characters after the tag: no label.
        {"/c/drf0_2010042", TagKind::Front, ""},
        {"/c/drf0_.mp4", TagKind::Front, ""},
        {"/c/Movie/clip.mp4", TagKind::Front, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dateLabel(c.path, c.kind), c.label) << c.path;
    }
}

// The display name runs from the tag to the end of the path, so with Panel it keeps the doubled
// tag.
TEST(RecordingNames, DisplayName) {
    EXPECT_EQ(displayName(kFront), "drf0_20100422_101530.mp4");
    EXPECT_EQ(displayName("/c/Movie/xdrf0drf0_1.mp4", TagKind::Panel), "drf0drf0_1.mp4");
    EXPECT_EQ(displayName("/c/Movie/xdrf0drf0_1.mp4", TagKind::Front), "drf0_1.mp4");
    // Without a tag the file name stands in.
    EXPECT_EQ(displayName("/c/Movie/clip.mp4"), "clip.mp4");
}

TEST(RecordingNames, EventRecording) {
    const struct {
        const char* path;
        bool event;
    } cases[] = {
        {"/media/card/EventMovie/drf0_20100422.mp4", true},
        {"/media/EventMovie/card/Movie/drf0_20100422.mp4", true},
        {"EventMovie/drf0_20100422.mp4", false}, // index 0 does not count
        {"/media/card/eventmovie/drf0_20100422.mp4", false},
        {kFront, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isEventRecording(c.path), c.event) << c.path;
    }
}

TEST(RecordingNames, CopyFileName) {
    // "copy_" plus the display name, with the tag set by the channel; a name without a tag gives
    // no copy name.
    EXPECT_EQ(copyFileName(kFront, Channel::Front), "copy_drf0_20100422_101530.mp4");
    EXPECT_EQ(copyFileName(kFront, Channel::Rear), "copy_drf1_20100422_101530.mp4");
    EXPECT_EQ(copyFileName("/c/Movie/clip.mp4", Channel::Front), std::nullopt);
}

TEST(RecordingNames, CaptureFileName) {
    const struct {
        std::uint32_t seconds;
        Channel channel;
        const char* name;
    } cases[] = {
        {83, Channel::Front, "drf0_20100422_101530_0123.jpg"},
        {59, Channel::Front, "drf0_20100422_101530_0059.jpg"},
        {600, Channel::Rear, "drf1_20100422_101530_1000.jpg"},
        {6000, Channel::Front, "drf0_20100422_101530_10000.jpg"},
        {0, Channel::Rear, "drf1_20100422_101530_0000.jpg"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(captureFileName(kFront, c.channel, c.seconds), c.name) << c.seconds;
    }
    EXPECT_EQ(captureFileName("/c/clip.mp4", Channel::Front, 1), std::nullopt);
}

TEST(RecordingNames, NormalizeCardFolder) {
    const struct {
        const char* chosen;
        const char* stored;
    } cases[] = {
        {"/", "/"},
        {"/media/card", "/media/card/"},
        {"/media/card/Video", "/media/card/Video/"},
        {"/media/card/", "/media/card/"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalizeCardFolder(c.chosen), c.stored) << c.chosen;
    }
}

} // namespace
} // namespace kv
