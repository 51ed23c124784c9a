// The notification popup: every notification's lines at their places and in
// their colours, its sounds and how long it stays, through the clock.
#include "platform/Clock.h"
#include "platform/Skin.h"
#include "platform/Sounds.h"
#include "tests/ui/popups/PopupTestSupport.h"
#include "ui/AlertPopupDlg.h"
#include "ui/ViewerState.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>
#include <vector>

namespace kv {
namespace {

using platform::Clock;
using platform::Sounds;
using test::checkText;
using test::pixel;
using test::shot;

// The colours the entries' lines use; kFill is the background inside the frame.
constexpr QRgb kBlue = qRgb(30, 128, 255);
constexpr QRgb kOrange = qRgb(255, 80, 30);
constexpr QRgb kRose = qRgb(255, 30, 80);
constexpr QRgb kSky = qRgb(80, 204, 255);
constexpr QRgb kFill = qRgb(32, 32, 32);
constexpr QRgb kFrame = qRgb(150, 150, 150);
constexpr QRgb kTitle = qRgb(100, 255, 100);
constexpr int kLineHeight = 27;

// The text check looks for exactly this colour, in a band that starts three pixels above and left
// of the cell.
struct ExpectedLine {
    const char* text;
    QRgb colour;
    int x; // the cell's top-left corner in the 320 x 194 popup
    int y;
};
// Every show logs sound 287 first, and sound is the second one logged. shownMs is how long the
// clock counted the popup as shown.
struct Expected {
    int code;
    std::vector<ExpectedLine> lines;
    int sound;
    long long shownMs;
};

// Code 5 and numbers outside 1 to 14 have no entry. Code 14 alone has three lines in two colours
// and a longer time.
const std::vector<Expected> kExpected = {
    {1, {{"Capture is complete.", kBlue, 70, 87}}, 287, 2500},
    {2, {{"File copy is complete.", kBlue, 70, 87}}, 287, 2500},
    {3, {{"Password not match. Retry.", kOrange, 35, 87}}, 287, 2500},
    {4,
     {{"No Internet connection or", kOrange, 35, 82},
      {"a can not find the Map-file.", kOrange, 35, 112}},
     287,
     2500},
    {6, {{"Play is possible only when.", kBlue, 35, 87}}, 287, 2500},
    {7, {{"ERROR : Check the file path.", kOrange, 35, 87}}, 291, 2500},
    {8, {{"ERROR : Can't find the file.", kOrange, 35, 87}}, 291, 2500},
    {9, {{"ERROR : REAR file available.", kOrange, 35, 87}}, 291, 2500},
    {10,
     {{"ERROR : Can't find the file.", kOrange, 35, 82},
      {"Choose path to an SD Card.", kOrange, 35, 112}},
     291,
     2500},
    {11, {{"  Select the video channel.", kBlue, 35, 87}}, 287, 2500},
    {12,
     {{"*  Unsupported file format  *", kOrange, 30, 82},
      {"*    or  Corrupted data file   *", kOrange, 30, 112}},
     291,
     2500},
    {13,
     {{"Available for US / Numbers", kOrange, 35, 82},
      {"15 characters limit to Enter.", kOrange, 35, 112}},
     291,
     2500},
    {14,
     {{"ERROR : Exit the program with", kRose, 26, 72},
      {"a Corrupted file", kRose, 95, 102},
      {"*   Check the selected files.   *", kSky, 23, 132}},
     291,
     4500},
};

// All the colours the lines use, so that any pixel of them outside the lines' bands is counted.
const QRgb kLineColours[] = {kBlue, kOrange, kRose, kSky};

class AlertPopupTest : public ::testing::Test {
protected:
    // The popup centres itself on this screen size.
    void SetUp() override {
        ui::viewerState().screen = QSize(1600, 1000);
        Sounds::clearLog();
    }
    // Shows a notification and returns how long it stayed, by the clock.
    long long showTimed(int code) {
        const auto before = Clock::waitedTotal();
        popup.show(code);
        return (Clock::waitedTotal() - before).count();
    }
    // The frame, the background and the title, present on every notification.
    static void expectFrameAndTitle(const QImage& image) {
        EXPECT_EQ(pixel(image, 0, 0), kFrame);
        EXPECT_EQ(pixel(image, 1, 1), kFrame);
        EXPECT_EQ(pixel(image, 319, 193), kFrame);
        EXPECT_EQ(pixel(image, 318, 192), kFrame);
        EXPECT_EQ(pixel(image, 2, 2), kFill);
        EXPECT_EQ(pixel(image, 317, 191), kFill);
        EXPECT_TEXT_AT(checkText(image, platform::pixelFont(22, 0, 700),
                                 QStringLiteral("Notification"), 16, 9, kTitle, kLineHeight));
    }

