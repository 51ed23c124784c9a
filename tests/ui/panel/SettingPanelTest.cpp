// The settings panel's frame and its capture and copy pages, driven offscreen
// with synthetic clicks and keys and read back from the panel's pixels.
#include "engine/ModuleInterface.h"
#include "platform/BitmapButton.h"
#include "platform/Dialogs.h"
#include "platform/Skin.h"
#include "platform/Sounds.h"
#include "tests/ui/panel/PanelTestSupport.h"
#include "tests/ui/popups/PopupTestSupport.h"
#include "ui/AlertPopupDlg.h"
#include "ui/SettingPopup.h"

#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

namespace kv {
namespace {

// Green of the page titles, checked in a band 30 pixels high that starts at the title cell's
// corner.
constexpr QRgb kTitleColour = qRgb(175, 245, 95);
constexpr QRgb kWhite = qRgb(255, 255, 255);
// Cells of the front and rear check boxes in panel pixels. QRect edges are inclusive, so kFrontBox
// spans x 21 to 45 and y 149 to 173, and its center() is (33, 161).
constexpr QRect kFrontBox{21, 149, 25, 25};
constexpr QRect kRearBox{151, 149, 25, 25};

// The skin bitmap a box cell must equal pixel for pixel when its flag is on or off. The exact
// comparison only holds if the panel draws the bitmap unscaled at the cell's corner.
QImage checkBox(bool on) {
    return platform::bitmap(on ? 200 : 199);
}

// Clicks at a point in the widget's own coordinates.
void click(QWidget& w, QPoint at) {
    QTest::mouseClick(&w, Qt::LeftButton, {}, at);
}

// ASSERT_NE inside a void helper returns only from the helper, so a missing button fails the test
// but the caller goes on. The click lands at (10, 10), which is inside every button used here.
void clickButton(SettingPopup& panel, int id) {
    platform::BitmapButton* b = panel.button(id);
    ASSERT_NE(b, nullptr) << id;
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 10));
}

// The popup is made on first use, so 0 means nothing was ever shown. Once made, its code stays the
// last one shown, even after it hides.
int lastNotification(const SettingPopup& panel) {
    return panel.notificationPopup() ? panel.notificationPopup()->code() : 0;
}

// Each folder page opens as a 250 by 290 panel centred on a 1920 by 1080 screen, at (835, 395).
// Its close button sits 55 pixels from the right edge (195 = 250 - 55).
TEST(SettingPanel, FolderPagesOpenCentredWithTheirTitleFaceAndButtons) {
    // One row per folder page: its title and the bitmap number the action button must wear.
    const struct {
        int page;
        const char* title;
        int actionBitmap;
    } pages[] = {{SettingPopup::CapturePage, "JPG Capture", 222},
                 {SettingPopup::CopyPage, "MP4 File Copy", 225}};
    for (const auto& c : pages) {
        // A fresh owner and panel for each row, so flags and page state from one row cannot reach
        // the next.
        test::RecordingWindow owner;
        SettingPopup panel(&owner);
        panel.openPage(c.page);
        ASSERT_TRUE(panel.isVisible());
        EXPECT_EQ(panel.getPage(), c.page);
        EXPECT_EQ(panel.size(), QSize(250, 290));
        EXPECT_EQ(panel.pos(), QPoint((1920 - 250) / 2, (1080 - 290) / 2));
        EXPECT_EQ(panel.button(SettingPopup::kCloseId)->pos(), QPoint(195, 0));
        EXPECT_EQ(panel.button(SettingPopup::kSelectFolderId)->geometry(), QRect(64, 195, 120, 27));
        EXPECT_EQ(panel.button(SettingPopup::kActionId)->geometry(), QRect(27, 245, 86, 29));
        EXPECT_EQ(panel.button(SettingPopup::kExitId)->geometry(), QRect(137, 245, 86, 29));
        EXPECT_TRUE(panel.button(SettingPopup::kActionId)->isVisible());
        EXPECT_EQ(panel.button(SettingPopup::kActionId)->normalImage(),
                  platform::bitmap(c.actionBitmap));

        const QImage shot = test::shot(panel);
        // Grey frame at the corner, black just inside the left edge, and the green rule colour
        // under the title.
        EXPECT_EQ(shot.pixel(0, 0), qRgb(150, 150, 150));
        EXPECT_EQ(shot.pixel(5, 120), qRgb(0, 0, 0));
        EXPECT_EQ(shot.pixel(100, 40), qRgb(40, 108, 40));
        EXPECT_TEXT_AT(test::checkText(shot, platform::pixelFont(27), QString::fromUtf8(c.title),
                                       16, 6, kTitleColour, 30));

        // Another page waits until this one is closed; Enter is swallowed,
        // Escape is the exit button.
        panel.openPage(c.page == 0 ? 1 : 0);
        EXPECT_EQ(panel.getPage(), c.page);
        QTest::keyClick(&panel, Qt::Key_Return);
        // Alt+F4 is refused too: after Return and Alt+F4 the page is still shown.
        QTest::keyClick(&panel, Qt::Key_F4, Qt::AltModifier);
        EXPECT_TRUE(panel.isVisible());
        QTest::keyClick(&panel, Qt::Key_Escape);
        EXPECT_FALSE(panel.isVisible());
        EXPECT_EQ(panel.getPage(), SettingPopup::Closed);
        // Leaving by Escape tells the owner nothing.
        EXPECT_TRUE(owner.messages.empty());
    }
}

