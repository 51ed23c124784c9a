// The map view on its own: its page in the real browser, the waits, the
// connection check and the page file's folder.
#include "ui/MapViewer.h"
#include "engine/ModuleInterface.h"
#include "platform/Clock.h"
#include "platform/NetworkStatus.h"
#include "platform/WebView.h"
#include "platform/Window.h"
#include "tests/ui/map/MapTestSupport.h"
#include "ui/WebBrowser.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

using kv::MapViewer;
using kv::platform::Clock;
using kvtest::evaluate;
using kvtest::mapState;
using kvtest::waitFor;

// Stands in the main window's place as the map view's owner and keeps the
// messages it receives.
class Owner : public kv::platform::Window {
public:
    // Each message the map view sends its owner, in order of arrival. Tests compare it with an
    // exact list, so a missing, extra or repeated message fails them.
    std::vector<uint32_t> messages;
    // Records the message and reports it handled by returning 1. The tests look only at which
    // messages arrive, so the other parameters are ignored.
    intptr_t onMessage(uint32_t message, uintptr_t, intptr_t) override {
        messages.push_back(message);
        return 1;
    }
};

// Forces the connection check's answer for one scope and clears the override when destroyed. A
// test that stops early through an ASSERT still leaves the check as it found it.
struct Connected {
    explicit Connected(bool connected) { kv::platform::setNetworkConnectedOverride(connected); }
    ~Connected() { kv::platform::setNetworkConnectedOverride(std::nullopt); }
};

// Measures how long an action waited, as the change in the clock's running total. The test main
// scales waits to nothing, but the total still counts them, so a 3 s wait reads 3000 here without
// taking real time.
long long waitedDuring(const std::function<void()>& action) {
    const auto before = Clock::waitedTotal();
    action();
    return (Clock::waitedTotal() - before).count();
}

