// The front and rear video popups driven with synthetic keys and mouse
// events, against a real engine in its playing state whose module records
// the commands it receives.
#include "ui/VideoPopup.h"
#include "engine/MVOXAdap.h"
#include "engine/ModuleInterface.h"
#include "platform/QtEnginePlatform.h"
#include "platform/Skin.h"
#include "platform/Sounds.h"
#include "tests/ui/popups/PopupTestSupport.h"
#include "ui/ViewerState.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace kv {
namespace {

using test::pixel;

// The screen the popups are placed and clamped on.
constexpr QSize kScreen{1600, 1000};
constexpr QRect kPlacement{300, 200, 1020, 780}; // the main window
constexpr QRgb kVideoColour = qRgb(200, 0, 200);
constexpr QRgb kBackground = qRgb(16, 8, 8);
// Colour of the box drawn around the video and of the title rule.
constexpr QRgb kLine = qRgb(100, 80, 80);

// The module's video window as the popup hosts it: a child that the engine
// moves, painting a flat colour and recording the messages it receives.
class VideoWindow : public QWidget {
public:
    using QWidget::QWidget;
    // The numbers of every WindowMessageEvent received, in order of arrival.
    std::vector<uint32_t> messages;
    int count(uint32_t message) const {
        return int(std::count(messages.begin(), messages.end(), message));
    }

protected:
    // WindowMessageEvents are recorded and marked handled; every other event takes QWidget's usual
    // path.
    bool event(QEvent* e) override {
        if (e->type() == WindowMessageEvent::kType) {
            messages.push_back(static_cast<WindowMessageEvent*>(e)->message);
            return true;
        }
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QColor(kVideoColour));
    }
};

// What the recording module has received so far.
std::string moduleCommands() {
    // RTLD_NOLOAD only finds a module the engine has already loaded, so nothing new is loaded
    // here. A module that is not loaded gives empty text.
    void* module = dlopen(KV_RECORDING_MODULE, RTLD_NOW | RTLD_NOLOAD);
    if (!module) {
        return {};
    }
    auto commands = reinterpret_cast<const char* (*)()>(dlsym(module, "recordedCommands"));
    // The text is copied into a std::string before dlclose, because it points into the module's
    // own storage.
    std::string text = commands ? commands() : "";
    dlclose(module);
    return text;
}

// Counts whole lines equal to line: a match must end in '\n' and start either at the beginning or
// after a '\n'. In "unpause\npause\n", "pause" matches at 2 and at 8, but only 8 follows a '\n',
// so the count is 1.
int countLines(const std::string& text, const std::string& line) {
    int n = 0;
    for (size_t at = text.find(line + "\n"); at != std::string::npos;
         at = text.find(line + "\n", at + 1)) {
        n += at == 0 || text[at - 1] == '\n';
    }
    return n;
}

// One channel's popup: how to make it, where it first appears, where its title rule may start, the
// wParam of its closed message, the engine's channel index and the ViewerState flag for its full
// screen.
struct Case {
    const char* name;
    std::function<VideoPopup*(QWidget*)> make;
    QPoint firstPosition;
    int ruleFromX;
    uintptr_t closedWParam;
    int engineChannel;
    bool ui::ViewerState::*flag;
};

// First positions follow the main window at (300, 200). Front opens at (155, 134), 145 pixels to
// its left, and rear at (814, 134); both sit 66 pixels above it.
const Case kCases[] = {
    {"front",
     [](QWidget* owner) -> VideoPopup* { return new VideoPopupLeft(owner); },
     {300 - 145, 200 - 66},
     147,
     1,
     0,
     &ui::ViewerState::frontFullScreen},
    {"rear",
     [](QWidget* owner) -> VideoPopup* { return new VideoPopupRight(owner); },
     {300 + 514, 200 - 66},
     143,
     2,
     1,
     &ui::ViewerState::rearFullScreen},
};

