// The viewer password from end to end: set on the device page, stored with
// the configuration when the main window goes, asked for by the next start.
#include "app/ModuleInstaller.h"
#include "common/ProgramPaths.h"
#include "platform/BitmapButton.h"
#include "platform/Clock.h"
#include "platform/ConfigStore.h"
#include "platform/EditBox.h"
#include "resources/Resources.h"
#include "tests/ui/ViewerTestEnvironment.h"
#include "tests/ui/device/DeviceTestSupport.h"
#include "tools/cardgen/CardGenerator.h"
#include "ui/AlertPopupDlg.h"
#include "ui/CKorvel_PCMgrDlg.h"
#include "ui/DeviceSettingsPage.h"
#include "ui/PasswordSetting.h"
#include "ui/SettingPopup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace kv {
namespace {

using test::waitFor;

// Types the two entries into the password popup that a click on the page's
// password box opens, and confirms with OK.
void enterPassword(SettingPopup& panel, const QString& first, const QString& second) {
    PasswordSetting& popup = *panel.devicePage()->passwordPopup();
    // The point (30, 230) is where the device page's password box is drawn, and a click there
    // opens the popup. ASSERT_TRUE inside this void helper only returns from the helper, so the
    // calling test goes on to its own checks.
    test::click(panel, {30, 230});
    ASSERT_TRUE(popup.isVisible());
    QTest::keyClicks(popup.newBox(), first);
    QTest::keyClicks(popup.verifyBox(), second);
    QTest::mouseClick(test::buttonOf(popup, PasswordSetting::OkId), Qt::LeftButton);
    EXPECT_FALSE(popup.isVisible());
}

TEST(ViewerPassword, SetOnTheDevicePageAndAskedForAtTheNextStart) {
    test::TempCard card;
    cardgen::CardOptions options;
    options.outDir = card.root();
    options.normalCount = 1;
    options.seconds = 1;
    options.fps = 2;
    cardgen::generateCard(options);
    const QString folder = QString::fromStdString(card.root().string()) + "/";
    // The folder is given with a trailing '/'. It is written into the configuration twice, and a
    // third time with EventMovie/ appended.
    ASSERT_TRUE(platform::writeConfig(QStringLiteral("2?21?0?0???") + folder + "?" + folder +
                                      "EventMovie/?67?"));
    {
        // The window lives only in this block. Its destruction is what stores the configuration
        // that the check after the block reads.
        CKorvel_PCMgrDlg w;
        w.show();
        // No password is configured yet, so the window reaches main mode straight away and offers
        // no password box.
        ASSERT_TRUE(waitFor([&] { return w.mainMode(); }));
        EXPECT_EQ(w.passwordEdit(), nullptr);
        QTest::mouseClick(w.button(CKorvel_PCMgrDlg::IdSetting), Qt::LeftButton);
        SettingPopup& panel = *w.settingPanel();
        ASSERT_EQ(panel.getPage(), SettingPopup::DevicePage);

        // Two different entries: notification 3 and no password.
        enterPassword(panel, QStringLiteral("1234"), QStringLiteral("4321"));
        // When the two entries differ, the test expects notification 3 and passwordUse to stay 0.
        EXPECT_EQ(panel.notificationPopup()->code(), 3);
        EXPECT_EQ(panel.getRecord().passwordUse, 0);

        enterPassword(panel, QStringLiteral("12"), QStringLiteral("12"));
        EXPECT_EQ(panel.getRecord().passwordUse, 1);
        // The two typed digits are expected back padded with zeros to four characters: "12"
        // becomes "0012".
        EXPECT_STREQ(panel.getRecord().password, "0012");
        QTest::mouseClick(test::buttonOf(panel, SettingPopup::kExitId), Qt::LeftButton);
        EXPECT_FALSE(panel.isVisible());
    }
    // The stored configuration must now carry passwordUse 1 and the padded password "0012".
    EXPECT_TRUE(platform::readConfig().startsWith(QStringLiteral("2?21?0?1?0012??")))
        << platform::readConfig().toStdString();

    struct Attempt {
        const char* typed;
        bool opens;
    };
    // Each attempt starts a fresh window with the stored configuration. "12" is rejected although
    // it is what was typed on the page, because only the padded form "0012" opens the window. A
    // rejected attempt ends the window instead of letting the user try again.
    for (const Attempt& a : {Attempt{"1234", false}, Attempt{"12", false}, Attempt{"0012", true}}) {
        CKorvel_PCMgrDlg w;
        w.show();
        // This gives the new window one short pass of the event loop to show its password prompt
        // before typing starts.
        QTest::qWait(20);
        ASSERT_NE(w.passwordEdit(), nullptr);
        EXPECT_FALSE(w.mainMode());
        QTest::keyClicks(w.passwordEdit(), QString::fromLatin1(a.typed));
        QTest::keyClick(w.passwordEdit(), Qt::Key_Return);
        EXPECT_EQ(w.mainMode(), a.opens) << a.typed;
        EXPECT_EQ(w.ended(), !a.opens) << a.typed;
    }
}

} // namespace
} // namespace kv

int main(int argc, char** argv) {
    kv::test::ViewerTestOptions options;
    // A clock scale of 0 shortens the program's timed waits to nothing, as the device tests' own
    // main does.
    options.clockScale = 0.0;
    return kv::test::runViewerTests(argc, argv, KV_MODULE_FILE, options);
}
