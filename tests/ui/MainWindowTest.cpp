// The main window driven offscreen with synthetic events; pixels are read
// back from its back buffer and from the window itself.
#include "app/CKorvel_PCMgrApp.h"
#include "app/ModuleInstaller.h"
#include "common/ProgramPaths.h"
#include "engine/EngineFlags.h"
#include "engine/ModuleInterface.h"
#include "platform/Clock.h"
#include "platform/ConfigStore.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "platform/Skin.h"
#include "platform/Sounds.h"
#include "playback/PlaylistModel.h"
#include "resources/Resources.h"
#include "telemetry/Readout.h"
#include "tests/ui/ViewerTestEnvironment.h"
#include "tools/cardgen/CardGenerator.h"
#include "ui/AlertPopupDlg.h"
#include "ui/CKorvel_PCMgrDlg.h"
#include "ui/SettingPopup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;
using kv::CKorvel_PCMgrDlg;

namespace {

using kv::test::scratch;
using kv::test::waitFor;

// Options for a small generated card in a scratch folder of its own.
kv::cardgen::CardOptions cardOptions(const std::string& name, int normal, int seconds, int fps) {
    // Only the folder, recording count, length and frame rate are set; every other generator
    // option keeps its default.
    kv::cardgen::CardOptions o;
    o.outDir = scratch(name);
    o.normalCount = normal;
    o.seconds = seconds;
    o.fps = fps;
    return o;
}

// The stored configuration the next main window starts from (empty: a first run).
void storeConfiguration(const QString& text = QString()) {
    // The ASSERT here ends only this helper, not the calling test, so the caller runs on after a
    // failed write.
    ASSERT_TRUE(kv::platform::writeConfig(text));
}

// A main window in main mode, centred on the 1920 x 1080 test screen.
std::unique_ptr<CKorvel_PCMgrDlg> mainModeWindow() {
    // An empty stored configuration is a first run, which moves from the splash to main mode once
    // shown. EXPECT rather than ASSERT lets the window be returned even if main mode never comes.
    storeConfiguration();
    auto w = std::make_unique<CKorvel_PCMgrDlg>();
    w->show();
    EXPECT_TRUE(waitFor([&] { return w->mainMode(); }));
    return w;
}

// A QColor built from a QRgb ignores its alpha, so comparisons with opaque colours depend only on
// red, green and blue.
QColor pixel(const QImage& image, int x, int y) {
    return QColor(image.pixel(x, y));
}

// One wheel step of `delta` (120 is a notch away from the user) at a point of the window.
void wheel(QWidget* w, QPoint at, int delta) {
    // The event carries an angle delta only, with no pixel delta, and its global point is mapped
    // from the window point. sendEvent delivers it at once instead of queueing it.
    QWheelEvent e(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
}

TEST(MainWindow, SplashThenCentredMainMode) {
    // Clearing the sound log first leaves only this window's sounds to search below.
    kv::platform::Sounds::clearLog();
    storeConfiguration();
    CKorvel_PCMgrDlg w;
    EXPECT_EQ(w.size(), QSize(440, 238));
    // Centred on the 1920 x 1080 screen, the 440 x 238 splash sits at (740, 421).
    EXPECT_EQ(w.pos(), QPoint((1920 - 440) / 2, (1080 - 238) / 2));
    EXPECT_TRUE(w.button(CKorvel_PCMgrDlg::IdClose)->isVisibleTo(&w));
    EXPECT_FALSE(w.button(CKorvel_PCMgrDlg::IdPlay)->isVisibleTo(&w));
    EXPECT_EQ(w.button(CKorvel_PCMgrDlg::IdClose)->pos(), QPoint(390, 0));
    w.show();
    ASSERT_TRUE(waitFor([&] { return w.mainMode(); }));
    EXPECT_EQ(w.size(), QSize(1020, 780));
    // A 1020 x 780 window centred gives ((1920 - 1020) / 2, (1080 - 780) / 2) = (450, 150), and
    // windowPlacement records the same rectangle.
    EXPECT_EQ(w.pos(), QPoint(450, 150));
    EXPECT_EQ(w.windowPlacement(), QRect(450, 150, 1020, 780));
    for (int id : {1007, 1009, 1010, 1011, 1012, 1001, 1014, 1003, 1004, 1005, 1049, 1006}) {
        EXPECT_TRUE(w.button(id)->isVisible()) << id;
    }
    EXPECT_FALSE(w.button(CKorvel_PCMgrDlg::IdPasswordOk)->isVisible());
    // The close button moves with the change of mode, away from its splash position at (390, 0).
    EXPECT_EQ(w.button(CKorvel_PCMgrDlg::IdClose)->pos(), QPoint(950, 1));
    const std::vector<int> sounds = kv::platform::Sounds::log();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 290), sounds.end());
    // The program label sits in the plate under the speedometer.
    const QImage& back = w.backBuffer();
    // Any one pixel with red and green both above 150 inside the plate area counts as drawn label
    // text.
    bool label = false;
    for (int x = 448; x < 560 && !label; ++x) {
        for (int y = 747; y < 765 && !label; ++y) {
            label = pixel(back, x, y).red() > 150 && pixel(back, x, y).green() > 150;
        }
    }
    EXPECT_TRUE(label);
}

