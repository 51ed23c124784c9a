/*
 * Scans temporary card folders with `scanCardFolder` and checks the two recording lists it builds.
 * File List holds every admitted front recording from all subfolders, and Event List holds only
 * those from event folders; both are ordered by `sortKey`. Admission depends on the name tag, the
 * extension, the entry being a regular file and the sizes of the front file and any matching rear
 * file. A `MountTable` decides whether the card folder's own files count. `orderCatalogue` is
 * checked against a literal sorted-insertion model, and `pageCount` and the unreadable-folder
 * state are checked as well.
 */
#include "recordings/Catalogue.h"
#include "tests/recordings/TempCard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace kv {
namespace {

using test::TempCard;

// Well above the 1024-byte limit that `AdmissionBySize` shows, so files of this size are admitted
// on size alone.
constexpr std::uintmax_t kSize = 4096;

std::vector<std::string> paths(const TempCard& card, const std::vector<std::string>& relative) {
    std::vector<std::string> full;
    for (const std::string& r : relative) {
        full.push_back(card.path(r));
    }
    return full;
}

// An empty `MountTable` means the card folder is not a drive root, so its own files are scanned
// too (see the "." subfolder below).
Catalogue scan(const TempCard& card, const MountTable& mounts = MountTable()) {
    return scanCardFolder(card.folder(), mounts);
}

// The files are created out of date order, so the expected order can only come from sorting the
// keys, not from creation order.
TEST(Catalogue, EventOnlyCardShowsInBothListsInTheSameOrder) {
    TempCard card;
    card.file("EventMovie/drf0_20100422_120000.mp4", kSize);
    card.file("EventMovie/drf0_20100421_120000.mp4", kSize);
    card.file("EventMovie/drf0_20100423_080000.mp4", kSize);

    const Catalogue catalogue = scan(card);
    const auto expected =
        paths(card, {"EventMovie/drf0_20100421_120000.mp4", "EventMovie/drf0_20100422_120000.mp4",
                     "EventMovie/drf0_20100423_080000.mp4"});
    EXPECT_EQ(catalogue.fileList().entries, expected);
    EXPECT_EQ(catalogue.eventList().entries, expected);
}

// Normal and event recordings merge into one date-ordered File List, while Event List keeps only
// the EventMovie one.
TEST(Catalogue, RecordingsOfAllFoldersInterleaveByDate) {
    TempCard card;
    card.file("Movie/drf0_20100422_120000.mp4", kSize);
    card.file("Movie/drf0_20100420_120000.mp4", kSize);
    card.file("EventMovie/drf0_20100421_120000.mp4", kSize);

    const Catalogue catalogue = scan(card);
    EXPECT_EQ(catalogue.fileList().entries,
              paths(card, {"Movie/drf0_20100420_120000.mp4", "EventMovie/drf0_20100421_120000.mp4",
                           "Movie/drf0_20100422_120000.mp4"}));
    EXPECT_EQ(catalogue.eventList().entries, paths(card, {"EventMovie/drf0_20100421_120000.mp4"}));
}

// A front file is listed only above 1024 bytes. If a rear file with the same stamp exists, it must
// also be above 1024 bytes, so a small rear hides a large front (1025 / 1024 and 1024 / 4096 are
// both unlisted). The 5'000'000'000 case needs a size wider than 32 bits.
TEST(Catalogue, AdmissionBySize) {
    struct Case {
        std::uintmax_t front;
        std::optional<std::uintmax_t> rear;
        bool listed;
    };
    const Case cases[] = {
        {1024, std::nullopt, false}, {1025, std::nullopt, true},
        {0, std::nullopt, false},    {1025, 1024, false},
        {1025, 1025, true},          {1025, 0, false},
        {1024, 4096, false},         {5'000'000'000, std::nullopt, true},
    };
    for (const Case& c : cases) {
        TempCard card;
        const std::string front = card.file("Movie/drf0_20100422_120000.mp4", c.front);
        if (c.rear) {
            card.file("Movie/drf1_20100422_120000.mp4", *c.rear);
        }
        const Catalogue catalogue = scan(card);
        const bool listed = catalogue.fileList().entries == std::vector<std::string>{front};
        EXPECT_EQ(listed, c.listed)
            << c.front << " / " << (c.rear ? std::to_string(*c.rear) : "none");
        // Also proves nothing else slipped into the list, such as the rear file itself.
        EXPECT_EQ(catalogue.fileList().entries.empty(), !c.listed);
    }
}

// Each decoy fails exactly one rule: no front file, the wrong extension, no underscore after the
// tag, upper case, or a folder rather than a file. Only the last name passes all of them.
TEST(Catalogue, OnlyFrontRecordingsAreListed) {
    TempCard card;
    card.file("Movie/drf1_20100422_120000.mp4", kSize); // rear without front
    card.file("Movie/drf0_20100423_120000.txt", kSize);
    card.file("Movie/drf020100423_120000.mp4", kSize); // "drf0" without "_"
    card.file("Movie/DRF0_20100423_120000.mp4", kSize);
    card.mkdir("Movie/drf0_20100424_120000.mp4");
    const std::string front = card.file("Movie/drf0_20100425_120000.mp4", kSize);

    const Catalogue catalogue = scan(card);
    EXPECT_EQ(catalogue.fileList().entries, std::vector<std::string>{front});
    EXPECT_TRUE(catalogue.eventList().entries.empty());
}

TEST(Catalogue, FilesInTheCardFolderItselfUnlessItIsAMountPoint) {
    TempCard card;
    const std::string direct = card.file("drf0_20100422_120000.mp4", kSize);
    const std::string inMovie = card.file("Movie/drf0_20100423_120000.mp4", kSize);

    // A drive root: its own files are never catalogued.
    const MountTable root({card.folder()});
    const Catalogue atRoot = scan(card, root);
    EXPECT_EQ(atRoot.fileList().entries, std::vector<std::string>{inMovie});
    EXPECT_EQ(atRoot.subfolders, std::vector<std::string>{"Movie"});

    // Any other folder: "." brings its own files in.
    const Catalogue inFolder = scan(card);
    EXPECT_EQ(inFolder.fileList().entries, (std::vector<std::string>{direct, inMovie}));
    EXPECT_EQ(inFolder.subfolders, (std::vector<std::string>{".", "Movie"}));

    // The Video folder of a drive chosen as card folder.
    const std::string video = card.file("Video/drf0_20100424_120000.mp4", kSize);
    // Choosing a subfolder of the mounted folder is not itself a root, so its files are scanned in
    // the usual way.
    const Catalogue videoCard = scanCardFolder(card.path("Video/"), root);
    EXPECT_EQ(videoCard.fileList().entries, std::vector<std::string>{video});
}

// The card folder lies under EventMovie, and the recording two levels further down still counts as
// an event recording and appears in both lists.
TEST(Catalogue, CardFolderInsideAnEventFolder) {
    TempCard card;
    const std::string path = card.file("EventMovie/Backup/Day1/drf0_20100422_120000.mp4", kSize);
    const Catalogue catalogue = scanCardFolder(card.path("EventMovie/Backup/"), MountTable());
    EXPECT_EQ(catalogue.eventList().entries, std::vector<std::string>{path});
    EXPECT_EQ(catalogue.fileList().entries, std::vector<std::string>{path});
}

// Four files and three of them share one key. The expected tail is built from `subfolders` so that
// it follows whatever order the scan visited A and B in. The event copy must come after both
// normal copies.
TEST(Catalogue, EqualKeysKeepTheirOrderOfArrival) {
    TempCard card;
    const std::string name = "drf0_20100422_120000.mp4";
    card.file("A/" + name, kSize);
    card.file("B/" + name, kSize);
    card.file("EventMovie/" + name, kSize);
    card.file("C/drf0_20100421_120000.mp4", kSize);

    const Catalogue catalogue = scan(card);
    ASSERT_EQ(catalogue.fileList().entries.size(), 4u);
    EXPECT_EQ(catalogue.fileList().entries[0], card.path("C/drf0_20100421_120000.mp4"));
    // The normal folders' copies in the order the folders were scanned, then
    // the event recording with the same key.
    std::vector<std::string> expected;
    for (const std::string& folder : catalogue.subfolders) {
        if (folder == "A" || folder == "B") {
            expected.push_back(card.path(folder + "/" + name));
        }
    }
    expected.push_back(card.path("EventMovie/" + name));
    const std::vector<std::string> tail(catalogue.fileList().entries.begin() + 1,
                                        catalogue.fileList().entries.end());
    EXPECT_EQ(tail, expected);
}

TEST(Catalogue, KeysCompareAsUnsignedBytes) {
    TempCard card;
    // The first byte after the date in the accented name is above 127. Compared as unsigned bytes
    // it sorts after 'z', and a name that is a prefix of another ("z.mp4" before "z.mp4x") sorts
    // first.
    const std::string accented = card.file("Movie/drf0_20100422_\xC3\xA9.mp4", kSize);
    const std::string plain = card.file("Movie/drf0_20100422_z.mp4", kSize);
    const std::string shorter = card.file("Movie/drf0_20100422_z.mp4x", kSize);
    const Catalogue catalogue = scan(card);
    EXPECT_EQ(catalogue.fileList().entries, (std::vector<std::string>{plain, shorter, accented}));
}

// Sorted insertion, literally: walk from the head, insert before the first
// entry with a greater key, else append.
void insertSorted(std::list<std::string>& list, const std::string& path) {
    // Using `>` rather than `>=` stops at the first strictly greater key, so a path goes after
    // every equal key already present. This keeps equal keys in arrival order.
    auto at = std::find_if(list.begin(), list.end(), [&](const std::string& entry) {
        return sortKey(entry) > sortKey(path);
    });
    list.insert(at, path);
}

// Reference model: normal paths are inserted into File List, event paths into their own list, and
// then the sorted event list is inserted into File List. So an event path follows all normal paths
// with an equal key. Seed 7 makes the 50 rounds the same on every run.
TEST(Catalogue, OrderEqualsSortedInsertion) {
    std::mt19937 random(7);
    const char* folders[] = {"/c/Movie/", "/c/Backup/", "/c/Movie/x/", "/c/EventMovie/"};
    for (int round = 0; round < 50; ++round) {
        std::vector<std::string> normal;
        std::vector<std::string> event;
        for (int i = 0; i < 40; ++i) {
            // Few distinct keys, so that equal keys are common; a few bytes
            // above 127 to check the unsigned comparison.
            const char tail[] = {'a', 'b', '\xC3', '\xE9', 'Z'};
            // Four folders, three dates, five tails and two suffixes allow only 120 distinct
            // paths, so 40 draws often repeat a key.
            std::string path = folders[random() % 4];
            path += "drf0_2010042" + std::to_string(random() % 3) + "_";
            path += tail[random() % 5];
            path += random() % 2 ? ".mp4" : "_.mp4";
            (random() % 3 == 0 ? event : normal).push_back(path);
        }
        std::list<std::string> fileList;
        std::list<std::string> eventList;
        for (const std::string& path : normal) {
            insertSorted(fileList, path);
        }
        for (const std::string& path : event) {
            insertSorted(eventList, path);
        }
        for (const std::string& path : eventList) {
            insertSorted(fileList, path);
        }

        Catalogue catalogue;
        orderCatalogue(normal, event, catalogue);
        EXPECT_EQ(catalogue.fileList().entries,
                  std::vector<std::string>(fileList.begin(), fileList.end()));
        EXPECT_EQ(catalogue.eventList().entries,
                  std::vector<std::string>(eventList.begin(), eventList.end()));
    }
}

// The folder's "drf0_" prefix must not make its contents count. The 20100422 front is dropped
// because its rear is only 1000 bytes, and "notes.mp4" lacks the tag, which leaves only the
// 20100423 file.
TEST(Catalogue, FolderNamedLikeARecording) {
    TempCard card;
    card.file("drf0_backup/Movie/drf0_20100422_120000.mp4", kSize);
    card.file("drf0_backup/Movie/drf1_20100422_120000.mp4", 1000); // too small: excluded
    card.file("drf0_backup/Movie/notes.mp4", kSize);               // no tag in the name
    const std::string listed = card.file("drf0_backup/Movie/drf0_20100423_120000.mp4", kSize);
    const Catalogue catalogue = scanCardFolder(card.path("drf0_backup/"), MountTable());
    EXPECT_EQ(catalogue.fileList().entries, std::vector<std::string>{listed});
}

// Fourteen entries fit on a page, so 15 start a second page and 29 a third. An empty list still
// has one page.
TEST(Catalogue, PageCount) {
    const struct {
        std::size_t entries;
        std::size_t pages;
    } cases[] = {{0, 1}, {1, 1}, {14, 1}, {15, 2}, {28, 2}, {29, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(pageCount(c.entries), c.pages) << c.entries;
    }
}

// 15 normal plus 14 event recordings give 29 entries and 3 pages in File List. The 14 events fill
// exactly 1 page in Event List.
TEST(Catalogue, ScanSetsPageCountsAndCurrentPages) {
    TempCard card;
    for (int i = 0; i < 15; ++i) {
        card.file("Movie/drf0_201004" + std::to_string(10 + i) + "_120000.mp4", kSize);
    }
    for (int i = 0; i < 14; ++i) {
        card.file("EventMovie/drf0_201005" + std::to_string(10 + i) + "_120000.mp4", kSize);
    }
    const Catalogue catalogue = scan(card);
    EXPECT_EQ(catalogue.fileList().entries.size(), 29u);
    EXPECT_EQ(catalogue.fileList().pageCount, 3u);
    EXPECT_EQ(catalogue.eventList().pageCount, 1u);
    EXPECT_EQ(catalogue.fileList().currentPage, 0u);
    EXPECT_TRUE(std::is_sorted(
        catalogue.fileList().entries.begin(), catalogue.fileList().entries.end(),
        [](const std::string& a, const std::string& b) { return sortKey(a) < sortKey(b); }));
}

// A missing folder gives `folderReadable` false, no subfolders, and each list empty with the
// one-page minimum. The scan of the existing card folder confirms the flag is set when reading
// works.
TEST(Catalogue, UnreadableCardFolderGivesEmptyLists) {
    TempCard card;
    const Catalogue catalogue = scanCardFolder(card.path("missing/"), MountTable());
    EXPECT_FALSE(catalogue.folderReadable);
    EXPECT_TRUE(catalogue.subfolders.empty());
    for (const RecordingList& list : catalogue.lists) {
        EXPECT_TRUE(list.entries.empty());
        EXPECT_EQ(list.pageCount, 1u);
    }
    EXPECT_TRUE(scan(card).folderReadable);
}

} // namespace
} // namespace kv
