/*
 * Drives ListSelection with clicks, cursor moves and resets, and checks the resulting cursor and
 * sorted selected indices. In click, the second flag toggles a single index and the third extends
 * a range from the anchor, as the cases show.
 */
#include "recordings/ListSelection.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv {
namespace {

using Indices = std::vector<std::size_t>;

// A plain click on 5, then the anchor, then a range click on 2 selects 2 through 5 inclusive.
// Toggling 3 removes it and moves the cursor there, toggling again restores it, and a plain click
// replaces everything.
TEST(ListSelection, ShiftRangeThenCtrlToggle) {
    ListSelection selection(20);
    selection.click(5, false, false);
    selection.takeAnchorFromCursor(); // Shift goes down
    selection.click(2, false, true);
    EXPECT_EQ(selection.selectedIndices(), (Indices{2, 3, 4, 5}));
    selection.click(3, true, false);
    EXPECT_EQ(selection.selectedIndices(), (Indices{2, 4, 5}));
    EXPECT_EQ(selection.cursor(), 3u);
    selection.click(3, true, false);
    EXPECT_EQ(selection.selectedIndices(), (Indices{2, 3, 4, 5}));
    selection.click(9, false, false);
    EXPECT_EQ(selection.selectedIndices(), (Indices{9}));
}

// 4000 through 4999 inclusive is 1000 indices, and 3999 stays out. 5000 equals the list size, one
// past the last index.
TEST(ListSelection, ListsLongerThanThePanelsFlags) {
    ListSelection selection(5000);
    selection.click(4000, false, false);
    selection.takeAnchorFromCursor();
    selection.click(4999, false, true);
    EXPECT_EQ(selection.selectedCount(), 1000u);
    EXPECT_TRUE(selection.isSelected(4999));
    EXPECT_FALSE(selection.isSelected(3999));
    selection.selectAll();
    EXPECT_EQ(selection.selectedIndices().size(), 5000u);
    selection.click(5000, false, false); // outside the list: ignored
    EXPECT_EQ(selection.selectedCount(), 5000u);
}

// The cursor is clamped to the list, and moving it selects only the cursor's index. In an empty
// list it stays at 0 with nothing selected.
TEST(ListSelection, CursorMovesWithinTheList) {
    ListSelection selection(3);
    selection.moveCursor(-1);
    EXPECT_EQ(selection.cursor(), 0u);
    EXPECT_EQ(selection.selectedIndices(), (Indices{0}));
    selection.moveCursor(1);
    selection.moveCursor(1);
    selection.moveCursor(1);
    EXPECT_EQ(selection.cursor(), 2u);
    EXPECT_EQ(selection.selectedIndices(), (Indices{2}));

    selection.reset(0);
    selection.moveCursor(1);
    EXPECT_EQ(selection.cursor(), 0u);
    EXPECT_EQ(selection.selectedCount(), 0u);
}

} // namespace
} // namespace kv