TEST(MainWindow, PasswordStartScreen) {
    kv::cardgen::CardOptions card = cardOptions("password-card", 1, 1, 2);
    kv::cardgen::generateCard(card);
    const QString folder = QString::fromStdString(card.outDir.string()) + "/";
    struct Case {
        const char* typed;
        bool opens;
    } cases[] = {{"0042", true}, {"0043", false}, {"42", false}};
    for (const Case& c : cases) {
        // The stored configuration starts on the password screen with the card folder remembered.
        // A fresh window is made for each case, so no case sees another's state.
        storeConfiguration(QStringLiteral("2?21?0?1?0042?") + "?" + folder + "?" + folder +
                           "EventMovie/?67?");
        CKorvel_PCMgrDlg w;
        w.show();
        QTest::qWait(50);
        // After 50 ms the window must still be on the splash-sized start screen.
        EXPECT_FALSE(w.mainMode());
        EXPECT_EQ(w.size(), QSize(440, 238));
        EXPECT_EQ(w.controller().playlist().count(), 1) << "the remembered card is in the playlist";
        ASSERT_NE(w.passwordEdit(), nullptr);
        EXPECT_TRUE(w.passwordEdit()->isVisible());
        EXPECT_EQ(w.focusWidget(), w.passwordEdit());
        // Only digits, at most four of them; keys on the start screen play nothing.
        QTest::keyClicks(w.passwordEdit(), QStringLiteral("9x87654"));
        // The letter is dropped and input stops at four digits, so 9x87654 becomes 9876.
        EXPECT_EQ(w.passwordEdit()->text(), QStringLiteral("9876"));
        EXPECT_EQ(w.passwordEdit()->echoMode(), QLineEdit::Password);
        // Space on the start screen loads nothing.
        QTest::keyClick(&w, Qt::Key_Space);
        EXPECT_FALSE(w.controller().loaded());
        w.passwordEdit()->clear();
        // 42 is refused while 0042 opens, so the leading zeros count.
        QTest::keyClicks(w.passwordEdit(), QString::fromLatin1(c.typed));
        QTest::keyClick(w.passwordEdit(), Qt::Key_Return);
        // A right code opens main mode, and a wrong one ends the window.
        EXPECT_EQ(w.mainMode(), c.opens) << c.typed;
        EXPECT_EQ(w.ended(), !c.opens) << c.typed;
        EXPECT_FALSE(w.controller().loaded()) << "Enter checked the password and played nothing";
        if (c.opens) {
            EXPECT_EQ(w.size(), QSize(1020, 780));
            EXPECT_FALSE(w.passwordEdit()->isVisible());
        }
    }
}

TEST(MainWindow, HoverLabels) {
    auto w = mainModeWindow();
    struct Case {
        int button;
        int label;
        QColor colour;
    } cases[] = {{1014, 1, QColor(200, 255, 169)},
                 {1003, 2, QColor(169, 200, 255)},
                 {1006, 6, QColor(255, 200, 169)},
                 {1049, 5, QColor(169, 200, 255)}};
    // For each button, the mouse moves onto it and pending events are processed. Then the hover
    // label number and its colour in the back buffer are checked, and more than 20 matching pixels
    // in the label area count as drawn.
    for (const Case& c : cases) {
        QWidget* b = w->button(c.button);
        QTest::mouseMove(b, QPoint(5, 5));
        QCoreApplication::processEvents();
        EXPECT_EQ(w->hoverLabel(), c.label) << c.button;
        int matching = 0;
        for (int x = 580; x < 738; ++x) {
            for (int y = 52; y < 88; ++y) {
                matching += pixel(w->backBuffer(), x, y) == c.colour;
            }
        }
        EXPECT_GT(matching, 20) << c.button;
    }
    // A point away from every button clears the label. The label area must then match the
    // background image, checked on every third pixel.
    QTest::mouseMove(w.get(), QPoint(300, 300));
    QCoreApplication::processEvents();
    EXPECT_EQ(w->hoverLabel(), 0);
    for (int x = 580; x < 738; x += 3) {
        for (int y = 52; y < 88; y += 3) {
            ASSERT_EQ(w->backBuffer().pixel(x, y), w->background().pixel(x, y));
        }
    }
}

