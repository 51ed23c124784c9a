// The playback controller on the real engine, which runs the engine's test
// module; the screen is a view that records what it is asked to do.
#include "playback/PlaybackController.h"
#include "tests/engine/EngineFixture.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;
using kv::OwnedWindow;
using kv::ScreenArea;
using kvtest::DataKind;
using kvtest::report;
using Strings = std::vector<std::string>;

// Polls every millisecond for up to 10 s and returns false rather than failing, so the caller's
// ASSERT reports the wait.
bool waitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A value outside the listed enumerators logs as "?".
const char* areaName(ScreenArea area) {
    switch (area) {
    case ScreenArea::FrontVideo:
        return "FrontVideo";
    case ScreenArea::RearVideo:
        return "RearVideo";
    case ScreenArea::TitleLine:
        return "TitleLine";
    case ScreenArea::TimelinePanel:
        return "TimelinePanel";
    case ScreenArea::SpeedPanel:
        return "SpeedPanel";
    case ScreenArea::Graph:
        return "Graph";
    case ScreenArea::PlaylistArea:
        return "PlaylistArea";
    case ScreenArea::SpeedSlider:
        return "SpeedSlider";
    }
    return "?";
}

const char* windowName(OwnedWindow window) {
    switch (window) {
    case OwnedWindow::FrontVideoPopup:
        return "FrontVideoPopup";
    case OwnedWindow::RearVideoPopup:
        return "RearVideoPopup";
    case OwnedWindow::SettingPanel:
        return "SettingPanel";
    case OwnedWindow::InfoPopup:
        return "InfoPopup";
    case OwnedWindow::MapView:
        return "MapView";
    }
    return "?";
}

// Records every request as a line of text. Its video popups behave like the
// window's: closing one hands its channel back to the controller at once.
class RecordingView : public kv::PlaybackView {
public:
    // Must be set before any popup closes, because closeWindow calls back into the controller.
    kv::PlaybackController* controller = nullptr;
    Strings log;
    int channels = 0;
    // Holds the last notification code; tests reset it to 0 before a load to see whether one came.
    int lastNote = 0;
    bool videoShown = true;
    // Load generations in the order markLoad received them.
    std::vector<uint64_t> marks;

    void eraseArea(ScreenArea area) override {
        log.push_back(std::string("erase ") + areaName(area));
    }
    void showNotification(int code) override {
        lastNote = code;
        log.push_back("note " + std::to_string(code));
    }
    void playSound(int sound, bool wait) override {
        log.push_back("sound " + std::to_string(sound) + (wait ? " wait" : ""));
    }
    void setChannelsAvailable(int count) override { channels = count; }
    void setVideoShown(bool shown) override { videoShown = shown; }
    void markLoad(uint64_t generation) override { marks.push_back(generation); }
    // Opening marks the popup as made and windowed.
    void openVideoPopup(int channel) override {
        popups_[channel] = {true, false};
        log.push_back("popup " + std::to_string(channel) + " open");
    }
    void showVideoPopupWindowed(int channel) override {
        popups_[channel].fullScreen = false;
        log.push_back("popup " + std::to_string(channel) + " windowed");
    }
    kv::ScreenSize showVideoPopupFullScreen(int channel) override {
        popups_[channel].fullScreen = true;
        log.push_back("popup " + std::to_string(channel) + " full");
        return {kvtest::kDesktopWidth, kvtest::kDesktopHeight};
    }
    // Only a popup that was opened and then made full screen reports full screen.
    bool videoPopupFullScreen(int channel) const override {
        const auto it = popups_.find(channel);
        return it != popups_.end() && it->second.made && it->second.fullScreen;
    }
    kv::WindowHandle videoPopupWindow(int channel) const override {
        return channel == kv::kFrontChannel ? kvtest::kFrontPopup : kvtest::kRearPopup;
    }
    void closeWindow(OwnedWindow window) override {
        log.push_back(std::string("close ") + windowName(window));
        // Channel 0 stands for the windows that are not video popups, which hand nothing back.
        const int channel = window == OwnedWindow::FrontVideoPopup  ? kv::kFrontChannel
                            : window == OwnedWindow::RearVideoPopup ? kv::kRearChannel
                                                                    : 0;
        // Only an opened popup hands its channel back, and it leaves full screen first, as the
        // window's popups do.
        if (channel != 0 && popups_[channel].made) {
            popups_[channel].fullScreen = false;
            controller->videoPopupClosed(channel);
        }
    }
    bool ended() const override { return ended_; }
    void endDialog() override {
        ended_ = true;
        log.push_back("end");
    }

