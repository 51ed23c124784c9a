// What the file open panel knows and does, apart from drawing: the card
// folder and its catalogue, which of the two lists is shown, each list's page
// and cursor, the selection of the list shown, and the scroll bar's thumb.
//
// The selection has one flag per entry however long the list is, so every
// entry of a long list can be selected and added; nothing is cut off.
#pragma once

#include "recordings/Catalogue.h"
#include "recordings/ListSelection.h"
#include "recordings/MountTable.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace kv {

// The scroll bar's track, in panel coordinates: y 183 to 425 (242 pixels).
inline constexpr int kTrackTop = 183;
inline constexpr int kTrackBottom = 425;
inline constexpr int kTrackLength = kTrackBottom - kTrackTop;
// The thumb never gets thinner than this, however many pages there are.
inline constexpr int kMinimumThumbHeight = 6;

struct ThumbSpan {
    int top = kTrackTop;
    int height = kTrackLength;
    bool operator==(const ThumbSpan&) const = default;
};

// The thumb of page `page` of `pageCount`: the whole track for one page, else
// 242 / pageCount high (at least kMinimumThumbHeight), its top at
// 183 + page * 242 / pageCount; the last page's thumb ends at the track's end.
ThumbSpan thumbSpan(std::size_t page, std::size_t pageCount);
// The page that a press on the track at `y`, or a thumb whose top is at `y`,
// stands for: (y - 180) / (242 / pageCount), clamped to the pages. Where the
// thumb is kept at its minimum height, the thumb's travel is spread evenly
// over the pages instead.
std::size_t trackPage(int y, std::size_t pageCount);

class FileOpenModel {
public:
    // The card folder starts as the mount point of the current directory and
    // the event folder as that followed by "EventMovie/".
    explicit FileOpenModel(MountTable mounts = MountTable::fromSystem());

    const std::string& cardFolder() const { return cardFolder_; }
    void setCardFolder(std::string folder) { cardFolder_ = std::move(folder); }
    // Kept for the configuration only; the panel itself does not use it.
    const std::string& eventFolder() const { return eventFolder_; }
    void setEventFolder(std::string folder) { eventFolder_ = std::move(folder); }

    // Scans the card folder afresh. The shown list stays the shown one; both
    // lists start again at page 0 with their cursors at 0 and nothing selected.
    void rebuild();
    const Catalogue& catalogue() const { return catalogue_; }

    ListIndex currentList() const { return current_; }
    // Shows the other list (or the same again): the selection is cleared and
    // the list's own cursor comes back.
    void setCurrentList(ListIndex list);
    // The shown list's entries (full paths).
    const std::vector<std::string>& entries() const { return list().entries; }
    std::size_t entryCount() const { return entries().size(); }
    bool empty() const { return entries().empty(); }

    std::size_t currentPage() const { return list().currentPage; }
    std::size_t pageCount() const { return list().pageCount; }
    // Pages back (negative) or on, within the first and the last page.
    void turnPages(long long delta);
    void setPage(std::size_t page);
    // Rows on the current page: 14, or on the last page what is left over.
    std::size_t rowsOnPage() const;
    std::size_t firstEntryOnPage() const { return currentPage() * kCatalogueRowsPerPage; }

    std::size_t cursor() const { return selection_.cursor(); }
    std::size_t shiftAnchor() const { return selection_.anchor(); }
    const ListSelection& selection() const { return selection_; }
    bool isSelected(std::size_t index) const { return selection_.isSelected(index); }
    std::vector<std::string> selectedEntries() const;

    // A click on an entry of the shown list (see ListSelection::click).
    void click(std::size_t index, bool ctrlHeld, bool shiftHeld);
    // Up (-1) / Down (+1): the cursor moves, the selection becomes its entry
    // and the page the one that shows it.
    void moveCursor(int step);
    // Shift going down or up: the anchor of a Shift click becomes the cursor.
    void takeShiftAnchor() { selection_.takeAnchorFromCursor(); }
    void clearSelection() { selection_.clear(); }
    // Both cursors back to the first entry and nothing selected (the panel
    // being opened).
    void resetCursors();

    // Adding the shown list to the playlist: with the cursor on the first
    // entry and no other entry selected (nothing touched since the panel
    // opened, or just the first row clicked) every entry is selected first.
    // False when the list is empty and there is nothing to add.
    bool prepareAdd();
    // Adding everything after a rebuild: File List is shown with every entry
    // selected. False when File List is empty.
    bool prepareAddAll();

    // The thumb: from the page, or where the pointer has dragged it.
    ThumbSpan thumb() const;
    bool draggingThumb() const { return dragging_; }
    // A press on the track at `y`: the page it stands for, and a drag of the
    // thumb starts from there when there is more than one page (returns
    // whether it did).
    bool pressTrack(int y);
    // The pointer moved to `y` while dragging: the thumb moves with it, within
    // the track, and the page follows the thumb.
    void dragThumbTo(int y);
    // The drag ends; the thumb settles on the page.
    void endThumbDrag();

private:
    RecordingList& list() { return catalogue_.lists[current_]; }
    const RecordingList& list() const { return catalogue_.lists[current_]; }
    void pageChanged();

    MountTable mounts_;
    std::string cardFolder_;
    std::string eventFolder_;
    Catalogue catalogue_;
    ListIndex current_ = kFileList;
    // Cursor of each list while it is not shown; the shown list's cursor
    // lives in the selection.
    std::array<std::size_t, 2> cursors_{};
    ListSelection selection_;
    bool dragging_ = false;
    int dragTop_ = kTrackTop;
    int dragPointer_ = 0;
};

} // namespace kv
