// The main window playing generated recordings on the real player module,
// driven offscreen by mouse and keys: the video popups' hand-back, the video
// areas after stop, clear and refused loads, the timeline, double clicks and
// the wheel. Pictures are read back from what the window shows.
#include "app/ModuleInstaller.h"
#include "common/ProgramPaths.h"
#include "engine/ModuleInterface.h"
#include "platform/Clock.h"
#include "platform/ConfigStore.h"
#include "platform/Messages.h"
#include "resources/Resources.h"
#include "tests/ui/ViewerTestEnvironment.h"
#include "tools/cardgen/CardGenerator.h"
#include "ui/CKorvel_PCMgrDlg.h"
#include "ui/FileOpenPopup.h"
#include "ui/MainWindowLayout.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <unistd.h>

namespace fs = std::filesystem;
using kv::CKorvel_PCMgrDlg;

namespace {

using kv::test::scratch;
using kv::test::waitFor;

// The program closes as the user closes it (the close routine stops the
// player) before the window goes, so the next test starts with a free player.
struct CloseFirst {
    void operator()(CKorvel_PCMgrDlg* w) const {
        if (!w->ended()) {
            w->onCommand(CKorvel_PCMgrDlg::IdClose);
        }
        delete w;
    }
};
using MainWindow = std::unique_ptr<CKorvel_PCMgrDlg, CloseFirst>;

MainWindow mainModeWindow() {
    EXPECT_TRUE(kv::platform::writeConfig(QString()));
    MainWindow w(new CKorvel_PCMgrDlg);
    w->show();
    EXPECT_TRUE(waitFor([&] { return w->mainMode(); }));
    EXPECT_TRUE(w->engine() && w->engine()->moduleLoaded());
    return w;
}

// A card of `count` recordings of 30 s at 10 frames a second; `frontOnly`
// lists those without a rear file.
kv::cardgen::Card makeCard(const std::string& name, int count, std::vector<int> frontOnly = {}) {
    kv::cardgen::CardOptions o;
    o.outDir = scratch(name);
    o.normalCount = count;
    o.seconds = 30;
    o.fps = 10;
    o.width = 320;
    o.height = 240;
    o.frontOnly = std::move(frontOnly);
    return kv::cardgen::generateCard(o);
}

const QRect kFrontArea(26, 95, 474, 355);
const QRect kRearArea(520, 95, 474, 355);

// The frame number the window shows in a video area, -1 when none can be read.
int shownFrame(CKorvel_PCMgrDlg& w, const QRect& area) {
    const QImage shot = w.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    return kv::cardgen::readFrameNumberBgrx(shot.constBits(), int(shot.bytesPerLine()),
                                            shot.width(), shot.height());
}

// The pictures in the area move: two different frame numbers are read.
bool picturesMove(CKorvel_PCMgrDlg& w, const QRect& area) {
    int first = -1;
    return waitFor([&] {
        const int frame = shownFrame(w, area);
        if (frame < 0) {
            return false;
        }
        if (first < 0) {
            first = frame;
        }
        return frame != first;
    });
}

// The brightest pixel of the area as the window shows it.
int brightest(CKorvel_PCMgrDlg& w, const QRect& area) {
    const QImage shot = w.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    int most = 0;
    for (int y = 0; y < shot.height(); y += 3) {
        for (int x = 0; x < shot.width(); x += 3) {
            most = std::max(most, qGray(shot.pixel(x, y)));
        }
    }
    return most;
}

QWidget* videoWindow(CKorvel_PCMgrDlg& w, int channel) {
    return static_cast<QWidget*>(channel == kv::kFrontChannel ? w.engine()->frontVideoWindow()
                                                              : w.engine()->rearVideoWindow());
}

void play(CKorvel_PCMgrDlg& w, const fs::path& front) {
    w.controller().playFromPanel(front.string());
    ASSERT_TRUE(w.controller().loaded());
}

TEST(VideoPopups, FrontPopupClosedByEscapeOrItsButtonGivesThePictureBack) {
    const kv::cardgen::Card card = makeCard("popup", 2);
    auto w = mainModeWindow();
    play(*w, card.recordings[0].front);
    ASSERT_TRUE(picturesMove(*w, kFrontArea));
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        QWidget* front = videoWindow(*w, kv::kFrontChannel);
        ASSERT_NE(front, nullptr);
        QTest::mouseDClick(front, Qt::LeftButton, {}, QPoint(100, 100));
        ASSERT_TRUE(waitFor([&] { return w->frontPopup() && w->frontPopup()->isVisible(); }));
        ASSERT_TRUE(waitFor([&] { return front->parentWidget() == w->frontPopup(); }));
        // Escape on the main window does nothing; the popup then closes by
        // its own Escape or by its close button.
        QTest::keyClick(w.get(), Qt::Key_Escape);
        if (round % 2 == 0) {
            QTest::keyClick(w->frontPopup(), Qt::Key_Escape);
        } else {
            w->frontPopup()->closeButton()->click();
        }
        EXPECT_FALSE(w->frontPopup()->isVisible());
        ASSERT_TRUE(waitFor([&] { return front->parentWidget() == w.get(); }, 3000))
            << "the front video window stays in the closed popup";
        QCoreApplication::processEvents();
        EXPECT_EQ(front->geometry(), kFrontArea);
        ASSERT_TRUE(picturesMove(*w, kFrontArea));
    }
    // Next, stop and play: the front area plays on.
    w->onCommand(CKorvel_PCMgrDlg::IdNext);
    w->onCommand(CKorvel_PCMgrDlg::IdStop);
    w->onCommand(CKorvel_PCMgrDlg::IdPlay);
    ASSERT_TRUE(w->controller().loaded());
    EXPECT_TRUE(picturesMove(*w, kFrontArea));
}