    bool logged(const std::string& line) const {
        return std::find(log.begin(), log.end(), line) != log.end();
    }

private:
    struct Popup {
        bool made = false;
        bool fullScreen = false;
    };
    std::map<int, Popup> popups_;
    bool ended_ = false;
};

// The exact text of the load command as the module receives it, both paths quoted.
std::string loadCommand(const std::string& front, const std::string& rear) {
    return "mvox_loadfile \"" + front + "\" \"" + rear + "\"";
}

class Controller : public kvtest::EngineTest {
public:
    void SetUp() override {
        // The module's script must be in place before the controller starts the engine, since the
        // engine runs that module.
        EngineTest::SetUp();
        // The module launches, shows its two video windows and plays until released.
        module_->reset({report(kv::ReportLaunched),
                        report(kv::ReportFrontVideoWindow, DataKind::Value,
                               reinterpret_cast<intptr_t>(kvtest::kFrontWindow)),
                        report(kv::ReportRearVideoWindow, DataKind::Value,
                               reinterpret_cast<intptr_t>(kvtest::kRearWindow)),
                        report(kv::ReportQuitFlag, DataKind::QuitFlag), report(kv::ReportPlaying),
                        kvtest::hold()});
        controller_ = std::make_unique<kv::PlaybackController>(adapter(), view_);
        // The view needs the controller before any popup can close.
        view_.controller = controller_.get();
        controller_->startEngine(KVTEST_MODULE);
        ASSERT_TRUE(adapter().moduleLoaded());
    }
    void TearDown() override {
        // The held module is released before the controller goes.
        module_->release();
        controller_.reset();
        EngineTest::TearDown();
    }

    // A recording pair of the card at minute `minute`: the front `frontSize`
    // bytes long (with a user-data box unless `udat` is false), the rear
    // `rearSize` bytes long, none when negative. Returns the front path.
    std::string pair(int minute, uint64_t frontSize, int64_t rearSize, bool udat = true) {
        // Each minute gives its own file stamp (minute 2 ends in 1200), so every call writes a
        // separate pair.
        const std::string stamp = "20240315_09" + std::to_string(10 + minute) + "00.mp4";
        const std::string front = (dir_ / ("drf0_" + stamp)).string();
        if (udat) {
            kvtest::writeRecordingWithUdat(front, frontSize, {});
        } else {
            kvtest::writeRecording(front, frontSize, {});
        }
        if (rearSize >= 0) {
            kvtest::writeRecording(dir_ / ("drf1_" + stamp), uint64_t(rearSize), {});
        }
        return front;
    }
    static std::string rearOf(const std::string& front) {
        std::string rear = front;
        // The rear path differs from the front only in its last "drf0_" prefix.
        rear.replace(rear.rfind("drf0_"), 5, "drf1_");
        return rear;
    }

    // Waits until the module plays. A recording loaded while another plays
    // leaves the engine forwarding until the module reports that it plays it.
    bool playing() {
        // When a load left the engine forwarding after it had been playing, the module's play
        // report is delivered here. The wait below needs that report to end.
        if (current() == adapter().stateForwarding() &&
            adapter().previous() == adapter().statePlaying()) {
            deliver(kv::ReportPlaying);
        }
        return waitUntil([&] { return current()->StateId() == 1; });
    }
    // Loads `front` as the selected entry and waits until the module plays.
    void loadAndPlay(const std::string& front) {
        // add returns the new entry's index, which is selected before the load.
        controller_->playlist().select(controller_->playlist().add(front));
        controller_->loadSelected();
        ASSERT_TRUE(controller_->loaded());
        ASSERT_TRUE(playing());
    }
    bool commanded(const std::string& command) {
        // Searches every command the module has received so far, not just the latest.
        const Strings sent = module_->commands();
        return std::find(sent.begin(), sent.end(), command) != sent.end();
    }