// The device page is larger, 596 by 570, and keeps the close button 55 pixels from its right edge
// (541 = 596 - 55). It has no folder button, so button() gives null for that id.
TEST(SettingPanel, DevicePageHasItsSizeButtonsAndRule) {
    SettingPopup panel(nullptr);
    panel.openPage(SettingPopup::DevicePage);
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.size(), QSize(596, 570));
    EXPECT_EQ(panel.button(SettingPopup::kCloseId)->pos(), QPoint(541, 0));
    EXPECT_EQ(panel.button(SettingPopup::kActionId)->pos(), QPoint(51, 525));
    EXPECT_EQ(panel.button(SettingPopup::kExitId)->pos(), QPoint(459, 525));
    EXPECT_EQ(panel.button(SettingPopup::kSelectFolderId), nullptr);
    const QImage shot = test::shot(panel);
    // The rule reaches x = 580, past the whole width of a folder page.
    EXPECT_EQ(shot.pixel(580, 40), qRgb(40, 108, 40));
    clickButton(panel, SettingPopup::kCloseId);
    EXPECT_EQ(panel.getPage(), SettingPopup::Closed);
}

// On a fresh panel both capture boxes start checked, and each flip logs exactly one sound.
TEST(SettingPanel, CheckBoxClicksFlipThePageFlagsWithAClick) {
    SettingPopup panel(nullptr);
    panel.openPage(SettingPopup::CapturePage);
    QImage shot = test::shot(panel);
    EXPECT_EQ(shot.copy(kFrontBox), checkBox(true));
    EXPECT_EQ(shot.copy(kRearBox), checkBox(true));

    platform::Sounds::clearLog();
    click(panel, kFrontBox.center());
    shot = test::shot(panel);
    EXPECT_EQ(shot.copy(kFrontBox), checkBox(false));
    EXPECT_EQ(shot.copy(kRearBox), checkBox(true));
    EXPECT_EQ(platform::Sounds::log(), std::vector<int>{284});
    click(panel, QPoint(120, 160)); // between the boxes: nothing
    EXPECT_EQ(platform::Sounds::log(), std::vector<int>{284});
    // Edge pixels of a cell count as inside: the rear box's top-left (151, 149) and the front
    // box's bottom-right (45, 173) both flip. That leaves front on again after two flips and rear
    // off.
    click(panel, kRearBox.topLeft());
    click(panel, kFrontBox.bottomRight());
    shot = test::shot(panel);
    EXPECT_EQ(shot.copy(kFrontBox), checkBox(true));
    EXPECT_EQ(shot.copy(kRearBox), checkBox(false));
    // The rear box's label is drawn to its right, in white.
    EXPECT_TEXT_AT(test::checkText(shot, platform::pixelFont(27), QStringLiteral("Rear"), 184, 149,
                                   kWhite, 30));

    // The copy page keeps its own choices; both pages' choices are stored.
    clickButton(panel, SettingPopup::kExitId);
    // Exit closed the capture page, so the copy page can open. Its rear box is checked even though
    // the capture page's rear was just turned off.
    panel.openPage(SettingPopup::CopyPage);
    shot = test::shot(panel);
    EXPECT_EQ(shot.copy(kRearBox), checkBox(true));
    click(panel, kFrontBox.center());
    // The stored text, parsed back against the current paths, carries both pages' flags: capture
    // front on and capture rear off from the first page, copy front off and copy rear on from the
    // second.
    const PathsSettings back = parsePathsText(panel.getPathsText(), panel.paths());
    EXPECT_TRUE(back.captureFront);
    EXPECT_FALSE(back.captureRear);
    EXPECT_FALSE(back.copyFront);
    EXPECT_TRUE(back.copyRear);
}