TEST(MainWindow, HeadingNeedle) {
    auto w = mainModeWindow();
    const QColor needle(251, 161, 5);
    // The cases run in order, and some depend on the one before. At 5 and 10 km/h the needle keeps
    // index 45 from the 270-degree case, and only at 10.5 km/h does it move, to index 30 for 180
    // degrees. The index rises by 15 per 90 degrees, which is 6 degrees a step.
    struct Case {
        double speed, course;
        int index;
        QPoint tip; // a point well along the needle
    } cases[] = {
        {50, 0, 0, {510, 505}},    {50, 90, 15, {538, 533}},    {50, 180, 30, {510, 561}},
        {50, 270, 45, {482, 533}}, {5, 90, 45, {482, 533}}, // slow: the needle stays
        {10, 180, 45, {482, 533}}, {10.5, 180, 30, {510, 561}},
    };
    for (const Case& c : cases) {
        w->setMotion(c.speed, c.course);
        w->repaint();
        EXPECT_EQ(w->headingIndex(), c.index) << c.speed << " " << c.course;
        // The exact needle colour must be found at a pixel well along the needle for that heading.
        EXPECT_EQ(pixel(w->backBuffer(), c.tip.x(), c.tip.y()), needle)
            << c.speed << " " << c.course;
    }
}

TEST(MainWindow, MovesKeepTheWindowOnScreen) {
    auto w = mainModeWindow();
    // The 1020 x 780 window can reach at most (900, 300) on the 1920 x 1080 screen. (1900, 1000)
    // is pulled back to that, negative coordinates go to 0, and (100, 120) is left where it is.
    struct Case {
        QPoint to, expected;
    } cases[] = {{{-100, -50}, {0, 0}},
                 {{1900, 1000}, {900, 300}},
                 {{100, 120}, {100, 120}},
                 {{950, -1}, {900, 0}}};
    for (const Case& c : cases) {
        w->move(c.to);
        QCoreApplication::processEvents();
        EXPECT_EQ(w->pos(), c.expected) << c.to.x() << "," << c.to.y();
    }
    // windowPlacement follows the last clamped position.
    EXPECT_EQ(w->windowPlacement(), QRect(900, 0, 1020, 780));
}

TEST(MainWindow, WheelNotchesCoalesceAndEscapeNeverCloses) {
    auto w = mainModeWindow();
    // Volume before the wheel, used to measure the change.
    const int volume = w->controller().volumePos();
    const QPoint inVolume(900, 490);
    for (int i = 0; i < 3; ++i) {
        wheel(w.get(), inVolume, 120);
    }
    wheel(w.get(), inVolume, 60); // a step of another size counts for nothing
    EXPECT_EQ(w->lastWheelCount(), 0) << "nothing acts before the timer";
    // The notches are gathered until a timer acts on them, and waitFor gives it up to 2000 ms.
    ASSERT_TRUE(waitFor([&] { return w->lastWheelCount() != 0; }, 2000));
    EXPECT_EQ(w->lastWheelCount(), 3);
    EXPECT_EQ(w->lastWheelPos(), inVolume);
    // Three notches raise the volume by 6, two per notch.
    EXPECT_EQ(w->controller().volumePos(), volume + 6);

    // Escape neither ends nor hides the main window.
    QTest::keyClick(w.get(), Qt::Key_Escape);
    QTest::qWait(20);
    EXPECT_FALSE(w->ended());
    EXPECT_TRUE(w->isVisible());
    w->close(); // a close request from the window system is ignored too
    EXPECT_TRUE(w->isVisible());
}

// Average colour of a rectangle of a picture.
QColor average(const QImage& image, const QRect& r) {
    // Samples every second pixel in each direction, including the right and bottom edges, and
    // averages with integer division.
    long red = 0, green = 0, blue = 0, n = 0;
    for (int y = r.top(); y <= r.bottom(); y += 2) {
        for (int x = r.left(); x <= r.right(); x += 2) {
            const QRgb p = image.pixel(x, y);
            red += qRed(p);
            green += qGreen(p);
            blue += qBlue(p);
            ++n;
        }
    }
    return QColor(int(red / n), int(green / n), int(blue / n));
}

TEST(MainWindow, PlaysAGeneratedPairInItsVideoAreasAndStopsOnClose) {
    kv::cardgen::CardOptions o = cardOptions("play-card", 1, 8, 10);
    const kv::cardgen::Card card = kv::cardgen::generateCard(o);

    auto w = mainModeWindow();
    ASSERT_NE(w->engine(), nullptr);
    // The playback module must have loaded; the failure message names the file that was looked
    // for.
    ASSERT_TRUE(w->engine()->moduleLoaded()) << "module at " << kv::paths::moduleFile().string();
    w->controller().add(card.recordings[0].front.string());
    w->controller().loadSelected();
    ASSERT_TRUE(w->controller().loaded());
    // Waits for the current engine state id to become 1, then for more than a second of play time,
    // before reading frames.
    ASSERT_TRUE(waitFor([&] { return w->engine()->current()->StateId() == 1; }));
    ASSERT_TRUE(waitFor([&] { return w->engine()->playTime() > 1.0f; }));

    // Read both channels back from what the window shows.
    int frontFrame = -1, rearFrame = -1;
    QImage shot;
    ASSERT_TRUE(waitFor([&] {
        // Format_RGB32 stores each pixel as B, G, R, X bytes on a little-endian machine, the
        // layout readFrameNumberBgrx reads. The two copies are the front and rear video areas of
        // the grabbed window.
        shot = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage front = shot.copy(26, 95, 474, 355);
        const QImage rear = shot.copy(520, 95, 474, 355);
        frontFrame = kv::cardgen::readFrameNumberBgrx(front.constBits(), int(front.bytesPerLine()),
                                                      front.width(), front.height());
        rearFrame = kv::cardgen::readFrameNumberBgrx(rear.constBits(), int(rear.bytesPerLine()),
                                                     rear.width(), rear.height());
        // Both channels must be past frame 5 before the grab is kept.
        return frontFrame > 5 && rearFrame > 5;
    }));
    EXPECT_LE(std::abs(frontFrame - rearFrame), 2) << "both channels in step";
    const QColor front = average(shot, QRect(40, 110, 440, 120));
    const QColor rear = average(shot, QRect(540, 110, 440, 280));
    EXPECT_GT(front.blue(), front.red() + 30) << "front sky is blue";
    EXPECT_GT(rear.red(), rear.blue() + 30) << "rear is orange and red";

    // Closing through the command path ends and hides the window.
    w->onCommand(CKorvel_PCMgrDlg::IdClose);
    EXPECT_TRUE(w->ended());
    EXPECT_FALSE(w->isVisible());
    // The engine was told to stop before the window ended.
    EXPECT_TRUE(waitFor([&] { return w->engine()->current()->StateId() != 1; }));
    // The last sound played must be id 293.
    const std::vector<int> sounds = kv::platform::Sounds::log();
    EXPECT_EQ(sounds.back(), 293);
}

