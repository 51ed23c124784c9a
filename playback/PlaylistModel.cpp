/*
 * Keeps the playlist panel's state: the entry paths without duplicates, the selected and playing
 * indices, and the shown page of eight rows, each of which turns pixel positions into pages, rows
 * and a scroll thumb. The selection movers go through select, which clamps the index and moves the
 * page to it, while scrollPage and pageFromTrack move only the page. Free functions map slider
 * positions to rates and volumes and format the timeline texts.
 */
#include "playback/PlaylistModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kv {

// A duplicate path keeps its place and index, so adding the same recording twice does not reorder
// the list.
int PlaylistModel::add(const std::string& path) {
    const int existing = indexOf(path);
    if (existing >= 0) {
        return existing;
    }
    entries_.push_back(path);
    return count() - 1;
}

int PlaylistModel::indexOf(const std::string& path) const {
    const auto it = std::find(entries_.begin(), entries_.end(), path);
    return it == entries_.end() ? -1 : int(it - entries_.begin());
}

void PlaylistModel::clear() {
    entries_.clear();
    // All three indices return to 0, which is also the only value select gives for an empty list.
    selected_ = playing_ = page_ = 0;
}

int PlaylistModel::pageCount() const {
    const int n = count();
    // An empty list still counts as one page; 20 entries give 20 / 8 + 1 = 3.
    return n <= kRowsPerPage ? 1 : n / kRowsPerPage + (n % kRowsPerPage ? 1 : 0);
}

int PlaylistModel::rowsOnPage() const {
    const int n = count();
    // For 20 entries pages 0 and 1 show 8 rows, page 2 shows 20 % 8 = 4; 16 entries fill their
    // last page with 8, and an empty list shows 0.
    if (page_ < pageCount() - 1) {
        return kRowsPerPage;
    }
    const int rest = n % kRowsPerPage;
    return rest == 0 && n > 0 ? kRowsPerPage : rest;
}

void PlaylistModel::select(int index) {
    // The page follows the clamped index, so select(-1) stays on entry 0 and page 0.
    selected_ = empty() ? 0 : std::clamp(index, 0, count() - 1);
    showSelectedPage();
}

void PlaylistModel::selectNextAfterEnd() {
    // Wraps from the last entry to the first; a playing index past the end changes nothing.
    if (playing_ < count() - 1) {
        select(playing_ + 1);
    } else if (playing_ == count() - 1) {
        select(0);
    }
}

void PlaylistModel::pageUp() {
    page_ = std::max(0, page_ - 1);
    // The selection jumps to the new page's first row; on an empty list max keeps it at 0.
    selected_ = std::min(page_ * kRowsPerPage, std::max(0, count() - 1));
}

void PlaylistModel::pageDown() {
    page_ = std::min(pageCount() - 1, page_ + 1);
    selected_ = std::min(page_ * kRowsPerPage, std::max(0, count() - 1));
}

void PlaylistModel::home() {
    selected_ = 0;
    page_ = 0;
}

void PlaylistModel::end() {
    select(count() - 1);
}
void PlaylistModel::up() {
    select(selected_ - 1);
}
void PlaylistModel::down() {
    select(selected_ + 1);
}
void PlaylistModel::wheel(int notches) {
    // Notches away from the user are positive, so they lower the index and move the selection up.
    select(selected_ - notches);
}

void PlaylistModel::scrollPage(int direction) {
    page_ = std::clamp(page_ + direction, 0, pageCount() - 1);
}

void PlaylistModel::pageFromTrack(int y) {
    const double h = double(kTrackBottom - kTrackTop) / pageCount();
    page_ = std::clamp(int(std::trunc((y - 592) / h)), 0, pageCount() - 1);
}

std::optional<int> PlaylistModel::entryAtRow(int y) const {
    // With 20 entries on page 1, y = 577 + 3 * 22 + 5 = 648 is row 3, entry 3 + 8 = 11; y below
    // 577 or beyond the shown rows gives nothing.
    if (empty() || y < kFirstRowY || y >= kFirstRowY + kRowHeight * rowsOnPage()) {
        return std::nullopt;
    }
    return (y - kFirstRowY) / kRowHeight + page_ * kRowsPerPage;
}

// With 3 pages h is 139 / 3 = 46.33, so page 1 spans 641 to 687; from keys, the last page spans
// 687 to 734 so it meets the track's end.
std::pair<int, int> PlaylistModel::thumb(bool fromKeys) const {
    const double h = double(kTrackBottom - kTrackTop) / pageCount();
    int top, bottom;
    if (fromKeys && page_ == pageCount() - 1) {
        top = int(std::trunc(kTrackBottom - h));
        bottom = kTrackBottom;
    } else {
        top = int(std::trunc(kTrackTop + page_ * h));
        bottom = int(std::trunc(kTrackTop + page_ * h + h));
    }
    // With more pages than track pixels both edges can truncate to one value, and the thumb keeps
    // at least one pixel.
    if (bottom <= top) {
        bottom = top + 1;
    }
    return {top, bottom};
}

std::optional<std::pair<int, float>> rateForSpeedPos(int speedPos) {
    struct Range {
        int from, to, step;
        float rate;
    };
    // Positions 9, 25, 41, 73 and 89 lie between ranges and give nothing; 48 gives step 4 and rate
    // 1.0.
    static const Range ranges[] = {{0, 8, 1, 0.15f},  {10, 24, 2, 0.25f}, {26, 40, 3, 0.5f},
                                   {42, 56, 4, 1.0f}, {57, 72, 5, 2.0f},  {74, 88, 6, 4.0f},
                                   {90, 98, 7, 6.0f}};
    for (const Range& r : ranges) {
        if (speedPos >= r.from && speedPos <= r.to) {
            return std::make_pair(r.step, r.rate);
        }
    }
    return std::nullopt;
}

int volumeForPos(int volumePos) {
    if (volumePos <= 0) {
        return 0;
    }
    static const int volumes[] = {15, 30, 40, 50, 60, 70, 80, 90, 100};
    // Each 15 positions raise the level: 67 gives (66) / 15 = 4, volume 60; 1 to 15 give 15, and
    // everything from 121 up gives 100.
    return volumes[std::min((volumePos - 1) / 15, 8)];
}

std::string timelineTime(int seconds) {
    const int minutes = seconds / 60, rest = seconds % 60;
    char text[32];
    // 125 seconds print as "02:05"; at 100 minutes minutes / 10 is 10 and prints two digits,
    // giving "100:00".
    std::snprintf(text, sizeof text, "%1d%1d:%1d%1d", minutes / 10, minutes % 10, rest / 10,
                  rest % 10);
    return text;
}

std::pair<std::string, std::string> timelineTexts(bool loaded, int playSeconds, int lengthSeconds) {
    if (!loaded) {
        return {"00:00", "00:00"};
    }
    if (lengthSeconds <= 0) {
        return {"", ""};
    }
    return {timelineTime(playSeconds),
            timelineTime(lengthSeconds < 60 ? lengthSeconds + 1 : lengthSeconds)};
}

} // namespace kv