TEST(SettingPanel, FolderIsShownCutAndChosenThroughTheChooser) {
    SettingPopup panel(nullptr);
    // Folders and their two flags are separated by '?', with the capture folder first and then the
    // copy folder, as the starts-with check at the end reads them back.
    panel.setPathsText("/media/sd/abcdef/?1?1?/media/sd/out/?1?1?/media/sd/Setup/?");
    panel.openPage(SettingPopup::CapturePage);
    // The 17-character capture folder is shown cut: in this case its first 13 characters followed
    // by "...".
    EXPECT_TEXT_AT(test::checkText(test::shot(panel), platform::pixelFont(27),
                                   QStringLiteral("/media/sd/abc..."), 30, 79, kWhite, 30));

    // The hook stands in for the chooser and answers whatever chooserAnswer holds at the moment of
    // the click.
    platform::setFolderHook(test::answerChooser);
    test::chooserAnswer() = QStringLiteral("/srv/shots");
    clickButton(panel, SettingPopup::kSelectFolderId);
    // The chosen folder gains a trailing slash, and only the open page's folder changes; the copy
    // folder stays as set.
    EXPECT_EQ(panel.paths().captureFolder, "/srv/shots/");
    EXPECT_EQ(panel.paths().copyFolder, "/media/sd/out/");
    const QImage shot = test::shot(panel);
    EXPECT_TEXT_AT(test::checkText(shot, platform::pixelFont(27), QStringLiteral("/srv/shots/"), 30,
                                   79, kWhite, 30));
    // A cancelled chooser keeps the folder.
    test::chooserAnswer().clear();
    clickButton(panel, SettingPopup::kSelectFolderId);
    // The hook is cleared before the checks, so no later test in this process sees it.
    platform::setFolderHook(nullptr);
    EXPECT_EQ(panel.paths().captureFolder, "/srv/shots/");
    // rfind at position 0 is a starts-with check: the stored text begins with the new capture
    // folder, its two flags and the untouched copy folder.
    EXPECT_EQ(panel.getPathsText().rfind("/srv/shots/?1?1?/media/sd/out/?", 0), 0u);
}

