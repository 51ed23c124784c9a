// What the playback controller asks of the screen. The main window implements
// it; the controller never paints and never touches a window itself.
#pragma once

#include "common/SoundIds.h"
#include "engine/ModuleInterface.h"

#include <cstdint>

namespace kv {

// Areas of the main window that the controller has repainted.
enum class ScreenArea {
    FrontVideo,
    RearVideo,
    TitleLine,
    TimelinePanel,
    SpeedPanel,
    Graph,
    PlaylistArea,
    SpeedSlider,
};

// Windows around the main window that the controller closes.
enum class OwnedWindow { FrontVideoPopup, RearVideoPopup, SettingPanel, InfoPopup, MapView };

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// Notification codes.
inline constexpr int kNoteMapUnavailable = 4;
inline constexpr int kNoteNothingLoaded = 6;
inline constexpr int kNoteFileNotFound = 8;
inline constexpr int kNoteUnsupportedFile = 12;
inline constexpr int kNotePlayerFailed = 14;

// Video channels as the popups and messages number them.
inline constexpr int kFrontChannel = 1;
inline constexpr int kRearChannel = 2;

class PlaybackView {
public:
    virtual ~PlaybackView() = default;

    // Restores an area from the background and has it repainted.
    virtual void eraseArea(ScreenArea area) = 0;
    // Shows a notification and returns when it has been hidden again.
    virtual void showNotification(int code) = 0;
    // Plays a sound; `wait`: returns when it has finished.
    virtual void playSound(int sound, bool wait) = 0;
    // The player's video windows show their pictures, or are hidden so that
    // both video areas show black (nothing is playing).
    virtual void setVideoShown(bool shown) = 0;
    // Queues a mark for load `generation` behind the engine's messages waiting
    // for the window; taking it from the queue calls the controller's
    // loadMarkReached.
    virtual void markLoad(uint64_t generation) = 0;
    // The loaded recording has one (front) or two channels.
    virtual void setChannelsAvailable(int channels) = 0;

    // The video popup of a channel: made when needed, placed beside the main
    // window and shown windowed, leaving full screen.
    virtual void openVideoPopup(int channel) = 0;
    // Back to windowed at its normal position, leaving full screen.
    virtual void showVideoPopupWindowed(int channel) = 0;
    // Over the whole screen, measured anew; its size.
    virtual ScreenSize showVideoPopupFullScreen(int channel) = 0;
    // The popup exists and covers the screen.
    virtual bool videoPopupFullScreen(int channel) const = 0;
    // The window the engine draws the channel into while it is in its popup.
    virtual WindowHandle videoPopupWindow(int channel) const = 0;

    // Closes a window (nothing when it does not exist). A video popup hands its
    // channel back before this returns.
    virtual void closeWindow(OwnedWindow window) = 0;
    // The main window has ended (closed, or refused at the start screen).
    virtual bool ended() const = 0;
    virtual void endDialog() = 0;
};

} // namespace kv