// Same picture as a skin digit at a place of the back buffer.
bool digitAt(CKorvel_PCMgrDlg& w, int x, int digit) {
    // Compares the back buffer at row 659, over the size of the skin's bitmap for that digit, with
    // the bitmap itself. A bitmap that fails to load gives false.
    const QImage d = kv::platform::bitmap(kv::kFirstDigitBitmap + digit);
    return !d.isNull() && w.backBuffer().copy(x, 659, d.width(), d.height()) == d;
}

TEST(MainWindow, CardToPlayingTelemetry) {
    // Two normal recordings and one event recording, each four seconds long, with two samples a
    // second.
    kv::cardgen::CardOptions o = cardOptions("telemetry-card", 2, 4, 10);
    o.eventCount = 1;
    o.samplesPerSecond = 2;
    o.start = "20240315_235958"; // the drive crosses midnight UTC
    const kv::cardgen::Card card = kv::cardgen::generateCard(o);

    auto w = mainModeWindow();
    w->fileOpenPanel()->setCardFolder(o.outDir.string());
    w->fileOpenPanel()->rebuild(true);
    // The playlist holds the recordings in time order, event recording included.
    ASSERT_EQ(w->controller().playlist().count(), 3);
    // Entries must match the generator's recording order, which is the time order the playlist
    // keeps.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(w->controller().playlist().entry(i), card.recordings[size_t(i)].front.string());
    }

    w->controller().loadSelected();
    ASSERT_TRUE(w->controller().loaded());
    // Follow the drive through every recording and back to the first.
    std::vector<int> playedOrder{w->controller().playlist().playing()};
    // Counts the samples checked, and the fixes whose display was checked.
    int checkedSamples = 0, checkedFixes = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            const int playing = w->controller().playlist().playing();
            // Each change of the playing entry is added once, which traces the order playback
            // moves through the playlist.
            if (playing != playedOrder.back()) {
                playedOrder.push_back(playing);
            }
            const int64_t index = w->controller().lastSample();
            const auto& samples = card.recordings[size_t(playing)].samples;
            // A sample is checked only when its index falls inside the playing recording's samples
            // and something is loaded.
            if (index >= 0 && size_t(index) < samples.size() && w->controller().loaded()) {
                const kv::cardgen::Sample& s = samples[size_t(index)];
                const kv::RmcValues& v = w->rmc();
                // A fix is compared only when the shown RMC values are valid and their latitude
                // matches the generated sample. So a display still showing an earlier sample is
                // skipped rather than failed.
                if (s.fix && v.status == 'A' && std::fabs(v.latitude - s.latitude) < 1e-5) {
                    EXPECT_NEAR(v.longitude, s.longitude, 1e-5);
                    EXPECT_NEAR(v.speed, s.speedKmh, 1e-6);
                    // The three speed digits must be drawn at x 472, 498 and 525 of the back
                    // buffer.
                    const std::array<int, 3> digits = kv::speedDigits(v.speed);
                    EXPECT_TRUE(digitAt(*w, 472, digits[0]) && digitAt(*w, 498, digits[1]) &&
                                digitAt(*w, 525, digits[2]))
                        << "speed " << v.speed << " playing " << playing << " sample " << index;
                    ++checkedFixes;
                }
                ++checkedSamples;
            }
            // Four played entries mean playback went through all three recordings and back to the
            // first. The wait allows up to 60 s.
            return playedOrder.size() >= 4;
        },
        60000));
    EXPECT_EQ(playedOrder, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_GT(checkedFixes, 3);
    // Local time at zone index 21 (UTC + 9) of a drive that started at 23:59:58 UTC.
    EXPECT_EQ(w->rmc().year, 2024);
    // Zone index 21 adds nine hours, which moves the UTC evening of the 15th into the morning of
    // the 16th.
    EXPECT_EQ(w->rmc().month, 3);
    EXPECT_EQ(w->rmc().day, 16);
    EXPECT_EQ(w->rmc().hour, 9);

    // The G graph: the newest point of each series is drawn in its colour.
    const kv::GHistory& g = w->controller().gHistory();
    // The G history must hold at least three points.
    ASSERT_GT(g.count(), 2);
    const QImage back = w->backBuffer();
    const QColor series[3] = {QColor(255, 0, 110), QColor(135, 255, 0), QColor(0, 255, 255)};
    // For each axis, the newest point of its series must have that series' colour, either at the
    // point or at one of its eight neighbours.
    for (int a = 0; a < 3; ++a) {
        const kv::GPoint p = g.point(kv::GAxis(a), g.count() - 1);
        bool found = false;
        for (int dx = -1; dx <= 1 && !found; ++dx) {
            for (int dy = -1; dy <= 1 && !found; ++dy) {
                found = pixel(back, p.x + dx, p.y + dy) == series[a];
            }
        }
        EXPECT_TRUE(found) << "axis " << a << " at " << p.x << "," << p.y;
    }
    // The timeline moved with the play time.
    EXPECT_TRUE(waitFor([&] { return w->controller().timelinePos() > 0; }));
    // Stopping unloads the recording, resets the timeline and clears the G history.
    w->controller().stop();
    EXPECT_FALSE(w->controller().loaded());
    EXPECT_EQ(w->controller().timelinePos(), 0);
    EXPECT_EQ(w->controller().gHistory().count(), 0);
}

