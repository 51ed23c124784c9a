// The playlist panel, the timeline and the two sliders: loading an entry
// into the engine, stopping, clearing, the mouse on knobs, tracks and rows,
// and the drawing of these areas.
#include "ui/CKorvel_PCMgrDlg.h"

#include "config/SettingPopup.h"
#include "engine/EngineFlags.h"
#include "platform/Skin.h"
#include "platform/Sounds.h"
#include "recordings/RecordingFiles.h"
#include "recordings/RecordingNames.h"
#include "ui/MainWindowLayout.h"
#include "ui/VideoPopup.h"
#include "ui/ViewerState.h"

#include <QMouseEvent>
#include <QPainter>

namespace kv {

namespace {

const QRect kPlaylistRows(QPoint(604, 577), QPoint(970, 752));
const QRect kArrowUp(QPoint(971, 578), QPoint(985, 590));
const QRect kArrowDown(QPoint(971, 739), QPoint(985, 751));
const QRect kScrollTrack(QPoint(974, 595), QPoint(982, 733));
const QRect kTimelineTrack(QPoint(35, 486), QPoint(414, 492));
const QRect kSpeedTrack(QPoint(629, 487), QPoint(757, 492));
const QRect kVolumeTrack(QPoint(818, 487), QPoint(984, 492));

QRect knob(int left, int width) {
    return QRect(left, 481, width, 20);
}

} // namespace

void CKorvel_PCMgrDlg::addToPlaylist(const std::string& frontPath) {
    playlist_.add(frontPath);
    scrollThumb_ = playlist_.thumb(false);
}

void CKorvel_PCMgrDlg::loadSelected() {
    if (!engine_) {
        createEngine();
    }
    if (!engine_ || loadBusy_ || playlist_.empty()) {
        return;
    }
    loadBusy_ = true;
    // A popup left in full screen goes back to its window for the new recording.
    const ui::ViewerState& shared = ui::viewerState();
    if (shared.frontFullScreen && frontPopup_) {
        showPopupWindowed(1);
    }
    if (shared.rearFullScreen && rearPopup_) {
        showPopupWindowed(2);
    }
    timelinePos_ = 0;
    shownPosition_.reset();
    lastSample_ = -1;
    playlist_.startPlaying();
    const std::string front = playlist_.entry(playlist_.playing());
    currentPath_ = front;

    const std::optional<std::string> rearPath = rearCompanionPath(front);
    const uint64_t frontSize = fileSizeOrZero(front);
    const uint64_t rearSize = rearPath ? fileSizeOrZero(*rearPath) : 0;
    std::string rear = front;
    if (rearSize >= 1024) {
        if (!kv::rearPresent()) {
            rearReattach_ = true;
            eraseArea(layout::kRearVideo);
        }
        setRearPresent(true);
        rear = *rearPath;
        settingPanel_->setChannelsAvailable(2);
    } else {
        setRearPresent(false);
        if (rearPopup_ && rearInPopup_) {
            rearPopup_->closeCommand();
        }
        engine_->current()->SetVideoRect(1, 520, 95, 1, 1);
        settingPanel_->setChannelsAvailable(1);
    }

    if (frontSize <= 1024) {
        settingPanel_->showNotification(8);
        stopPlayback();
        loaded_ = false;
        loadBusy_ = false;
        return;
    }
    engine_->setState(engine_->stateForwarding());
    if (engine_->current()->SetNextNPlay(front.c_str(), rear.c_str()) != 0) {
        settingPanel_->showNotification(12);
        stopPlayback();
        loaded_ = false;
    } else {
        if (!rearPresent()) {
            eraseArea(layout::kRearVideo);
        }
        if (rearReattach_) {
            engine_->current()->SetVideoRect(1, 520, 95, 474, 355);
            rearReattach_ = false;
        }
        applyVolume();
        applySpeed();
        applyOnTick_ = true;
        reapplySpeed_ = false;
        loaded_ = true;
    }
    scrollThumb_ = playlist_.thumb(false);
    refreshPanels();
    if (kv::playerFailed()) {
        settingPanel_->showNotification(14);
        closeRoutine();
    }
    loadBusy_ = false;
}

void CKorvel_PCMgrDlg::stopPlayback() {
    eraseVideoAreas();
    if (engine_ && loaded_) {
        platform::Sounds::playAsync(284);
        if (speedStep_ != 4) {
            speedPos_ = 48;
        }
        engine_->current()->Stop();
        engine_->current()->Yield();
        engine_->clearWholeSeconds();
        timelinePos_ = 0;
        gHistory_.clear();
        loaded_ = applyOnTick_ = reapplySpeed_ = false;
        refreshPanels();
    }
}

void CKorvel_PCMgrDlg::clearPlaylist() {
    platform::Sounds::playAsync(292);
    if (loaded_ && engine_) {
        engine_->current()->SetVolume(0, false);
        engine_->current()->Yield();
        engine_->current()->Stop();
        engine_->current()->Yield();
        engine_->clearWholeSeconds();
    }
    playlist_.clear();
    eraseVideoAreas();
    timelinePos_ = 0;
    gHistory_.clear();
    loaded_ = applyOnTick_ = reapplySpeed_ = false;
    refreshPanels();
    scrollThumb_ = {PlaylistModel::kTrackTop, PlaylistModel::kTrackBottom};
}

void CKorvel_PCMgrDlg::applySpeed() {
    if (auto rate = rateForSpeedPos(speedPos_)) {
        speedStep_ = rate->first;
        if (engine_) {
            engine_->current()->SetSpeed(rate->second, false);
            engine_->current()->Yield();
        }
    }
    eraseArea(layout::kSpeedSlider);
}

void CKorvel_PCMgrDlg::applyVolume() {
    if (engine_) {
        engine_->current()->SetVolume(float(volumeForPos(volumePos_)), false);
        engine_->current()->Yield();
    }
}

void CKorvel_PCMgrDlg::refreshPanels() {
    eraseArea(layout::kSpeedPanel);
    eraseArea(layout::kTimelinePanel);
    eraseArea(layout::kPlaylistArea);
    eraseArea(layout::kTitleLine);
    if (!loaded_) {
        eraseArea(layout::kGraph);
    }
}

void CKorvel_PCMgrDlg::erasePlaylistArea() {
    eraseArea(layout::kPlaylistArea);
}

void CKorvel_PCMgrDlg::playNext(uintptr_t wParam, intptr_t lParam) {
    if (lParam == 1) {
        playlist_.selectNextAfterEnd();
        loadSelected();
        return;
    }
    const std::optional<std::string> path = fileOpenEntry(int(wParam));
    if (!path) {
        return;
    }
    playlist_.select(playlist_.add(*path));
    loadSelected();
}

// --- Drawing ------------------------------------------------------------------

void CKorvel_PCMgrDlg::drawPlaylist(QPainter& p) {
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
    const QString counter =
        playlist_.empty()
            ? QStringLiteral("0 / 0")
            : QStringLiteral("%1 / %2").arg(playlist_.selected() + 1).arg(playlist_.count());
    platform::drawTextAt(p, 881, 551, counter);

    p.setFont(platform::pointFont(12));
    for (int r = 0; r < playlist_.rowsOnPage() && !playlist_.empty(); ++r) {
        const int index = playlist_.page() * PlaylistModel::kRowsPerPage + r;
        const int b = 599 + 22 * r;
        const QRect row(QPoint(604, b - 22), QPoint(970, b - 1));
        bool filled = true;
        if (index == playlist_.playing()) {
            p.fillRect(row, QColor(170, 255, 75));
        } else if (index == playlist_.selected()) {
            p.fillRect(row, QColor(64, 100, 64));
        } else {
            filled = false;
        }
        const std::string& path = playlist_.entry(index);
        p.drawImage(618, b - 18, skin_[isEventRecording(path) ? 196 : 195]);
        p.setPen(filled ? QColor(Qt::black) : QColor(150, 150, 150));
        platform::drawTextAt(p, 652, b - 21, QString::fromStdString(dateLabel(path)));
        platform::drawTextAt(p, 740, b - 21,
                             QString::fromStdString(std::string(displayName(path))));
    }
    p.fillRect(QRect(QPoint(971, 592), QPoint(985, 737)), QColor(35, 35, 35));
    p.fillRect(QRect(QPoint(974, scrollThumb_.first), QPoint(982, scrollThumb_.second - 1)),
               QColor(165, 165, 165));
    p.drawImage(971, 578, skin_[205]);
    p.drawImage(971, 739, skin_[206]);
}

void CKorvel_PCMgrDlg::drawTimeline(QPainter& p) {
    timelinePos_ = std::clamp(timelinePos_, 0, 345);
    p.drawImage(33, 486, skin_[181]);
    for (int i = 0; i < timelinePos_; ++i) {
        p.drawImage(38 + i, 486, skin_[182]);
    }
    if (timelinePos_ == 345) {
        p.drawImage(412, 486, skin_[183]);
    }
    p.drawImage(timelinePos_ + 36, 481, skin_[184]);

    const int played = engine_ ? engine_->playSeconds() : 0;
    const auto [elapsed, total] =
        timelineTexts(loaded_ && engine_, played, engine_ ? engine_->lengthSeconds() : 0);
    if (loaded_ && engine_) {
        if (applyOnTick_) {
            applyVolume();
            applySpeed();
            applyOnTick_ = false;
            reapplySpeed_ = true;
        } else if (played % 60 > 0 && reapplySpeed_) {
            applySpeed();
            reapplySpeed_ = false;
        }
    }
    p.setFont(timeFont_);
    p.setPen(QColor(120, 120, 120));
    platform::drawTextAt(p, 41, 501, QString::fromStdString(elapsed));
    platform::drawTextAt(p, 368, 501, QString::fromStdString(total));
}

void CKorvel_PCMgrDlg::drawSliders(QPainter& p) {
    restore(layout::kSpeedSlider);
    restore(layout::kVolumeSlider);
    p.drawImage(602, 480, skin_[191]);
    p.drawImage(628, 486, skin_[181]);
    for (int i = 0; i < speedPos_; ++i) {
        p.drawImage(633 + i, 486, skin_[182]);
    }
    if (speedPos_ == 98) {
        p.drawImage(755, 486, skin_[183]);
    }
    p.drawImage(speedPos_ + 634, 481, skin_[194]);

    p.drawImage(791, 480, skin_[volumePos_ == 0 ? 192 : 193]);
    p.drawImage(817, 486, skin_[181]);
    for (int i = 0; i < volumePos_; ++i) {
        p.drawImage(822 + i, 486, skin_[182]);
    }
    if (volumePos_ == 135) {
        p.drawImage(981, 486, skin_[183]);
    }
    p.drawImage(volumePos_ + 822, 481, skin_[194]);
}

// --- Mouse --------------------------------------------------------------------

void CKorvel_PCMgrDlg::mousePressEvent(QMouseEvent* event) {
    if (!mainMode_ || dragging_ || event->button() != Qt::LeftButton) {
        platform::Window::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    const int x = at.x(), y = at.y();
    auto capture = [&](int target) {
        grabMouse();
        dragging_ = true;
        dragTarget_ = target;
    };
    bool hit = true;
    if (knob(timelinePos_ + 36, 33).contains(at)) {
        if (!loaded_) {
            return;
        }
        engine_->current()->Pause();
        engine_->current()->Yield();
        capture(0);
    } else if (knob(speedPos_ + 634, 23).contains(at)) {
        if (!loaded_) {
            return;
        }
        capture(1);
    } else if (knob(volumePos_ + 822, 23).contains(at)) {
        capture(2);
    } else if (auto entry = playlist_.entryAtRow(y); entry && kPlaylistRows.contains(at)) {
        playlist_.select(*entry);
        erasePlaylistArea();
    } else if (kArrowUp.contains(at) || kArrowDown.contains(at)) {
        playlist_.scrollPage(kArrowUp.contains(at) ? -1 : 1);
        scrollThumb_ = playlist_.thumb(true);
        erasePlaylistArea();
    } else if (kScrollTrack.contains(at)) {
        if (playlist_.pageCount() <= 1) {
            return;
        }
        capture(3);
        platform::Sounds::playAsync(284);
        playlist_.pageFromTrack(y);
        scrollThumb_ = playlist_.thumb(false);
        erasePlaylistArea();
        return;
    } else if (kTimelineTrack.contains(at) && loaded_) {
        engine_->current()->Pause();
        engine_->current()->Yield();
        timelinePos_ = std::clamp(x - 52, 0, 335);
        engine_->current()->Seek(float(engine_->lengthSeconds() * timelinePos_ / 345), false);
        engine_->current()->Yield();
        eraseArea(layout::kTimelinePanel);
    } else if (kSpeedTrack.contains(at) && loaded_) {
        speedPos_ = std::clamp(x - 645, 0, 98);
        applySpeed();
    } else if (kVolumeTrack.contains(at)) {
        volumePos_ = std::clamp(x - 833, 0, 135);
        eraseArea(layout::kVolumeSlider);
        if (loaded_) {
            applyVolume();
        }
    } else {
        hit = false;
    }
    if (hit) {
        platform::Sounds::playAsync(284);
        return;
    }
    platform::Window::mousePressEvent(event);
}

void CKorvel_PCMgrDlg::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        platform::Window::mouseMoveEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    switch (dragTarget_) {
    case 0:
        if (loaded_) {
            timelinePos_ = std::clamp(at.x() - 52, 0, 335);
            eraseArea(QRect(33, 481, 386, 23));
        }
        break;
    case 1:
        if (loaded_) {
            speedPos_ = std::clamp(at.x() - 645, 0, 98);
            eraseArea(layout::kSpeedSlider);
        }
        break;
    case 2:
        volumePos_ = std::clamp(at.x() - 833, 0, 135);
        eraseArea(layout::kVolumeSlider);
        if (loaded_) {
            applyVolume();
        }
        break;
    default:
        playlist_.pageFromTrack(at.y());
        scrollThumb_ = playlist_.thumb(false);
        erasePlaylistArea();
    }
}

void CKorvel_PCMgrDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_) {
        platform::Window::mouseReleaseEvent(event);
        return;
    }
    releaseMouse();
    if (dragTarget_ == 0 && loaded_) {
        engine_->current()->Seek(float(engine_->lengthSeconds() * timelinePos_ / 345), false);
        engine_->current()->Yield();
    } else if (dragTarget_ == 1 && loaded_) {
        applySpeed();
    }
    dragging_ = false;
}

void CKorvel_PCMgrDlg::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const auto entry = playlist_.entryAtRow(at.y());
    if (!mainMode_ || !entry || !kPlaylistRows.contains(at)) {
        platform::Window::mouseDoubleClickEvent(event);
        return;
    }
    platform::Sounds::playSync(284);
    playlist_.select(*entry);
    loadSelected();
}

} // namespace kv