    RecordingView view_;
    std::unique_ptr<kv::PlaybackController> controller_;
};

void expectArea(const kv::VideoRect& rect, const kv::VideoArea& area) {
    // Compares the four fields one by one because the two types differ.
    EXPECT_EQ(rect.x, area.x);
    EXPECT_EQ(rect.y, area.y);
    EXPECT_EQ(rect.width, area.width);
    EXPECT_EQ(rect.height, area.height);
}

TEST_F(Controller, LoadsFollowTheFrontAndRearSizeRules) {
    struct Case {
        uint64_t frontSize;
        bool udat;
        int64_t rearSize; // negative: no rear file
        bool loads;
        int note;
        int channels;
        kv::VideoArea rearArea;
    } cases[] = {
        {8000, true, 4000, true, 0, 2, kv::kRearVideoArea},
        {8000, true, 1023, true, 0, 1, kv::kRearHiddenArea},
        // A rear file comes back: the rear channel gets its area again.
        {8000, true, 1024, true, 0, 2, kv::kRearVideoArea},
        {8000, true, -1, true, 0, 1, kv::kRearHiddenArea},
        {1024, true, 4000, false, kv::kNoteFileNotFound, 2, kv::kRearHiddenArea},
        {8000, false, 4000, false, kv::kNoteUnsupportedFile, 2, kv::kRearHiddenArea},
    };
    int minute = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(minute);
        const std::string front = pair(minute++, c.frontSize, c.rearSize, c.udat);
        view_.lastNote = 0;
        controller_->playlist().select(controller_->playlist().add(front));
        controller_->loadSelected();
        // Six loads run here; with the stop from the first refused load, the generation reaches 7.
        EXPECT_EQ(controller_->loaded(), c.loads);
        EXPECT_EQ(view_.lastNote, c.note);
        EXPECT_EQ(view_.channels, c.channels);
        EXPECT_EQ(kv::rearPresent(), c.channels == 2);
        EXPECT_EQ(controller_->currentPath(), front);
        if (c.loads) {
            ASSERT_TRUE(playing());
            const std::string rear = c.channels == 2 ? rearOf(front) : front;
            // minute has already been incremented, so only the first case takes this else branch.
            // That first load goes to the engine directly; later ones reach the running module as
            // load commands. With one channel the rear argument repeats the front path.
            if (minute > 1) {
                EXPECT_TRUE(commanded(loadCommand(front, rear)));
            } else {
                EXPECT_EQ(adapter().rearFile(), rear);
            }
            expectArea(adapter().videoRects().rear, c.rearArea);
        } else {
            // A refused load never reaches the module.
            EXPECT_FALSE(commanded(loadCommand(front, rearOf(front))));
        }
        EXPECT_FALSE(view_.ended());
    }
    // Every load counts, and so does the stop that the first refused load makes.
    EXPECT_EQ(controller_->loadGeneration(), 7u);
    EXPECT_EQ(view_.marks.size(), 7u);
}

