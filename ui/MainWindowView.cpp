// The main window as the playback controller's view: repainted areas,
// notifications, sounds and the video popups.
#include "ui/CKorvel_PCMgrDlg.h"

#include "platform/Messages.h"
#include "platform/Skin.h"
#include "platform/Sounds.h"
#include "ui/InfoPopup.h"
#include "ui/MainWindowLayout.h"
#include "ui/SettingPopup.h"
#include "ui/VideoPopup.h"
#include "ui/ViewerState.h"

namespace kv {

namespace {

// Returns a reference into the shared viewer state. Any channel other than the front one uses the
// rear flag.
bool& fullScreenFlag(int channel) {
    ui::ViewerState& shared = ui::viewerState();
    return channel == kFrontChannel ? shared.frontFullScreen : shared.rearFullScreen;
}

} // namespace

// Maps each named area to its layout rectangle. Erasing restores the background there and
// schedules a repaint.
void CKorvel_PCMgrDlg::eraseArea(ScreenArea area) {
    switch (area) {
    case ScreenArea::FrontVideo:
        eraseArea(layout::kFrontVideo);
        break;
    case ScreenArea::RearVideo:
        eraseArea(layout::kRearVideo);
        break;
    case ScreenArea::TitleLine:
        eraseArea(layout::kTitleLine);
        break;
    case ScreenArea::TimelinePanel:
        eraseArea(layout::kTimelinePanel);
        break;
    case ScreenArea::SpeedPanel:
        eraseArea(layout::kSpeedPanel);
        break;
    case ScreenArea::Graph:
        eraseArea(layout::kGraph);
        break;
    case ScreenArea::PlaylistArea:
        eraseArea(layout::kPlaylistArea);
        break;
    case ScreenArea::SpeedSlider:
        eraseArea(layout::kSpeedSlider);
        break;
    }
}

void CKorvel_PCMgrDlg::eraseArea(const QRect& area) {
    restore(area);
    update(area);
}

// notifying_ counts nested notifications. Messages held while any notification is showing are
// posted only when the outermost one returns. The list is swapped out first, so heldMessages_ is
// empty again before posting.
void CKorvel_PCMgrDlg::showNotification(int code) {
    ++notifying_;
    settingPanel_->showNotification(code);
    if (--notifying_ == 0) {
        std::vector<HeldMessage> held;
        held.swap(heldMessages_);
        for (const HeldMessage& m : held) {
            platform::postMessage(this, m.message, m.wParam, m.lParam);
        }
    }
}

void CKorvel_PCMgrDlg::playSound(int sound, bool wait) {
    if (wait) {
        platform::Sounds::playSync(sound);
    } else {
        platform::Sounds::playAsync(sound);
    }
}

void CKorvel_PCMgrDlg::setVideoShown(bool shown) {
    // A null window handle is skipped.
    for (WindowHandle handle : {engine_->frontVideoWindow(), engine_->rearVideoWindow()}) {
        if (auto* window = static_cast<QWidget*>(handle)) {
            window->setVisible(shown);
        }
    }
}

// Posted to the window rather than handled here, with the generation carried in wParam.
void CKorvel_PCMgrDlg::markLoad(uint64_t generation) {
    platform::postMessage(this, kLoadMarkMessage, uintptr_t(generation), 0);
}

void CKorvel_PCMgrDlg::setChannelsAvailable(int channels) {
    settingPanel_->setChannelsAvailable(channels);
}

// Each channel's popup is created once and reused, and a new one is made only when the QPointer is
// null. Opening always starts windowed, and the pause handler is set again each time.
void CKorvel_PCMgrDlg::openVideoPopup(int channel) {
    QPointer<VideoPopup>& popup = channel == kFrontChannel ? frontPopup_ : rearPopup_;
    if (!popup) {
        popup = channel == kFrontChannel ? static_cast<VideoPopup*>(new VideoPopupLeft(this))
                                         : static_cast<VideoPopup*>(new VideoPopupRight(this));
    }
    popup->setPauseHandler([this] { controller_->pause(); });
    fullScreenFlag(channel) = false;
    popup->place(windowPlacement_, engine_.get());
    popup->setVisible(true);
}

void CKorvel_PCMgrDlg::showVideoPopupWindowed(int channel) {
    fullScreenFlag(channel) = false;
    (channel == kFrontChannel ? frontPopup_ : rearPopup_)->showWindowed();
}

// Re-reads the desktop size before going full screen. It stores that size in the shared state and
// returns it as a ScreenSize.
ScreenSize CKorvel_PCMgrDlg::showVideoPopupFullScreen(int channel) {
    screen_ = platform::desktopSize();
    ui::viewerState().screen = screen_;
    fullScreenFlag(channel) = true;
    (channel == kFrontChannel ? frontPopup_ : rearPopup_)->showFullScreen(screen_);
    return {screen_.width(), screen_.height()};
}

// Returns false without a popup, whatever the shared flag says.
bool CKorvel_PCMgrDlg::videoPopupFullScreen(int channel) const {
    const VideoPopup* popup = channel == kFrontChannel ? frontPopup_ : rearPopup_;
    return popup != nullptr && fullScreenFlag(channel);
}

WindowHandle CKorvel_PCMgrDlg::videoPopupWindow(int channel) const {
    return static_cast<WindowHandle>(channel == kFrontChannel ? frontPopup_.data()
                                                              : rearPopup_.data());
}

// The video popups and the setting panel are asked to close. The info popup and the map view are
// hidden and then deleted.
void CKorvel_PCMgrDlg::closeWindow(OwnedWindow window) {
    switch (window) {
    case OwnedWindow::FrontVideoPopup:
        if (frontPopup_) {
            frontPopup_->closeCommand();
        }
        break;
    case OwnedWindow::RearVideoPopup:
        if (rearPopup_) {
            rearPopup_->closeCommand();
        }
        break;
    case OwnedWindow::SettingPanel:
        settingPanel_->closePanel();
        break;
    case OwnedWindow::InfoPopup:
        if (infoPopup_) {
            infoPopup_->hide();
            delete infoPopup_;
        }
        break;
    case OwnedWindow::MapView:
        if (mapViewer_) {
            mapViewer_->hideMap();
            delete mapViewer_;
        }
        break;
    }
}

} // namespace kv