// gtest prints the case by its name instead of its bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class VideoPopupTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        // The shared viewer state is reset, so flags left by earlier cases do not carry over.
        ui::viewerState() = ui::ViewerState{};
        ui::viewerState().screen = kScreen;
        engine = std::make_unique<MVOXAdap>(platform, &owner);
        // The engine loads the recording module by path and is put in its playing state before any
        // popup exists.
        ASSERT_EQ(engine->current()->LoadModule(KV_RECORDING_MODULE), 0);
        engine->setState(engine->statePlaying());

        popup.reset(GetParam().make(&owner));
        // The module's two video windows; this popup's channel lives in it.
        QWidget* frontHost = GetParam().engineChannel == 0 ? popup.get() : &other;
        QWidget* rearHost = GetParam().engineChannel == 1 ? popup.get() : &other;
        frontVideo = new VideoWindow(frontHost);
        rearVideo = new VideoWindow(rearHost);
        // The engine is told which window belongs to each channel. Only this popup's channel
        // window is its child; the other lives in `other`.
        engine->onModuleReport(frontVideo, ReportFrontVideoWindow);
        engine->onModuleReport(rearVideo, ReportRearVideoWindow);
        own = GetParam().engineChannel == 0 ? frontVideo : rearVideo;
    }

    // What the main window does to show a channel in its popup.
    void open() {
        ui::viewerState().*GetParam().flag = false;
        popup->place(kPlacement, engine.get());
        popup->setVisible(true);
        // The video rectangle leaves a 5-pixel margin on three sides and 35 pixels at the top: 5 +
        // 640 + 5 = 650 and 35 + 480 + 5 = 520.
        engine->current()->SetPopupVideoRect(GetParam().engineChannel, 5, 35, 640, 480);
    }
    VideoRect popupRect() const {
        const VideoRectTable t = engine->popupVideoRects();
        return GetParam().engineChannel == 0 ? t.front : t.rear;
    }
    static QRect rectOf(const VideoRect& r) { return QRect(r.x, r.y, r.width, r.height); }
    bool fullScreen() const { return ui::viewerState().*GetParam().flag; }
    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(popup.get(), Qt::Key(k), modifiers);
    }
    void mouse(QEvent::Type type, QPoint local, QPoint global, Qt::MouseButtons buttons) {
        // A move carries no button of its own, only the buttons held, as Qt sends moves.
        QMouseEvent e(type, local, global,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(popup.get(), &e);
    }

    QtEnginePlatform platform;
    test::RecordingWindow owner;
    QWidget other;
    std::unique_ptr<MVOXAdap> engine;
    std::unique_ptr<VideoPopup> popup;
    VideoWindow* frontVideo = nullptr;
    VideoWindow* rearVideo = nullptr;
    VideoWindow* own = nullptr;
};

// The popup is 650 by 520 at its first position, with the close button 55 pixels from its right
// edge. The channel window takes the rectangle sent to the engine.
TEST_P(VideoPopupTest, FirstPlacementBesideTheMainWindow) {
    open();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->geometry(), QRect(GetParam().firstPosition, QSize(650, 520)));
    EXPECT_EQ(popup->normalPosition(), GetParam().firstPosition);
    EXPECT_TRUE(popup->closeButton()->isVisible());
    EXPECT_EQ(popup->closeButton()->geometry(), QRect(595, 0, 45, 25));
    EXPECT_EQ(own->geometry(), QRect(5, 35, 640, 480));
}

// The box lies one pixel outside the video. The video covers x 5 to 644 and y 35 to 514, the box
// runs through (4, 34) and (645, 515), and (3, 33) is background.
TEST_P(VideoPopupTest, DrawsItsFrameTitleAndRuleAroundTheVideo) {
    open();
    const QImage image = test::shot(*popup);
    EXPECT_EQ(pixel(image, 0, 0), qRgb(150, 150, 150));
    EXPECT_EQ(pixel(image, 649, 519), qRgb(150, 150, 150));
    EXPECT_EQ(pixel(image, 1, 1), kBackground);
    EXPECT_EQ(pixel(image, 4, 34), kLine);
    EXPECT_EQ(pixel(image, 645, 515), kLine);
    EXPECT_EQ(pixel(image, 3, 33), kBackground);
    // The rule: rows 17 and 18 from the rule's x (where the title's last letter
    // may cross it) to x = 573.
    const int ruleX = GetParam().ruleFromX;
    // The search covers only rows 0 to 33, above the video box, so the line-coloured pixels found
    // belong to the title rule.
    const QRect rule = test::colourBox(image, QRect(0, 0, 650, 34), kLine);
    EXPECT_GE(rule.left(), ruleX);
    // The rule stops at x = 573, short of the close button at 595.
    EXPECT_EQ(rule.right(), 573);
    EXPECT_EQ(rule.top(), 17);
    EXPECT_EQ(rule.bottom(), 18);
    EXPECT_EQ(pixel(image, ruleX + 20, 17), kLine);
    EXPECT_EQ(pixel(image, ruleX + 20, 18), kLine);
    EXPECT_EQ(pixel(image, 574, 17), kBackground);
    const QString title = GetParam().engineChannel == 0 ? QStringLiteral("Front Screen")
                                                        : QStringLiteral("Rear Screen");
    EXPECT_TEXT_AT(
        test::checkText(image, platform::pixelFont(27), title, 16, 5, qRgb(110, 220, 110), 30));
    // The video window is shown over the popup's own picture, on the whole area.
    EXPECT_EQ(test::colourBox(image, image.rect(), kVideoColour), QRect(5, 35, 640, 480));
}

