// The module's video windows and the object that owns them on the UI thread.
// Everything here lives on the main window's thread; the player thread talks to
// it only through queued calls, and it talks to the player only through the
// command channel, so neither ever waits for the other.
#pragma once

#include "engine/ModuleInterface.h"
#include "module/CommandChannel.h"
#include "module/FrameExchange.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <memory>

namespace vidplay2 {

// Where the video popups are, as answered by queries 25, 28, 31 and 32.
struct PopupLayout {
    QWidget* frontPopup = nullptr;
    QWidget* rearPopup = nullptr;
    bool frontPopupShown = false;
    bool rearPopupShown = false;
};

class VideoSurface;

class VideoWindow : public QWidget {
public:
    enum Channel { Front = 1, Rear = 2 };
    VideoWindow(VideoSurface& surface, Channel channel, QWidget* parent);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    VideoSurface& surface_;
    Channel channel_;
};

class VideoSurface : public QObject {
public:
    VideoSurface(QWidget* mainWindow, std::shared_ptr<FrameExchange> exchange,
                 std::shared_ptr<CommandChannel> channel, const kv::VideoRectTable* rects,
                 const kv::VideoRectTable* popupRects, uint8_t* frontFrame, uint8_t* rearFrame);
    ~VideoSurface() override;

    QWidget* window(VideoWindow::Channel channel) const;
    const uint8_t* frame(VideoWindow::Channel channel) const;

    void setPopupLayout(const PopupLayout& layout);
    // Places both windows from the rectangle tables and the popup layout.
    void relayout();
    void repaint();
    void ask(Request request);
    void sendPopupRequest(VideoWindow::Channel channel);

protected:
    bool event(QEvent* event) override;

private:
    void place(VideoWindow* window, VideoWindow::Channel channel);

    QPointer<QWidget> mainWindow_;
    std::shared_ptr<FrameExchange> exchange_;
    std::shared_ptr<CommandChannel> channel_;
    const kv::VideoRectTable* rects_;
    const kv::VideoRectTable* popupRects_;
    uint8_t* frontFrame_;
    uint8_t* rearFrame_;
    uint64_t seenSerial_ = 0;
    std::atomic<bool> framePending_{false};
    PopupLayout popups_;
    QPointer<VideoWindow> front_;
    QPointer<VideoWindow> rear_;
};

} // namespace vidplay2
