// Helpers of the device page tests: a card folder with a settings file,
// synthetic mouse input and reading texts and images back from the panel.
#pragma once

#include "platform/BitmapButton.h"
#include "platform/Skin.h"
#include "ui/PopupSkin.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace kv::test {

class TempCard {
public:
    TempCard() {
        std::random_device random;
        root_ = std::filesystem::temp_directory_path() /
                ("kv-device-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(root_);
    }
    ~TempCard() {
        std::error_code error;
        std::filesystem::remove_all(root_, error);
    }
    TempCard(const TempCard&) = delete;
    TempCard& operator=(const TempCard&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::string settingsFolder() const { return (root_ / "Setup").string() + "/"; }
    std::filesystem::path settingsFile() const { return root_ / "Setup" / "ruredozi_setup.ini"; }
    void writeSettings(const std::string& text) const {
        std::filesystem::create_directories(root_ / "Setup");
        std::ofstream(settingsFile(), std::ios::binary | std::ios::trunc) << text;
    }
    std::string settings() const {
        std::ifstream file(settingsFile(), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

private:
    std::filesystem::path root_;
};

inline void sendMouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(w.mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}
inline void press(QWidget& w, QPoint at) {
    sendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton);
}
inline void release(QWidget& w, QPoint at) {
    sendMouse(w, QEvent::MouseButtonRelease, at, Qt::NoButton);
}
inline void click(QWidget& w, QPoint at) {
    press(w, at);
    release(w, at);
}
inline void hover(QWidget& w, QPoint at) {
    sendMouse(w, QEvent::MouseMove, at, Qt::NoButton);
}
inline void dragTo(QWidget& w, QPoint at) {
    sendMouse(w, QEvent::MouseMove, at, Qt::LeftButton);
}
inline void wheel(QWidget& w, QPoint at, int notches) {
    QWheelEvent event(QPointF(at), QPointF(w.mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &event);
}

// The button of a window with that command id.
inline platform::BitmapButton* buttonOf(QWidget& window, int id) {
    for (auto* b : window.findChildren<platform::BitmapButton*>()) {
        if (b->id() == id && b->parentWidget() == &window) {
            return b;
        }
    }
    return nullptr;
}

// What the window shows.
inline QImage shot(QWidget& w) {
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether `area` of the shot shows exactly `text` drawn in the panel's font
// with its cell at (x, y) in `colour` over `background`, and nothing else.
inline bool showsText(const QImage& image, QRect area, int x, int y, const QString& text,
                      QRgb colour, const QFont& font = platform::pixelFont(27),
                      QRgb background = qRgb(0, 0, 0)) {
    QImage expected(image.size(), QImage::Format_RGB32);
    expected.fill(QColor::fromRgb(background));
    {
        QPainter p(&expected);
        p.setFont(font);
        ui::drawTextAt(p, x, y, text, colour);
    }
    return image.copy(area) == expected.copy(area);
}

// Whether the shot shows `bitmap` with its top-left corner at `at`.
inline bool showsImage(const QImage& image, QPoint at, const QImage& bitmap) {
    return !bitmap.isNull() &&
           image.copy(QRect(at, bitmap.size())) == bitmap.convertToFormat(QImage::Format_RGB32);
}

} // namespace kv::test
