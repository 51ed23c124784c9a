// How a numbered window message (message, wParam, lParam) travels to a Qt
// window: as a WindowMessageEvent sent or posted to the QWidget behind a
// WindowHandle. The player module library and the viewer's platform layer both
// use this header, so the event type is a fixed number rather than a
// registered one.
#pragma once

#include <QEvent>
#include <cstdint>

namespace kv {

class WindowMessageEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 0x600);

    WindowMessageEvent(uint32_t message, uintptr_t wParam, intptr_t lParam)
        : QEvent(kType), message(message), wParam(wParam), lParam(lParam) {}

    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    intptr_t result = 0; // answer of a sent (not posted) message
};

} // namespace kv
