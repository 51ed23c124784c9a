// The playlist behind the main window's playlist panel: the queued front
// recordings, the selected and the playing entry, pages of eight rows, the
// scroll thumb, and the slider tables. Plain C++ so that it is tested without
// a window.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kv {

class PlaylistModel {
public:
    static constexpr int kRowsPerPage = 8;
    static constexpr int kFirstRowY = 577;
    static constexpr int kRowHeight = 22;
    static constexpr int kTrackTop = 595;
    static constexpr int kTrackBottom = 734;

    // Appends a path unless the playlist holds it already; its index either way.
    int add(const std::string& path);
    // Index of the path, or -1.
    int indexOf(const std::string& path) const;
    void clear();

    int count() const { return int(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    const std::string& entry(int index) const { return entries_[size_t(index)]; }
    const std::vector<std::string>& entries() const { return entries_; }

    int selected() const { return selected_; }
    int playing() const { return playing_; }
    int page() const { return page_; }
    int pageCount() const;
    // Rows on the shown page.
    int rowsOnPage() const;

    // Selects an entry (kept within the list) and shows its page.
    void select(int index);
    // The selected entry becomes the playing one.
    void startPlaying() { playing_ = selected_; }
    // After a recording ended: the next entry, or the first after the last.
    void selectNextAfterEnd();

    // Keys; each keeps the selection within the list.
    void pageUp();
    void pageDown();
    void home();
    void end();
    void up();
    void down();
    // The wheel over the playlist: n notches away from the user move up.
    void wheel(int notches);
    // The scroll arrows: a page up (-1) or down (+1), the selection stays.
    void scrollPage(int direction);
    // A press or drag on the scroll track at y.
    void pageFromTrack(int y);

    // Entry index of a row at y on the shown page, or nothing.
    std::optional<int> entryAtRow(int y) const;

    // The scroll thumb (top, bottom) inside the track. `fromKeys`: moves by
    // keys, wheel or arrows put the last page's thumb against the bottom.
    std::pair<int, int> thumb(bool fromKeys) const;

private:
    void showSelectedPage() { page_ = selected_ / kRowsPerPage; }

    std::vector<std::string> entries_;
    int selected_ = 0;
    int playing_ = 0;
    int page_ = 0;
};

// The playback rate and slider step of a speed slider position; nothing for
// the positions between the ranges.
std::optional<std::pair<int, float>> rateForSpeedPos(int speedPos);
// The volume sent for a volume slider position.
int volumeForPos(int volumePos);
// "mm:ss" as the timeline shows it (minutes above 99 take more digits).
std::string timelineTime(int seconds);
// The elapsed and total time under the timeline: "00:00" twice while nothing
// is loaded, nothing while the length is unknown, and a total one second
// longer than a length under a minute.
std::pair<std::string, std::string> timelineTexts(bool loaded, int playSeconds, int lengthSeconds);

} // namespace kv
