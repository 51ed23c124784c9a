/*
 * Carries out the playback rules against the engine adapter and the PlaybackView: each user action
 * changes the controller's flags, sends engine calls, and asks the view to repaint areas.
 * loadSelected pairs the selected front file with its rear companion, places or hides the rear
 * video and starts playback. When the load succeeds, it sets volume and speed, which timelineDrawn
 * sends again after the first draw. Loads, clears, unplayable reports and stops of a loaded
 * recording bump a load generation, whose mark the view queues so that engine messages from an
 * earlier recording can be told apart. Video popups hand a channel's rectangle and window to the
 * engine and take them back on close.
 */
#include "playback/PlaybackController.h"

#include "engine/EngineFlags.h"
#include "recordings/RecordingFiles.h"

#include <algorithm>

namespace kv {

PlaybackController::PlaybackController(MVOXAdap& engine, PlaybackView& view)
    : engine_(engine), view_(view) {}

void PlaybackController::setVideoArea(int channel, const VideoArea& area) {
    engine_.current()->SetVideoRect(channel, area.x, area.y, area.width, area.height);
}

void PlaybackController::startEngine(const std::string& modulePath) {
    setVideoArea(0, kFrontVideoArea);
    setVideoArea(1, kRearVideoArea);
    engine_.current()->Yield();
    engine_.current()->LoadModule(modulePath.c_str());
    engine_.current()->Yield();
    engine_.current()->Yield();
}

// --- Playlist -----------------------------------------------------------------------

void PlaybackController::add(const std::string& frontPath) {
    playlist_.add(frontPath);
    // thumb(false) marks this as a change that was not a move by keys, wheel or arrows.
    scrollThumb_ = playlist_.thumb(false);
}

void PlaybackController::playlistMoved(bool fromKeys) {
    scrollThumb_ = playlist_.thumb(fromKeys);
    view_.eraseArea(ScreenArea::PlaylistArea);
}

// --- Playback -----------------------------------------------------------------------

void PlaybackController::loadSelected() {
    // A load request that arrives while a load is under way returns at once. Both exits of this
    // method clear loadBusy_, including the one reached after the close routine.
    if (loadBusy_ || playlist_.empty()) {
        return;
    }
    loadBusy_ = true;
    // The generation is bumped before anything else, so engine messages still queued for the
    // previous recording count as old.
    newLoadGeneration();
    // A popup left in full screen goes back to its window for the new recording.
    for (int channel : {kFrontChannel, kRearChannel}) {
        if (view_.videoPopupFullScreen(channel)) {
            showPopupWindowed(channel);
        }
    }
    // The readout restarts: the timeline is at 0, no position is shown, and no telemetry sample
    // has been drawn (-1).
    timelinePos_ = 0;
    shownPosition_.reset();
    lastSample_ = -1;
    playlist_.startPlaying();
    const std::string front = playlist_.entry(playlist_.playing());
    currentPath_ = front;

    // The rear channel follows the companion file even when the front is refused.
    const std::optional<PlaybackPair> playable = pairForPlayback(front);
    // When pairForPlayback refuses the front file, companionPair still tells whether a rear file
    // exists, so the rear area is laid out before the notification.
    const PlaybackPair pair = playable ? *playable : companionPair(front);
    if (pair.rearPresent) {
        // A rear window that was hidden is only flagged here; its normal rectangle comes back once
        // SetNextNPlay succeeds.
        if (!rearPresent()) {
            rearReattach_ = true;
            view_.eraseArea(ScreenArea::RearVideo);
        }
        setRearPresent(true);
        view_.setChannelsAvailable(2);
    } else {
        setRearPresent(false);
        if (rearInPopup_) {
            view_.closeWindow(OwnedWindow::RearVideoPopup);
        }
        setVideoArea(1, kRearHiddenArea);
        // While no recording plays (after a stop) the rectangle is only stored:
        // the refresh moves the rear window now.
        engine_.current()->RefreshVideo(kRearChannel);
        view_.setChannelsAvailable(1);
    }

    if (!playable) {
        view_.showNotification(kNoteFileNotFound);
        // stop blanks the video areas and stops a recording that was loaded; loaded_ is then false
        // on this path whether or not stop ran its engine calls.
        stop();
        loaded_ = false;
        loadBusy_ = false;
        return;
    }
    engine_.setState(engine_.stateForwarding());
    // A nonzero result from SetNextNPlay means the player refused the pair, and that is handled
    // like a stop.
    if (engine_.current()->SetNextNPlay(pair.front.c_str(), pair.rear.c_str()) != 0) {
        view_.showNotification(kNoteUnsupportedFile);
        stop();
        loaded_ = false;
    } else {
        if (!rearPresent()) {
            view_.eraseArea(ScreenArea::RearVideo);
        }
        if (rearReattach_) {
            setVideoArea(1, kRearVideoArea);
            engine_.current()->RefreshVideo(kRearChannel);
            rearReattach_ = false;
        }
        view_.setVideoShown(true);
        applyVolume();
        applySpeed();
        // The first timelineDrawn after this load sends volume and speed again; reapplySpeed_
        // stays off until that draw.
        applyOnTick_ = true;
        reapplySpeed_ = false;
        loaded_ = true;
        paused_ = false;
    }
    scrollThumb_ = playlist_.thumb(false);
    refreshPanels();
    // A player failure flagged during the load leads to the notification and then the close
    // routine.
    if (kv::playerFailed()) {
        view_.showNotification(kNotePlayerFailed);
        closeRoutine();
    }
    loadBusy_ = false;
}

void PlaybackController::stop() {
    // The video areas are blanked even when nothing is loaded; the rest runs only for a loaded
    // recording.
    eraseVideoAreas();
    if (!loaded_) {
        return;
    }
    newLoadGeneration();
    view_.playSound(kClickSound, false);
    // A speed other than normal puts the slider back at the normal position; speedStep_ changes
    // only when applySpeed runs next.
    if (speedStep_ != kNormalSpeedStep) {
        speedPos_ = kNormalSpeedPos;
    }
    engine_.current()->Stop();
    engine_.current()->Yield();
    engine_.clearWholeSeconds();
    timelinePos_ = 0;
    gHistory_.clear();
    loaded_ = applyOnTick_ = reapplySpeed_ = false;
    refreshPanels();
}

void PlaybackController::clear() {
    view_.playSound(kClearSound, false);
    if (loaded_) {
        // For a loaded recording, volume drops to 0 before Stop.
        engine_.current()->SetVolume(0, false);
        engine_.current()->Yield();
        engine_.current()->Stop();
        engine_.current()->Yield();
        engine_.clearWholeSeconds();
    }
    newLoadGeneration();
    playlist_.clear();
    eraseVideoAreas();
    timelinePos_ = 0;
    gHistory_.clear();
    loaded_ = applyOnTick_ = reapplySpeed_ = false;
    refreshPanels();
    // With an empty playlist the thumb spans the whole track, as it does at the start.
    scrollThumb_ = {PlaylistModel::kTrackTop, PlaylistModel::kTrackBottom};
}

void PlaybackController::play() {
    if (!playlist_.empty()) {
        view_.playSound(kClickSound, false);
        loadSelected();
    }
}

void PlaybackController::previous() {
    // previous and next do nothing at the first or last entry; for example, with 3 entries and
    // index 2 playing, next is ignored because 2 is not below 3 - 1.
    if (playlist_.playing() > 0 && !playlist_.empty()) {
        view_.playSound(kClickSound, false);
        playlist_.select(playlist_.playing() - 1);
        loadSelected();
    }
}

void PlaybackController::next() {
    if (playlist_.playing() < playlist_.count() - 1 && !playlist_.empty()) {
        view_.playSound(kClickSound, false);
        playlist_.select(playlist_.playing() + 1);
        loadSelected();
    }
}

void PlaybackController::pauseCommand() {
    if (loaded_) {
        view_.playSound(kClickSound, false);
        pause();
    }
}

void PlaybackController::pause() {
    // paused_ flips only when the engine accepts Pause by returning 0.
    if (engine_.current()->Pause() == 0) {
        paused_ = !paused_;
    }
    engine_.current()->Yield();
}

void PlaybackController::holdTimeline() {
    if (!loaded_ || timelineHeld_) {
        return;
    }
    timelineHeld_ = true;
    // A playing recording is paused and marked to resume; a recording already paused stays paused
    // after the release.
    resumeAfterTimeline_ = !paused_;
    if (resumeAfterTimeline_) {
        pause();
    }
}

void PlaybackController::releaseTimeline() {
    if (!timelineHeld_) {
        return;
    }
    timelineHeld_ = false;
    if (!loaded_) {
        return;
    }
    seekToTimeline();
    // Resumes only if the press paused the recording and it is still paused. A load between press
    // and release clears timelineHeld_, so the release then does nothing.
    if (resumeAfterTimeline_ && paused_) {
        pause();
    }
}

void PlaybackController::sendTabKey() {
    if (loaded_) {
        engine_.current()->SendTabKey();
    }
}

void PlaybackController::playNextAfterEnd() {
    playlist_.selectNextAfterEnd();
    loadSelected();
}

void PlaybackController::playFromPanel(const std::string& frontPath) {
    playlist_.select(playlist_.add(frontPath));
    loadSelected();
}

// --- Timeline, speed and volume -----------------------------------------------------

void PlaybackController::seekToTimeline() {
    // The timeline position is a fraction of kTimelineSteps; for example, half of kTimelineSteps
    // on a 600-second recording seeks to 300 seconds.
    engine_.current()->Seek(float(engine_.lengthSeconds() * timelinePos_ / kTimelineSteps), false);
    engine_.current()->Yield();
}

void PlaybackController::seekBy(int seconds) {
    if (!loaded_) {
        return;
    }
    // The target stays between 0 and two seconds before the end; for example, at 595 s of a 600 s
    // recording, +10 gives 598. A recording shorter than 2 s seeks to 0.
    const float target = std::clamp(engine_.playTime() + float(seconds), 0.0f,
                                    std::max(0.0f, engine_.length() - 2.0f));
    engine_.current()->Seek(target, false);
    engine_.current()->Yield();
}

void PlaybackController::timelineDrawn(int playSeconds) {
    if (!loaded_) {
        return;
    }
    if (applyOnTick_) {
        applyVolume();
        applySpeed();
        applyOnTick_ = false;
        reapplySpeed_ = true;
    } else if (playSeconds % 60 > 0 && reapplySpeed_) {
        applySpeed();
        reapplySpeed_ = false;
    }
}

void PlaybackController::applySpeed() {
    // A position without a rate leaves speedStep_ and the engine's speed unchanged; the slider is
    // repainted either way.
    if (auto rate = rateForSpeedPos(speedPos_)) {
        speedStep_ = rate->first;
        engine_.current()->SetSpeed(rate->second, false);
        engine_.current()->Yield();
    }
    view_.eraseArea(ScreenArea::SpeedSlider);
}

void PlaybackController::applyVolume() {
    engine_.current()->SetVolume(float(volumeForPos(volumePos_)), false);
    engine_.current()->Yield();
}

void PlaybackController::refreshPanels() {
    view_.eraseArea(ScreenArea::SpeedPanel);
    view_.eraseArea(ScreenArea::TimelinePanel);
    view_.eraseArea(ScreenArea::PlaylistArea);
    view_.eraseArea(ScreenArea::TitleLine);
    if (!loaded_) {
        view_.eraseArea(ScreenArea::Graph);
    }
}

void PlaybackController::newLoadGeneration() {
    ++loadGeneration_;
    // Clearing these ensures that a pending timeline release or a pause state from the previous
    // recording has no effect on the new one.
    timelineHeld_ = false;
    paused_ = false;
    view_.markLoad(loadGeneration_);
}

void PlaybackController::eraseVideoAreas() {
    view_.setVideoShown(false);
    view_.eraseArea(ScreenArea::FrontVideo);
    view_.eraseArea(ScreenArea::RearVideo);
}

// --- Video popups -------------------------------------------------------------------

void PlaybackController::showVideoPopup(int channel) {
    // Only channels 1 and 2 are accepted, and a rear popup needs a rear recording.
    // SetPopupVideoRect numbers channels from 0, hence channel - 1.
    if (channel != kFrontChannel && channel != kRearChannel) {
        return;
    }
    if (channel == kRearChannel && !rearPresent()) {
        return;
    }
    const bool front = channel == kFrontChannel;
    // The cycle: a channel not in its popup opens it windowed; a full-screen popup goes back to
    // windowed; a windowed popup goes full screen at the measured screen size.
    if (!(front ? frontInPopup_ : rearInPopup_)) {
        view_.openVideoPopup(channel);
        popupShown(channel);
        engine_.current()->SetPopupVideoRect(channel - 1, kPopupVideoArea.x, kPopupVideoArea.y,
                                             kPopupVideoArea.width, kPopupVideoArea.height);
        engine_.current()->RefreshVideo(channel);
        view_.eraseArea(front ? ScreenArea::FrontVideo : ScreenArea::RearVideo);
    } else if (view_.videoPopupFullScreen(channel)) {
        showPopupWindowed(channel);
    } else {
        const ScreenSize screen = view_.showVideoPopupFullScreen(channel);
        popupShown(channel);
        engine_.current()->SetPopupVideoRect(channel - 1, 0, 0, screen.width, screen.height);
    }
}

void PlaybackController::showPopupWindowed(int channel) {
    view_.showVideoPopupWindowed(channel);
    popupShown(channel);
    engine_.current()->SetPopupVideoRect(channel - 1, kPopupVideoArea.x, kPopupVideoArea.y,
                                         kPopupVideoArea.width, kPopupVideoArea.height);
}

void PlaybackController::popupShown(int channel) {
    if (channel == kFrontChannel) {
        frontInPopup_ = true;
        // The engine gets the popup's window and the shown flag, so it draws the channel there.
        engine_.setFrontPopupWindow(view_.videoPopupWindow(channel));
        engine_.setFrontPopupShown(true);
    } else {
        rearInPopup_ = true;
        engine_.setRearPopupWindow(view_.videoPopupWindow(channel));
        engine_.setRearPopupShown(true);
    }
}

void PlaybackController::videoPopupClosed(int channel) {
    // The popup flag is cleared before the refresh: the module reads the popup
    // layout on its own thread when asked to refresh, and a flag still set then
    // would move the video window back into the hidden popup for good.
    if (channel == kFrontChannel) {
        frontInPopup_ = false;
        engine_.setFrontPopupShown(false);
        setVideoArea(0, kFrontVideoArea);
        engine_.current()->RefreshVideo(kFrontChannel);
    } else if (channel == kRearChannel) {
        rearInPopup_ = false;
        engine_.setRearPopupShown(false);
        // Without a rear recording, the rear video goes to kRearHiddenHandBackArea instead of its
        // normal area.
        setVideoArea(1, rearPresent() ? kRearVideoArea : kRearHiddenHandBackArea);
        engine_.current()->RefreshVideo(kRearChannel);
    }
}

// --- Failure and close --------------------------------------------------------------

void PlaybackController::playerFailed() {
    // Once the main window has ended, a further failure report does nothing.
    if (view_.ended()) {
        return;
    }
    view_.showNotification(kNotePlayerFailed);
    closeRoutine();
}

void PlaybackController::recordingUnplayable() {
    // No Stop goes to the engine and no click plays; the rest of the state is reset as stop resets
    // it.
    eraseVideoAreas();
    newLoadGeneration(); // what is still queued of that recording is dropped
    engine_.clearWholeSeconds();
    timelinePos_ = 0;
    gHistory_.clear();
    loaded_ = applyOnTick_ = reapplySpeed_ = false;
    refreshPanels();
    view_.showNotification(kNoteUnsupportedFile);
}

void PlaybackController::closeRoutine() {
    if (view_.ended()) {
        return;
    }
    // These sounds wait until they finish. The video popups hand their channels back while
    // closing, which happens before the engine is stopped.
    view_.playSound(kClickSound, true);
    view_.closeWindow(OwnedWindow::FrontVideoPopup);
    view_.closeWindow(OwnedWindow::RearVideoPopup);
    view_.closeWindow(OwnedWindow::SettingPanel);
    if (loaded_) {
        engine_.current()->Stop();
        engine_.current()->Yield();
        engine_.clearWholeSeconds();
    }
    view_.closeWindow(OwnedWindow::InfoPopup);
    view_.closeWindow(OwnedWindow::MapView);
    view_.playSound(kCloseSound, true);
    view_.endDialog();
}

} // namespace kv
