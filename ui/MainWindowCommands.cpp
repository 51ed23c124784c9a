// The main window's commands, keys, mouse wheel and engine messages.
#include "ui/CKorvel_PCMgrDlg.h"

#include "ui/MainWindowLayout.h"

#include "engine/EngineFlags.h"
#include "engine/ModuleInterface.h"
#include "platform/Sounds.h"
#include "recordings/RecordingCopy.h"
#include "ui/InfoPopup.h"
#include "ui/PrintJob.h"
#include "ui/SettingPopup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

namespace kv {

// Dispatches the main window's button commands by id to the playback controller and the popups it
// owns, making the information popup and map viewer on first use. eventFilter takes mouse moves,
// keys and wheel turns of this window and its controls only: keys go to filterKey, which allows
// only the password box before main mode, and wheel turns are summed as notches until a 100 ms
// timer hands them to wheelAction, which acts on the area under the pointer. onMessage handles the
// engine's messages and holds all except WM_VIDEO_POPUP_CLOSED in heldMessages_ while a
// notification is showing.
void CKorvel_PCMgrDlg::onCommand(int id) {
    using platform::Sounds;
    switch (id) {
    case IdMinimise:
        Sounds::playAsync(kClickSound);
        showMinimized();
        break;
    case IdClose:
        controller_->closeRoutine();
        break;
    case IdPrint:
        // Only the nothing-loaded outcome of printWindow gets a notification.
        if (printWindow(*this, controller_->loaded()) == PrintOutcome::NothingLoaded) {
            settingPanel_->showNotification(kNoteNothingLoaded);
        }
        break;
    case IdCapture:
    case IdSave:
    case IdMap:
        // These work on the loaded recording: the capture and copy pages of
        // the settings panel, the map view.
        Sounds::playAsync(kClickSound);
        // Copying (IdSave) also needs a non-empty playlist; capture and map need only a loaded
        // recording.
        if (!controller_->loaded() || (id == IdSave && controller_->playlist().empty())) {
            settingPanel_->showNotification(kNoteNothingLoaded);
        } else if (id == IdCapture) {
            captureCommand();
        } else if (id == IdSave) {
            settingPanel_->openPage(SettingPopup::CopyPage);
        } else if (id == IdMap) {
            // The map viewer is made once, with the route of the recording loaded at that moment;
            // later opens reuse it without setting the route again.
            if (!mapViewer_) {
                mapViewer_ = new MapViewer(this);
                mapViewer_->setRoute(controller_->currentPath(),
                                     assembleRoute(engine_->userData()));
            }
            const QRect& r = windowPlacement_;
            mapViewer_->openMap(r.left(), r.top(), r.right(), r.bottom());
        }
        break;
    case IdInfo:
        Sounds::playAsync(kClickSound);
        // Made on first use and kept, so later presses show the same popup.
        if (!infoPopup_) {
            infoPopup_ = new InfoPopup(this);
        }
        infoPopup_->placeAndShow();
        break;
    case IdSetting:
        Sounds::playAsync(kClickSound);
        settingPanel_->openPage(SettingPopup::DevicePage);
        break;
    case IdPause:
        controller_->pauseCommand();
        break;
    case IdStop:
        controller_->stop();
        break;
    case IdPlay:
        controller_->play();
        break;
    case IdPrevious:
        controller_->previous();
        break;
    case IdNext:
        controller_->next();
        break;
    case IdPasswordOk:
        checkPassword();
        break;
    case IdOpenFiles:
        Sounds::playAsync(kClickSound);
        fileOpenPanel_->placeBy(windowPlacement_);
        break;
    case IdOpenFolder:
        Sounds::playAsync(kClickSound);
        fileOpenPanel_->chooseCardFolder(this, true);
        break;
    case IdClearPlaylist:
        controller_->clear();
        break;
    default:
        break;
    }
}

void CKorvel_PCMgrDlg::captureCommand() {
    // The frames of this moment, named after the recording and the position;
    // taken again even while the panel is already open.
    const ExportNotice taken = currentFrames_.take(
        engine_->frontFrame(), engine_->rearFrame(), engine_->frameSize(), engine_->channelCount(),
        controller_->currentPath(), static_cast<uint32_t>(std::max(engine_->playSeconds(), 0)));
    if (taken != ExportNotice::None) {
        // No picture yet: nothing could be captured, and an earlier
        // recording's frames must not be written under this one's name.
        settingPanel_->showNotification(int(taken));
        return;
    }
    // The panel keeps a pointer to currentFrames_, a member of this window, which captureAction
    // reads later.
    settingPanel_->setCurrentFrames(&currentFrames_);
    settingPanel_->openPage(SettingPopup::CapturePage);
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
            // filterKey's result decides whether Qt stops the key here: true swallows it.
            return filterKey(static_cast<QKeyEvent*>(event));
        }
        break;
    case QEvent::Wheel:
        if (ours) {
            countWheelNotch(static_cast<QWheelEvent*>(event));
            // Wheel events over this window are always consumed, even over controls that would
            // otherwise scroll.
            return true;
        }
        break;
    default:
        break;
    }
    return platform::Window::eventFilter(watched, event);
}

