// Which drops open a card folder, which add recordings and which are refused.
#include "recordings/DroppedItems.h"

#include "tests/recordings/TempCard.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// A folder counts with or without a trailing slash, even when named like a recording. A file
// counts only if it exists, is a front recording with the tag in its own name and has the exact
// extension. The empty path and the device /dev/null are Other.
TEST(DroppedItems, ClassifiesFoldersFrontRecordingsAndEverythingElse) {
    test::TempCard card;
    card.file("Movie/drf0_20100420_120000.mp4", 4096);
    card.file("Movie/drf1_20100420_120000.mp4", 4096);
    card.file("Movie/notes.txt", 10);
    card.file("Movie/drf0_20100420_120000.mp4.part", 10);
    card.mkdir("drf0_folder.mp4");
    card.file("drf0_folder.mp4/clip.avi", 10);
    const struct {
        std::string path;
        DroppedKind kind;
    } cases[] = {
        {card.path("Movie"), DroppedKind::Folder},
        {card.path("Movie/"), DroppedKind::Folder},
        {card.path("drf0_folder.mp4"), DroppedKind::Folder},
        {card.path("Movie/drf0_20100420_120000.mp4"), DroppedKind::FrontRecording},
        {card.path("Movie/drf1_20100420_120000.mp4"), DroppedKind::Other}, // rear channel
        {card.path("Movie/notes.txt"), DroppedKind::Other},
        {card.path("Movie/drf0_20100420_120000.mp4.part"), DroppedKind::Other},
        // The tag counts in the file name only, not in a folder's name.
        {card.path("drf0_folder.mp4/clip.avi"), DroppedKind::Other},
        {card.path("Movie/drf0_20100421_120000.mp4"), DroppedKind::Other}, // missing
        {"", DroppedKind::Other},                                          // no local file
        {"/dev/null", DroppedKind::Other},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(classifyDropped(c.path), c.kind) << c.path;
    }
}

// A single folder opens as the card folder with "/" appended. A drop made only of front recordings
// is added in the order given (b before a), not sorted. Any mix, two folders, an empty drop or an
// empty path is refused, and a refused plan carries no folder and no recordings.
TEST(DroppedItems, PlansOneFolderOrOnlyRecordingsAndRefusesTheRest) {
    test::TempCard card;
    const std::string a = card.file("Movie/drf0_20100420_120000.mp4", 4096);
    const std::string b = card.file("EventMovie/drf0_20100420_110000.mp4", 4096);
    const std::string text = card.file("Movie/notes.txt", 10);
    const std::string movie = card.path("Movie");
    const std::string event = card.path("EventMovie");

    DropPlan plan = planDrop({movie});
    EXPECT_EQ(plan.action, DropAction::OpenCardFolder);
    EXPECT_EQ(plan.folder, movie + "/");
    EXPECT_TRUE(plan.recordings.empty());

    plan = planDrop({b, a});
    EXPECT_EQ(plan.action, DropAction::AddRecordings);
    EXPECT_EQ(plan.recordings, (std::vector<std::string>{b, a}));

    const std::vector<std::vector<std::string>> refused = {
        {}, {text}, {a, text}, {movie, event}, {movie, a}, {""}, {a, ""},
    };
    for (const auto& paths : refused) {
        plan = planDrop(paths);
        EXPECT_EQ(plan.action, DropAction::Refuse) << paths.size();
        EXPECT_TRUE(plan.folder.empty());
        EXPECT_TRUE(plan.recordings.empty());
    }
}

} // namespace
} // namespace kv
