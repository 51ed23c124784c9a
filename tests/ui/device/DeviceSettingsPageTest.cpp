// The settings panel's device page, the save panel and the password popup,
// driven with synthetic clicks, drags, wheel notches and keys; results are
// read back from the panel's pixels and from the card's settings file.
#include "ui/DeviceSettingsPage.h"
#include "config/DevicePageModel.h"
#include "platform/BitmapButton.h"
#include "platform/Dialogs.h"
#include "platform/EditBox.h"
#include "resources/Resources.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/ui/device/DeviceTestSupport.h"
#include "tools/cardgen/CardGenerator.h"
#include "ui/AlertPopupDlg.h"
#include "ui/PasswordSetting.h"
#include "ui/SaveSettingPopup.h"
#include "ui/SettingPopup.h"

#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace kv {
namespace {

using test::TempCard;

// The tests expect value labels (brightness, gain, parking, speed unit) in this colour, and the
// zone and folder texts in kWhite.
constexpr QRgb kValue = qRgb(100, 255, 100);
constexpr QRgb kWhite = qRgb(255, 255, 255);

// Settings in the card's own form, CRLF lines of `Key= value ;`. Several tests compare the file
// byte for byte with this text, so any rewrite would show. Its Z_Value of 0.80 sets the slider
// level that is checked on opening.
const char* const kSettings = "[G_Sensor]\r\nX_Value= 0.60 ;\r\nY_Value= 0.70 ;\r\n"
                              "Z_Value= 0.80 ;\r\n[WorldClock]\r\nUTC_Time= 9 ;\r\n"
                              "[UserData]\r\nCarNumber= 1234 ;\r\nUserName= DRIVER ;\r\n"
                              "[Setting]\r\nAuto_Parking= 0 ;\r\nAuto_Gain= 4 ;\r\n"
                              "Brightness= 0 ;\r\n";

using test::buttonOf;

// A settings panel on the device page of a card; the record says km/h by default.
struct DevicePanel {
    // The paths text and the record are set before the page opens, which is when the tests expect
    // the card's values to appear.
    explicit DevicePanel(const TempCard& card, ViewerSettingsRecord record = {}) {
        // The card's settings folder goes into the panel's paths text; a folder chosen later in
        // the save panel turns up in getPathsText the same way.
        panel.setPathsText("?1?1??1?1?" + card.settingsFolder() + "?");
        panel.setRecord(record);
        panel.openPage(SettingPopup::DevicePage);
    }
    DeviceSettingsPage& page() { return *panel.devicePage(); }
    // 0 stands for no notification popup, so a test can expect 0 for a silent outcome.
    int notification() { return panel.notificationPopup() ? panel.notificationPopup()->code() : 0; }
    // The action button only opens the save panel, and nothing is written until its OK is pressed;
    // after that the save panel must be hidden.
    void save() {
        QTest::mouseClick(buttonOf(panel, SettingPopup::kActionId), Qt::LeftButton);
        SettingSavePopup* save = page().savePanel();
        EXPECT_TRUE(save->isVisible());
        QTest::mouseClick(buttonOf(*save, SettingSavePopup::OkId), Qt::LeftButton);
        EXPECT_FALSE(save->isVisible());
    }
    // A top-level panel; the tests click at its own coordinates and read back its pixels.
    SettingPopup panel{nullptr};
};

TEST(DevicePage, OpensWithTheCardsValuesAndTheFixedLayout) {
    TempCard card;
    card.writeSettings(kSettings);
    DevicePanel d(card);
    ASSERT_TRUE(d.panel.isVisible());
    EXPECT_EQ(d.panel.size(), QSize(596, 570));
    const QImage shot = test::shot(d.panel);
    EXPECT_TRUE(test::showsText(shot, QRect(30, 150, 220, 24), 30, 149,
                                QStringLiteral(" GMT + 09:00"), kWhite));
    EXPECT_TRUE(
        test::showsText(shot, QRect(356, 452, 62, 28), 356, 452, QStringLiteral("0 Lv"), kValue));
    EXPECT_TRUE(
        test::showsText(shot, QRect(58, 452, 62, 28), 58, 452, QStringLiteral("32X"), kValue));
    // Level 2 from Z 0.80: the knob at 84 + 26.
    EXPECT_TRUE(test::showsImage(shot, QPoint(84 + 26, 84), platform::bitmap(184)));
    EXPECT_TRUE(test::showsImage(shot, QPoint(319, 244), platform::bitmap(bitmap::kCheckOn)));
    EXPECT_TRUE(test::showsImage(shot, QPoint(21, 219), platform::bitmap(bitmap::kCheckOff)));
    EXPECT_EQ(d.page().vehicleNumberEdit()->text(), QStringLiteral("1234"));
    EXPECT_EQ(d.page().driverNameEdit()->text(), QStringLiteral("DRIVER"));
    EXPECT_TRUE(d.page().vehicleNumberEdit()->isVisible());
    EXPECT_EQ(d.page().vehicleNumberEdit()->geometry(), QRect(22, 290, 254, 24));
    EXPECT_EQ(buttonOf(d.panel, SettingPopup::kCloseId)->pos(), QPoint(541, 0));
    EXPECT_EQ(buttonOf(d.panel, SettingPopup::kActionId)->pos(), QPoint(51, 525));
    EXPECT_EQ(buttonOf(d.panel, SettingPopup::kExitId)->pos(), QPoint(459, 525));
}

// With speed unit 1 (Mile) in the record, brightness left from 0 wraps to 9 and gain right from
// 32X wraps to 2X. The click inside both areas changes only parking (to 15min, written as 3),
// while the unit stays Mile.
TEST(DevicePage, ArrowsWrapAroundAndTheParkingArrowWinsTheOverlap) {
    TempCard card;
    card.writeSettings(kSettings);
    ViewerSettingsRecord record;
    record.speedUnit = 1;
    DevicePanel d(card, record);
    test::click(d.panel, {320, 460}); // brightness left at 0 Lv
    test::click(d.panel, {125, 460}); // auto gain right at 32X
    test::click(d.panel,
                {330, 400}); // under both the speed unit's right area and parking's left arrow
    const QImage shot = test::shot(d.panel);
    EXPECT_TRUE(
        test::showsText(shot, QRect(356, 452, 62, 28), 356, 452, QStringLiteral("9 Lv"), kValue));
    EXPECT_TRUE(
        test::showsText(shot, QRect(58, 452, 62, 28), 58, 452, QStringLiteral("2X"), kValue));
    EXPECT_TRUE(
        test::showsText(shot, QRect(354, 389, 64, 28), 354, 389, QStringLiteral("15min"), kValue));
    EXPECT_TRUE(
        test::showsText(shot, QRect(188, 389, 62, 28), 188, 389, QStringLiteral("Mile"), kValue));
    d.save();
    EXPECT_EQ(d.notification(), 2);
    const std::string saved = card.settings();
    EXPECT_NE(saved.find("Brightness= 9 ;\r\n"), std::string::npos);
    // Gain 2X is stored as 0, just as the 4 in kSettings showed as 32X.
    EXPECT_NE(saved.find("Auto_Gain= 0 ;\r\n"), std::string::npos);
    EXPECT_NE(saved.find("Auto_Parking= 3 ;\r\n"), std::string::npos);
    EXPECT_EQ(d.panel.getRecord().speedUnit, 1);
}

// Z 1.00 puts the knob at position 0. Each wheel notch adds 42 until the track's end clamps it at
// 212, so the sixth notch moves it only 2. The knob is drawn 26 px right of its position, like
// level 2 at 84 in the first test.
TEST(DevicePage, WheelAndDragMoveTheSlider) {
    TempCard card;
    card.writeSettings("[G_Sensor]\r\nZ_Value= 1.00 ;\r\n");
    DevicePanel d(card);
    test::hover(d.panel, {150, 94});
    std::vector<int> positions;
    for (int i = 0; i < 6; ++i) {
        test::wheel(d.panel, {150, 94}, 1);
        positions.push_back(d.page().model().sliderPosition);
        EXPECT_TRUE(test::showsImage(test::shot(d.panel), QPoint(positions.back() + 26, 84),
                                     platform::bitmap(184)));
    }
    EXPECT_EQ(positions, (std::vector<int>{42, 84, 126, 168, 210, 212}));
    // The track's right end piece shows beside the knob.
    EXPECT_EQ(test::shot(d.panel).copy(271, 89, 2, 8), platform::bitmap(183).copy(3, 0, 2, 8));

    // Here the pressed x minus 37 gives the position, 40 to 3; the round-trip test clicks 37 + 169
    // for level 4.
    test::press(d.panel, {40, 94}); // grab near the left end
    EXPECT_EQ(d.page().model().sliderPosition, 3);
    test::dragTo(d.panel, {150, 120});
    test::dragTo(d.panel, {590, 300}); // past the right end
    test::release(d.panel, {590, 300});
    // Dragging past the track clamps at 212, which is level 5. The saved values here and in the
    // round trip fit Z = 1.00 - 0.10 x level, with X at three quarters of Z rounded to two places:
    // level 5 gives Z 0.50 and X 0.375, written as 0.38.
    EXPECT_EQ(d.page().model().sliderPosition, 212);
    EXPECT_EQ(d.panel.getRecord().sensitivityLevel, 5);
    d.save();
    const std::string saved = card.settings();
    EXPECT_NE(saved.find("Z_Value= 0.50 ;"), std::string::npos) << saved;
    EXPECT_NE(saved.find("X_Value= 0.38 ;"), std::string::npos) << saved;
}

// The zone indexes in these tests fit offset + 12: index 3 is GMT -9, 17 is +5 and 25 is +13. So
// UTC_Time 20 is limited to index 25.
TEST(DevicePage, ZoneFromTheCardIsLimitedAndTheListChooses) {
    TempCard card;
    card.writeSettings("[WorldClock]\r\nUTC_Time= 20 ;\r\n");
    DevicePanel d(card);
    EXPECT_TRUE(test::showsText(test::shot(d.panel), QRect(30, 150, 220, 24), 30, 149,
                                QStringLiteral(" GMT + 13:00"), kWhite));
    EXPECT_EQ(d.panel.getRecord().timeZoneIndex, 25);

    // Opening the list hides the vehicle number box, and closing the list shows it again.
    test::click(d.panel, {260, 160}); // open the list
    EXPECT_FALSE(d.page().vehicleNumberEdit()->isVisible());
    const QImage open = test::shot(d.panel);
    EXPECT_TRUE(test::showsImage(open, QPoint(251, 150), platform::bitmap(bitmap::kZoneDropOpen)));
    EXPECT_TRUE(test::showsText(open, QRect(30, 176, 220, 10), 30, 171,
                                QStringLiteral(" GMT - 12:00"), kWhite, platform::pointFont(13)));
    test::hover(d.panel, {100, 300});
    test::wheel(d.panel, {100, 300}, -1); // list page 1
    // A negative notch moves the list on one page, and thumbTop follows the page.
    EXPECT_EQ(d.page().model().thumbTop, 272);
    test::click(d.panel, {100, 420}); // below the rows: nothing chosen, the list closes
    EXPECT_EQ(d.panel.getRecord().timeZoneIndex, 25);
    EXPECT_FALSE(d.page().model().listOpen);
    EXPECT_TRUE(d.page().vehicleNumberEdit()->isVisible());

    test::click(d.panel, {260, 160});
    test::click(d.panel, {260, 350}); // down arrow: page 1
    // Rows start at y 176 and are 15 px tall, and the +7 aims at mid-row. Row 4 of page 1 giving
    // index 17 means page 1 starts at 13, while row 3 of page 0 gives index 3 in the round trip.
    test::click(d.panel, {100, 176 + 15 * 4 + 7});
    EXPECT_EQ(d.panel.getRecord().timeZoneIndex, 17);
    EXPECT_TRUE(test::showsText(test::shot(d.panel), QRect(30, 150, 220, 24), 30, 149,
                                QStringLiteral(" GMT + 05:00"), kWhite));
}

TEST(DevicePage, DriverNameCheck) {
    TempCard card;
    card.writeSettings("[UserData]\r\nUserName= AB-12 ;\r\n");
    {
        DevicePanel d(card);
        EXPECT_EQ(d.page().driverNameEdit()->text(), QString());
        // The hyphen is refused: the name is emptied and notification 13 appears.
        EXPECT_EQ(d.notification(), 13);
    }
    // A name longer than the recorder takes is emptied without a word.
    card.writeSettings("[UserData]\r\nUserName= ABCDEFGHIJKLMNOP ;\r\n");
    {
        DevicePanel d(card);
        EXPECT_EQ(d.page().driverNameEdit()->text(), QString());
        // The sixteen-letter name is emptied and no notification appears.
        EXPECT_EQ(d.notification(), 0);
    }
    card.writeSettings("[UserData]\r\nUserName= AB_12 ;\r\n");
    DevicePanel d(card);
    EXPECT_EQ(d.page().driverNameEdit()->text(), QStringLiteral("AB_12"));
    EXPECT_EQ(d.notification(), 0);
    // The space is refused like the hyphen, so the box empties and 13 appears; the x that follows
    // lands in the empty box.
    QTest::keyClicks(d.page().driverNameEdit(), QStringLiteral(" x"));
    EXPECT_EQ(d.page().driverNameEdit()->text(), QStringLiteral("x"));
    EXPECT_EQ(d.notification(), 13);
}

TEST(DevicePage, ClosingWithoutSavingLeavesTheCardAlone) {
    TempCard card;
    card.writeSettings(kSettings);
    DevicePanel d(card);
    test::click(d.panel, {430, 460});
    test::click(d.panel, {320, 274});
    QTest::keyClicks(d.page().driverNameEdit(), QStringLiteral("X"));
    test::click(d.panel, {160, 400}); // speed unit left: km/h -> knot
    QTest::mouseClick(buttonOf(d.panel, SettingPopup::kCloseId), Qt::LeftButton);
    EXPECT_FALSE(d.panel.isVisible());
    EXPECT_EQ(d.panel.getPage(), SettingPopup::Closed);
    EXPECT_EQ(card.settings(), kSettings);
    // The speed unit is held in the record, not on the card, so it changes without saving: km/h to
    // knot gives 2.
    EXPECT_EQ(d.panel.getRecord().speedUnit, 2);
    // Escape closes as exit does.
    d.panel.openPage(SettingPopup::DevicePage);
    // Return does not close the panel; Escape does, and the card is still not written.
    QTest::keyClick(&d.panel, Qt::Key_Return);
    EXPECT_TRUE(d.panel.isVisible());
    QTest::keyClick(&d.panel, Qt::Key_Escape);
    EXPECT_FALSE(d.panel.isVisible());
    EXPECT_EQ(card.settings(), kSettings);
}

TEST(DevicePage, VehicleNumbers) {
    TempCard card;
    // A longer number on the card is shown and written back whole.
    card.writeSettings("[UserData]\r\nCarNumber= 123456 ;\r\n");
    {
        DevicePanel d(card);
        EXPECT_EQ(d.page().vehicleNumberEdit()->text(), QStringLiteral("123456"));
        d.save();
        EXPECT_EQ(card.settings().find("[UserData]\r\nCarNumber= 123456 ;\r\n"), 0u);
        // Typing shortens it and then stays within four digits.
        auto* edit = d.page().vehicleNumberEdit();
        // From the end, three backspaces leave 123 and only the first of 789 fits, so an edited
        // box holds at most four digits.
        edit->end(false);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QStringLiteral("789"));
        EXPECT_EQ(edit->text(), QStringLiteral("1237"));
    }
    // Without a settings file the remembered number stays.
    TempCard empty;
    ViewerSettingsRecord record;
    std::strcpy(record.vehicleNumber, "77");
    // For a card with no settings file, the record's number is shown, and saving reports 10 and
    // creates no Setup folder.
    DevicePanel d(empty, record);
    EXPECT_EQ(d.page().vehicleNumberEdit()->text(), QStringLiteral("77"));
    d.save();
    EXPECT_EQ(d.notification(), 10);
    EXPECT_FALSE(std::filesystem::exists(empty.root() / "Setup"));
    QTest::mouseClick(buttonOf(d.panel, SettingPopup::kExitId), Qt::LeftButton);
    // Exit keeps the record's number unchanged.
    EXPECT_STREQ(d.panel.getRecord().vehicleNumber, "77");
}