// No channel chosen gives 11 whatever the channel count, and both channels with only one available
// gives 9. Any other choice goes to the owner as WM_COPY_RECORDING, with the front flag as wParam
// and the rear flag as lParam.
TEST(SettingPanel, CopyPageRefusesImpossibleChoicesOrAsksTheOwnerToCopy) {
    const struct {
        bool front, rear;
        int channels;
        int notification; // 0: the owner is asked
    } cases[] = {{false, false, 2, 11}, {false, false, 1, 11}, {true, true, 1, 9},
                 {true, false, 1, 0},   {true, true, 2, 0},    {false, true, 2, 0}};
    for (const auto& c : cases) {
        test::RecordingWindow owner;
        SettingPopup panel(&owner);
        // paths() hands out the panel's own settings, so flags set here are what the page shows
        // and checks once it opens.
        panel.paths().copyFront = c.front;
        panel.paths().copyRear = c.rear;
        panel.setChannelsAvailable(c.channels);
        panel.openPage(SettingPopup::CopyPage);
        clickButton(panel, SettingPopup::kActionId);
        EXPECT_EQ(lastNotification(panel), c.notification);
        // A refusal sends the owner nothing.
        if (c.notification) {
            EXPECT_TRUE(owner.messages.empty());
            EXPECT_TRUE(panel.isVisible()) << "the page stays for another choice";
        } else {
            ASSERT_EQ(owner.messages.size(), 1u);
            EXPECT_EQ(owner.messages[0],
                      test::RecordingWindow::Message(WM_COPY_RECORDING, c.front, c.rear));
            EXPECT_FALSE(panel.isVisible());
            EXPECT_EQ(panel.getPage(), SettingPopup::Closed);
        }
    }
}

// With one channel, the default of both boxes checked is refused with 9, and unchecking both is
// refused with 11; the page stays open each time. Front alone passes both checks and reaches the
// capture itself.
TEST(SettingPanel, CapturePageWithoutFramesOrWithAnImpossibleChoice) {
    SettingPopup panel(nullptr);
    panel.setChannelsAvailable(1);
    panel.openPage(SettingPopup::CapturePage);
    clickButton(panel, SettingPopup::kActionId);
    EXPECT_EQ(lastNotification(panel), 9);
    EXPECT_TRUE(panel.isVisible());
    click(panel, kFrontBox.center());
    click(panel, kRearBox.center());
    clickButton(panel, SettingPopup::kActionId);
    EXPECT_EQ(lastNotification(panel), 11);
    EXPECT_TRUE(panel.isVisible());
    click(panel, kFrontBox.center());
    clickButton(panel, SettingPopup::kActionId);
    EXPECT_EQ(lastNotification(panel), 6) << "no frames were taken";
    EXPECT_FALSE(panel.isVisible());
}

// While a registered blocking panel is shown, the three buttons and Escape do nothing. The page
// reacts again only once that panel hides.
TEST(SettingPanel, ButtonsWaitWhileAnotherPanelIsUp) {
    test::RecordingWindow owner;
    SettingPopup panel(&owner);
    QWidget savePanel;
    panel.addBlockingPanel(&savePanel);
    panel.openPage(SettingPopup::CopyPage);
    // The blocking panel is shown after openPage, so the block is judged at the time of each
    // click, not when the page opened.
    savePanel.show();
    for (int id : {SettingPopup::kCloseId, SettingPopup::kActionId, SettingPopup::kExitId}) {
        clickButton(panel, id);
    }
    QTest::keyClick(&panel, Qt::Key_Escape);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(owner.messages.empty());
    savePanel.hide();
    QTest::keyClick(&panel, Qt::Key_Escape);
    EXPECT_FALSE(panel.isVisible());
}

// Only a press in the top band starts a drag; the panel then follows the pointer's global
// movement.
TEST(SettingPanel, TopBandDragsThePanel) {
    SettingPopup panel(nullptr);
    panel.openPage(SettingPopup::CapturePage);
    const QPoint start = panel.pos();
    // Global positions are start plus the local point. Moving from local (100, 20) to (140, 50) is
    // therefore a pointer move of (40, 30), which the panel must copy.
    auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(local), QPointF(start + local), Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(&panel, &e);
    };
    send(QEvent::MouseButtonPress, QPoint(100, 60), Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(140, 90), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(140, 90), Qt::NoButton);
    EXPECT_EQ(panel.pos(), start) << "below the band nothing moves";
    send(QEvent::MouseButtonPress, QPoint(100, 20), Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(140, 50), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(140, 50), Qt::NoButton);
    EXPECT_EQ(panel.pos(), start + QPoint(40, 30));
}

} // namespace
} // namespace kv