// Reads the page from the Qt resource. An empty array stands for a resource that could not be
// opened, which the first test rejects.
QByteArray pageResource() {
    QFile f(QStringLiteral(":/html/307.htm"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(MapViewer, PageLoadsFromTheResourceAndStartsAtItsPlace) {
    const QByteArray page = pageResource();
    ASSERT_FALSE(page.isEmpty());
    EXPECT_FALSE(page.contains("<script src")) << "every script is inlined";
    EXPECT_TRUE(page.contains("BSD") || page.contains("Leaflet")) << "Leaflet is inlined";

    Connected connected(true);
    Owner owner;
    MapViewer map(&owner);
    EXPECT_EQ(map.isShown(), MapViewer::kHidden);
    EXPECT_EQ(map.openMap(), 1);
    EXPECT_EQ(map.isShown(), MapViewer::kShown);
    EXPECT_TRUE(map.isVisible());
    EXPECT_EQ(map.size(), QSize(520, 470));
    // The window is centred on the 1920 x 1080 test screen: (1920 - 520) / 2 = 700 and (1080 -
    // 470) / 2 = 305.
    EXPECT_EQ(map.pos(), QPoint((1920 - 520) / 2, (1080 - 470) / 2));
    EXPECT_EQ(map.closeButton()->geometry(), QRect(465, 0, 45, 25));
    ASSERT_NE(map.browser(), nullptr);
    // The browser leaves a 5-pixel border on the left, right and bottom (5 + 510 + 5 = 520, 35 +
    // 430 + 5 = 470) and a 35-pixel strip on top for the title and the close button.
    EXPECT_EQ(map.browser()->geometry(), QRect(5, 35, 510, 430));
    // A successful open sends the owner nothing. Only the unavailable cases below send a message.
    EXPECT_TRUE(owner.messages.empty());

    // The page sits alone in a folder of this process that only its user may enter.
    const QFileInfo file(map.pagePath());
    EXPECT_EQ(file.fileName(), QStringLiteral("map.htm"));
    const QFileInfo folder(file.absolutePath());
    // The folder is one level below the temporary directory, not the directory itself.
    EXPECT_NE(QDir(folder.absoluteFilePath()), QDir(QDir::tempPath()));
    EXPECT_EQ(folder.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    // No group or other permission bit may be set on the folder, so only its owner can list it or
    // enter it.
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    QFile written(map.pagePath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The written file matches the resource byte for byte, so nothing is put into the page as it
    // is written.
    EXPECT_EQ(written.readAll(), page);

    // Scripts are evaluated only after the browser reports the page loaded, so every check below
    // waits for that first.
    ASSERT_TRUE(waitFor([&] { return map.browser()->pageLoaded(); }));
    // The page must define updateMap, the function that the calls built by updateScript run.
    EXPECT_EQ(evaluate(map.browser(), QStringLiteral("typeof updateMap")).toString(),
              QStringLiteral("function"));
    QVariantMap state = mapState(map.browser());
    // Before any fix the page starts at zoom 16, with the marker and the centre on its built-in
    // place.
    EXPECT_EQ(state.value("zoom").toInt(), 16);
    EXPECT_EQ(kvtest::pairText(state.value("marker")), QStringLiteral("37.431572,127.169215"));
    EXPECT_EQ(kvtest::pairText(state.value("center")), QStringLiteral("37.431572,127.169215"));
    // No tile can arrive here: the page says so over its plain background.
    EXPECT_TRUE(
        waitFor([&] { return mapState(map.browser()).value("tilesUnavailable").toBool(); }));
    // At least one tile request failed and none succeeded, which matches the notice that was
    // waited for.
    EXPECT_GT(mapState(map.browser()).value("tilesFailed").toInt(), 0);
    EXPECT_EQ(mapState(map.browser()).value("tilesLoaded").toInt(), 0);
}

TEST(MapViewer, FixesMoveTheMarkerWithoutChangingTheZoom) {
    // updateScript is static, so the call text can be checked without a window. A valid pair
    // passes through unchanged, sign and decimals included.
    EXPECT_EQ(MapViewer::updateScript(QStringLiteral("-33.868820"), QStringLiteral("151.209290")),
              QStringLiteral("updateMap('-33.868820','151.209290')"));
    // Nothing but a number's characters reaches the script.
    EXPECT_EQ(MapViewer::updateScript(QStringLiteral("1');alert('x"), QStringLiteral("2")),
              QStringLiteral("updateMap('1','2')"));

    Connected connected(true);
    Owner owner;
    MapViewer map(&owner);
    map.openMap();
    ASSERT_TRUE(waitFor([&] { return map.browser()->pageLoaded(); }));

    // The fix reaches the page through refreshMap. The script runs asynchronously, so the marker
    // is polled rather than read once.
    map.setPosition("-33.868820", "151.209290", "2024-03-15  21:30:05");
    map.refreshMap();
    EXPECT_EQ(map.dateTimeText(), QStringLiteral("2024-03-15  21:30:05"));
    ASSERT_TRUE(waitFor([&] {
        return kvtest::pairText(mapState(map.browser()).value("marker")) ==
               QStringLiteral("-33.868820,151.209290");
    }));
    QVariantMap state = mapState(map.browser());
    EXPECT_EQ(kvtest::pairText(state.value("center")), QStringLiteral("-33.868820,151.209290"));
    // Moving the marker also recentres the map, but the zoom stays at 16.
    EXPECT_EQ(state.value("zoom").toInt(), 16);

    // Anything that is no place on the globe leaves the map as it was.
    for (const char* call :
         {"updateMap('nan','1')", "updateMap('91','0')", "updateMap('0','-181')",
          "updateMap('','')", "updateMap('Infinity','0')", "updateMap('12abc','3')"}) {
        // Each call here is one updateMap rejects: not a number, latitude above 90, longitude
        // below -180, empty, infinite, or trailing letters. It returns false, and the marker keeps
        // the last accepted place.
        EXPECT_FALSE(evaluate(map.browser(), QString::fromLatin1(call)).toBool()) << call;
        EXPECT_EQ(kvtest::pairText(mapState(map.browser()).value("marker")),
                  QStringLiteral("-33.868820,151.209290"))
            << call;
    }
    // Empty texts are sent as 0.0.
    map.setPosition("", "", "x");
    map.refreshMap();
    EXPECT_TRUE(waitFor([&] {
        return kvtest::pairText(mapState(map.browser()).value("marker")) ==
               QStringLiteral("0.000000,0.000000");
    }));

    // The title strip shows the date and time of the fix.
    map.setPosition("1", "2", "2024-03-15  21:30:05");
    // repaint paints at once, so the back buffer already holds the new title when it is read.
    map.repaint();
    const QImage& back = map.backBuffer();
    int title = 0;
    // Counts pixels of the title colour in the strip above the browser (y 5 to 34). More than 50
    // of them means text was drawn there, not a stray pixel.
    for (int x = 90; x < 300; ++x) {
        for (int y = 5; y < 35; ++y) {
            title += back.pixel(x, y) == qRgb(150, 150, 150);
        }
    }
    EXPECT_GT(title, 50);
    // The outer corner has the frame colour, and a point just inside it has the dark fill.
    EXPECT_EQ(back.pixel(0, 0), qRgb(150, 150, 150));
    EXPECT_EQ(back.pixel(3, 3), qRgb(16, 8, 8));
}

TEST(MapViewer, WhatArrivesBeforeThePageHasLoadedIsShownWhenItHas) {
    Connected connected(true);
    Owner owner;
    MapViewer map(&owner);
    // A fix and a drive before there is any page.
    map.setPosition("37.500000", "127.250000", "2024-03-15  09:30:10");
    // There is no browser before openMap, so this fix and the route must be kept and sent once the
    // page has loaded.
    map.refreshMap();
    kv::Route route;
    route.points = {{37.45, 127.2}, {37.5, 127.25}, {37.55, 127.3}};
    route.events = {{{37.5, 127.25}, kv::kHardBraking, 4}};
    map.setRoute("/card/Movie/drf0_20240315_093000.mp4", route);
    map.openMap();
    ASSERT_TRUE(waitFor([&] { return map.browser()->pageLoaded(); }));
    // The route arrives after the load, so its point count is polled until all three points are
    // there.
    ASSERT_TRUE(waitFor([&] { return mapState(map.browser()).value("routePoints").toInt() == 3; }));
    const QVariantMap state = mapState(map.browser());
    EXPECT_EQ(kvtest::pairText(state.value("marker")), QStringLiteral("37.500000,127.250000"));
    EXPECT_EQ(state.value("events").toInt(), 1);
    EXPECT_TRUE(state.value("routeInView").toBool()) << "the first showing fits the drive";
}

TEST(MapViewer, WithoutAConnectionTheWindowShowsAndALaterOpenMakesTheMap) {
    Owner owner;
    MapViewer map(&owner);
    {
        Connected offline(false);
        int result = -1;
        // Offline, openMap returns 0 without any wait. It still shows the window and sends the
        // owner exactly one message.
        EXPECT_EQ(waitedDuring([&] { result = map.openMap(); }), 0);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(map.isShown(), MapViewer::kShown);
        EXPECT_TRUE(map.isVisible());
        EXPECT_EQ(owner.messages, std::vector<uint32_t>{kv::WM_MAP_UNAVAILABLE});
        EXPECT_EQ(map.browser(), nullptr);
        // No page file is written while offline.
        EXPECT_TRUE(map.pagePath().isEmpty());
        // Without a map the window still shows its frame, its fill and its close button.
        QApplication::processEvents();
        const QImage shot = map.grab().toImage();
        EXPECT_EQ(shot.pixel(0, 0), qRgb(150, 150, 150));
        // (260, 300) lies inside the area the browser would cover, and with no browser it shows
        // the dark fill.
        EXPECT_EQ(shot.pixel(260, 300), qRgb(16, 8, 8));
        EXPECT_TRUE(map.closeButton()->isVisible());
    }
    Connected online(true);
    // The first open that reaches the map waits 3 s for it, every later one 1 s.
    EXPECT_EQ(waitedDuring([&] { EXPECT_EQ(map.openMap(), 1); }), 3000);
    ASSERT_NE(map.browser(), nullptr);
    EXPECT_EQ(waitedDuring([&] { map.openMap(); }), 1000);
    EXPECT_EQ(waitedDuring([&] { map.openMap(); }), 1000);
    // The later opens add no message, so the owner still holds only the one from the offline open.
    EXPECT_EQ(owner.messages.size(), 1u);

    // The close button hides the window; the map stays for the next open.
    QTest::mouseClick(map.closeButton(), Qt::LeftButton);
    EXPECT_EQ(map.isShown(), MapViewer::kHidden);
    EXPECT_FALSE(map.isVisible());
    EXPECT_NE(map.browser(), nullptr);
}

// The browser engine ends the whole process when it starts as root with its
// sandbox on; the map then reports itself unavailable instead of starting it.
TEST(MapViewer, AsRootWithTheSandboxOnTheMapIsUnavailableAndTheProgramLives) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only the root user cannot run the browser's sandbox";
    }
    // Saves both variables so they can be put back after the test.
    const QByteArray disabled = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // With the sandbox switch removed and no --no-sandbox flag, a root process would run with the
    // sandbox on. webViewAvailable must then report false.
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    EXPECT_FALSE(kv::platform::webViewAvailable());
    Owner owner;
    MapViewer map(&owner);
    Connected online(true);
    // openMap then acts as it does offline: it returns 0, shows the window, sends one unavailable
    // message and creates no browser.
    EXPECT_EQ(map.openMap(), 0);
    EXPECT_EQ(map.isShown(), MapViewer::kShown);
    EXPECT_EQ(owner.messages, std::vector<uint32_t>{kv::WM_MAP_UNAVAILABLE});
    EXPECT_EQ(map.browser(), nullptr);
    // Adding --no-sandbox turns the sandbox off, and the same check then reports the view
    // available.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    EXPECT_TRUE(kv::platform::webViewAvailable());
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", disabled);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

TEST(MapViewer, WaitingBoxShowsItsTextsAndClosesItself) {
    Connected connected(true);
    Owner owner;
    MapViewer map(&owner);
    QString caption, text;
    // Looks for the box from inside its own loop, while it is up.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                caption = box->windowTitle();
                text = box->text();
            }
        }
    });
    // The 1 ms timer keeps firing inside the box's own event loop. That is how the box is seen
    // while openMap is blocked in it.
    look.start(1);
    // A small nonzero scale makes the wait take real time, long enough for the timer to catch the
    // box. The scale goes back to zero right after.
    Clock::setScale(0.05);
    map.openMap();
    Clock::setScale(0.0);
    look.stop();
    EXPECT_EQ(caption, QStringLiteral("Check Network Status"));
    EXPECT_EQ(text, QStringLiteral("Please Wait.\nChecking the network status."));
    // Once openMap has returned, no message box is left visible.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(qobject_cast<QMessageBox*>(w) && w->isVisible());
    }
}

