// What the popup windows share: the screen they place themselves on, their
// close button and the way they draw a text line.
#pragma once

#include "platform/Skin.h"
#include "platform/Window.h"
#include "ui/ViewerState.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>

namespace kv::ui {

// The screen size the main window measured; the desktop's while it has not
// measured yet, so that centring and clamping always use the same figures.
inline QSize popupScreen() {
    const QSize measured = viewerState().screen;
    return measured.isEmpty() ? platform::desktopSize() : measured;
}

// The cross of the close buttons (normal and pressed), 45 x 25.
inline constexpr int kCloseNormalBitmap = 207;
inline constexpr int kClosePressedBitmap = 209;
inline constexpr QSize kCloseButtonSize{45, 25};

// Draws a line of text with the top-left corner of its cell at (x, y), with a
// transparent background.
inline void drawTextAt(QPainter& painter, int x, int y, const QString& text, QRgb colour) {
    painter.setPen(QColor::fromRgb(colour));
    painter.drawText(x, y + QFontMetrics(painter.font()).ascent(), text);
}

} // namespace kv::ui