TEST_F(Controller, StopResetsTheSpeedAndStopsTheEngine) {
    // Nothing loaded: the video areas are cleared, nothing else happens.
    controller_->stop();
    // With nothing loaded, stop only erases the two video areas.
    EXPECT_EQ(view_.log, (Strings{"erase FrontVideo", "erase RearVideo"}));

    loadAndPlay(front_);
    controller_->setSpeedPos(kv::kSpeedPosMax);
    controller_->applySpeed();
    // The maximum slider position is speed step 7, sent as "speed_set 6.00 2".
    EXPECT_EQ(controller_->speedStep(), 7);
    EXPECT_TRUE(commanded("speed_set 6.00 2"));
    controller_->setTimelinePos(100);
    view_.log.clear();
    controller_->stop();
    EXPECT_FALSE(controller_->loaded());
    // Stop after a changed speed brings the slider back to normal and the timeline to 0, and sends
    // "pt_step 1 1".
    EXPECT_EQ(controller_->speedPos(), kv::kNormalSpeedPos);
    EXPECT_EQ(controller_->timelinePos(), 0);
    EXPECT_TRUE(commanded("pt_step 1 1"));
    EXPECT_TRUE(view_.logged("sound 284"));
    EXPECT_TRUE(view_.logged("erase Graph"));

    // At normal speed the slider stays where it is.
    loadAndPlay(front_);
    controller_->setSpeedPos(50);
    controller_->applySpeed();
    controller_->stop();
    EXPECT_EQ(controller_->speedPos(), 50);
}

TEST_F(Controller, ClearEmptiesThePlaylistAndSilencesPlayback) {
    loadAndPlay(front_);
    controller_->add(pair(1, 8000, 4000));
    EXPECT_EQ(controller_->playlist().count(), 2);
    view_.log.clear();
    controller_->clear();
    // The clear's sound is its first request, before anything is erased.
    EXPECT_EQ(view_.log.front(), "sound 292");
    EXPECT_TRUE(controller_->playlist().empty());
    EXPECT_FALSE(controller_->loaded());
    EXPECT_TRUE(commanded("volume 0 2"));
    EXPECT_TRUE(commanded("pt_step 1 1"));
    // On an empty playlist the scroll thumb spans the whole track.
    EXPECT_EQ(controller_->scrollThumb(),
              std::make_pair(kv::PlaylistModel::kTrackTop, kv::PlaylistModel::kTrackBottom));
    // Play, previous and next do nothing on an empty playlist.
    controller_->play();
    controller_->previous();
    controller_->next();
    EXPECT_FALSE(controller_->loaded());
}

TEST_F(Controller, PlaysTheNextRecordingAfterAnEndAndFromThePanel) {
    const std::string second = pair(1, 8000, 4000);
    const std::string third = pair(2, 8000, -1);
    controller_->add(front_);
    controller_->add(second);
    controller_->playlist().select(0);
    controller_->loadSelected();
    ASSERT_TRUE(playing());

    // The end of a recording plays the next one, and the first after the last.
    controller_->playNextAfterEnd();
    EXPECT_EQ(controller_->playlist().playing(), 1);
    EXPECT_TRUE(commanded(loadCommand(second, rearOf(second))));
    // After the last entry the end wraps to the first.
    controller_->playNextAfterEnd();
    EXPECT_EQ(controller_->playlist().playing(), 0);
    EXPECT_TRUE(commanded(loadCommand(front_, rear_)));

    // The file open panel's entry joins the playlist once and plays.
    for (int i = 0; i < 2; ++i) {
        // A second play of the same panel entry keeps the count at 3.
        controller_->playFromPanel(third);
        EXPECT_EQ(controller_->playlist().count(), 3);
        EXPECT_EQ(controller_->playlist().playing(), 2);
        EXPECT_TRUE(controller_->loaded());
    }
    // The third recording has no rear file, so its path is sent as both front and rear.
    EXPECT_TRUE(commanded(loadCommand(third, third)));

    // Previous and next step from the playing entry and stop at the ends.
    controller_->next();
    EXPECT_EQ(controller_->playlist().playing(), 2);
    controller_->previous();
    EXPECT_EQ(controller_->playlist().playing(), 1);
}

