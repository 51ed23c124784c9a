// The base of every skinned window: frameless and fixed in size, painted
// from an off-screen back buffer in one transfer, with dynamic areas erased
// from an unchanging copy of the background. It is dragged by its top band,
// ignores Alt+F4, receives numbered window messages and keeps timers by id.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <map>

namespace kv::platform {

class Window : public QWidget {
    Q_OBJECT
public:
    // owner: the window this one stands beside (none for the main window).
    explicit Window(QWidget* owner = nullptr);
    ~Window() override;

    // Back buffer and background, both of the window's size.
    QImage& backBuffer() { return back_; }
    const QImage& background() const { return background_; }
    void setBackground(const QImage& image);
    // Copies a rectangle of the background into the back buffer.
    void restore(const QRect& area);
    // Copies the whole background into the back buffer.
    void restoreAll();

    // Sets the client size (fixed) and resizes the buffers.
    void setClientSize(int width, int height);

    // Timers by id; onTimer(id) fires until killed.
    void setTimer(int id, int milliseconds);
    void killTimer(int id);
    bool timerActive(int id) const;

    // Ends the window for good (Alt+F4 and other close requests are ignored).
    void closeWindow();

    // Ends a drag by the top band that is under way.
    void endDrag();

    int dragBand() const { return dragBand_; }
    void setDragBand(int pixels) { dragBand_ = pixels; }

signals:
    void commandIssued(int id);

public:
    // A numbered message; the result goes back to a sender that waits.
    virtual intptr_t onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // A button (or other control) command.
    virtual void onCommand(int id);

protected:
    virtual void onTimer(int id);
    // Draws into the back buffer right before it is copied to the screen.
    virtual void paintBackBuffer() {}
    // The window moved; its new top-left corner.
    virtual void onMoved(QPoint topLeft);

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QImage back_;
    QImage background_;
    std::map<int, int> timers_; // our id -> Qt timer id
    int dragBand_ = 35;
    bool closing_ = false;
    bool manualDrag_ = false;
    QPoint dragOffset_;
};

// The primary screen's size (the desktop).
QSize desktopSize();

} // namespace kv::platform
