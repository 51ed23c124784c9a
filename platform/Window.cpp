/*
 * Implements the skinned window base with two RGB32 images of the window's size: a background kept
 * unchanged and a back buffer that subclasses draw into. On each paint, paintBackBuffer draws the
 * last layer, and then the whole back buffer goes to the screen. restore and restoreAll erase
 * drawn areas by copying background pixels back. A drag by the top band uses the system move where
 * the platform offers one, and otherwise grabs the mouse. Timers are kept by the window's own ids,
 * and numbered messages arrive as WindowMessageEvent and are answered through onMessage.
 */
#include "platform/Window.h"

#include "platform/WindowMessageEvent.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <cstring>

namespace kv::platform {

Window::Window(QWidget* owner) : QWidget(owner, Qt::Window | Qt::FramelessWindowHint) {
    // paintEvent covers every pixel from the back buffer, so Qt is told not to erase the window
    // before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

Window::~Window() = default;

void Window::setClientSize(int width, int height) {
    setFixedSize(width, height);
    // A resize keeps the old back buffer's pixels at the top left and fills new space black; for
    // example, 400x300 grown to 500x300 leaves a 100-pixel black strip on the right. The
    // background is not resized here.
    if (back_.size() != QSize(width, height)) {
        QImage b(width, height, QImage::Format_RGB32);
        b.fill(Qt::black);
        QPainter p(&b);
        if (!back_.isNull()) {
            p.drawImage(0, 0, back_);
        }
        back_ = b;
    }
}

void Window::setBackground(const QImage& image) {
    // The background is converted to RGB32 so that restore can copy 4-byte pixels row by row; the
    // back buffer becomes a full copy, which drops anything drawn before.
    background_ = image.convertToFormat(QImage::Format_RGB32);
    if (back_.size() != background_.size()) {
        back_ = QImage(background_.size(), QImage::Format_RGB32);
    }
    back_ = background_.copy();
}

void Window::restore(const QRect& area) {
    // A plain copy of pixel rows, so that it works while a painter is open on
    // the back buffer.
    const QRect r = area.intersected(background_.rect()).intersected(back_.rect());
    // Nothing is copied when the area misses either image or the formats differ, because the
    // offsets below assume 4 bytes per pixel in both.
    if (r.isEmpty() || background_.format() != back_.format()) {
        return;
    }
    // Example: an area at x=10 with width 20 copies 80 bytes per row, starting at byte 40;
    // bottom() is inclusive, so every row from top to bottom is copied.
    const size_t bytes = size_t(r.width()) * 4;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        std::memcpy(back_.scanLine(y) + size_t(r.left()) * 4,
                    background_.constScanLine(y) + size_t(r.left()) * 4, bytes);
    }
}

void Window::restoreAll() {
    if (!background_.isNull()) {
        back_ = background_.copy();
    }
}

void Window::setTimer(int id, int milliseconds) {
    // Restarting an id first stops its earlier Qt timer, so one id never has two timers running.
    killTimer(id);
    timers_[id] = startTimer(milliseconds);
}

void Window::killTimer(int id) {
    auto it = timers_.find(id);
    if (it != timers_.end()) {
        QObject::killTimer(it->second);
        timers_.erase(it);
    }
}

bool Window::timerActive(int id) const {
    return timers_.count(id) != 0;
}

void Window::closeWindow() {
    // closeEvent accepts only once this flag is set; any other close request is ignored.
    closing_ = true;
    close();
}

void Window::endDrag() {
    if (manualDrag_) {
        manualDrag_ = false;
        releaseMouse();
    }
}

// These defaults do nothing, so a message is answered with 0 unless a subclass overrides
// onMessage.
intptr_t Window::onMessage(uint32_t, uintptr_t, intptr_t) {
    return 0;
}
void Window::onCommand(int) {}
void Window::onTimer(int) {}
void Window::onMoved(QPoint) {}

bool Window::event(QEvent* event) {
    if (event->type() == WindowMessageEvent::kType) {
        auto* m = static_cast<WindowMessageEvent*>(event);
        // The answer goes into the event's result field, where a sender that delivered the event
        // with sendEvent reads it.
        m->result = onMessage(m->message, m->wParam, m->lParam);
        return true;
    }
    return QWidget::event(event);
}

void Window::paintEvent(QPaintEvent*) {
    paintBackBuffer();
    QPainter p(this);
    p.drawImage(0, 0, back_);
}

void Window::closeEvent(QCloseEvent* event) {
    if (closing_) {
        event->accept();
    } else {
        event->ignore();
    }
}

void Window::mousePressEvent(QMouseEvent* event) {
    // A left press within dragBand_ pixels of the top moves the window. If the window system
    // refuses startSystemMove, the window grabs the mouse and follows it, keeping the offset of
    // the press from its top-left corner.
    if (event->button() == Qt::LeftButton && event->position().y() < dragBand_) {
        QWindow* handle = windowHandle();
        if (!handle || !handle->startSystemMove()) {
            manualDrag_ = true;
            dragOffset_ = event->globalPosition().toPoint() - pos();
            grabMouse();
        }
        return;
    }
    QWidget::mousePressEvent(event);
}

void Window::mouseMoveEvent(QMouseEvent* event) {
    if (manualDrag_ && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - dragOffset_);
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void Window::mouseReleaseEvent(QMouseEvent* event) {
    if (manualDrag_ && event->button() == Qt::LeftButton) {
        manualDrag_ = false;
        releaseMouse();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void Window::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    onMoved(event->pos());
}

void Window::timerEvent(QTimerEvent* event) {
    // The Qt timer id is looked up among the stored ids; a timer not started through setTimer goes
    // to QWidget.
    for (const auto& [id, qtId] : timers_) {
        if (qtId == event->timerId()) {
            onTimer(id);
            return;
        }
    }
    QWidget::timerEvent(event);
}

QSize desktopSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen the size is 0x0.
    return screen ? screen->geometry().size() : QSize(0, 0);
}

} // namespace kv::platform
