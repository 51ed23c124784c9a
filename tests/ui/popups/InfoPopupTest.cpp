// The information popup: its texts, placement, close button and keys.
#include "ui/InfoPopup.h"
#include "platform/Skin.h"
#include "platform/Sounds.h"
#include "tests/ui/popups/PopupTestSupport.h"
#include "ui/ViewerState.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace kv {
namespace {

using test::pixel;

// A text line of the popup: its cell corner and its exact colour.
struct ExpectedText {
    const char* text;
    int x;
    int y;
    QRgb colour;
};

// The horizontal centre of the 372-pixel popup is 186.
const ExpectedText kTexts[] = {
    {"Korvel", 76, 59, qRgb(80, 100, 255)},
    {"PC Viewer", 143, 84, qRgb(80, 100, 255)},
    {"Date : 2010.04.22", 113, 114, qRgb(255, 255, 255)},
    {"        Version : 2.01E", 76, 134, qRgb(255, 255, 255)},
    {"RuredOZI PC Viewer", 108, 220, qRgb(255, 64, 64)},
};

class InfoPopupTest : public ::testing::Test {
protected:
    void SetUp() override { ui::viewerState().screen = QSize(1600, 1000); }
    InfoPopup popup{nullptr};
};

// Centred on 1600 by 1000 at (614, 373). The close button is 45 by 25 and ends 10 pixels short of
// the right edge.
TEST_F(InfoPopupTest, ShowsCentredWithItsCloseButton) {
    popup.placeAndShow();
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.geometry(), QRect((1600 - 372) / 2, (1000 - 254) / 2, 372, 254));
    EXPECT_EQ(popup.closeButton()->geometry(), QRect(317, 0, 45, 25));
}

// The popup is grabbed without being shown. The frame is grey at both corners, the fill inside is
// dark, and a rule on rows 39 and 40 runs from x 11 to 360 and no further.
TEST_F(InfoPopupTest, DrawsFrameTitleRuleAndTexts) {
    const QImage image = test::shot(popup);
    EXPECT_EQ(pixel(image, 0, 0), qRgb(150, 150, 150));
    EXPECT_EQ(pixel(image, 371, 253), qRgb(150, 150, 150));
    EXPECT_EQ(pixel(image, 1, 1), qRgb(16, 8, 8));
    const QRgb rule = qRgb(40, 108, 40);
    EXPECT_EQ(pixel(image, 11, 39), rule);
    EXPECT_EQ(pixel(image, 360, 40), rule);
    EXPECT_NE(pixel(image, 10, 39), rule);
    EXPECT_NE(pixel(image, 361, 39), rule);

    EXPECT_TEXT_AT(test::checkText(image, platform::pixelFont(27), QStringLiteral("Information"),
                                   16, 6, qRgb(175, 245, 95), 30));

    // The texts use a point-sized face and are checked in 20-pixel bands.
    const QFont font = platform::pointFont(14);
    for (const ExpectedText& t : kTexts) {
        SCOPED_TRACE(t.text);
        EXPECT_TEXT_AT(
            test::checkText(image, font, QString::fromUtf8(t.text), t.x, t.y, t.colour, 20));
    }
}

// A close click logs one sound and hides the popup; placeAndShow brings it back.
TEST_F(InfoPopupTest, CloseButtonClicksAndHides) {
    popup.placeAndShow();
    platform::Sounds::clearLog();
    QTest::mouseClick(popup.closeButton(), Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(platform::Sounds::log(), std::vector<int>{284});
    popup.placeAndShow();
    EXPECT_TRUE(popup.isVisible());
}

// Escape, Return and Alt+F4 are accepted by the popup, and none of them hides it.
TEST_F(InfoPopupTest, KeysAreSwallowed) {
    popup.placeAndShow();
    for (auto [key, modifiers] :
         {std::pair{Qt::Key_Escape, Qt::NoModifier}, std::pair{Qt::Key_Return, Qt::NoModifier},
          std::pair{Qt::Key_F4, Qt::AltModifier}}) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        press.ignore();
        QCoreApplication::sendEvent(&popup, &press);
        EXPECT_TRUE(press.isAccepted()) << key;
    }
    EXPECT_TRUE(popup.isVisible());
}

} // namespace
} // namespace kv