// In full screen, the popup, the engine's rectangle and the channel window all fill the screen,
// and the close button hides. No frame is drawn: all 1,600,000 pixels of the popup's own picture
// are background.
TEST_P(VideoPopupTest, EnterSwitchesToFullScreenAndBack) {
    open();
    key(Qt::Key_Return);
    EXPECT_TRUE(fullScreen());
    EXPECT_EQ(popup->geometry(), QRect(QPoint(0, 0), kScreen));
    EXPECT_FALSE(popup->closeButton()->isVisible());
    EXPECT_EQ(rectOf(popupRect()), QRect(QPoint(0, 0), kScreen));
    EXPECT_EQ(own->geometry(), QRect(QPoint(0, 0), kScreen));
    own->hide(); // to see the popup's own picture
    QImage image = test::shot(*popup);
    EXPECT_EQ(test::countColour(image, kBackground), kScreen.width() * kScreen.height());
    own->show();

    key(Qt::Key_Enter); // the keypad's Enter does the same
    EXPECT_FALSE(fullScreen());
    // Leaving full screen restores the first position, the close button and the 640 by 480
    // rectangle.
    EXPECT_EQ(popup->geometry(), QRect(GetParam().firstPosition, QSize(650, 520)));
    EXPECT_TRUE(popup->closeButton()->isVisible());
    EXPECT_EQ(popup->closeButton()->geometry(), QRect(595, 0, 45, 25));
    EXPECT_EQ(rectOf(popupRect()), QRect(5, 35, 640, 480));
    EXPECT_EQ(own->geometry(), QRect(5, 35, 640, 480));
    image = test::shot(*popup);
    EXPECT_EQ(pixel(image, 0, 0), qRgb(150, 150, 150));
    EXPECT_EQ(pixel(image, 320, 300), kVideoColour);
    // Neither switch tells the owner anything.
    EXPECT_TRUE(owner.messages.empty());
}

// Escape in full screen closes the popup and sends the owner WM_VIDEO_POPUP_CLOSED, with the
// channel's wParam and 0.
TEST_P(VideoPopupTest, EscapeFromFullScreenHandsBackAndReopensWindowed) {
    open();
    key(Qt::Key_Return);
    ASSERT_TRUE(fullScreen());
    key(Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(fullScreen()); // so that nothing brings the closed popup back
    ASSERT_EQ(owner.messages.size(), 1u);
    EXPECT_EQ(owner.messages[0],
              test::RecordingWindow::Message(WM_VIDEO_POPUP_CLOSED, GetParam().closedWParam, 0));

    // Reopening comes back windowed, with the frame drawn again.
    open();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->geometry(), QRect(GetParam().firstPosition, QSize(650, 520)));
    EXPECT_TRUE(popup->closeButton()->isVisible());
    EXPECT_EQ(pixel(test::shot(*popup), 0, 0), qRgb(150, 150, 150));
}