TEST(VideoAreas, RearComesBackAfterAFrontOnlyRecordingAndStop) {
    const kv::cardgen::Card card = makeCard("rear-back", 2, {0});
    auto w = mainModeWindow();
    play(*w, card.recordings[0].front);
    ASSERT_TRUE(picturesMove(*w, kFrontArea));
    w->onCommand(CKorvel_PCMgrDlg::IdStop);
    ASSERT_TRUE(waitFor([&] { return w->engine()->current()->StateId() == 3; }))
        << "the player reports the stop";
    play(*w, card.recordings[1].front);
    EXPECT_TRUE(picturesMove(*w, kRearArea)) << "the rear area stays black";
    QWidget* rear = videoWindow(*w, kv::kRearChannel);
    ASSERT_NE(rear, nullptr);
    EXPECT_EQ(rear->geometry(), kRearArea);
    QTest::mouseDClick(rear, Qt::LeftButton, {}, QPoint(100, 100));
    ASSERT_TRUE(waitFor([&] { return w->rearPopup() && w->rearPopup()->isVisible(); }));
    EXPECT_TRUE(w->controller().rearInPopup());
}

TEST(VideoAreas, StopClearAndRefusedLoadsLeaveBothAreasBlack) {
    kv::cardgen::CardOptions o;
    o.outDir = scratch("black");
    o.normalCount = 3;
    o.seconds = 30;
    o.fps = 10;
    o.width = 320;
    o.height = 240;
    o.broken = {kv::cardgen::Broken::Front1024, kv::cardgen::Broken::NoUdat};
    const kv::cardgen::Card card = kv::cardgen::generateCard(o);
    auto w = mainModeWindow();
    struct Case {
        const char* name;
        std::function<void()> step;
    } cases[] = {
        {"stop", [&] { w->onCommand(CKorvel_PCMgrDlg::IdStop); }},
        {"clear", [&] { w->onCommand(CKorvel_PCMgrDlg::IdClearPlaylist); }},
        {"file not found",
         [&] { w->controller().playFromPanel(card.recordings[0].front.string()); }},
        {"unsupported", [&] { w->controller().playFromPanel(card.recordings[1].front.string()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play(*w, card.recordings[2].front);
        ASSERT_TRUE(picturesMove(*w, kFrontArea));
        ASSERT_TRUE(picturesMove(*w, kRearArea));
        c.step();
        EXPECT_FALSE(w->controller().loaded());
        QCoreApplication::processEvents();
        EXPECT_LT(brightest(*w, kFrontArea), 40);
        EXPECT_LT(brightest(*w, kRearArea), 40);
    }
}

TEST(Timeline, PressAndReleaseKeepThePlayOrPauseState) {
    const kv::cardgen::Card card = makeCard("timeline", 1);
    auto w = mainModeWindow();
    play(*w, card.recordings[0].front);
    ASSERT_TRUE(waitFor([&] { return w->engine()->playTime() > 0.5f; }));
    const QPoint onTrack(200, 489);
    for (bool pausedBefore : {false, true}) {
        SCOPED_TRACE(pausedBefore);
        if (w->controller().paused() != pausedBefore) {
            QTest::keyClick(w.get(), Qt::Key_Space);
        }
        ASSERT_EQ(w->controller().paused(), pausedBefore);
        QTest::mousePress(w.get(), Qt::LeftButton, {}, onTrack);
        EXPECT_TRUE(w->controller().paused()) << "the picture holds while pressed";
        QTest::mouseRelease(w.get(), Qt::LeftButton, {}, onTrack);
        EXPECT_EQ(w->controller().paused(), pausedBefore);
    }
    // Playing again, the play time moves on from the clicked place.
    QTest::keyClick(w.get(), Qt::Key_Space);
    ASSERT_FALSE(w->controller().paused());
    QTest::mouseClick(w.get(), Qt::LeftButton, {}, onTrack);
    const float target =
        w->engine()->lengthSeconds() * float(onTrack.x() - 52) / kv::kTimelineSteps;
    EXPECT_TRUE(waitFor([&] { return w->engine()->playTime() > target + 1.0f; }));
}

TEST(DoubleClicks, OnlyThePlaylistRowsTakeThem) {
    const kv::cardgen::Card card = makeCard("double", 1);
    auto w = mainModeWindow();
    play(*w, card.recordings[0].front);
    for (int i = 0; i < 20; ++i) {
        w->controller().add("/nowhere/Movie/drf0_20240315_09" + std::to_string(10 + i) + "00.mp4");
    }
    w->controller().playlist().home();
    // A double click as the window system sends it: press, release, double click, release.
    auto doubleClick = [&](QPoint at) {
        QTest::mouseClick(w.get(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w.get(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(w.get(), Qt::LeftButton, {}, at);
    };
    doubleClick(kv::layout::kArrowDown.center());
    EXPECT_EQ(w->controller().playlist().page(), 1) << "one page per click, none per double click";
    doubleClick(QPoint(200, 489));
    EXPECT_FALSE(w->controller().paused());
    EXPECT_TRUE(w->controller().loaded());
}

TEST(Wheel, SmallStepsAddUpToANotch) {
    auto w = mainModeWindow();
    const int volume = w->controller().volumePos();
    const QPoint inVolume(900, 490);
    for (int i = 0; i < 8; ++i) {
        QWheelEvent e(QPointF(inVolume), QPointF(w->mapToGlobal(inVolume)), QPoint(), QPoint(0, 15),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w.get(), &e);
    }
    ASSERT_TRUE(waitFor([&] { return w->lastWheelCount() != 0; }, 2000));
    EXPECT_EQ(w->lastWheelCount(), 1);
    EXPECT_EQ(w->controller().volumePos(), volume + 2);
}

TEST(Messages, WaitWhileANotificationShowsAndThoseOfAnEarlierLoadAreIgnored) {
    kv::cardgen::CardOptions o;
    o.outDir = scratch("messages");
    o.normalCount = 3;
    o.seconds = 30;
    o.fps = 10;
    o.width = 320;
    o.height = 240;
    o.broken = {kv::cardgen::Broken::Front1024};
    const kv::cardgen::Card card = kv::cardgen::generateCard(o);
    const std::string refused = card.recordings[0].front.string();
    const std::string first = card.recordings[1].front.string();
    const std::string second = card.recordings[2].front.string();
    auto w = mainModeWindow();
    kv::PlaybackController& c = w->controller();

    // A play request of the file open panel, queued while a refused load
    // shows its notification, plays once the notification has gone.
    w->fileOpenPanel()->setCardFolder(card.root.string() + "/");
    w->fileOpenPanel()->rebuild(false);
    const std::vector<std::string>& entries = w->fileOpenPanel()->currentEntries();
    const auto at = std::find_if(entries.begin(), entries.end(), [&](const std::string& e) {
        return fs::path(e).filename() == fs::path(first).filename();
    });
    ASSERT_NE(at, entries.end());
    kv::platform::postMessage(w.get(), kv::WM_PLAY_NEXT, uintptr_t(at - entries.begin()), 0);
    c.playFromPanel(refused);
    EXPECT_FALSE(c.loaded()) << "nothing ran inside the refused load";
    ASSERT_TRUE(waitFor([&] { return c.loaded(); }));
    EXPECT_EQ(fs::path(c.currentPath()).filename(), fs::path(first).filename());

    // The end of a recording, queued before a stop, starts nothing.
    ASSERT_TRUE(waitFor([&] { return w->engine()->current()->StateId() == 1; }));
    const int playing = c.playlist().playing();
    kv::platform::postMessage(w.get(), kv::WM_PLAY_NEXT, 0, 1);
    w->onCommand(CKorvel_PCMgrDlg::IdStop);
    QCoreApplication::processEvents();
    EXPECT_FALSE(c.loaded());
    EXPECT_EQ(c.playlist().playing(), playing);
    // The player reports the stop before the next load.
    ASSERT_TRUE(waitFor([&] { return w->engine()->current()->StateId() == 3; }));

    // Nor does one queued before a new load; one of the current load does.
    c.playFromPanel(first);
    ASSERT_TRUE(waitFor([&] { return w->engine()->current()->StateId() == 1; }))
        << "engine state " << w->engine()->current()->StateId() << " loaded " << c.loaded();
    kv::platform::postMessage(w.get(), kv::WM_PLAY_NEXT, 0, 1);
    c.playFromPanel(second);
    ASSERT_TRUE(c.loaded());
    QCoreApplication::processEvents();
    EXPECT_EQ(c.currentPath(), second);
    ASSERT_TRUE(waitFor([&] { return w->engine()->current()->StateId() == 1; }));
    kv::platform::postMessage(w.get(), kv::WM_PLAY_NEXT, 0, 1);
    QCoreApplication::processEvents();
    EXPECT_NE(c.currentPath(), second) << "the end of the playing recording moves on";
}

TEST(Skin, HoverLabelsShowWholeAndTheSelectedRowReads) {
    auto w = mainModeWindow();
    const QRect area = kv::layout::kHoverLabel;
    for (int id : {1014, 1003, 1004, 1005, 1049, 1006}) {
        QTest::mouseMove(w->button(id), QPoint(5, 5));
        QCoreApplication::processEvents();
        ASSERT_NE(w->hoverLabel(), 0) << id;
        // The text ends inside the area: nothing of it reaches the area's right edge.
        int rightmost = -1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (w->backBuffer().pixel(x, y) != w->background().pixel(x, y)) {
                    rightmost = std::max(rightmost, x);
                }
            }
        }
        EXPECT_GT(rightmost, area.left()) << id;
        EXPECT_LT(rightmost, area.right() - 1) << id << " is cut off";
    }

    // A selected row that is not the playing one shows light text on its dark fill.
    w->controller().add("/nowhere/Movie/drf0_20240315_091000.mp4");
    w->controller().add("/nowhere/Movie/drf0_20240315_092000.mp4");
    w->controller().playlist().select(1);
    w->controller().playlistMoved(false);
    QCoreApplication::processEvents();
    const QImage shot = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int light = 0;
    for (int y = 577 + 22; y < 577 + 44; ++y) {
        for (int x = 650; x < 960; ++x) {
            light += qGray(shot.pixel(x, y)) > 180;
        }
    }
    EXPECT_GT(light, 40);
}

} // namespace

int main(int argc, char** argv) {
    return kv::test::runViewerTests(argc, argv, KV_MODULE_FILE);
}