TEST(Playlist, PagesKeysWheelAndRows) {
    auto w = mainModeWindow();
    // Nine distinct file names are added; adding the first again is a duplicate and leaves nine
    // entries.
    for (int i = 0; i < 9; ++i) {
        w->controller().add("/card/Movie/drf0_2010042" + std::to_string(i) + "_120000.mp4");
    }
    w->controller().add("/card/Movie/drf0_20100420_120000.mp4"); // already there
    const kv::PlaylistModel& list = w->controller().playlist();
    EXPECT_EQ(list.count(), 9);
    // Nine entries over two pages: eight on the first and one on the second, as rowsOnPage
    // confirms below.
    EXPECT_EQ(list.pageCount(), 2);

    // Each key acts on the state the previous key left. Down at the last entry and Up at the first
    // change nothing, and moving between entries 7 and 8 changes the page.
    struct Step {
        Qt::Key key;
        int selected, page;
    } steps[] = {{Qt::Key_End, 8, 1},  {Qt::Key_Up, 7, 0},     {Qt::Key_Down, 8, 1},
                 {Qt::Key_Down, 8, 1}, {Qt::Key_PageUp, 0, 0}, {Qt::Key_PageDown, 8, 1},
                 {Qt::Key_Home, 0, 0}, {Qt::Key_Up, 0, 0}};
    for (const Step& s : steps) {
        QTest::keyClick(w.get(), s.key);
        EXPECT_EQ(list.selected(), s.selected) << s.key;
        EXPECT_EQ(list.page(), s.page) << s.key;
    }
    // The second page shows one row; a click on it selects entry 8.
    QTest::keyClick(w.get(), Qt::Key_End);
    EXPECT_EQ(list.rowsOnPage(), 1);
    QTest::keyClick(w.get(), Qt::Key_Home);
    QTest::keyClick(w.get(), Qt::Key_PageDown);
    // On the second page, a click on its one row selects entry 8. The repaint then fills that row
    // with the colour checked below.
    QTest::mouseClick(w.get(), Qt::LeftButton, Qt::NoModifier, QPoint(700, 580));
    EXPECT_EQ(list.selected(), 8);
    w->repaint();
    EXPECT_EQ(pixel(w->backBuffer(), 620, 597), QColor(64, 100, 64)) << "selected row filled";
    // Below the last row and on the header nothing is selected.
    QTest::mouseClick(w.get(), Qt::LeftButton, Qt::NoModifier, QPoint(700, 605));
    // A click below the last row and a click on the header both leave the selection at 8.
    QTest::mouseClick(w.get(), Qt::LeftButton, Qt::NoModifier, QPoint(700, 560));
    EXPECT_EQ(list.selected(), 8);

    // Two wheel notches towards the user move the selection down by two, once.
    QTest::keyClick(w.get(), Qt::Key_Home);
    for (int i = 0; i < 2; ++i) {
        wheel(w.get(), QPoint(700, 600), -120);
    }
    // Negative deltas move the selection down. The two notches act once, counted as -2, after the
    // timer.
    ASSERT_TRUE(waitFor([&] { return w->lastWheelCount() == -2; }, 2000));
    EXPECT_EQ(list.selected(), 2);

    // Clearing empties it; keys then keep the selection at 0.
    w->onCommand(CKorvel_PCMgrDlg::IdClearPlaylist);
    EXPECT_EQ(list.count(), 0);
    // With an empty list, End and Down keep the selection at 0.
    QTest::keyClick(w.get(), Qt::Key_End);
    QTest::keyClick(w.get(), Qt::Key_Down);
    EXPECT_EQ(list.selected(), 0);
}

