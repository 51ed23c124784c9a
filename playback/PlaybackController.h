// The rules of playback behind the main window: the playlist, loading an
// entry with its rear companion, stop, clear, the next recording, the speed
// and volume sliders, the video popups' hand-over with the engine, and the
// close routine. It talks to the engine and drives the screen through a
// PlaybackView; the window keeps painting and input.
#pragma once

#include "engine/MVOXAdap.h"
#include "playback/PlaybackView.h"
#include "playback/PlaylistModel.h"
#include "playback/VideoAreas.h"
#include "telemetry/Readout.h"

#include <cstdint>
#include <string>
#include <utility>

namespace kv {

class PlaybackController {
public:
    // The engine outlives every call made to the controller.
    PlaybackController(MVOXAdap& engine, PlaybackView& view);
    PlaybackController(const PlaybackController&) = delete;
    PlaybackController& operator=(const PlaybackController&) = delete;

    MVOXAdap& engine() const { return engine_; }

    // Places both video areas and loads the player module file.
    void startEngine(const std::string& modulePath);

    // --- Playlist -------------------------------------------------------------------
    PlaylistModel& playlist() { return playlist_; }
    const PlaylistModel& playlist() const { return playlist_; }
    // Appends a front recording unless the playlist holds it already.
    void add(const std::string& frontPath);
    // After the playlist changed: the scroll thumb follows (`fromKeys`: a move
    // by keys, wheel or arrows) and the playlist is repainted.
    void playlistMoved(bool fromKeys);
    std::pair<int, int> scrollThumb() const { return scrollThumb_; }

    // --- Playback -------------------------------------------------------------------
    // Loads and plays the selected entry with its rear companion.
    void loadSelected();
    void stop();
    void clear();
    // The play, previous and next buttons.
    void play();
    void previous();
    void next();
    // The pause button: a click and pause/resume, while a recording is loaded.
    void pauseCommand();
    // Pause/resume without a sound (the video popups' Space key).
    void pause();
    bool paused() const { return paused_; }
    // The timeline knob or track is pressed: the picture holds until the
    // release, which seeks to the timeline position and restores the play or
    // pause state from before the press.
    void holdTimeline();
    void releaseTimeline();
    void sendTabKey();
    // A recording ended: the next entry, or the first after the last.
    void playNextAfterEnd();
    // The file open panel plays one of its entries: it joins the playlist once.
    void playFromPanel(const std::string& frontPath);

    // --- Timeline, speed and volume -------------------------------------------------
    int timelinePos() const { return timelinePos_; }
    void setTimelinePos(int pos) { timelinePos_ = pos; }
    // Seeks to the timeline position.
    void seekToTimeline();
    // Seeks `seconds` from the play time, kept within the recording.
    void seekBy(int seconds);
    // Called whenever the timeline is drawn, with the play time shown: the
    // first draw after a load sends volume and speed again, and the speed
    // once more within the next minute of play.
    void timelineDrawn(int playSeconds);

    int speedPos() const { return speedPos_; }
    int speedStep() const { return speedStep_; }
    void setSpeedPos(int pos) { speedPos_ = pos; }
    // The rate of the speed position, when it has one, goes to the engine.
    void applySpeed();
    int volumePos() const { return volumePos_; }
    void setVolumePos(int pos) { volumePos_ = pos; }
    void applyVolume();

    // --- Video popups ---------------------------------------------------------------
    // The engine asks for a channel's popup: shown windowed, then full screen,
    // then windowed again.
    void showVideoPopup(int channel);
    // A popup closed: its channel goes back to its area of the main window.
    void videoPopupClosed(int channel);
    bool frontInPopup() const { return frontInPopup_; }
    bool rearInPopup() const { return rearInPopup_; }

    // The engine reported that the player cannot play: a notification, then
    // the close routine.
    void playerFailed();
    // The player cannot open the loaded recording (the module runs on): a
    // notification, and nothing stays loaded; the viewer stays usable.
    void recordingUnplayable();
    // Stops playback, closes the popups and ends the main window.
    void closeRoutine();

    // --- State ----------------------------------------------------------------------
    bool loaded() const { return loaded_; }
    const std::string& currentPath() const { return currentPath_; }
    // Counts the changes of what is loaded: every load, stop and clear. The
    // engine's messages carry no load of their own; the view queues a mark with
    // the new number behind them (PlaybackView::markLoad), and a message
    // taken from the queue before the current mark belongs to an earlier load.
    uint64_t loadGeneration() const { return loadGeneration_; }
    // The view took the mark of load `generation` from its queue.
    void loadMarkReached(uint64_t generation) { markReached_ = generation; }
    // An engine message (telemetry sample, end of a recording) taken from the
    // queue now belongs to the current load.
    bool engineMessageCurrent() const { return loaded_ && markReached_ == loadGeneration_; }
    // The telemetry readout of the loaded recording.
    ShownPosition& shownPosition() { return shownPosition_; }
    GHistory& gHistory() { return gHistory_; }
    const GHistory& gHistory() const { return gHistory_; }
    // Index of the last telemetry sample drawn for the loaded recording, -1 before any.
    int64_t lastSample() const { return lastSample_; }
    void setLastSample(int64_t index) { lastSample_ = index; }

private:
    void setVideoArea(int channel, const VideoArea& area);
    void showPopupWindowed(int channel);
    // The channel's video now lives in its popup; the engine draws there.
    void popupShown(int channel);
    void refreshPanels();
    void eraseVideoAreas();
    void newLoadGeneration();

    MVOXAdap& engine_;
    PlaybackView& view_;

    PlaylistModel playlist_;
    std::pair<int, int> scrollThumb_{PlaylistModel::kTrackTop, PlaylistModel::kTrackBottom};
    std::string currentPath_;
    bool loaded_ = false;
    bool loadBusy_ = false;
    bool rearReattach_ = false;
    bool applyOnTick_ = true;
    bool reapplySpeed_ = false;
    uint64_t loadGeneration_ = 0;
    uint64_t markReached_ = 0;
    bool paused_ = false;
    bool timelineHeld_ = false;
    bool resumeAfterTimeline_ = false;

    int timelinePos_ = 0;
    int speedPos_ = kNormalSpeedPos;
    int speedStep_ = kNormalSpeedStep;
    int volumePos_ = kDefaultVolumePos;

    bool frontInPopup_ = false;
    bool rearInPopup_ = false;

    ShownPosition shownPosition_;
    GHistory gHistory_;
    int64_t lastSample_ = -1;
};

} // namespace kv
