// The main window's commands, keys, mouse wheel, engine messages, video
// popups, playback requests and the close routine.
#include "ui/CKorvel_PCMgrDlg.h"

#include "ui/MainWindowLayout.h"

#include "config/SettingPopup.h"
#include "engine/EngineFlags.h"
#include "engine/ModuleInterface.h"
#include "platform/Sounds.h"
#include "recordings/RecordingFiles.h"
#include "ui/InfoPopup.h"
#include "ui/PrintJob.h"
#include "ui/VideoPopup.h"
#include "ui/ViewerState.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

namespace kv {

void CKorvel_PCMgrDlg::onCommand(int id) {
    using platform::Sounds;
    switch (id) {
    case IdMinimise:
        Sounds::playAsync(284);
        showMinimized();
        break;
    case IdClose:
        closeRoutine();
        break;
    case IdPrint:
        if (printWindow(*this, engine_ && loaded_) == PrintOutcome::NothingLoaded) {
            settingPanel_->showNotification(6);
        }
        break;
    case IdCapture:
    case IdSave:
    case IdMap:
        // These work on the loaded recording; the pages that do the work
        // come with the settings panel and the map view.
        Sounds::playAsync(284);
        if (!engine_ || !loaded_ || (id == IdSave && playlist_.empty())) {
            settingPanel_->showNotification(6);
        } else if (id == IdCapture) {
            settingPanel_->openPage(0);
        } else if (id == IdSave) {
            settingPanel_->openPage(1);
        }
        break;
    case IdInfo:
        Sounds::playAsync(284);
        if (!infoPopup_) {
            infoPopup_ = new InfoPopup(this);
        }
        infoPopup_->placeAndShow();
        break;
    case IdSetting:
        Sounds::playAsync(284);
        settingPanel_->openPage(2);
        break;
    case IdPause:
        if (loaded_ && engine_) {
            Sounds::playAsync(284);
            engine_->current()->Pause();
            engine_->current()->Yield();
        }
        break;
    case IdStop:
        stopPlayback();
        break;
    case IdPlay:
        if (!playlist_.empty()) {
            Sounds::playAsync(284);
            loadSelected();
        }
        break;
    case IdPrevious:
        if (playlist_.playing() > 0 && !playlist_.empty()) {
            Sounds::playAsync(284);
            playlist_.select(playlist_.playing() - 1);
            loadSelected();
        }
        break;
    case IdNext:
        if (playlist_.playing() < playlist_.count() - 1 && !playlist_.empty()) {
            Sounds::playAsync(284);
            playlist_.select(playlist_.playing() + 1);
            loadSelected();
        }
        break;
    case IdPasswordOk:
        checkPassword();
        break;
    case IdOpenFiles:
        Sounds::playAsync(284);
        fileOpenPanel_->placeBy(windowPlacement_);
        break;
    case IdOpenFolder:
        Sounds::playAsync(284);
        fileOpenPanel_->chooseCardFolder(this, true);
        break;
    case IdClearPlaylist:
        clearPlaylist();
        break;
    default:
        break;
    }
}

bool CKorvel_PCMgrDlg::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only this window and its own controls; the popups it owns filter their own input.
    const bool ours = widget && widget->window() == this;
    switch (event->type()) {
    case QEvent::MouseMove:
        if (ours) {
            updateHoverLabel(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        }
        break;
    case QEvent::KeyPress:
        if (ours) {
            return filterKey(static_cast<QKeyEvent*>(event));
        }
        break;
    case QEvent::Wheel:
        if (ours) {
            countWheelNotch(static_cast<QWheelEvent*>(event));
            return true;
        }
        break;
    default:
        break;
    }
    return platform::Window::eventFilter(watched, event);
}

bool CKorvel_PCMgrDlg::filterKey(QKeyEvent* event) {
    if (event->modifiers() & Qt::AltModifier) {
        return false;
    }
    // The start screen knows only the password box: Enter checks the
    // password, every other key goes to the box.
    const bool inPasswordBox =
        passwordEdit_ && passwordEdit_->isVisible() && focusWidget() == passwordEdit_;
    if (!mainMode_) {
        if (inPasswordBox && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
            checkPassword();
            return true;
        }
        return event->key() == Qt::Key_Escape || !inPasswordBox;
    }
    switch (event->key()) {
    case Qt::Key_Tab:
        if (loaded_ && engine_) {
            engine_->current()->SendTabKey();
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (inPasswordBox) {
            checkPassword();
        } else if (!playlist_.empty()) {
            platform::Sounds::playAsync(284);
            platform::Sounds::playAsync(284);
            loadSelected();
        }
        return true;
    case Qt::Key_Escape:
        return true;
    case Qt::Key_Space:
        onCommand(IdPause);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        platform::Sounds::playAsync(284);
        [[fallthrough]];
    case Qt::Key_Up:
    case Qt::Key_Down:
        switch (event->key()) {
        case Qt::Key_PageUp:
            playlist_.pageUp();
            break;
        case Qt::Key_PageDown:
            playlist_.pageDown();
            break;
        case Qt::Key_Home:
            playlist_.home();
            break;
        case Qt::Key_End:
            playlist_.end();
            break;
        case Qt::Key_Up:
            playlist_.up();
            break;
        default:
            playlist_.down();
        }
        scrollThumb_ = playlist_.thumb(true);
        erasePlaylistArea();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        speedPos_ = std::clamp(speedPos_ + (event->key() == Qt::Key_Left ? -4 : 4), 0, 98);
        applySpeed();
        return true;
    default:
        return false;
    }
}

void CKorvel_PCMgrDlg::countWheelNotch(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta != 120 && delta != -120) {
        return;
    }
    wheelAccumulator_ += delta > 0 ? 1 : -1;
    wheelPos_ = mapFromGlobal(event->globalPosition().toPoint());
    setTimer(kWheelTimer, 100);
}

void CKorvel_PCMgrDlg::onTimer(int id) {
    if (id != kWheelTimer) {
        return;
    }
    killTimer(kWheelTimer);
    const int count = wheelAccumulator_;
    wheelAccumulator_ = 0;
    wheelAction(count, wheelPos_);
}

void CKorvel_PCMgrDlg::wheelAction(int count, QPoint pos) {
    lastWheelCount_ = count;
    lastWheelPos_ = pos;
    if (QRect(QPoint(604, 551), QPoint(985, 752)).contains(pos)) {
        playlist_.wheel(count);
        scrollThumb_ = playlist_.thumb(true);
        erasePlaylistArea();
    } else if (QRect(QPoint(35, 466), QPoint(414, 512)).contains(pos)) {
        if (loaded_ && engine_) {
            const float target = std::clamp(engine_->playTime() + float(count), 0.0f,
                                            std::max(0.0f, engine_->length() - 2.0f));
            engine_->current()->Seek(target, false);
            engine_->current()->Yield();
        }
    } else if (QRect(QPoint(629, 467), QPoint(757, 512)).contains(pos)) {
        if (loaded_) {
            speedPos_ = std::clamp(speedPos_ + 2 * count, 0, 98);
            applySpeed();
        }
    } else if (QRect(QPoint(818, 467), QPoint(984, 512)).contains(pos)) {
        volumePos_ = std::clamp(volumePos_ + 2 * count, 0, 135);
        applyVolume();
        update(QRect(QPoint(767, 470), QPoint(1039, 509)));
    }
}

intptr_t CKorvel_PCMgrDlg::onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case WM_VIDEO_POPUP:
        showVideoPopup(int(wParam));
        return 1;
    case WM_VIDEO_POPUP_CLOSED:
        videoPopupClosed(int(wParam));
        return 0;
    case WM_PLAYER_FAILED:
        if (kv::playerFailed()) {
            playerFailed();
        }
        return 1;
    case WM_PLAY_NEXT:
        playNext(wParam, lParam);
        return 1;
    case WM_TELEMETRY_SAMPLE:
        onTelemetrySample(uint32_t(wParam));
        return 1;
    case WM_ADD_TO_PLAYLIST:
        addFromPanel(int(wParam));
        return 1;
    case WM_MAP_UNAVAILABLE:
        settingPanel_->showNotification(4);
        return 1;
    default:
        return 1;
    }
}

