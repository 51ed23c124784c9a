/*
 * Serves both video popups through one class, with a traits record picking the title, the close
 * id, the first offset, the engine channel and the shared full-screen flag. The constructor draws
 * the windowed picture once into frame_, and paintBackBuffer either copies it or fills the
 * background in full screen. place and showWindowed put the popup at normal_, while
 * toggleFullScreen flips the flag in ViewerState and sends the engine the matching video
 * rectangle. onMoved records normal_ only for positions fully on screen.
 */
#include "ui/VideoPopup.h"

#include "engine/ModuleInterface.h"
#include "platform/Messages.h"
#include "ui/PopupSkin.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

namespace kv {

namespace {

// The fields follow VideoPopupTraits: title, close id, first offset, rule start, engine channel 0
// or 1, closed wParam 1 or 2, and the flag that fullScreen() reads.
constexpr VideoPopupTraits kFront{
    "Front Screen", 1056, {-145, -66}, 147, 0, 1, &ui::ViewerState::frontFullScreen};
constexpr VideoPopupTraits kRear{
    "Rear Screen", 1055, {514, -66}, 143, 1, 2, &ui::ViewerState::rearFullScreen};

constexpr QRgb kBackground = qRgb(16, 8, 8);
constexpr QRgb kLine = qRgb(100, 80, 80);

} // namespace

// traits_ is a reference, so the traits given must outlive the popup; kFront and kRear have static
// storage and do.
VideoPopup::VideoPopup(QWidget* owner, const VideoPopupTraits& traits)
    : Window(owner), traits_(traits), frame_(kWidth, kHeight, QImage::Format_RGB32),
      close_(new platform::BitmapButton(this, traits.closeId, ui::kCloseNormalBitmap,
                                        ui::kClosePressedBitmap)) {
    setClientSize(kWidth, kHeight);
    setFocusPolicy(Qt::StrongFocus);
    close_->setFixedSize(ui::kCloseButtonSize);
    close_->place(kClosePosition.x(), kClosePosition.y());

    // Layers from back to front: a gray one-pixel border, the dark background, a one-pixel line
    // around the black video area, and the title rule. For the front popup the rule runs from x
    // 147 to 574, so 427 pixels wide and 2 high at y 17.
    QPainter p(&frame_);
    p.fillRect(frame_.rect(), QColor(150, 150, 150));
    p.fillRect(frame_.rect().adjusted(1, 1, -1, -1), QColor::fromRgb(kBackground));
    const QRect videoFrame = kVideoArea.adjusted(-1, -1, 1, 1);
    p.fillRect(videoFrame, QColor::fromRgb(kLine));
    p.fillRect(kVideoArea, Qt::black);
    p.fillRect(QRect(traits_.ruleFromX, 17, 574 - traits_.ruleFromX, 2), QColor::fromRgb(kLine));
    p.setFont(platform::pixelFont(27));
    ui::drawTextAt(p, 16, 5, QString::fromUtf8(traits_.title), qRgb(110, 220, 110));
}

void VideoPopup::place(const QRect& windowPlacement, MVOXAdap* engine) {
    // In full screen normal_ keeps the last windowed spot, so a later showWindowed returns there.
    // Example: main window at (700, 100) plus the front offset (-145, -66) gives (555, 34).
    if (!fullScreen()) {
        normal_ = windowPlacement.topLeft() + traits_.firstOffset;
    }
    engine_ = engine;
    move(normal_);
    setClientSize(kWidth, kHeight);
    close_->place(kClosePosition.x(), kClosePosition.y());
    close_->show();
    update();
}

void VideoPopup::showWindowed() {
    move(normal_);
    setClientSize(kWidth, kHeight);
    close_->place(kClosePosition.x(), kClosePosition.y());
    close_->show();
    show();
    update();
}

void VideoPopup::showFullScreen(QSize screen) {
    close_->hide();
    move(0, 0);
    setClientSize(screen.width(), screen.height());
    show();
    update();
}

void VideoPopup::closeCommand() {
    // A hidden popup covers no screen; left set, the flag would bring the popup
    // back on the next load although the user closed it.
    ui::viewerState().*traits_.fullScreen = false;
    setVisible(false);
    platform::sendMessage(parentWidget(), WM_VIDEO_POPUP_CLOSED, traits_.closedWParam, 0);
}

void VideoPopup::onCommand(int id) {
    if (id == traits_.closeId) {
        closeCommand();
    }
}

// Entering full screen sets the engine rectangle before showing, and leaving shows the window
// first; without an engine only the window changes.
void VideoPopup::toggleFullScreen() {
    bool& flag = ui::viewerState().*traits_.fullScreen;
    flag = !flag;
    if (flag) {
        const QSize screen = ui::popupScreen();
        if (MVOXState* s = state()) {
            s->SetPopupVideoRect(traits_.engineChannel, 0, 0, screen.width(), screen.height());
        }
        showFullScreen(screen);
    } else {
        showWindowed();
        if (MVOXState* s = state()) {
            s->SetPopupVideoRect(traits_.engineChannel, kVideoArea.x(), kVideoArea.y(),
                                 kVideoArea.width(), kVideoArea.height());
        }
    }
}

void VideoPopup::paintBackBuffer() {
    // The player's video window is a child and is painted over this.
    QImage& back = backBuffer();
    if (fullScreen()) {
        back.fill(kBackground);
    } else {
        QPainter p(&back);
        p.drawImage(0, 0, frame_);
    }
}

// A position fully on screen is kept and reported to the engine. Otherwise the drag ends and the
// popup is clamped. Example: on a 1920 x 1080 screen, (1400, -20) becomes y 0 and x 1920 - 650 =
// 1270.
void VideoPopup::onMoved(QPoint at) {
    const QSize screen = ui::popupScreen();
    if (at.x() >= 0 && at.y() >= 0 && at.x() + kWidth <= screen.width() &&
        at.y() + kHeight <= screen.height()) {
        if (!fullScreen()) {
            normal_ = at;
        }
        if (engine_) {
            engine_->NotifyMove();
        }
        return;
    }
    int x = std::max(at.x(), 0);
    int y = std::max(at.y(), 0);
    if (x + kWidth > screen.width()) {
        x = screen.width() - kWidth;
    }
    if (y + kHeight > screen.height()) {
        y = screen.height() - kHeight;
    }
    endDrag();
    move(x, y);
}

void VideoPopup::keyPressEvent(QKeyEvent* event) {
    event->accept();
    // Alt+Tab goes to the engine, and Alt+F4 is accepted and does nothing, so it never closes the
    // popup.
    if (event->modifiers() & Qt::AltModifier) {
        if (event->key() == Qt::Key_Tab) {
            if (MVOXState* s = state()) {
                s->SendTabKey();
            }
        } else if (event->key() != Qt::Key_F4) {
            event->ignore(); // other system keys: the platform's handling
        }
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        toggleFullScreen();
        break;
    case Qt::Key_Escape:
        closeCommand();
        break;
    case Qt::Key_Space:
        // The owner's handler takes precedence; without one the engine state pauses and yields
        // directly.
        if (pauseHandler_) {
            pauseHandler_();
        } else if (MVOXState* s = state()) {
            s->Pause();
            s->Yield();
        }
        break;
    default:
        break; // every other key is swallowed
    }
}

VideoPopupLeft::VideoPopupLeft(QWidget* owner) : VideoPopup(owner, kFront) {}
VideoPopupRight::VideoPopupRight(QWidget* owner) : VideoPopup(owner, kRear) {}

} // namespace kv