TEST(DevicePage, RoundTripOnAGeneratedCard) {
    TempCard card;
    cardgen::CardOptions options;
    options.outDir = card.root();
    options.normalCount = 1;
    options.seconds = 1;
    options.fps = 2;
    // The generated card supplies the settings file the page rewrites; its Brightness 5 and
    // Z_Value 0.80 are the starting values below.
    cardgen::generateCard(options);
    const std::string generated = card.settings();
    // An extra key and an unknown section check that the rewrite keeps, in place, whatever the
    // page does not edit.
    const std::string original = generated + "Sharpness= 3 ;\r\n[Extra]\r\nFoo= bar ;\r\n";
    card.writeSettings(original);

    DevicePanel d(card);
    test::click(d.panel, {430, 460});     // brightness 5 -> 6
    test::click(d.panel, {320, 274});     // front left/right mirror on
    // Position 169 gives level 4, which saves Z 0.60, X 0.45 and Y 0.53.
    test::click(d.panel, {37 + 169, 94}); // level 4
    test::release(d.panel, {37 + 169, 94});
    test::click(d.panel, {260, 160});          // zone list
    test::click(d.panel, {100, 176 + 15 * 3}); // " GMT - 09:00"
    auto* vehicle = d.page().vehicleNumberEdit();
    vehicle->selectAll();
    QTest::keyClicks(vehicle, QStringLiteral("5678"));
    auto* driver = d.page().driverNameEdit();
    driver->selectAll();
    QTest::keyClicks(driver, QStringLiteral("NEW_NAME"));
    d.save();
    EXPECT_EQ(d.notification(), 2);

    std::string expected = original;
    // ASSERT_NE inside the lambda only leaves the lambda, so a missing key fails the test while
    // the later replacements still run.
    const auto replace = [&](const std::string& from, const std::string& to) {
        const auto at = expected.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        expected.replace(at, from.size(), to);
    };
    replace("X_Value= 0.60 ;", "X_Value= 0.45 ;");
    replace("Y_Value= 0.70 ;", "Y_Value= 0.53 ;");
    replace("Z_Value= 0.80 ;", "Z_Value= 0.60 ;");
    replace("UTC_Time= 9 ;", "UTC_Time= -9 ;");
    replace("CarNumber= 1234 ;", "CarNumber= 5678 ;");
    replace("UserName= DRIVER ;", "UserName= NEW_NAME ;");
    replace("1CH_Horizontal= 0 ;", "1CH_Horizontal= 1 ;");
    replace("Brightness= 5 ;", "Brightness= 6 ;");
    EXPECT_EQ(card.settings(), expected);
    EXPECT_STREQ(d.panel.getRecord().vehicleNumber, "5678");
    EXPECT_EQ(d.panel.getRecord().sensitivityLevel, 4);
    EXPECT_EQ(d.panel.getRecord().timeZoneIndex, 3);
}

