// The multiple selection of a recording list in the file open panel: one flag
// per entry of the list, however long the list is, with the click, Ctrl and
// Shift rules and the cursor and Shift anchor they use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

class ListSelection {
public:
    explicit ListSelection(std::size_t entryCount = 0);

    // A new or changed list: every flag cleared, cursor and anchor 0.
    void reset(std::size_t entryCount);
    std::size_t size() const { return flags_.size(); }

    bool isSelected(std::size_t index) const;
    std::size_t selectedCount() const;
    // Indices of the flagged entries in list order.
    std::vector<std::size_t> selectedIndices() const;

    void clear();
    void selectAll();

    // A click on entry `index`: with Ctrl held its flag toggles; else with
    // Shift held the selection becomes the entries from the anchor to
    // `index`, both included; else the entry alone. The cursor becomes
    // `index`. Indices outside the list are ignored.
    void click(std::size_t index, bool ctrlHeld, bool shiftHeld);

    // Up / Down: the cursor moves by one within the list and the selection
    // becomes the cursor's entry alone. Nothing on an empty list.
    void moveCursor(int step);

    // Shift down (the first of a held key) and Shift up both take the
    // anchor from the cursor.
    void takeAnchorFromCursor() { anchor_ = cursor_; }

    std::size_t cursor() const { return cursor_; }
    std::size_t anchor() const { return anchor_; }
    void setCursor(std::size_t index);

private:
    std::vector<std::uint8_t> flags_;
    std::size_t cursor_ = 0;
    std::size_t anchor_ = 0;
};

} // namespace kv
