// The front and rear video popups: a 650 x 520 window beside the main window
// into which the player module draws one channel (its video window becomes a
// child of the popup, moved to the engine's popup video rectangle). Enter
// switches between that window and the whole screen; Escape and the close
// button hand the channel back to the owner with WM_VIDEO_POPUP_CLOSED.
#pragma once

#include "engine/MVOXAdap.h"
#include "platform/BitmapButton.h"
#include "platform/Window.h"
#include "playback/VideoAreas.h"
#include "ui/ViewerState.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <functional>

namespace kv {

// Everything in which the front and the rear popup differ.
struct VideoPopupTraits {
    const char* title;
    int closeId;
    QPoint firstOffset;     // first position, from the main window's top-left
    int ruleFromX;          // the title rule runs from here to x = 574
    int engineChannel;      // channel argument of the engine's rectangle calls
    uintptr_t closedWParam; // of WM_VIDEO_POPUP_CLOSED
    bool ui::ViewerState::*fullScreen;
};

class VideoPopup : public platform::Window {
    Q_OBJECT
public:
    static constexpr int kWidth = 650;
    static constexpr int kHeight = 520;
    static constexpr QRect kVideoArea{kPopupVideoArea.x, kPopupVideoArea.y, kPopupVideoArea.width,
                                      kPopupVideoArea.height};
    static constexpr QPoint kClosePosition{595, 0};

    // Unless the popup covers the screen, makes the first position beside the
    // main window (placement: its rectangle on the screen) the normal position.
    // Then moves the popup there, windowed, and keeps the engine for the keys.
    void place(const QRect& windowPlacement, MVOXAdap* engine);
    // Shows the popup windowed at its normal position.
    void showWindowed();
    // Shows the popup over the whole screen of the given size.
    void showFullScreen(QSize screen);
    // The close button and Escape: leaves full screen, hides the popup and
    // hands the channel back to the owner (synchronously).
    void closeCommand();

    bool fullScreen() const { return ui::viewerState().*traits_.fullScreen; }
    QPoint normalPosition() const { return normal_; }
    const VideoPopupTraits& traits() const { return traits_; }
    platform::BitmapButton* closeButton() const { return close_; }
    // What the Space key does: the owner pauses and resumes playback.
    void setPauseHandler(std::function<void()> handler) { pauseHandler_ = std::move(handler); }

    void onCommand(int id) override;

protected:
    VideoPopup(QWidget* owner, const VideoPopupTraits& traits);

    void paintBackBuffer() override;
    void onMoved(QPoint topLeft) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void toggleFullScreen();
    MVOXState* state() const { return engine_ ? engine_->current() : nullptr; }

    const VideoPopupTraits& traits_;
    QImage frame_; // the windowed picture, drawn once
    QPoint normal_;
    MVOXAdap* engine_ = nullptr;
    std::function<void()> pauseHandler_;
    platform::BitmapButton* close_;
};

// The front channel's popup.
class VideoPopupLeft final : public VideoPopup {
    Q_OBJECT
public:
    explicit VideoPopupLeft(QWidget* owner);
};

// The rear channel's popup.
class VideoPopupRight final : public VideoPopup {
    Q_OBJECT
public:
    explicit VideoPopupRight(QWidget* owner);
};

} // namespace kv
