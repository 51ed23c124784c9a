/*
 * Turns the file open panel's input into catalogue state: the shown list, its page, the cursor and
 * selection, and a draggable scroll thumb. thumbSpan and trackPage map pages to track pixels and
 * back, in step when each page gets at least six pixels and spread over the thumb's travel
 * otherwise. FileOpenModel keeps the shown list's cursor inside its ListSelection and the other
 * list's in cursors_, swapping them on setCurrentList. While a drag runs, dragTop_ holds the
 * thumb's top, and pageChanged snaps it back onto the page whenever the page changes by other
 * means.
 */
#include "recordings/FileOpenModel.h"

#include "recordings/RecordingNames.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kv {

namespace {

// A press this far above the track's top still counts for the first page.
constexpr int kTrackPressOffset = 3;

long long clampPage(long long page, std::size_t pageCount) {
    const auto last = static_cast<long long>(pageCount > 0 ? pageCount - 1 : 0);
    return std::clamp(page, 0LL, last);
}

// Height of one page's share of the track (0 when there are more pages than
// pixels).
int pageStep(std::size_t pageCount) {
    // Only called with pageCount above 1; more than 242 pages give 0, which the callers treat as
    // below the minimum height.
    return static_cast<int>(static_cast<std::size_t>(kTrackLength) / pageCount);
}

// The track's length less a minimum-height thumb, spread over the pages.
constexpr int kMinimumThumbTravel = kTrackLength - kMinimumThumbHeight;

// Halves round away from zero on both signs; the denominators passed here are positive.
long long roundedDivide(long long numerator, long long denominator) {
    return numerator >= 0 ? (numerator + denominator / 2) / denominator
                          : -((-numerator + denominator / 2) / denominator);
}

std::string currentMountPoint(const MountTable& mounts) {
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    // If the current directory cannot be read, the mount point of "/" is used.
    return mounts.mountPointOf(error ? std::string("/") : here.string());
}

} // namespace

ThumbSpan thumbSpan(std::size_t page, std::size_t pageCount) {
    if (pageCount <= 1) {
        return {};
    }
    page = std::min(page, pageCount - 1);
    const int step = pageStep(pageCount);
    ThumbSpan span;
    if (step >= kMinimumThumbHeight) {
        span.height = step;
        span.top =
            page == pageCount - 1 ? kTrackBottom - step : kTrackTop + static_cast<int>(page) * step;
    } else {
        span.height = kMinimumThumbHeight;
        // With 100 pages the thumb stays 6 high and page 50 starts at 183 + round(50 * 236 / 99) =
        // 183 + 119 = 302.
        span.top = kTrackTop + static_cast<int>(
                                   roundedDivide(static_cast<long long>(page) * kMinimumThumbTravel,
                                                 static_cast<long long>(pageCount - 1)));
    }
    span.top = std::clamp(span.top, kTrackTop, kTrackBottom - span.height);
    return span;
}

std::size_t trackPage(int y, std::size_t pageCount) {
    if (pageCount <= 1) {
        return 0;
    }
    const int step = pageStep(pageCount);
    long long page;
    if (step >= kMinimumThumbHeight) {
        // With 5 pages y = 280 gives (280 - 180) / 48 = 2; a negative result is clamped to page 0.
        page = (y - (kTrackTop - kTrackPressOffset)) / step;
    } else {
        // Inverts the minimum-height placement: with 100 pages y = 302 gives round(119 * 99 / 236)
        // = 50.
        page = roundedDivide(static_cast<long long>(y - kTrackTop) *
                                 static_cast<long long>(pageCount - 1),
                             kMinimumThumbTravel);
    }
    return static_cast<std::size_t>(clampPage(page, pageCount));
}

FileOpenModel::FileOpenModel(MountTable mounts) : mounts_(std::move(mounts)) {
    cardFolder_ = currentMountPoint(mounts_);
    eventFolder_ = cardFolder_ + std::string(kEventMark) + "/";
}

void FileOpenModel::rebuild() {
    dragging_ = false;
    catalogue_ = scanCardFolder(cardFolder_, mounts_);
    // The shown list is not changed; only the cursors, the selection and the drag restart.
    cursors_ = {};
    selection_.reset(entryCount());
}

