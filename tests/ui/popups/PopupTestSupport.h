// Helpers of the popup tests: reading back what a window shows and a window
// that records the numbered messages it receives.
#pragma once

#include "platform/Window.h"
#include "platform/WindowMessageEvent.h"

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
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (pixel(image, x, y) == colour) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

inline int countColour(const QImage& image, QRgb colour) {
    const QRect box = colourBox(image, image.rect(), colour);
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            n += pixel(image, x, y) == colour;
        }
    }
    return n;
}

// The band in which a line of text whose cell starts at (x, y) is drawn.
inline QRect textBand(int x, int y, int height) {
    return QRect(x - 3, y - 3, 2000, height + 3);
}

// Where `text` drawn in `font` with its cell's top-left corner at (x, y) puts
// ink, and where pixels of exactly `colour` were found in its band.
struct TextCheck {
    QRect found;    // empty when none
    QRect expected; // the text's tight bounds, as far as the image reaches
};
inline TextCheck checkText(const QImage& image, const QFont& font, const QString& text, int x,
                           int y, QRgb colour, int bandHeight) {
    QImage device = image; // metrics as on the image the text was drawn on
    const QFontMetrics metrics(font, &device);
    const QString trimmed = text.trimmed();
    const int lead = metrics.horizontalAdvance(text.left(text.indexOf(trimmed)));
    const QRect ink = metrics.tightBoundingRect(trimmed).translated(x + lead, y + metrics.ascent());
    return {colourBox(image, textBand(x, y, bandHeight), colour), ink & image.rect()};
}

// The text's pixels lie where its ink belongs, each edge within a pixel or two
// (antialiased edges are not of exactly the colour); on the right a little more,
// since a thin last stroke (an "r") may have no pixel of full coverage.
#define EXPECT_TEXT_AT(check)                                                                      \
    do {                                                                                           \
        const ::kv::test::TextCheck c_ = (check);                                                  \
        ASSERT_FALSE(c_.found.isEmpty());                                                          \
        EXPECT_NEAR(c_.found.left(), c_.expected.left(), 2);                                       \
        EXPECT_NEAR(c_.found.top(), c_.expected.top(), 2);                                         \
        EXPECT_NEAR(c_.found.right(), c_.expected.right(), 6);                                     \
        EXPECT_NEAR(c_.found.bottom(), c_.expected.bottom(), 2);                                   \
    } while (0)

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
        for (const auto& m : messages) {
            n += std::get<0>(m) == message;
        }
        return n;
    }
};

} // namespace kv::test