// A move updates the normal position, but closing does not keep it: the next open returns to the
// first position.
TEST_P(VideoPopupTest, CloseButtonHandsBackAndTheMovedPositionIsNotKept) {
    open();
    popup->move(400, 300);
    EXPECT_EQ(popup->normalPosition(), QPoint(400, 300));
    platform::Sounds::clearLog();
    QTest::mouseClick(popup->closeButton(), Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_EQ(platform::Sounds::log(), std::vector<int>{284});
    EXPECT_FALSE(popup->isVisible());
    ASSERT_EQ(owner.messages.size(), 1u);
    EXPECT_EQ(owner.messages[0],
              test::RecordingWindow::Message(WM_VIDEO_POPUP_CLOSED, GetParam().closedWParam, 0));
    open();
    EXPECT_EQ(popup->pos(), GetParam().firstPosition);
}

// Dragging by the top band moves the popup by the pointer's own movement. For either channel, the
// engine hears of it through the front video window.
TEST_P(VideoPopupTest, DragPastTheRightEdgeStopsAtTheEdge) {
    open();
    const QPoint start = popup->pos();
    const QPoint grip(100, 10); // in the top band
    // Messages from open are dropped, so only the drag's are counted.
    frontVideo->messages.clear();
    mouse(QEvent::MouseButtonPress, grip, start + grip, Qt::LeftButton);
    mouse(QEvent::MouseMove, grip, start + grip + QPoint(50, 20), Qt::LeftButton);
    EXPECT_EQ(popup->pos(), start + QPoint(50, 20));
    EXPECT_EQ(popup->normalPosition(), start + QPoint(50, 20));
    EXPECT_EQ(frontVideo->count(WM_MOVE_MSG), 1); // the engine heard of the move

    // A pointer at x 1580 would put the left edge at 1480. It is clamped to 1600 - 650 = 950, and
    // the drag ends there.
    mouse(QEvent::MouseMove, grip, QPoint(1580, start.y() + 20 + grip.y()), Qt::LeftButton);
    const QPoint atEdge(kScreen.width() - 650, start.y() + 20);
    EXPECT_EQ(popup->pos(), atEdge);
    EXPECT_EQ(popup->normalPosition(), atEdge);
    // The drag has ended: further moves of the pointer leave the popup alone.
    mouse(QEvent::MouseMove, grip, QPoint(700, 500), Qt::LeftButton);
    EXPECT_EQ(popup->pos(), atEdge);
    mouse(QEvent::MouseButtonRelease, grip, QPoint(700, 500), Qt::NoButton);
}

// Moves are clamped so the whole 650 by 520 popup stays on screen: (-40, -30) becomes (0, 0) and
// (1200, 900) becomes (950, 480).
TEST_P(VideoPopupTest, MovesAreKeptOnTheScreen) {
    open();
    popup->move(-40, -30);
    EXPECT_EQ(popup->pos(), QPoint(0, 0));
    popup->move(1200, 900);
    EXPECT_EQ(popup->pos(), QPoint(kScreen.width() - 650, kScreen.height() - 520));
    EXPECT_EQ(popup->normalPosition(), popup->pos());
}

// Space adds exactly one "pause" line to the module's commands. Counting against the earlier total
// leaves out commands sent while setting up.
TEST_P(VideoPopupTest, SpaceAndAltTabReachThePlayingState) {
    open();
    const int pausesBefore = countLines(moduleCommands(), "pause");
    key(Qt::Key_Space);
    EXPECT_EQ(countLines(moduleCommands(), "pause"), pausesBefore + 1);

    // The Tab key goes to the module through its front video window.
    key(Qt::Key_Tab, Qt::AltModifier);
    EXPECT_EQ(frontVideo->count(WM_MODULE_TAB), 1);
    // Alt+Tab sends no pause.
    EXPECT_EQ(countLines(moduleCommands(), "pause"), pausesBefore + 1);
}

// Alt+F4, A and plain Tab are accepted but change nothing: no module command, no tab message and
// no owner message.
TEST_P(VideoPopupTest, OtherKeysAndAltF4AreSwallowed) {
    open();
    const std::string commandsBefore = moduleCommands();
    for (auto [k, modifiers] :
         {std::pair{Qt::Key_F4, Qt::AltModifier}, std::pair{Qt::Key_A, Qt::NoModifier},
          std::pair{Qt::Key_Tab, Qt::NoModifier}}) {
        QKeyEvent press(QEvent::KeyPress, k, modifiers);
        press.ignore();
        QCoreApplication::sendEvent(popup.get(), &press);
        EXPECT_TRUE(press.isAccepted()) << k;
    }
    EXPECT_TRUE(popup->isVisible());
    EXPECT_FALSE(popup->close()); // the window manager's close request too
    EXPECT_TRUE(popup->isVisible());
    EXPECT_FALSE(fullScreen());
    EXPECT_TRUE(owner.messages.empty());
    EXPECT_EQ(moduleCommands(), commandsBefore);
    EXPECT_EQ(frontVideo->count(WM_MODULE_TAB), 0);
}

// Each test is named by its case, front or rear.
INSTANTIATE_TEST_SUITE_P(Popups, VideoPopupTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kv
