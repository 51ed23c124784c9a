// The map view as the user reaches it: the main window's map button, a
// generated recording playing, and the close routine.
#include "platform/ConfigStore.h"
#include "platform/NetworkStatus.h"
#include "telemetry/Readout.h"
#include "tests/ui/map/MapTestSupport.h"
#include "tools/cardgen/CardGenerator.h"
#include "ui/AlertPopupDlg.h"
#include "ui/CKorvel_PCMgrDlg.h"
#include "ui/MapViewer.h"
#include "ui/SettingPopup.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using kv::CKorvel_PCMgrDlg;
using kv::MapViewer;
using kvtest::mapState;
using kvtest::waitFor;

int lastNotification(const CKorvel_PCMgrDlg& w) {
    const kv::AlertPopupDlg* popup = w.settingPanel()->notificationPopup();
    return popup ? popup->code() : 0;
}

TEST(MapInTheMainWindow, FollowsThePlayingRecordingAndGoesWithTheWindow) {
    kv::cardgen::CardOptions o;
    o.outDir = kvtest::scratch("card");
    o.normalCount = 1;
    o.eventCount = 1;
    o.seconds = 6;
    o.fps = 10;
    o.samplesPerSecond = 2;
    const kv::cardgen::Card card = kv::cardgen::generateCard(o);
    const kv::cardgen::Recording* recording = nullptr;
    for (const kv::cardgen::Recording& r : card.recordings) {
        if (r.event) {
            recording = &r;
        }
    }
    ASSERT_NE(recording, nullptr);
    int fixes = 0;
    for (const kv::cardgen::Sample& s : recording->samples) {
        fixes += s.fix;
    }
    ASSERT_GT(fixes, 3);

    ASSERT_TRUE(kv::platform::writeConfig(QString()));
    CKorvel_PCMgrDlg w;
    w.show();
    ASSERT_TRUE(waitFor([&] { return w.mainMode(); }));

    // Nothing loaded: the map is refused.
    w.button(CKorvel_PCMgrDlg::IdMap)->click();
    EXPECT_EQ(lastNotification(w), 6);
    EXPECT_EQ(w.mapViewer(), nullptr);

    w.controller().add(recording->front.string());
    w.controller().loadSelected();
    ASSERT_TRUE(w.controller().loaded());

    // No connection: the window shows, notification 4 follows, no browser.
    kv::platform::setNetworkConnectedOverride(false);
    w.button(CKorvel_PCMgrDlg::IdMap)->click();
    ASSERT_NE(w.mapViewer(), nullptr);
    MapViewer* map = w.mapViewer();
    EXPECT_EQ(lastNotification(w), 4);
    EXPECT_EQ(map->isShown(), MapViewer::kShown);
    EXPECT_EQ(map->browser(), nullptr);

    // With a connection the next press makes the map.
    kv::platform::setNetworkConnectedOverride(true);
    w.button(CKorvel_PCMgrDlg::IdMap)->click();
    EXPECT_EQ(w.mapViewer(), map);
    ASSERT_NE(map->browser(), nullptr);
    ASSERT_TRUE(waitFor([&] { return map->browser()->pageLoaded(); }));

    // Let the drive run to its last fixes, then hold it.
    ASSERT_TRUE(waitFor([&] {
        return w.controller().lastSample() >= int64_t(recording->samples.size()) - 2 &&
               w.rmc().status == 'A';
    }));
    w.button(CKorvel_PCMgrDlg::IdPause)->click();
    const QString readout = QString::fromStdString(kv::coordinateText(w.rmc().latitude) + "," +
                                                   kv::coordinateText(w.rmc().longitude));
    EXPECT_TRUE(waitFor([&] {
        return kvtest::pairText(mapState(map->browser()).value("marker")) ==
               QString::fromStdString(kv::coordinateText(w.rmc().latitude) + "," +
                                      kv::coordinateText(w.rmc().longitude));
    })) << readout.toStdString()
        << " on the map: "
        << kvtest::pairText(mapState(map->browser()).value("marker")).toStdString();
    EXPECT_EQ(map->latitudeText().toStdString(), kv::coordinateText(w.rmc().latitude));
    // The title keeps the time of the last fix that moved (the car stands at the end).
    EXPECT_EQ(map->dateTimeText().toStdString().substr(0, 10),
              kv::mapDateTimeText(w.rmc()).substr(0, 10));
    const QVariantMap state = mapState(map->browser());
    EXPECT_EQ(state.value("routePoints").toInt(), fixes);
    EXPECT_EQ(state.value("events").toInt(), 2) << "the event recording's start and its spike";

    // The close routine takes the map view and its page with it.
    const QString page = map->pagePath();
    ASSERT_TRUE(QFileInfo::exists(page));
    w.onCommand(CKorvel_PCMgrDlg::IdClose);
    EXPECT_TRUE(w.ended());
    EXPECT_EQ(w.mapViewer(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(page));
    kv::platform::setNetworkConnectedOverride(std::nullopt);
}

} // namespace
