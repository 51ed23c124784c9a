// The playlist panel, the timeline and the two sliders: the mouse on knobs,
// tracks and rows, and the drawing of these areas.
#include "ui/CKorvel_PCMgrDlg.h"

#include "platform/Skin.h"
#include "platform/Sounds.h"
#include "recordings/RecordingNames.h"
#include "ui/MainWindowLayout.h"

#include <QMouseEvent>
#include <QPainter>

namespace kv {

namespace {

// Hit box of a slider knob, 20 pixels tall from y 481 and starting at the given left edge. The
// press handler passes the same left offsets the drawing uses, so timeline position 10 gives a box
// from x 46 that is 33 wide.
QRect knob(int left, int width) {
    return QRect(left, 481, width, 20);
}

} // namespace

// An lParam of 1 marks the end of the playing recording. Any other value treats wParam as an index
// into the file-open panel.
void CKorvel_PCMgrDlg::playNext(uintptr_t wParam, intptr_t lParam) {
    if (lParam == 1) {
        // The end of a recording that was stopped or replaced meanwhile starts nothing.
        if (controller_->engineMessageCurrent()) {
            controller_->playNextAfterEnd();
        }
        return;
    }
    // An index for which fileOpenEntry returns no path plays nothing.
    if (const std::optional<std::string> path = fileOpenEntry(int(wParam))) {
        controller_->playFromPanel(*path);
    }
}

// --- Drawing ------------------------------------------------------------------

void CKorvel_PCMgrDlg::drawPlaylist(QPainter& p) {
    // Grid lines: one under the header row and two column dividers between type, date and file
    // name.
    p.setPen(QPen(QColor(35, 35, 35), 1));
    p.drawLine(604, 576, 987, 576);
    p.drawLine(647, 550, 647, 753);
    p.drawLine(736, 550, 736, 753);
    p.setFont(platform::pointFont(14));
    p.setPen(QColor(150, 150, 150));
    platform::drawTextAt(p, 606, 551, QStringLiteral("Type"));
    platform::drawTextAt(p, 672, 551, QStringLiteral("Date"));
    platform::drawTextAt(p, 771, 551, QStringLiteral("File Name"));
    p.setPen(QColor(85, 220, 85));
    platform::drawTextAt(p, 610, 523, QStringLiteral("Play List"));
    p.setPen(QColor(90, 90, 90));
    const PlaylistModel& playlist = controller_->playlist();
    // The selected row is counted from 1, so selection 0 of 12 entries reads 1 / 12. An empty list
    // reads 0 / 0.
    const QString counter =
        playlist.empty()
            ? QStringLiteral("0 / 0")
            : QStringLiteral("%1 / %2").arg(playlist.selected() + 1).arg(playlist.count());
    platform::drawTextAt(p, 881, 551, counter);

    p.setFont(platform::pointFont(12));
    // Only the rows of the current page are drawn. The empty check stops the loop before entry()
    // is reached on an empty list.
    for (int r = 0; r < playlist.rowsOnPage() && !playlist.empty(); ++r) {
        // With kRowsPerPage N, row r of page 2 is entry 2N + r.
        const int index = playlist.page() * PlaylistModel::kRowsPerPage + r;
        // b is the bottom of row r, one row height below the top of that row. Row 0 ends one row
        // height below kFirstRowY, and the icon and texts are placed upward from b.
        const int b = PlaylistModel::kFirstRowY + PlaylistModel::kRowHeight * (r + 1);
        const QRect row(QPoint(604, b - 22), QPoint(970, b - 1));
        // Dark text on the bright playing row, light text on the dark selected row.
        QColor text(150, 150, 150);
        // The playing entry takes precedence over the selected one when both are the same row.
        if (index == playlist.playing()) {
            p.fillRect(row, QColor(170, 255, 75));
            text = Qt::black;
        } else if (index == playlist.selected()) {
            p.fillRect(row, QColor(64, 100, 64));
            text = QColor(240, 240, 240);
        }
        const std::string& path = playlist.entry(index);
        p.drawImage(618, b - 18, skin_[isEventRecording(path) ? 196 : 195]);
        p.setPen(text);
        platform::drawTextAt(p, 652, b - 21, QString::fromStdString(dateLabel(path)));
        platform::drawTextAt(p, 740, b - 21,
                             QString::fromStdString(std::string(displayName(path))));
    }
    // Clears the scroll track between the two arrows before the thumb is painted, so a thumb from
    // an earlier page is covered.
    p.fillRect(QRect(QPoint(971, 592), QPoint(985, 737)), QColor(35, 35, 35));
    // The thumb covers rows thumbTop up to thumbBottom - 1 and spans the track's full width.
    const auto [thumbTop, thumbBottom] = controller_->scrollThumb();
    p.fillRect(QRect(QPoint(layout::kScrollTrack.left(), thumbTop),
                     QPoint(layout::kScrollTrack.right(), thumbBottom - 1)),
               QColor(165, 165, 165));
    p.drawImage(971, 578, skin_[205]);
    p.drawImage(971, 739, skin_[206]);
}

// Clamps the stored position to 0..kTimelineSteps before drawing, so the fill and the knob stay on
// the track. The fill adds one pixel per step from x 38, and the end cap appears only at the last
// step. The knob sits at pos + 36, the same offset mousePressEvent uses for its hit box.
void CKorvel_PCMgrDlg::drawTimeline(QPainter& p) {
    PlaybackController& c = *controller_;
    c.setTimelinePos(std::clamp(c.timelinePos(), 0, kTimelineSteps));
    const int pos = c.timelinePos();
    p.drawImage(33, 486, skin_[181]);
    for (int i = 0; i < pos; ++i) {
        p.drawImage(38 + i, 486, skin_[182]);
    }
    if (pos == kTimelineSteps) {
        p.drawImage(412, 486, skin_[183]);
    }
    p.drawImage(pos + 36, 481, skin_[184]);

    // The elapsed and total texts come from timelineTexts. The same played seconds are then handed
    // to timelineDrawn.
    const int played = engine_->playSeconds();
    const auto [elapsed, total] = timelineTexts(c.loaded(), played, engine_->lengthSeconds());
    c.timelineDrawn(played);
    p.setFont(timeFont_);
    p.setPen(QColor(120, 120, 120));
    platform::drawTextAt(p, 41, 501, QString::fromStdString(elapsed));
    platform::drawTextAt(p, 368, 501, QString::fromStdString(total));
}

// Both sliders are redrawn over their restored backgrounds, each filling one pixel per position:
// speed from x 633 and volume from x 822. Each end cap appears only at its maximum, and the knob
// sits at the same offset mousePressEvent tests.
void CKorvel_PCMgrDlg::drawSliders(QPainter& p) {
    restore(layout::kSpeedSlider);
    restore(layout::kVolumeSlider);
    const int speedPos = controller_->speedPos();
    const int volumePos = controller_->volumePos();
    p.drawImage(602, 480, skin_[191]);
    p.drawImage(628, 486, skin_[181]);
    for (int i = 0; i < speedPos; ++i) {
        p.drawImage(633 + i, 486, skin_[182]);
    }
    if (speedPos == kSpeedPosMax) {
        p.drawImage(755, 486, skin_[183]);
    }
    p.drawImage(speedPos + 634, 481, skin_[194]);

    // The volume icon has one bitmap for position 0 and another for every other position.
    p.drawImage(791, 480, skin_[volumePos == 0 ? 192 : 193]);
    p.drawImage(817, 486, skin_[181]);
    for (int i = 0; i < volumePos; ++i) {
        p.drawImage(822 + i, 486, skin_[182]);
    }
    if (volumePos == kVolumePosMax) {
        p.drawImage(981, 486, skin_[183]);
    }
    p.drawImage(volumePos + 822, 481, skin_[194]);
}

// --- Mouse --------------------------------------------------------------------

void CKorvel_PCMgrDlg::mousePressEvent(QMouseEvent* event) {
    // Presses are handled here only in main mode, only for the left button and only while no drag
    // runs. Every other press goes to the base window.
    if (!mainMode_ || dragging_ || event->button() != Qt::LeftButton) {
        platform::Window::mousePressEvent(event);
        return;
    }
    PlaybackController& c = *controller_;
    const QPoint at = event->position().toPoint();
    const int x = at.x(), y = at.y();
    // Grabs the mouse so moves and the release still arrive outside the window. The targets are 0
    // timeline, 1 speed, 2 volume and 3 scroll track, the same numbers mouseMoveEvent switches on.
    auto capture = [&](int target) {
        grabMouse();
        dragging_ = true;
        dragTarget_ = target;
    };
    // The knobs are tested before the tracks they lie on, so a press on a knob starts a drag
    // rather than a jump.
    bool hit = true;
    // Without a loaded recording, a press on the timeline knob is swallowed: no sound and no base
    // handling.
    if (knob(c.timelinePos() + 36, 33).contains(at)) {
        if (!c.loaded()) {
            return;
        }
        // The hold starts here and ends in mouseReleaseEvent through releaseTimeline.
        c.holdTimeline();
        capture(0);
    } else if (knob(c.speedPos() + 634, 23).contains(at)) {
        if (!c.loaded()) {
            return;
        }
        capture(1);
    } else if (knob(c.volumePos() + 822, 23).contains(at)) {
        capture(2);
    } else if (auto entry = c.playlist().entryAtRow(y);
               entry && layout::kPlaylistRows.contains(at)) {
        c.playlist().select(*entry);
        eraseArea(layout::kPlaylistArea);
    } else if (layout::kArrowUp.contains(at) || layout::kArrowDown.contains(at)) {
        // The up arrow scrolls one page back and the down arrow one page forward.
        // playlistMoved(true) follows.
        c.playlist().scrollPage(layout::kArrowUp.contains(at) ? -1 : 1);
        c.playlistMoved(true);
    } else if (layout::kScrollTrack.contains(at)) {
        // With one page or none there is nothing to scroll, so the press is dropped.
        if (c.playlist().pageCount() <= 1) {
            return;
        }
        // Plays its own click and returns, so the shared click at the end is skipped.
        capture(3);
        platform::Sounds::playAsync(kClickSound);
        c.playlist().pageFromTrack(y);
        c.playlistMoved(false);
        return;
    } else if (layout::kTimelineTrack.contains(at) && c.loaded()) {
        // Like a press on the knob: it jumps here and can be dragged on.
        c.holdTimeline();
        // x - 52 maps the click to a step, so x 152 gives step 100. The upper clamp is
        // kTimelineLastClickStep rather than kTimelineSteps.
        c.setTimelinePos(std::clamp(x - 52, 0, kTimelineLastClickStep));
        c.seekToTimeline();
        eraseArea(layout::kTimelinePanel);
        capture(0);
    } else if (layout::kSpeedTrack.contains(at) && c.loaded()) {
        // x - 645 gives the position, so x 700 gives 55, clamped to 0..kSpeedPosMax and applied at
        // once.
        c.setSpeedPos(std::clamp(x - 645, 0, kSpeedPosMax));
        c.applySpeed();
    } else if (layout::kVolumeTrack.contains(at)) {
        // Volume moves even with nothing loaded, but it reaches the engine only while a recording
        // is loaded.
        c.setVolumePos(std::clamp(x - 833, 0, kVolumePosMax));
        eraseArea(layout::kVolumeSlider);
        if (c.loaded()) {
            c.applyVolume();
        }
    } else {
        hit = false;
    }
    // A handled press clicks once and is not passed on to the base window.
    if (hit) {
        platform::Sounds::playAsync(kClickSound);
        return;
    }
    platform::Window::mousePressEvent(event);
}

// While dragging, the pointer's x uses the same mapping as the press for each target. Timeline and
// speed only move their knobs here: the speed is applied on release, while volume is applied on
// every move.
void CKorvel_PCMgrDlg::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        platform::Window::mouseMoveEvent(event);
        return;
    }
    PlaybackController& c = *controller_;
    const QPoint at = event->position().toPoint();
    switch (dragTarget_) {
    case 0:
        if (c.loaded()) {
            c.setTimelinePos(std::clamp(at.x() - 52, 0, kTimelineLastClickStep));
            // The erased strip covers the whole timeline track at the knob's full height.
            eraseArea(QRect(33, 481, 386, 23));
        }
        break;
    case 1:
        if (c.loaded()) {
            c.setSpeedPos(std::clamp(at.x() - 645, 0, kSpeedPosMax));
            eraseArea(layout::kSpeedSlider);
        }
        break;
    case 2:
        c.setVolumePos(std::clamp(at.x() - 833, 0, kVolumePosMax));
        eraseArea(layout::kVolumeSlider);
        if (c.loaded()) {
            c.applyVolume();
        }
        break;
    // Target 3, the scroll track, follows the pointer's y.
    default:
        c.playlist().pageFromTrack(at.y());
        c.playlistMoved(false);
    }
}

// Ends a drag by releasing the grab and then ending the timeline hold, or applying the final speed
// if a recording is loaded. Volume and scroll need no further step.
void CKorvel_PCMgrDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_) {
        platform::Window::mouseReleaseEvent(event);
        return;
    }
    releaseMouse();
    if (dragTarget_ == 0) {
        controller_->releaseTimeline();
    } else if (dragTarget_ == 1 && controller_->loaded()) {
        controller_->applySpeed();
    }
    dragging_ = false;
}

// A double click on a playlist row selects it and loads it after a click sound.
void CKorvel_PCMgrDlg::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const auto entry = controller_->playlist().entryAtRow(at.y());
    if (!mainMode_ || !entry || !layout::kPlaylistRows.contains(at)) {
        // Only the rows take a double click; elsewhere it is not a second press.
        event->accept();
        return;
    }
    platform::Sounds::playSync(kClickSound);
    controller_->playlist().select(*entry);
    controller_->loadSelected();
}

} // namespace kv