TEST(SaveSettingPopup, PlacementFolderChoiceAndKeys) {
    TempCard card;
    card.writeSettings(kSettings);
    DevicePanel d(card);
    QTest::mouseClick(buttonOf(d.panel, SettingPopup::kActionId), Qt::LeftButton);
    SettingSavePopup& save = *d.page().savePanel();
    ASSERT_TRUE(save.isVisible());
    EXPECT_EQ(save.size(), QSize(370, 174));
    EXPECT_EQ(buttonOf(save, SettingSavePopup::OkId)->pos(), QPoint(88, 131));
    EXPECT_EQ(buttonOf(save, SettingSavePopup::ExitId)->pos(), QPoint(198, 131));
    EXPECT_EQ(buttonOf(save, SettingSavePopup::SelectDirId)->pos(), QPoint(231, 79));
    EXPECT_EQ(buttonOf(save, SettingSavePopup::CloseId)->pos(), QPoint(315, 0));
    // The folder text is cut to 13 characters and followed by "...".
    const QString shown = QString::fromStdString(card.settingsFolder()).left(13) + "...";
    EXPECT_TRUE(test::showsText(test::shot(save), QRect(30, 81, 195, 19), 30, 80, shown, kWhite,
                                platform::pixelFont(27), qRgb(16, 8, 8)));

    // While the save panel is up the settings panel's buttons rest.
    QTest::mouseClick(buttonOf(d.panel, SettingPopup::kExitId), Qt::LeftButton);
    // While the save panel is up, Exit on the settings panel does nothing, and neither Escape nor
    // Return closes the save panel.
    EXPECT_TRUE(d.panel.isVisible());
    QTest::keyClick(&save, Qt::Key_Escape);
    QTest::keyClick(&save, Qt::Key_Return);
    EXPECT_TRUE(save.isVisible());

    // Any folder on another card picks that card's settings folder.
    TempCard other;
    other.writeSettings("[Setting]\r\nBrightness= 2 ;\r\n");
    std::filesystem::create_directories(other.root() / "DCIM" / "2010");
    // With / and the other card's root as mount points, a folder anywhere below that root resolves
    // to that card's settings folder.
    save.setMountTable(MountTable({"/", other.root().string()}));
    // The hook's lambda captures nothing, so it reaches the chosen path through a static.
    static std::string chosen;
    chosen = (other.root() / "DCIM" / "2010").string();
    platform::setFolderHook([] { return QString::fromStdString(chosen); });
    QTest::mouseClick(buttonOf(save, SettingSavePopup::SelectDirId), Qt::LeftButton);
    platform::setFolderHook(nullptr);
    EXPECT_EQ(save.settingsFolder(), other.settingsFolder());
    QTest::mouseClick(buttonOf(save, SettingSavePopup::ExitId), Qt::LeftButton);
    EXPECT_FALSE(save.isVisible());
    // Exit after choosing the folder writes neither card.
    EXPECT_EQ(other.settings(), "[Setting]\r\nBrightness= 2 ;\r\n");
    EXPECT_EQ(card.settings(), kSettings);
    // The folder is kept: it is stored with the panel's paths and read next time.
    EXPECT_NE(d.panel.getPathsText().find(other.settingsFolder()), std::string::npos);
    QTest::mouseClick(buttonOf(d.panel, SettingPopup::kExitId), Qt::LeftButton);
    // Reopening the page reads brightness 2 from the other card, whose folder was kept in the
    // paths text.
    d.panel.openPage(SettingPopup::DevicePage);
    EXPECT_TRUE(test::showsText(test::shot(d.panel), QRect(356, 452, 62, 28), 356, 452,
                                QStringLiteral("2 Lv"), kValue));
}