TEST_F(Controller, VideoPopupsTakeTheChannelAndHandItBack) {
    // No rear recording, no rear popup.
    controller_->showVideoPopup(kv::kRearChannel);
    EXPECT_FALSE(controller_->rearInPopup());
    EXPECT_TRUE(view_.log.empty());

    // Windowed, full screen, windowed again.
    controller_->showVideoPopup(kv::kFrontChannel);
    EXPECT_TRUE(controller_->frontInPopup());
    expectArea(adapter().popupVideoRects().front, kv::kPopupVideoArea);
    EXPECT_TRUE(view_.logged("erase FrontVideo"));
    // Showing an open popup again toggles it: windowed, then full screen at the desktop's size,
    // then windowed.
    controller_->showVideoPopup(kv::kFrontChannel);
    expectArea(adapter().popupVideoRects().front,
               {0, 0, kvtest::kDesktopWidth, kvtest::kDesktopHeight});
    controller_->showVideoPopup(kv::kFrontChannel);
    expectArea(adapter().popupVideoRects().front, kv::kPopupVideoArea);
    EXPECT_EQ(view_.log,
              (Strings{"popup 1 open", "erase FrontVideo", "popup 1 full", "popup 1 windowed"}));

    // A load brings a full-screen popup back to its window.
    controller_->showVideoPopup(kv::kFrontChannel);
    view_.log.clear();
    loadAndPlay(front_);
    // The load returns the popup to its window before anything else it asks of the view.
    EXPECT_EQ(view_.log.front(), "popup 1 windowed");
    EXPECT_TRUE(controller_->frontInPopup());

    // The rear popup closes when the next recording has no rear file, and the
    // rear channel goes to its hidden place.
    controller_->showVideoPopup(kv::kRearChannel);
    EXPECT_TRUE(controller_->rearInPopup());
    loadAndPlay(pair(1, 8000, -1));
    EXPECT_TRUE(view_.logged("close RearVideoPopup"));
    EXPECT_FALSE(controller_->rearInPopup());
    expectArea(adapter().videoRects().rear, kv::kRearHiddenArea);

    // Closing the front popup hands the channel back to its main window area.
    controller_->videoPopupClosed(kv::kFrontChannel);
    EXPECT_FALSE(controller_->frontInPopup());
    expectArea(adapter().videoRects().front, kv::kFrontVideoArea);
    // A rear popup closed without a rear recording puts the channel out of sight.
    controller_->videoPopupClosed(kv::kRearChannel);
    // Handed back without a rear recording, the rear channel goes to a hidden area other than the
    // one a load uses.
    expectArea(adapter().videoRects().rear, kv::kRearHiddenHandBackArea);
}

TEST_F(Controller, CloseRoutineStopsClosesEverythingAndEndsOnce) {
    loadAndPlay(front_);
    controller_->showVideoPopup(kv::kFrontChannel);
    view_.log.clear();
    controller_->closeRoutine();
    // The order is a waiting sound, then every owned window closed, then a second waiting sound,
    // then the end. The front popup closes first, so its channel is handed back.
    EXPECT_EQ(view_.log, (Strings{"sound 284 wait", "close FrontVideoPopup", "close RearVideoPopup",
                                  "close SettingPanel", "close InfoPopup", "close MapView",
                                  "sound 293 wait", "end"}));
    EXPECT_FALSE(controller_->frontInPopup());
    EXPECT_TRUE(commanded("pt_step 1 1"));
    view_.log.clear();
    // Once the dialog has ended, a second close routine asks nothing of the view.
    controller_->closeRoutine();
    EXPECT_TRUE(view_.log.empty());
}

TEST_F(Controller, APlayerFailureNotifiesAndCloses) {
    // The failure flag is global; it is set back at the end, and only EXPECTs come before that, so
    // the reset always runs.
    kv::setPlayerFailed(true);
    controller_->playlist().add(front_);
    controller_->loadSelected();
    EXPECT_EQ(view_.lastNote, kv::kNotePlayerFailed);
    EXPECT_TRUE(view_.ended());
    kv::setPlayerFailed(false);
}