TEST(MapViewer, TheWindowMayGoWhileItsWaitingBoxIsUp) {
    Connected connected(true);
    Owner owner;
    // The QPointer turns null when the viewer is deleted, so the test can see the deletion without
    // touching a freed object.
    QPointer<MapViewer> map = new MapViewer(&owner);
    // As the close routine would, from inside the box's loop.
    QTimer::singleShot(0, [&] { delete map.data(); });
    // openMap still returns 1 after its window is deleted during the wait, and it leaves no box
    // behind.
    EXPECT_EQ(map->openMap(), 1);
    EXPECT_TRUE(map.isNull());
    for (QWidget* w : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(qobject_cast<QMessageBox*>(w));
    }
}

TEST(MapViewer, AFailedPageWriteIsReportedAndRetried) {
    Connected connected(true);
    Owner owner;
    MapViewer map(&owner);
    // A temporary folder that is a plain file: no folder can be made in it.
    const std::filesystem::path blocked = kvtest::scratch("blocked") / "not-a-folder";
    { std::ofstream(blocked) << "x"; }
    // An unset TMPDIR is saved as a null array and a set one as its value, so the restore below
    // can tell whether to unset it or reset it.
    const QByteArray tmp = qEnvironmentVariableIsSet("TMPDIR") ? qgetenv("TMPDIR") : QByteArray();
    qputenv("TMPDIR", QByteArray::fromStdString(blocked.string()));
    // openMap still returns 1 when the page cannot be written. The failure shows only as the
    // unavailable message and an empty page path.
    EXPECT_EQ(map.openMap(), 1);
    if (tmp.isNull()) {
        qunsetenv("TMPDIR");
    } else {
        qputenv("TMPDIR", tmp);
    }
    EXPECT_EQ(owner.messages, std::vector<uint32_t>{kv::WM_MAP_UNAVAILABLE});
    EXPECT_TRUE(map.pagePath().isEmpty());

    // With TMPDIR restored, the next open writes the page and loads it without sending another
    // message.
    EXPECT_EQ(map.openMap(), 1);
    EXPECT_EQ(owner.messages.size(), 1u);
    ASSERT_FALSE(map.pagePath().isEmpty());
    EXPECT_TRUE(waitFor([&] { return map.browser()->pageLoaded(); }));
}

TEST(MapViewer, ThePageAndItsFolderGoWithTheWindow) {
    Connected connected(true);
    Owner owner;
    QString page;
    {
        MapViewer map(&owner);
        map.openMap();
        page = map.pagePath();
        ASSERT_TRUE(QFileInfo::exists(page));
        ASSERT_TRUE(waitFor([&] { return map.browser()->pageLoaded(); }));
    }
    // Destroying the viewer removes both the page file and the folder made for it.
    EXPECT_FALSE(QFileInfo::exists(page));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(page).absolutePath()));
}

} // namespace