TEST(Playlist, SlidersTimesAndPlayNextFromThePanel) {
    kv::cardgen::CardOptions o = cardOptions("slider-card", 1, 45, 2);
    const kv::cardgen::Card card = kv::cardgen::generateCard(o);

    auto w = mainModeWindow();
    w->fileOpenPanel()->setCardFolder(o.outDir.string());
    w->fileOpenPanel()->rebuild(false);
    // The panel asks to play its entry 0: it joins the playlist once and plays.
    kv::platform::sendMessage(w.get(), kv::WM_PLAY_NEXT, 0, 0);
    // Loading happens within the message call itself, so loaded() is checked straight after it.
    ASSERT_TRUE(w->controller().loaded());
    ASSERT_TRUE(waitFor([&] { return w->engine()->current()->StateId() == 1; }));
    kv::platform::sendMessage(w.get(), kv::WM_PLAY_NEXT, 0, 0);
    EXPECT_EQ(w->controller().playlist().count(), 1);
    ASSERT_TRUE(w->controller().loaded());
    ASSERT_TRUE(waitFor([&] { return w->engine()->lengthSeconds() > 0; }));
    EXPECT_EQ(w->engine()->lengthSeconds(), 45);
    // timelineTexts gives 00:46 as its second text for a length of 45 seconds.
    EXPECT_EQ(kv::timelineTexts(true, 0, w->engine()->lengthSeconds()).second, "00:46");

    // Speed track: positions between the ranges change nothing. (Each click
    // lands beside the knob of the one before, which would start a drag.)
    struct Case {
        int speedPos, step;
    } cases[] = {{9, 4}, {30, 3}, {73, 3}, {41, 3}, {60, 5}, {89, 5}, {0, 1}, {98, 7}};
    // Each click on the speed track at x 645 plus the position sets that position and the step
    // listed with it.
    for (const Case& c : cases) {
        QTest::mouseClick(w.get(), Qt::LeftButton, Qt::NoModifier, QPoint(645 + c.speedPos, 490));
        EXPECT_EQ(w->controller().speedPos(), c.speedPos);
        EXPECT_EQ(w->controller().speedStep(), c.step) << c.speedPos;
    }
    // A stop with a speed other than normal puts the slider back to 48.
    w->controller().stop();
    // The last case left step 7, so stop puts the slider back to 48.
    EXPECT_EQ(w->controller().speedPos(), 48);
    // The volume follows the track without a loaded recording as well.
    QTest::mouseClick(w.get(), Qt::LeftButton, Qt::NoModifier, QPoint(833 + 100, 490));
    // A click at x 933 on the volume track gives volume 100 with nothing loaded.
    EXPECT_EQ(w->controller().volumePos(), 100);
}

TEST(MainWindow, VideoPopupsShowToggleFullScreenAndHandBack) {
    auto w = mainModeWindow();
    // With the rear marked absent, a popup message with argument 2 creates nothing.
    kv::setRearPresent(false);
    kv::platform::sendMessage(w.get(), kv::WM_VIDEO_POPUP, 2, 0);
    EXPECT_EQ(w->rearPopup(), nullptr) << "no rear recording, no rear popup";

    const QRect placement = w->windowPlacement();
    // Argument 1 opens the front popup at 650 x 520, placed 145 left of and 66 above the main
    // window's position, with a 640-wide video area.
    kv::platform::sendMessage(w.get(), kv::WM_VIDEO_POPUP, 1, 0);
    ASSERT_NE(w->frontPopup(), nullptr);
    kv::VideoPopup* popup = w->frontPopup();
    EXPECT_TRUE(w->controller().frontInPopup());
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->geometry(), QRect(placement.x() - 145, placement.y() - 66, 650, 520));
    EXPECT_EQ(w->engine()->popupVideoRects().front.width, 640);

    // Each further message with argument 1 toggles the popup between the full 1920 x 1080 screen
    // and its windowed place, and the video width follows.
    struct Step {
        QRect geometry;
        int16_t videoWidth;
    } steps[] = {{QRect(0, 0, 1920, 1080), 1920},
                 {QRect(placement.x() - 145, placement.y() - 66, 650, 520), 640},
                 {QRect(0, 0, 1920, 1080), 1920}};
    for (const Step& s : steps) {
        kv::platform::sendMessage(w.get(), kv::WM_VIDEO_POPUP, 1, 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(popup->geometry(), s.geometry);
        EXPECT_EQ(w->engine()->popupVideoRects().front.width, s.videoWidth);
    }
    // Closing hands the picture back to the main window's front area.
    popup->closeCommand();
    // After the close, the engine's front rectangle is back at x 26 with width 474, the same area
    // the play test grabs.
    EXPECT_FALSE(w->controller().frontInPopup());
    EXPECT_FALSE(popup->isVisible());
    const kv::VideoRectTable rects = w->engine()->videoRects();
    EXPECT_EQ(rects.front.x, 26);
    EXPECT_EQ(rects.front.width, 474);
    // Opened again, it is windowed beside the main window.
    kv::platform::sendMessage(w.get(), kv::WM_VIDEO_POPUP, 1, 0);
    // Opened again, it comes back windowed at 650 x 520, although the last toggle left it full
    // screen.
    EXPECT_EQ(popup->size(), QSize(650, 520));
}

