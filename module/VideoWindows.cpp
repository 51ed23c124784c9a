/*
 * Keeps the module's front and rear video windows on the UI thread: VideoSurface creates both,
 * places each in the main window or in its popup from the rectangle tables, and paints each from
 * its own frame buffer. The render thread only signals through the exchange's listener;
 * VideoSurface::event then copies the newest frames into those buffers and repaints. Window
 * messages reaching a VideoWindow become requests on the command channel, a relayout, or a
 * repaint, and each one's result tells the sender whether it was handled (0) or not (1).
 */
#include "module/VideoWindows.h"

#include "module/Log.h"
#include "platform/WindowMessageEvent.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <cstring>

namespace vidplay2 {
namespace {

// Registered once at static initialisation, so the posted frame events cannot be confused with any
// other event type.
const QEvent::Type kFrameReady = static_cast<QEvent::Type>(QEvent::registerEventType());

QRect toRect(const kv::VideoRect& r) {
    return QRect(r.x, r.y, r.width, r.height);
}

} // namespace

VideoWindow::VideoWindow(VideoSurface& surface, Channel channel, QWidget* parent)
    : QWidget(parent), surface_(surface), channel_(channel) {
    // paintEvent fills the whole widget with the scaled picture, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setObjectName(channel == Front ? "vidplay2-front" : "vidplay2-rear");
}

bool VideoWindow::event(QEvent* event) {
    // Other events take the ordinary widget path; window messages are always consumed here.
    if (event->type() != kv::WindowMessageEvent::kType) {
        return QWidget::event(event);
    }
    auto* message = static_cast<kv::WindowMessageEvent*>(event);
    message->result = 0;
    switch (message->message) {
    // Only the front window takes commands, read from wParam as a C string; a null text, a rear
    // window or any command other than GetLength falls through to the log line with result 1.
    case kv::WM_MODULE_COMMAND: {
        const char* text = reinterpret_cast<const char*>(message->wParam);
        if (channel_ == Front && text) {
            Request request;
            request.command = parseCommand(text);
            if (request.command.kind == Command::Kind::GetLength) {
                surface_.ask(std::move(request));
                break;
            }
        }
        logLine("window message 0x600 with an unknown command ignored");
        message->result = 1;
        break;
    }
    case kv::WM_MODULE_TAB:
        surface_.repaint();
        break;
    // The layout is not worked out here: a RefreshLayout request goes to the player instead.
    case kv::WM_MODULE_POPUP_CHANGED: {
        Request request;
        request.type = Request::Type::RefreshLayout;
        surface_.ask(std::move(request));
        break;
    }
    case kv::WM_MODULE_POPUP_REFRESH:
    case kv::WM_MOVE_MSG:
        surface_.relayout();
        surface_.repaint();
        break;
    default:
        message->result = 1;
        break;
    }
    return true;
}

void VideoWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The QImage wraps the surface's buffer without copying it, four bytes per pixel, and
    // drawImage scales it to the window's size.
    const QImage picture(surface_.frame(channel_), kv::kFrameWidth, kv::kFrameHeight,
                         kv::kFrameWidth * 4, QImage::Format_RGB32);
    painter.drawImage(rect(), picture);
}

void VideoWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    surface_.sendPopupRequest(channel_);
}

VideoSurface::VideoSurface(QWidget* mainWindow, std::shared_ptr<FrameExchange> exchange,
                           std::shared_ptr<CommandChannel> channel, const kv::VideoRectTable* rects,
                           const kv::VideoRectTable* popupRects, uint8_t* frontFrame,
                           uint8_t* rearFrame)
    : mainWindow_(mainWindow), exchange_(std::move(exchange)), channel_(std::move(channel)),
      rects_(rects), popupRects_(popupRects), frontFrame_(frontFrame), rearFrame_(rearFrame) {
    front_ = new VideoWindow(*this, VideoWindow::Front, mainWindow);
    rear_ = new VideoWindow(*this, VideoWindow::Rear, mainWindow);
    relayout();
    front_->show();
    rear_->show();
    // The render thread only posts an event; the copy into the published
    // buffers happens here, on the UI thread.
    exchange_->setListener([this] {
        // Only the first signal since the last handled event posts one; later ones are dropped
        // because that event copies the newest frames anyway.
        if (!framePending_.exchange(true)) {
            QCoreApplication::postEvent(this, new QEvent(kFrameReady), Qt::HighEventPriority);
        }
    });
}

VideoSurface::~VideoSurface() {
    // The listener is cleared before the windows go, so no further frame events are posted for
    // this object.
    exchange_->setListener(nullptr);
    delete front_.data();
    delete rear_.data();
}

QWidget* VideoSurface::window(VideoWindow::Channel channel) const {
    return channel == VideoWindow::Front ? front_.data() : rear_.data();
}

const uint8_t* VideoSurface::frame(VideoWindow::Channel channel) const {
    return channel == VideoWindow::Front ? frontFrame_ : rearFrame_;
}

void VideoSurface::setPopupLayout(const PopupLayout& layout) {
    popups_ = layout;
    relayout();
    repaint();
}

// Example: a front popup that exists but is not shown leaves the front window in the main window
// with rects_. A reparented widget is hidden by Qt, hence the show(); an empty rectangle keeps the
// current geometry.
void VideoSurface::place(VideoWindow* window, VideoWindow::Channel channel) {
    if (!window) {
        return;
    }
    const bool front = channel == VideoWindow::Front;
    QWidget* popup = front ? popups_.frontPopup : popups_.rearPopup;
    const bool inPopup = popup && (front ? popups_.frontPopupShown : popups_.rearPopupShown);
    QWidget* parent = inPopup ? popup : mainWindow_.data();
    const kv::VideoRectTable* table = inPopup ? popupRects_ : rects_;
    if (parent && window->parentWidget() != parent) {
        window->setParent(parent);
        window->show();
    }
    if (table) {
        const QRect r = toRect(front ? table->front : table->rear);
        if (r.width() > 0 && r.height() > 0) {
            window->setGeometry(r);
        }
    }
}

void VideoSurface::relayout() {
    place(front_, VideoWindow::Front);
    place(rear_, VideoWindow::Rear);
}

void VideoSurface::repaint() {
    if (front_) {
        front_->update();
    }
    if (rear_) {
        rear_->update();
    }
}

void VideoSurface::ask(Request request) {
    if (!channel_->push(std::move(request))) {
        logLine("request from a video window while no player runs");
    }
}

void VideoSurface::sendPopupRequest(VideoWindow::Channel channel) {
    if (!mainWindow_) {
        return;
    }
    // The wParam is 1 for front and 2 for rear, the same values as Channel.
    kv::WindowMessageEvent message(kv::WM_VIDEO_POPUP, channel == VideoWindow::Front ? 1 : 2, 0);
    QCoreApplication::sendEvent(mainWindow_.data(), &message);
}

bool VideoSurface::event(QEvent* event) {
    if (event->type() != kFrameReady) {
        return QObject::event(event);
    }
    // Cleared before the copy, so a frame published during it posts a fresh event instead of
    // waiting unseen.
    framePending_.store(false);
    // True only when a frame newer than seenSerial_ was copied; otherwise nothing is repainted.
    if (exchange_->copyNewest(seenSerial_, frontFrame_, rearFrame_)) {
        repaint();
    }
    return true;
}

} // namespace vidplay2
