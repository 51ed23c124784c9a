/*
 * Exercises `FileOpenModel`, the state behind the file-open dialog, on temporary cards, together
 * with the free functions `thumbSpan` and `trackPage` that map pages to scroll-thumb pixels and
 * back. A model is made with a `MountTable`, given a card folder and then rebuilt before use;
 * `scanned` keeps that order. Each of the two lists has its own cursor and page, while clicks
 * build a selection. `prepareAdd` and `prepareAddAll` turn that state into the entries to hand
 * over, and track presses and drags move the page.
 */
#include "recordings/FileOpenModel.h"
#include "tests/recordings/TempCard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

namespace kv {
namespace {

using test::TempCard;

constexpr std::uintmax_t kSize = 4096;

// Day and a six-digit index give every recording a distinct key, so list order follows the index.
std::string name(int day, int index) {
    char text[64];
    std::snprintf(text, sizeof text, "drf0_201004%02d_%06d.mp4", day, index);
    return text;
}

// A card with `normal` recordings in Movie/ and `event` in EventMovie/; the
// event recordings are dated a day later, so they follow in File List.
void fill(const TempCard& card, int normal, int event) {
    for (int i = 0; i < normal; ++i) {
        card.file("Movie/" + name(21, i), kSize);
    }
    for (int i = 0; i < event; ++i) {
        card.file("EventMovie/" + name(22, i), kSize);
    }
}

FileOpenModel scanned(const TempCard& card) {
    FileOpenModel model{MountTable()};
    model.setCardFolder(card.folder());
    model.rebuild();
    return model;
}

// Both ends are included: range(2, 5) is {2, 3, 4, 5}.
std::vector<std::size_t> range(std::size_t first, std::size_t last) {
    std::vector<std::size_t> v(last - first + 1);
    std::iota(v.begin(), v.end(), first);
    return v;
}

// The track runs from 183 over 242 pixels to 425. With one page the thumb fills it, and with two
// each thumb is 121 high, page 1 starting at 183+121=304. With three the height is 80 and the last
// thumb sits flush at 425-80=345. At 300 pages the thumb stays 6 high, from 183 down to 419.
TEST(FileOpenThumb, SpansOfTheTrack) {
    struct Case {
        std::size_t page, pages;
        ThumbSpan expected;
    };
    const Case cases[] = {{0, 1, {183, 242}},  {0, 2, {183, 121}}, {1, 2, {304, 121}},
                          {1, 3, {263, 80}},   {2, 3, {345, 80}},  {5, 7, {353, 34}},
                          {6, 7, {391, 34}},   {0, 300, {183, 6}}, {299, 300, {419, 6}},
                          {150, 300, {301, 6}}};
    for (const Case& c : cases) {
        EXPECT_EQ(thumbSpan(c.page, c.pages), c.expected) << c.page << " of " << c.pages;
    }
}

// Presses above the track (100) give page 0, and presses below it (600) give the last page. For
// two pages the boundary lies between y 300 and 301. For 300 pages y 301 gives page 150, the same
// page whose thumb top `SpansOfTheTrack` puts at 301.
TEST(FileOpenThumb, TrackPressesGiveTheirPage) {
    struct Case {
        int y;
        std::size_t pages, expected;
    };
    const Case cases[] = {{183, 1, 0},     {300, 2, 0},    {301, 2, 1}, {424, 2, 1},
                          {100, 2, 0},     {600, 3, 2},    {260, 3, 1}, {183, 300, 0},
                          {424, 300, 299}, {301, 300, 150}};
    for (const Case& c : cases) {
        EXPECT_EQ(trackPage(c.y, c.pages), c.expected) << c.y << " of " << c.pages;
    }
}

// The thumb of every page lies in the track and stands for its own page, for
// page counts whose page share divides the track unevenly and for more pages
// than the track has pixels for a full thumb.
TEST(FileOpenThumb, EveryThumbStandsForItsPage) {
    // Page counts that do not divide 242 evenly and large counts where the thumb is held at its
    // minimum height are both checked.
    for (const std::size_t pages : {2, 3, 7, 13, 31, 40, 41, 100, 236, 237}) {
        for (std::size_t page = 0; page < pages; ++page) {
            const ThumbSpan span = thumbSpan(page, pages);
            ASSERT_GE(span.top, kTrackTop);
            ASSERT_LE(span.top + span.height, kTrackBottom);
            ASSERT_GE(span.height, kMinimumThumbHeight);
            ASSERT_EQ(trackPage(span.top, pages), page) << page << " of " << pages;
        }
        // The last page's thumb must end exactly at the track bottom, with no gap left by
        // rounding.
        EXPECT_EQ(thumbSpan(pages - 1, pages).top + thumbSpan(pages - 1, pages).height,
                  kTrackBottom);
    }
}

// 23 entries give 2 pages of 14 and 9 rows. The cursor at 16 on page 1 survives a trip to Event
// List and back, because each list keeps its own cursor and page. The selection does not survive
// the switch.
TEST(FileOpenModel, ListsOfTheCardAndTheirCursors) {
    TempCard card;
    fill(card, 20, 3);
    FileOpenModel model = scanned(card);
    ASSERT_EQ(model.entryCount(), 23u);
    EXPECT_EQ(model.pageCount(), 2u);
    EXPECT_EQ(model.rowsOnPage(), 14u);
    model.setPage(1);
    EXPECT_EQ(model.rowsOnPage(), 9u);

    model.click(16, false, false);
    model.setCurrentList(kEventList);
    EXPECT_EQ(model.entryCount(), 3u);
    EXPECT_EQ(model.cursor(), 0u);
    EXPECT_EQ(model.currentPage(), 0u);
    model.click(2, false, false);

    model.setCurrentList(kFileList);
    EXPECT_EQ(model.cursor(), 16u);
    EXPECT_EQ(model.currentPage(), 1u);
    EXPECT_TRUE(model.selection().selectedIndices().empty());
}

TEST(FileOpenModel, ShiftAndCtrlSelection) {
    TempCard card;
    fill(card, 10, 0);
    FileOpenModel model = scanned(card);
    model.click(5, false, false);
    // The anchor is taken before the Shift click, so the range runs from the old cursor 5 down to
    // 2. Ctrl on 3 then toggles that row out.
    model.takeShiftAnchor();
    model.click(2, false, true);
    EXPECT_EQ(model.selection().selectedIndices(), range(2, 5));
    model.click(3, true, false);
    EXPECT_EQ(model.selection().selectedIndices(), (std::vector<std::size_t>{2, 4, 5}));
    // `selectedEntries` is in index order, so its first entry is row 2.
    EXPECT_EQ(model.selectedEntries().front(), model.entries()[2]);
}

TEST(FileOpenModel, CursorKeysMoveThePage) {
    TempCard card;
    fill(card, 30, 0);
    FileOpenModel model = scanned(card);
    model.click(13, false, false);
    // Moving down from row 13, the last row of page 0, shows page 1. At the last entry, 29, a
    // further move stays put. Page turns clamp to 0 and to the last of 3 pages and leave the
    // cursor alone.
    model.moveCursor(1);
    EXPECT_EQ(model.cursor(), 14u);
    EXPECT_EQ(model.currentPage(), 1u);
    EXPECT_EQ(model.selection().selectedIndices(), std::vector<std::size_t>{14});
    model.click(29, false, false);
    model.moveCursor(1);
    EXPECT_EQ(model.cursor(), 29u);
    model.turnPages(-5);
    EXPECT_EQ(model.currentPage(), 0u);
    EXPECT_EQ(model.cursor(), 29u);
    model.turnPages(7);
    EXPECT_EQ(model.currentPage(), 2u);
}

TEST(FileOpenModel, WhatAddingHandsOver) {
    struct Click {
        std::size_t index;
        bool ctrl, shift;
    };
    struct Case {
        const char* what;
        std::vector<Click> clicks;
        std::vector<std::size_t> expected;
    };
    const auto all = range(0, 7);
    // With nothing chosen, or only the first row chosen by a plain click, everything is handed
    // over. Any other selection is handed over as it stands, and one emptied by Ctrl still returns
    // true with no indices.
    const Case cases[] = {
        {"nothing touched", {}, all},
        {"first row alone", {{0, false, false}}, all},
        {"another row", {{3, false, false}}, {3}},
        {"range up to the first row", {{2, false, false}, {0, false, true}}, range(0, 2)},
        {"first row added by Ctrl", {{4, false, false}, {0, true, false}}, {0, 4}},
        {"first row removed by Ctrl", {{0, false, false}, {5, true, false}, {0, true, false}}, {5}},
        {"last flag removed", {{3, false, false}, {3, true, false}}, {}},
    };
    TempCard card;
    fill(card, 8, 0);
    for (const Case& c : cases) {
        FileOpenModel model = scanned(card);
        for (const Click& click : c.clicks) {
            if (click.shift) {
                model.takeShiftAnchor();
            }
            model.click(click.index, click.ctrl, click.shift);
        }
        EXPECT_TRUE(model.prepareAdd()) << c.what;
        EXPECT_EQ(model.selection().selectedIndices(), c.expected) << c.what;
    }
}

TEST(FileOpenModel, NothingToAddFromAnEmptyList) {
    TempCard card;
    fill(card, 3, 0);
    FileOpenModel model = scanned(card);
    model.setCurrentList(kEventList);
    // The empty Event List has nothing to add. Adding all instead switches to File List and
    // selects its three entries.
    EXPECT_FALSE(model.prepareAdd());
    EXPECT_TRUE(model.prepareAddAll());
    EXPECT_EQ(model.currentList(), kFileList);
    EXPECT_EQ(model.selection().selectedIndices(), range(0, 2));
}

TEST(FileOpenModel, AddingAllCoversListsLongerThanThreeThousandEntries) {
    TempCard card;
    fill(card, 3100, 0);
    FileOpenModel model = scanned(card);
    ASSERT_EQ(model.entryCount(), 3100u);
    ASSERT_TRUE(model.prepareAddAll());
    EXPECT_EQ(model.selection().selectedCount(), 3100u);
    EXPECT_EQ(model.selectedEntries().back(), model.entries().back());
    model.resetCursors();
    model.setPage(model.pageCount() - 1);
    // The cursor must sit on the last page before clicking 3099, which is why the page is set
    // first. The Shift range then covers indices 3000 to 3099.
    model.click(3099, false, false);
    model.takeShiftAnchor();
    model.click(3000, false, true);
    EXPECT_EQ(model.selection().selectedIndices(), range(3000, 3099));
}

// 56 entries give 4 pages with a 60-pixel thumb step. Pressing at 190 lands inside page 0's thumb.
// The drag back to 500 gives page 0 rather than page 3: the thumb moves by the change from the
// previous pointer position (-400 from its clamped top 365) and stays inside the track. The step
// +150 then reaches page 2, and ending the drag snaps the thumb to that page's span.
TEST(FileOpenModel, DraggingTheThumb) {
    TempCard card;
    fill(card, 14 * 4, 0);
    FileOpenModel model = scanned(card);
    ASSERT_EQ(model.pageCount(), 4u);
    ASSERT_TRUE(model.pressTrack(190));
    EXPECT_EQ(model.currentPage(), 0u);
    model.dragThumbTo(190 + 60); // one page share (60) further down
    EXPECT_EQ(model.currentPage(), 1u);
    EXPECT_EQ(model.thumb().top, 183 + 60);
    model.dragThumbTo(900);
    EXPECT_EQ(model.currentPage(), 3u);
    EXPECT_EQ(model.thumb().top, 425 - 60);
    model.dragThumbTo(900 - 400);
    EXPECT_EQ(model.currentPage(), 0u);
    EXPECT_EQ(model.thumb().top, 183);
    model.dragThumbTo(500 + 150);
    model.endThumbDrag();
    EXPECT_FALSE(model.draggingThumb());
    EXPECT_EQ(model.currentPage(), 2u);
    EXPECT_EQ(model.thumb(), thumbSpan(2, 4));
}

TEST(FileOpenModel, NoDragWithOnePage) {
    TempCard card;
    fill(card, 14, 0);
    FileOpenModel model = scanned(card);
    // With one page the track takes no press and the thumb is an empty `ThumbSpan`.
    EXPECT_FALSE(model.pressTrack(300));
    EXPECT_FALSE(model.draggingThumb());
    EXPECT_EQ(model.thumb(), ThumbSpan{});
}

TEST(FileOpenModel, RebuildStartsAfresh) {
    TempCard card;
    fill(card, 20, 2);
    FileOpenModel model = scanned(card);
    model.setCurrentList(kEventList);
    model.click(1, false, false);
    card.file("EventMovie/" + name(23, 0), kSize);
    // Rebuilding keeps Event List chosen but picks up the new file and clears the cursor and
    // selection. A missing folder leaves an empty model with one page, and adding all then fails.
    model.rebuild();
    EXPECT_EQ(model.currentList(), kEventList);
    EXPECT_EQ(model.entryCount(), 3u);
    EXPECT_EQ(model.cursor(), 0u);
    EXPECT_TRUE(model.selection().selectedIndices().empty());
    model.setCardFolder(card.path("nowhere/"));
    model.rebuild();
    EXPECT_TRUE(model.empty());
    EXPECT_EQ(model.pageCount(), 1u);
    EXPECT_FALSE(model.prepareAddAll());
}

} // namespace
} // namespace kv
