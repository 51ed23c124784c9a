// The settings panel's shell: the notification popup it owns, the page
// state, and the record the main window reads.
#include "ui/SettingPopup.h"
#include "platform/Clock.h"
#include "platform/Sounds.h"
#include "tests/ui/popups/PopupTestSupport.h"
#include "ui/AlertPopupDlg.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// The panel starts hidden under the main window, with no popup yet. The popup is made on the first
// notification, parented to the panel and reused for the next one. Each show waits its full 2500
// ms, 5000 in all, and logs 287 and then that code's own sound.
TEST(SettingPopupTest, OwnsOneNotificationPopupMadeOnFirstUse) {
    test::RecordingWindow mainWindow;
    SettingPopup panel(&mainWindow);
    EXPECT_EQ(panel.notificationPopup(), nullptr);
    EXPECT_EQ(panel.parentWidget(), &mainWindow);
    EXPECT_FALSE(panel.isVisible());

    platform::Sounds::clearLog();
    const auto before = platform::Clock::waitedTotal();
    panel.showNotification(6);
    AlertPopupDlg* popup = panel.notificationPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->parentWidget(), &panel);
    EXPECT_EQ(popup->code(), 6);
    EXPECT_FALSE(popup->isVisible());
    panel.showNotification(9);
    EXPECT_EQ(panel.notificationPopup(), popup);
    EXPECT_EQ(popup->code(), 9);
    EXPECT_EQ((platform::Clock::waitedTotal() - before).count(), 5000);
    EXPECT_EQ(platform::Sounds::log(), (std::vector<int>{287, 287, 287, 291}));
}

// A page opens only from Closed; asking for another page while one is open is ignored.
TEST(SettingPopupTest, PagesOpenOnlyWhenClosed) {
    SettingPopup panel(nullptr);
    EXPECT_EQ(panel.getPage(), SettingPopup::Closed);
    for (int page : {SettingPopup::CapturePage, SettingPopup::CopyPage, SettingPopup::DevicePage}) {
        panel.openPage(page);
        EXPECT_EQ(panel.getPage(), page);
        EXPECT_TRUE(panel.isVisible());
        panel.closePanel();
    }
    panel.openPage(SettingPopup::CopyPage);
    panel.openPage(SettingPopup::DevicePage); // another page is open: nothing
    EXPECT_EQ(panel.getPage(), SettingPopup::CopyPage);
    panel.closePanel();
    EXPECT_EQ(panel.getPage(), SettingPopup::Closed);
    EXPECT_FALSE(panel.isVisible());
}

// setRecord replaces the channel count of 1 set before, since 2 is read back afterwards. Speed
// unit and time zone come from the record, and the window placement is kept exactly as given.
TEST(SettingPopupTest, RecordIsPublishedToTheMainWindow) {
    SettingPopup panel(nullptr);
    panel.setChannelsAvailable(1);
    ViewerSettingsRecord record;
    record.speedUnit = 2;
    record.timeZoneIndex = 21;
    panel.setRecord(record);
    EXPECT_EQ(panel.speedUnit(), 2);
    EXPECT_EQ(panel.channelsAvailable(), 2);
    EXPECT_EQ(panel.getRecord().timeZoneIndex, 21);
    panel.setWindowPlacement(QRect(10, 20, 1020, 780));
    EXPECT_EQ(panel.windowPlacement(), QRect(10, 20, 1020, 780));
}

} // namespace
} // namespace kv