void CKorvel_PCMgrDlg::showVideoPopup(int channel) {
    if (!engine_ || (channel != 1 && channel != 2)) {
        return;
    }
    if (channel == 2 && !rearPresent()) {
        return;
    }
    const bool front = channel == 1;
    ui::ViewerState& shared = ui::viewerState();
    QPointer<VideoPopup>& popup = front ? frontPopup_ : rearPopup_;
    const bool inPopup = front ? frontInPopup_ : rearInPopup_;
    bool& full = front ? shared.frontFullScreen : shared.rearFullScreen;
    if (!popup) {
        popup = front ? static_cast<VideoPopup*>(new VideoPopupLeft(this))
                      : static_cast<VideoPopup*>(new VideoPopupRight(this));
    }
    if (!inPopup) {
        full = false;
        popup->place(windowPlacement_, engine_.get());
        popup->setVisible(true);
        popupShown(channel);
        engine_->current()->SetPopupVideoRect(channel - 1, 5, 35, 640, 480);
        engine_->current()->RefreshVideo(channel);
        eraseArea(front ? layout::kFrontVideo : layout::kRearVideo);
    } else if (full) {
        showPopupWindowed(channel);
    } else {
        screen_ = platform::desktopSize();
        shared.screen = screen_;
        full = true;
        popup->showFullScreen(screen_);
        popupShown(channel);
        engine_->current()->SetPopupVideoRect(channel - 1, 0, 0, screen_.width(), screen_.height());
    }
}