TEST(MainWindow, BrokenRecordingsShowANotificationAndPlaybackGoesOn) {
    kv::cardgen::CardOptions o = cardOptions("broken-card", 4, 2, 5);
    // The three broken kinds land on recordings 0 to 2, which leaves recording 3 playable.
    o.broken = {kv::cardgen::Broken::Front1024, kv::cardgen::Broken::NoUdat,
                kv::cardgen::Broken::Truncated};
    const kv::cardgen::Card card = kv::cardgen::generateCard(o);
    auto w = mainModeWindow();
    // The notification code expected for each broken recording.
    struct Case {
        size_t recording;
        int notification;
    } cases[] = {{0, 8}, {1, 12}, {2, 12}};
    for (const Case& c : cases) {
        // One recording is added per case, in order, so its playlist index equals its recording
        // number and select can use c.recording.
        w->controller().add(card.recordings[c.recording].front.string());
        w->controller().playlist().select(int(c.recording));
        w->controller().loadSelected();
        // A refused recording stays unloaded and shows its notification without ending the window.
        EXPECT_FALSE(w->controller().loaded()) << c.recording;
        ASSERT_NE(w->settingPanel()->notificationPopup(), nullptr);
        EXPECT_EQ(w->settingPanel()->notificationPopup()->code(), c.notification) << c.recording;
        EXPECT_FALSE(w->ended());
    }
    // A sound recording after them still plays.
    w->controller().add(card.recordings[3].front.string());
    w->controller().playlist().select(3);
    w->controller().loadSelected();
    EXPECT_TRUE(w->controller().loaded());
    EXPECT_TRUE(waitFor([&] { return w->engine()->current()->StateId() == 1; }));
}

// A recording whose checks pass but which the player cannot open (its movie
// box is damaged) shows notification 12; the viewer stays and plays on.
TEST(MainWindow, ARecordingThePlayerCannotOpenLeavesTheViewerUsable) {
    kv::cardgen::CardOptions o = cardOptions("unplayable-card", 2, 2, 5);
    const kv::cardgen::Card card = kv::cardgen::generateCard(o);
    const std::string damaged = card.recordings[0].front.string();
    {
        // Opening for both reading and writing changes the file in place without truncating it.
        std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
        // The whole file is read into memory to find the first occurrence of moov.
        const std::string bytes((std::istreambuf_iterator<char>(file)), {});
        const size_t moov = bytes.find("moov");
        ASSERT_NE(moov, std::string::npos);
        // The four bytes of that first moov are overwritten with junk. The closing brace destroys
        // the stream, which writes them out.
        file.seekp(std::streamoff(moov));
        file.write("junk", 4);
    }
    auto w = mainModeWindow();
    w->controller().add(damaged);
    w->controller().loadSelected();
    // Notification 12 appears only once the player tries the file, so the test waits for it.
    ASSERT_TRUE(waitFor([&] {
        return w->settingPanel()->notificationPopup() != nullptr &&
               w->settingPanel()->notificationPopup()->code() == 12;
    }));
    EXPECT_FALSE(w->controller().loaded());
    EXPECT_FALSE(w->ended());
    // The failure must not be recorded as a general player failure.
    EXPECT_FALSE(kv::playerFailed());

    // The next good recording still loads and plays.
    w->controller().add(card.recordings[1].front.string());
    w->controller().playlist().select(1);
    w->controller().loadSelected();
    EXPECT_TRUE(w->controller().loaded());
    EXPECT_TRUE(waitFor([&] { return w->engine()->current()->StateId() == 1; }));
    EXPECT_FALSE(w->ended());
}

