// Helpers of the popup tests: reading back what a window shows and a window
// that records the numbered messages it receives.
#pragma once

#include "Window.h"
#include "WindowMessageEvent.h"

#include <QFontMetrics>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

namespace kv::test {

// What the window shows, its children included.
inline QImage shot(QWidget& window) {
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline QRgb pixel(const QImage& image, int x, int y) {
    return image.pixel(x, y);
}

// The bounding box of the pixels of exactly `colour` within `area`.
inline QRect colourBox(const QImage& image, const QRect& area, QRgb colour) {
    QRect box;
    const QRect clipped = area & image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (pixel(image, x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

inline int countColour(const QImage& image, QRgb colour) {
    const QRect box = colourBox(image, image.rect(), colour);
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            n += pixel(image, x, y) == colour;
    return n;
}

// The band in which a line of text whose cell starts at (x, y) is drawn.
inline QRect textBand(int x, int y, int height) {
    return QRect(x - 3, y - 3, 2000, height + 3);
}

// Checks that `text` appears in `colour` with its cell's top-left corner at
// (x, y): the coloured pixels start right after the text's leading blanks and
// span the text's width in the given font (as far as the image reaches).
struct TextCheck {
    bool found;
    QRect box;
    int expectedLeft; // of the first visible character
    int expectedWidth;
};
inline TextCheck checkText(const QImage& image, const QFont& font, const QString& text, int x,
                           int y, QRgb colour, int bandHeight) {
    const QFontMetrics metrics(font);
    const QString trimmed = text.trimmed();
    const int lead = metrics.horizontalAdvance(text.left(text.indexOf(trimmed)));
    const QRect box = colourBox(image, textBand(x, y, bandHeight), colour);
    const int left = x + lead;
    const int width = std::min(metrics.horizontalAdvance(trimmed), image.width() - left);
    return {!box.isEmpty(), box, left, width};
}

// A window that records the numbered messages sent to it.
class RecordingWindow : public platform::Window {
public:
    using Message = std::tuple<uint32_t, uintptr_t, intptr_t>;
    std::vector<Message> messages;
    intptr_t onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        messages.emplace_back(message, wParam, lParam);
        return 0;
    }
    int count(uint32_t message) const {
        int n = 0;
        for (const auto& m : messages)
            n += std::get<0>(m) == message;
        return n;
    }
};

} // namespace kv::test