void FileOpenModel::setCurrentList(ListIndex newList) {
    // The old list's cursor must be saved before current_ changes, or it would be stored under the
    // new list.
    cursors_[current_] = selection_.cursor();
    current_ = newList;
    selection_.reset(entryCount());
    selection_.setCursor(cursors_[current_]);
    // The anchor is put on the restored cursor, so a Shift click extends from where that list's
    // cursor was.
    selection_.takeAnchorFromCursor();
    pageChanged();
}

void FileOpenModel::turnPages(long long delta) {
    list().currentPage = static_cast<std::size_t>(
        clampPage(static_cast<long long>(list().currentPage) + delta, pageCount()));
    pageChanged();
}

void FileOpenModel::setPage(std::size_t page) {
    // Catalogue lists have a page count of at least 1, so pageCount() - 1 does not wrap.
    list().currentPage = std::min(page, pageCount() - 1);
    pageChanged();
}

std::size_t FileOpenModel::rowsOnPage() const {
    const std::size_t rest = entryCount() % kCatalogueRowsPerPage;
    const bool lastPage = currentPage() + 1 >= pageCount();
    // 30 entries have 3 pages and the last shows 30 % 14 = 2 rows; 28 entries fill their last page
    // with 14.
    return lastPage && rest != 0 ? rest : kCatalogueRowsPerPage;
}

std::vector<std::string> FileOpenModel::selectedEntries() const {
    std::vector<std::string> chosen;
    for (const std::size_t index : selection_.selectedIndices()) {
        chosen.push_back(entries()[index]);
    }
    return chosen;
}

void FileOpenModel::click(std::size_t index, bool ctrlHeld, bool shiftHeld) {
    selection_.click(index, ctrlHeld, shiftHeld);
}

void FileOpenModel::moveCursor(int step) {
    if (empty()) {
        return;
    }
    selection_.moveCursor(step);
    // The page follows the cursor: cursor 15 shows page 1.
    setPage(cursor() / kCatalogueRowsPerPage);
}

void FileOpenModel::resetCursors() {
    cursors_ = {};
    selection_.reset(entryCount());
}

bool FileOpenModel::prepareAdd() {
    if (empty()) {
        return false;
    }
    const std::size_t selected = selection_.selectedCount();
    // Nothing selected, or only entry 0, counts as untouched; with the cursor also on 0 the whole
    // list is added.
    const bool firstOnly = selected == 0 || (selected == 1 && selection_.isSelected(0));
    if (cursor() == 0 && firstOnly) {
        selection_.selectAll();
    }
    return true;
}

bool FileOpenModel::prepareAddAll() {
    if (catalogue_.fileList().entries.empty()) {
        return false;
    }
    if (current_ != kFileList) {
        // The switch must come first, so the selection is sized for File List before every entry
        // is selected.
        setCurrentList(kFileList);
    }
    selection_.selectAll();
    return true;
}

ThumbSpan FileOpenModel::thumb() const {
    ThumbSpan span = thumbSpan(currentPage(), pageCount());
    if (dragging_) {
        // Only the top follows the pointer; the height still comes from the page count.
        span.top = dragTop_;
    }
    return span;
}

bool FileOpenModel::pressTrack(int y) {
    if (pageCount() <= 1) {
        return false;
    }
    setPage(trackPage(y, pageCount()));
    dragging_ = true;
    dragTop_ = thumbSpan(currentPage(), pageCount()).top;
    dragPointer_ = y;
    return true;
}

void FileOpenModel::dragThumbTo(int y) {
    if (!dragging_) {
        return;
    }
    const ThumbSpan span = thumbSpan(currentPage(), pageCount());
    const int top = dragTop_ + (y - dragPointer_);
    dragPointer_ = y;
    // The page is set directly rather than through setPage, because pageChanged would snap
    // dragTop_ back onto the page and the thumb could not follow the pointer smoothly.
    list().currentPage = trackPage(top, pageCount());
    // The pointer moves the thumb by its change since the last event: with 5 pages, a top of 279
    // moved by 30 becomes 309, which is page (309 - 180) / 48 = 2.
    dragTop_ = std::clamp(top, kTrackTop, kTrackBottom - span.height);
}

void FileOpenModel::endThumbDrag() {
    dragging_ = false;
}

void FileOpenModel::pageChanged() {
    if (dragging_) {
        // A page turned by keys or the wheel during a drag moves the dragged thumb onto that page.
        dragTop_ = thumbSpan(currentPage(), pageCount()).top;
    }
}

} // namespace kv
