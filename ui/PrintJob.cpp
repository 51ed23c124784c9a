/*
 * Prints a window's current look. printWindow plays the click and stops when nothing is loaded.
 * Otherwise it takes windowPicture, which prefers a screen grab of the window's rectangle that
 * usableScreenShot accepts and falls back to the widget's own rendering.
 */
#include "ui/PrintJob.h"

#include "common/SoundIds.h"
#include "platform/Printing.h"
#include "platform/Sounds.h"

#include <QWidget>

namespace kv {

bool usableScreenShot(const QImage& shot, QSize windowSize) {
    if (shot.isNull() || shot.size() != windowSize) {
        return false;
    }
    const QImage rgb = shot.convertToFormat(QImage::Format_RGB32);
    const QRgb first = rgb.pixel(0, 0);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            // The first pixel that differs from the top-left one proves the shot usable; an
            // all-black shot runs through every pixel and returns false.
            if (line[x] != first) {
                return true;
            }
        }
    }
    return false;
}

QImage windowPicture(QWidget& window) {
    const QRect rect(window.mapToGlobal(QPoint(0, 0)), window.size());
    QImage shot = platform::grabScreen(rect);
    if (usableScreenShot(shot, window.size())) {
        return shot.convertToFormat(QImage::Format_RGB32);
    }
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

PrintOutcome printWindow(QWidget& window, bool loaded) {
    platform::Sounds::playAsync(kClickSound);
    if (!loaded) {
        return PrintOutcome::NothingLoaded;
    }
    const QImage picture = windowPicture(window);
    return platform::printPage(&window, picture, QString::fromLatin1(kPrintDocumentName))
               ? PrintOutcome::Printed
               : PrintOutcome::Cancelled;
}

} // namespace kv
