/*
 * Keeps one 0/1 flag per list entry plus a cursor and a Shift anchor, and applies the click, Ctrl,
 * Shift and arrow-key rules to them. reset sizes the flags and is the only place the anchor
 * returns to 0. Apart from that, only takeAnchorFromCursor moves the anchor, so a Shift range
 * reaches from the cursor as it stood at the last anchor update.
 */
#include "recordings/ListSelection.h"

#include <algorithm>

namespace kv {

ListSelection::ListSelection(std::size_t entryCount) {
    reset(entryCount);
}

void ListSelection::reset(std::size_t entryCount) {
    flags_.assign(entryCount, 0);
    cursor_ = 0;
    anchor_ = 0;
}

bool ListSelection::isSelected(std::size_t index) const {
    return index < flags_.size() && flags_[index] != 0;
}

std::size_t ListSelection::selectedCount() const {
    // Counting the value 1 is enough because every write stores only 0 or 1.
    return static_cast<std::size_t>(std::count(flags_.begin(), flags_.end(), 1));
}

std::vector<std::size_t> ListSelection::selectedIndices() const {
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < flags_.size(); ++i) {
        if (flags_[i] != 0) {
            indices.push_back(i);
        }
    }
    return indices;
}

void ListSelection::clear() {
    std::fill(flags_.begin(), flags_.end(), 0);
}

void ListSelection::selectAll() {
    std::fill(flags_.begin(), flags_.end(), 1);
}

void ListSelection::click(std::size_t index, bool ctrlHeld, bool shiftHeld) {
    if (index >= flags_.size()) {
        return;
    }
    if (ctrlHeld) {
        // Ctrl leaves every other flag and the anchor as they are.
        flags_[index] = flags_[index] != 0 ? 0 : 1;
    } else if (shiftHeld) {
        clear();
        const std::size_t first = std::min(anchor_, index);
        // The upper end is clamped because the anchor can lie past the list. For example, anchor 2
        // and a Shift click on 5 flag entries 2 to 5 only.
        const std::size_t last = std::min(std::max(anchor_, index), flags_.size() - 1);
        std::fill(flags_.begin() + static_cast<std::ptrdiff_t>(first),
                  flags_.begin() + static_cast<std::ptrdiff_t>(last) + 1, 1);
    } else {
        clear();
        flags_[index] = 1;
    }
    cursor_ = index;
}

void ListSelection::moveCursor(int step) {
    if (flags_.empty()) {
        return;
    }
    if (step < 0) {
        // The negation goes through long long so that the most negative int does not overflow.
        const auto back = static_cast<std::size_t>(-static_cast<long long>(step));
        // Moving back stops at entry 0 instead of wrapping the unsigned cursor.
        cursor_ = cursor_ > back ? cursor_ - back : 0;
    } else {
        // Moving forward stops at the last entry.
        cursor_ = std::min(cursor_ + static_cast<std::size_t>(step), flags_.size() - 1);
    }
    clear();
    flags_[cursor_] = 1;
}

void ListSelection::setCursor(std::size_t index) {
    // No bounds check here: click and moveCursor clamp or ignore an out-of-range cursor.
    cursor_ = index;
}

} // namespace kv