void CKorvel_PCMgrDlg::showPopupWindowed(int channel) {
    (channel == 1 ? ui::viewerState().frontFullScreen : ui::viewerState().rearFullScreen) = false;
    (channel == 1 ? frontPopup_ : rearPopup_)->showWindowed();
    popupShown(channel);
    engine_->current()->SetPopupVideoRect(channel - 1, 5, 35, 640, 480);
}

void CKorvel_PCMgrDlg::popupShown(int channel) {
    if (channel == 1) {
        frontInPopup_ = true;
        engine_->setFrontPopupWindow(frontPopup_.data());
        engine_->setFrontPopupShown(true);
    } else {
        rearInPopup_ = true;
        engine_->setRearPopupWindow(rearPopup_.data());
        engine_->setRearPopupShown(true);
    }
}

void CKorvel_PCMgrDlg::videoPopupClosed(int channel) {
    if (!engine_) {
        return;
    }
    if (channel == 1) {
        engine_->current()->SetVideoRect(0, 26, 95, 474, 355);
        engine_->current()->RefreshVideo(1);
        frontInPopup_ = false;
        engine_->setFrontPopupShown(false);
    } else if (channel == 2) {
        if (rearPresent()) {
            engine_->current()->SetVideoRect(1, 520, 95, 474, 355);
        } else {
            engine_->current()->SetVideoRect(1, 521, 96, 1, 1);
        }
        engine_->current()->RefreshVideo(2);
        rearInPopup_ = false;
        engine_->setRearPopupShown(false);
    }
}

void CKorvel_PCMgrDlg::playerFailed() {
    settingPanel_->showNotification(14);
    closeRoutine();
}

void CKorvel_PCMgrDlg::closeRoutine() {
    if (ended_) {
        return;
    }
    platform::Sounds::playSync(284);
    if (frontPopup_) {
        frontPopup_->closeCommand();
    }
    if (rearPopup_) {
        rearPopup_->closeCommand();
    }
    settingPanel_->closePanel();
    if (engine_ && loaded_) {
        engine_->current()->Stop();
        engine_->current()->Yield();
        engine_->clearWholeSeconds();
    }
    if (infoPopup_) {
        infoPopup_->hide();
        delete infoPopup_;
    }
    platform::Sounds::playSync(293);
    endDialog();
}

} // namespace kv