    AlertPopupDlg popup{nullptr};
};

TEST_F(AlertPopupTest, EveryNotificationShowsItsLinesSoundsAndTime) {
    const QFont font = platform::pixelFont(22, 0, 700);
    for (const Expected& e : kExpected) {
        SCOPED_TRACE(e.code);
        Sounds::clearLog();
        EXPECT_EQ(showTimed(e.code), e.shownMs);
        EXPECT_FALSE(popup.isVisible());
        EXPECT_EQ(popup.code(), e.code);
        // Centred on 1600 by 1000: ((1600 - 320) / 2, (1000 - 194) / 2) = (640, 403).
        EXPECT_EQ(popup.pos(), QPoint((1600 - 320) / 2, (1000 - 194) / 2));
        EXPECT_EQ(popup.size(), QSize(320, 194));
        EXPECT_EQ(Sounds::log(), (std::vector<int>{287, e.sound}));

        const QImage image = shot(popup);
        expectFrameAndTitle(image);
        // The bands of one entry do not overlap: a cell at y 82 gives rows 79 to 108 and one at
        // 112 gives rows 109 to 138, so no pixel is counted twice.
        int linePixels = 0;
        for (const ExpectedLine& line : e.lines) {
            SCOPED_TRACE(line.text);
            EXPECT_TEXT_AT(checkText(image, font, QString::fromUtf8(line.text), line.x, line.y,
                                     line.colour, kLineHeight));
            linePixels += test::countColour(image.copy(test::textBand(line.x, line.y, kLineHeight)),
                                            line.colour);
        }
        // Nothing else is drawn in the lines' colours.
        int allPixels = 0;
        for (QRgb colour : kLineColours) {
            allPixels += test::countColour(image, colour);
        }
        // Equal totals mean every line-coloured pixel in the image lies in some line's band.
        EXPECT_EQ(allPixels, linePixels);
    }
}

// Codes without an entry still wait 2500 ms and show the title. The 316 by 152 area below it, from
// (2, 40), is all fill, and only the first sound is logged.
TEST_F(AlertPopupTest, NumbersWithoutAnEntryShowTheTitleOnlyAndNoSecondSound) {
    for (int code : {0, 5, 15, -1}) {
        SCOPED_TRACE(code);
        Sounds::clearLog();
        EXPECT_EQ(showTimed(code), 2500);
        EXPECT_EQ(Sounds::log(), std::vector<int>{287});
        const QImage image = shot(popup);
        expectFrameAndTitle(image);
        EXPECT_EQ(test::countColour(image.copy(QRect(2, 40, 316, 152)), kFill), 316 * 152);
    }
}

// A second show right after the first waits its own full time: 4500 ms for code 14, then 2500 ms
// for code 1. The sounds are 287, 291 for 14 and 287, 287 for 1.
TEST_F(AlertPopupTest, TwoNotificationsInARowEachStayTheirFullTime) {
    const auto before = Clock::waitedTotal();
    popup.show(14);
    const auto afterFirst = Clock::waitedTotal();
    EXPECT_FALSE(popup.isVisible());
    popup.show(1);
    EXPECT_EQ((afterFirst - before).count(), 4500);
    EXPECT_EQ((Clock::waitedTotal() - afterFirst).count(), 2500);
    EXPECT_EQ(Sounds::log(), (std::vector<int>{287, 291, 287, 287}));
    // The second replaces the first's lines entirely.
    const QImage image = shot(popup);
    // No rose or sky pixel is left over from code 14, and code 1's blue text is present.
    EXPECT_EQ(test::countColour(image, kRose), 0);
    EXPECT_EQ(test::countColour(image, kSky), 0);
    EXPECT_GT(test::countColour(image, kBlue), 0);
}

// Each key comes back accepted, so none travels on to a parent. A drag band of 0 leaves no area to
// drag the popup by.
TEST_F(AlertPopupTest, KeysAreSwallowedAndThePopupCannotBeDragged) {
    for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_A}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        press.ignore();
        QCoreApplication::sendEvent(&popup, &press);
        EXPECT_TRUE(press.isAccepted()) << key;
    }
    EXPECT_EQ(popup.dragBand(), 0);
}

} // namespace
} // namespace kv
