// The notification popup: every result and error of the program is reported
// here, one notification at a time, each chosen by its number. The popup is
// centred on the screen, shown for a fixed time while the calling thread
// waits, then hidden. It has no button and cannot be moved.
#pragma once

#include "platform/Window.h"

#include <QRgb>
#include <array>
#include <chrono>
#include <span>

namespace kv {

class AlertPopupDlg : public platform::Window {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 194;

    struct Line {
        const char* text = nullptr; // nullptr: no line
        QRgb colour = 0;
        int dx = 0; // x = width / 2 - dx
        int dy = 0; // y = height / 2 + dy
    };
    struct Notification {
        int code;
        int sound;
        std::array<Line, 3> lines;
        std::chrono::milliseconds shown{2500};
    };
    // Every notification the program knows.
    static std::span<const Notification> table();
    // The entry of a number; nullptr for a number without one.
    static const Notification* find(int code);

    explicit AlertPopupDlg(QWidget* owner);

    // Shows notification `code` and returns once it has been hidden again. A
    // number without an entry shows the frame and the title only.
    void show(int code);
    int code() const { return code_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void draw(const Notification* entry);

    int code_ = 0;
};

} // namespace kv