TEST(MainWindow, ConfigurationSurvivesARestart) {
    kv::cardgen::CardOptions o = cardOptions("remembered-card", 2, 1, 2);
    o.eventCount = 1;
    kv::cardgen::generateCard(o);
    const QString card = QString::fromStdString(o.outDir.string()) + "/";
    {
        // A first run: the defaults, and the card chosen by the user.
        storeConfiguration();
        CKorvel_PCMgrDlg w;
        // A first run starts from volume 67, time zone index 21 and sensitivity level 2.
        EXPECT_EQ(w.controller().volumePos(), 67);
        EXPECT_EQ(w.settingPanel()->getRecord().timeZoneIndex, 21);
        EXPECT_EQ(w.settingPanel()->getRecord().sensitivityLevel, 2);
        // The folders are set on the panel. Leaving the scope destroys the window, and the stored
        // configuration is read back after that.
        w.fileOpenPanel()->setCardFolder(card.toStdString());
        w.fileOpenPanel()->setEventFolder((card + "EventMovie/").toStdString());
    }
    const QString saved = kv::platform::readConfig();
    // Fields are separated by ?, and the two folders and volume 67 appear in the stored text.
    EXPECT_TRUE(
        saved.startsWith(QStringLiteral("2?21?0?0???") + card + "?" + card + "EventMovie/?67?"))
        << saved.toStdString();
    EXPECT_TRUE(saved.endsWith(QStringLiteral("??")));
    {
        // The next start scans the remembered card into the playlist.
        CKorvel_PCMgrDlg w;
        // The remembered card holds two normal recordings and one event recording.
        EXPECT_EQ(w.controller().playlist().count(), 3);
        EXPECT_EQ(w.fileOpenPanel()->cardFolder(), card.toStdString());
    }
    // Stored values out of range come back as the defaults say.
    storeConfiguration(QStringLiteral("9?3?2?0???") + card + "?" + card + "EventMovie/?200?");
    {
        // The 200 in the volume position falls back to 67, and the other stored values come back
        // as checked below.
        CKorvel_PCMgrDlg w;
        EXPECT_EQ(w.controller().volumePos(), 67);
        EXPECT_EQ(w.settingPanel()->getRecord().sensitivityLevel, 5);
        EXPECT_EQ(w.settingPanel()->getRecord().timeZoneIndex, 3);
        EXPECT_EQ(w.speedUnit(), 2);
    }
}

TEST(ModuleInstallation, MissingDifferentCurrentAndUnwritable) {
    const fs::path dir = scratch("install");
    const QString path = QString::fromStdString((dir / "sub" / "vidplay2.so").string());
    // The literal is split after \x7f so the following E is not read as another hex digit of the
    // escape.
    const QByteArray module("\x7f"
                            "ELF module bytes",
                            20);
    EXPECT_EQ(kv::installModule(module, path), kv::InstallResult::Written);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), module);
    f.close();
    // Installing the same bytes again reports AlreadyCurrent.
    EXPECT_EQ(kv::installModule(module, path), kv::InstallResult::AlreadyCurrent);
    // An empty or stale file left by an earlier run is replaced.
    for (const QByteArray& stale : {QByteArray(), QByteArray("old module")}) {
        // Each stale content is written over the module before the next install.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(stale);
        f.close();
        EXPECT_EQ(kv::installModule(module, path), kv::InstallResult::Written);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), module);
        f.close();
    }
    // The install goes through the program's atomic writer: a temporary left by
    // a writer that died is cleared away, and a finished install leaves none.
    QFile stale(QString::fromStdString((dir / "sub" / ".vidplay2.so.999999999.0.tmp").string()));
    // A leftover temporary file beside the module, named the way the writer names its temporaries.
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("half a module");
    stale.close();
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("older module");
    f.close();
    EXPECT_EQ(kv::installModule(module, path), kv::InstallResult::Written);
    // Only the module remains in the folder: the leftover temporary is gone and no new one was
    // left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "sub"), fs::directory_iterator()), 1);
    // A folder that cannot be made (a file stands in its place).
    QFile blocker(QString::fromStdString((dir / "blocked").string()));
    // A plain file named blocked stands where the folder would need to be made.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(
        kv::installModule(module, QString::fromStdString((dir / "blocked" / "m.so").string())),
        kv::InstallResult::CannotWrite);
}

// Every message box shown while the hook is set adds its caption and then its text, so one box
// adds two entries.
QStringList g_boxes;
void recordBox(const QString& caption, const QString& text) {
    g_boxes << caption << text;
}

TEST(ModuleInstallation, UnwritableLocationEndsStartUpWithOneMessageBox) {
    const fs::path dir = scratch("no-data-home");
    // The variable's old value is kept so it can be put back afterwards.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    QFile blocker(QString::fromStdString((dir / "file").string()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Pointing XDG_DATA_HOME at a regular file leaves no folder where the module could be created.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((dir / "file").string()));
    g_boxes.clear();
    kv::platform::setMessageBoxHook(recordBox);
    kv::CKorvel_PCMgrApp app;
    // Start-up must fail because the module cannot be written.
    EXPECT_FALSE(app.InitInstance());
    kv::platform::setMessageBoxHook(nullptr);
    // The hook is cleared and the variable restored before the assertions, so a failing check does
    // not leave them changed.
    qputenv("XDG_DATA_HOME", saved);
    // Two entries means exactly one message box.
    ASSERT_EQ(g_boxes.size(), 2);
    EXPECT_EQ(g_boxes[0], QStringLiteral("Can not create the module"));
    EXPECT_EQ(g_boxes[1], QStringLiteral("Can not create a module for execution.\nPlease run as "
                                         "Administrator.\n[Click Right Mouse Button -> Run the "
                                         "Administrator]"));
    // No main window may be visible after the failed start-up.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(top->isVisible() && qobject_cast<CKorvel_PCMgrDlg*>(top));
    }
}

} // namespace

// Every test runs through runViewerTests, which is given the module file path.
int main(int argc, char** argv) {
    return kv::test::runViewerTests(argc, argv, KV_MODULE_FILE);
}