bool CKorvel_PCMgrDlg::filterKey(QKeyEvent* event) {
    // Alt combinations go through unfiltered to the window and its controls.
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
        // Escape and any key outside the password box are swallowed (true); inside the box, other
        // keys go on to the line edit.
        return event->key() == Qt::Key_Escape || !inPasswordBox;
    }
    switch (event->key()) {
    case Qt::Key_Tab:
        controller_->sendTabKey();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter checks the password while the box has focus; otherwise it loads the playlist's
        // selection with two clicks, and it is swallowed even when the playlist is empty.
        if (inPasswordBox) {
            checkPassword();
        } else if (!controller_->playlist().empty()) {
            platform::Sounds::playAsync(kClickSound);
            platform::Sounds::playAsync(kClickSound);
            controller_->loadSelected();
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
        platform::Sounds::playAsync(kClickSound);
        // Page and Home/End keys play a click and then share the movement code with the arrows,
        // which move without a sound.
        [[fallthrough]];
    case Qt::Key_Up:
    case Qt::Key_Down: {
        PlaylistModel& playlist = controller_->playlist();
        switch (event->key()) {
        case Qt::Key_PageUp:
            playlist.pageUp();
            break;
        case Qt::Key_PageDown:
            playlist.pageDown();
            break;
        case Qt::Key_Home:
            playlist.home();
            break;
        case Qt::Key_End:
            playlist.end();
            break;
        case Qt::Key_Up:
            playlist.up();
            break;
        default:
            playlist.down();
        }
        controller_->playlistMoved(true);
        return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Each arrow moves the speed position by 4 within 0 to kSpeedPosMax; e.g. from 2, Left
        // gives -2, clamped to 0.
        controller_->setSpeedPos(std::clamp(
            controller_->speedPos() + (event->key() == Qt::Key_Left ? -4 : 4), 0, kSpeedPosMax));
        controller_->applySpeed();
        return true;
    default:
        return false;
    }
}

void CKorvel_PCMgrDlg::countWheelNotch(QWheelEvent* event) {
    // add returns the whole notches completed by this delta; when none is complete, nothing is
    // summed or scheduled.
    const int notches = wheelNotches_.add(event->angleDelta().y());
    if (notches == 0) {
        return;
    }
    wheelAccumulator_ += notches;
    // Only the latest event's position is kept, so the summed notches act where the pointer was
    // last.
    wheelPos_ = mapFromGlobal(event->globalPosition().toPoint());
    setTimer(kWheelTimer, 100);
}

void CKorvel_PCMgrDlg::onTimer(int id) {
    if (id != kWheelTimer || notifying_ > 0) {
        return; // during a notification the timer fires again afterwards
    }
    // The timer is killed before acting so a batch is applied once, and the sum is reset before
    // wheelAction so notches arriving later start a new batch.
    killTimer(kWheelTimer);
    const int count = wheelAccumulator_;
    wheelAccumulator_ = 0;
    wheelAction(count, wheelPos_);
}

void CKorvel_PCMgrDlg::wheelAction(int count, QPoint pos) {
    lastWheelCount_ = count;
    lastWheelPos_ = pos;
    PlaybackController& c = *controller_;
    // The areas are tested in order and only the first that contains pos acts; a point outside all
    // four drops the notches.
    if (layout::kPlaylistWheelArea.contains(pos)) {
        c.playlist().wheel(count);
        c.playlistMoved(true);
    } else if (layout::kTimelineWheelArea.contains(pos)) {
        c.seekBy(count);
    } else if (layout::kSpeedWheelArea.contains(pos)) {
        if (c.loaded()) {
            // Speed moves two steps per notch and only with a recording loaded; e.g. 3 notches
            // from 10 give 16.
            c.setSpeedPos(std::clamp(c.speedPos() + 2 * count, 0, kSpeedPosMax));
            c.applySpeed();
        }
    } else if (layout::kVolumeWheelArea.contains(pos)) {
        // Volume moves two steps per notch whether or not anything is loaded, and only the
        // slider's area is repainted.
        c.setVolumePos(std::clamp(c.volumePos() + 2 * count, 0, kVolumePosMax));
        c.applyVolume();
        update(layout::kVolumeSlider);
    }
}

intptr_t CKorvel_PCMgrDlg::onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!controller_) {
        // The window is being destroyed: the engine's last messages change nothing.
        return message == WM_VIDEO_POPUP_CLOSED ? 0 : 1;
    }
    if (notifying_ > 0 && message != WM_VIDEO_POPUP_CLOSED) {
        // A held message returns 1 like a handled one; WM_VIDEO_POPUP_CLOSED is never held.
        heldMessages_.push_back({message, wParam, lParam});
        return 1;
    }
    switch (message) {
    case kLoadMarkMessage:
        controller_->loadMarkReached(uint64_t(wParam));
        return 1;
    case WM_VIDEO_POPUP:
        controller_->showVideoPopup(int(wParam));
        return 1;
    case WM_VIDEO_POPUP_CLOSED:
        controller_->videoPopupClosed(int(wParam));
        return 0;
    case WM_PLAYER_FAILED:
        // playerFailed() is checked first; only when it is false does the recording failure code
        // in wParam count.
        if (kv::playerFailed()) {
            controller_->playerFailed();
        } else if (wParam == kv::kPlayerFailedRecording) {
            controller_->recordingUnplayable();
        }
        return 1;
    case WM_PLAY_NEXT:
        playNext(wParam, lParam);
        return 1;
    case WM_TELEMETRY_SAMPLE:
        // Samples are dropped unless the controller reports the message as belonging to the
        // current recording.
        if (controller_->engineMessageCurrent()) {
            onTelemetrySample(uint32_t(wParam));
        }
        return 1;
    case WM_ADD_TO_PLAYLIST:
        addFromPanel(int(wParam));
        return 1;
    case WM_COPY_RECORDING:
        // The channels come from the flags copyAction packed into wParam and lParam; nothing is
        // copied unless a recording is loaded and the playlist is not empty, and a notice is shown
        // only when it is not ExportNotice::None.
        if (controller_->loaded() && !controller_->playlist().empty()) {
            const ExportNotice notice =
                copyRecording(controller_->currentPath(), settingPanel_->paths().copyFolder,
                              wParam != 0, lParam != 0);
            if (notice != ExportNotice::None) {
                settingPanel_->showNotification(int(notice));
            }
        }
        return 1;
    case WM_MAP_UNAVAILABLE:
        settingPanel_->showNotification(kNoteMapUnavailable);
        return 1;
    default:
        return 1;
    }
}

} // namespace kv