TEST(SaveSettingPopup, FailedWriteIsReportedAsSuch) {
    TempCard card;
    card.writeSettings(kSettings);
    DevicePanel d(card);
    test::click(d.panel, {430, 460});
    {
        // The file may not grow: the rewrite fails and the card keeps its file.
        const test::FileSizeLimit limit(16);
        // The save runs while the limit is in force; the limit ends at the close of the block,
        // before the results are checked.
        QTest::mouseClick(buttonOf(d.panel, SettingPopup::kActionId), Qt::LeftButton);
        QTest::mouseClick(buttonOf(*d.page().savePanel(), SettingSavePopup::OkId), Qt::LeftButton);
    }
    EXPECT_EQ(d.notification(), 7);
    EXPECT_EQ(card.settings(), kSettings);
    // Setup holds exactly one entry, so the failed rewrite leaves no second file beside the
    // settings file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(card.root() / "Setup"),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(PasswordSetting, ConfirmedMistypedAndCancelled) {
    TempCard card;
    DevicePanel d(card);
    PasswordSetting& popup = *d.page().passwordPopup();
    test::click(d.panel, {30, 230});
    ASSERT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.size(), QSize(272, 300));
    EXPECT_EQ(popup.newBox()->echoMode(), QLineEdit::Password);
    // The expectations fit the letter being refused: both boxes then hold 12, which is stored
    // padded to 0012.
    QTest::keyClicks(popup.newBox(), QStringLiteral("1a2"));
    QTest::keyClicks(popup.verifyBox(), QStringLiteral("12"));
    // Enter in the first box does nothing; in the second it confirms.
    QTest::keyClick(popup.newBox(), Qt::Key_Return);
    EXPECT_TRUE(popup.isVisible());
    QTest::keyClick(popup.verifyBox(), Qt::Key_Return);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(popup.newBox()->text(), QString());
    EXPECT_STREQ(d.panel.getRecord().password, "0012");
    EXPECT_EQ(d.panel.getRecord().passwordUse, 1);
    EXPECT_TRUE(
        test::showsImage(test::shot(d.panel), QPoint(21, 219), platform::bitmap(bitmap::kCheckOn)));

    test::click(d.panel, {30, 230}); // off without a question
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(d.panel.getRecord().passwordUse, 0);

    test::click(d.panel, {30, 230});
    QTest::keyClicks(popup.newBox(), QStringLiteral("1234"));
    QTest::keyClicks(popup.verifyBox(), QStringLiteral("1235"));
    // Mismatched boxes give notification 3 and leave the password off.
    QTest::mouseClick(buttonOf(popup, PasswordSetting::OkId), Qt::LeftButton);
    EXPECT_EQ(d.notification(), 3);
    EXPECT_EQ(d.panel.getRecord().passwordUse, 0);
    EXPECT_TRUE(test::showsImage(test::shot(d.panel), QPoint(21, 219),
                                 platform::bitmap(bitmap::kCheckOff)));

    test::click(d.panel, {30, 230});
    QTest::keyClicks(popup.newBox(), QStringLiteral("99"));
    // Closing keeps the earlier password, 0012, and leaves it off.
    QTest::mouseClick(buttonOf(popup, PasswordSetting::CloseId), Qt::LeftButton);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(d.panel.getRecord().passwordUse, 0);
    EXPECT_STREQ(d.panel.getRecord().password, "0012");
}

} // namespace
} // namespace kv