TEST_F(Controller, StopClearAndRefusedLoadsHideTheVideoWindows) {
    loadAndPlay(front_);
    EXPECT_TRUE(view_.videoShown);
    controller_->stop();
    // Stop hides the video windows; the refused load and the clear below hide them as well.
    EXPECT_FALSE(view_.videoShown);
    loadAndPlay(front_);
    EXPECT_TRUE(view_.videoShown);
    controller_->playlist().select(controller_->playlist().add(pair(1, 1024, 4000)));
    controller_->loadSelected();
    EXPECT_EQ(view_.lastNote, kv::kNoteFileNotFound);
    EXPECT_FALSE(view_.videoShown);
    loadAndPlay(front_);
    controller_->clear();
    EXPECT_FALSE(view_.videoShown);
}

TEST_F(Controller, EngineMessagesOfAnEarlierLoadAreNotCurrent) {
    loadAndPlay(front_);
    // Messages count as current only after the mark of the latest load has been reached.
    EXPECT_FALSE(controller_->engineMessageCurrent()) << "the load's mark is still queued";
    const uint64_t first = view_.marks.back();
    controller_->loadMarkReached(first);
    EXPECT_TRUE(controller_->engineMessageCurrent());

    controller_->stop();
    EXPECT_FALSE(controller_->engineMessageCurrent()) << "queued before the stop's mark";
    controller_->loadMarkReached(view_.marks.back());
    // Reaching the stop's own mark still leaves nothing current, because nothing is loaded.
    EXPECT_FALSE(controller_->engineMessageCurrent()) << "nothing is loaded";

    loadAndPlay(pair(1, 8000, 4000));
    // After a new load, reaching the older mark does not make messages current; only the newest
    // mark does.
    controller_->loadMarkReached(first);
    EXPECT_FALSE(controller_->engineMessageCurrent());
    controller_->loadMarkReached(view_.marks.back());
    EXPECT_TRUE(controller_->engineMessageCurrent());
}

TEST_F(Controller, TimelineReleaseRestoresPlayOrPause) {
    // Counts every "pause" command the module has received so far.
    auto pauses = [&] {
        const Strings sent = module_->commands();
        return std::count(sent.begin(), sent.end(), std::string("pause"));
    };
    loadAndPlay(front_);
    for (bool pausedBefore : {false, true}) {
        SCOPED_TRACE(pausedBefore);
        if (controller_->paused() != pausedBefore) {
            controller_->pauseCommand();
        }
        ASSERT_EQ(controller_->paused(), pausedBefore);
        const auto before = pauses();
        controller_->holdTimeline();
        EXPECT_TRUE(controller_->paused()) << "the picture holds while the knob moves";
        controller_->setTimelinePos(100);
        controller_->releaseTimeline();
        EXPECT_EQ(controller_->paused(), pausedBefore);
        // From play, holding and releasing each send one pause, 2 in all; from pause the picture
        // is already still and none are sent.
        EXPECT_EQ(pauses() - before, pausedBefore ? 0 : 2);
    }
    // A new load plays, whatever the state before.
    loadAndPlay(pair(1, 8000, 4000));
    EXPECT_FALSE(controller_->paused());
}

TEST_F(Controller, ARecordingThePlayerCannotOpenNotifiesAndStaysUsable) {
    controller_->playlist().add(front_);
    controller_->loadSelected();
    ASSERT_TRUE(controller_->loaded());
    // An unplayable recording notifies and unloads: video hidden, messages not current, timeline
    // back at 0. The dialog stays open.
    controller_->recordingUnplayable();
    EXPECT_EQ(view_.lastNote, kv::kNoteUnsupportedFile);
    EXPECT_FALSE(view_.ended());
    EXPECT_FALSE(controller_->loaded());
    EXPECT_FALSE(view_.videoShown);
    EXPECT_FALSE(controller_->engineMessageCurrent());
    EXPECT_EQ(controller_->timelinePos(), 0);

    // The same entry can be loaded again afterwards.
    controller_->loadSelected();
    EXPECT_TRUE(controller_->loaded());
    EXPECT_FALSE(view_.ended());
}

} // namespace
