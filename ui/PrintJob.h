// Printing the main window: what it shows on the screen at that moment,
// covering windows included, as one landscape page.
#pragma once

#include <QImage>
#include <QSize>

class QWidget;

namespace kv {

inline constexpr char kPrintDocumentName[] = "Korvel_Print";

enum class PrintOutcome {
    NothingLoaded, // no dialog; the caller shows notification 6
    Cancelled,     // the dialog was cancelled: nothing printed
    Printed,
};

// A screen shot is usable when it has the window's size and is not of one
// colour throughout (display servers that refuse the read-out hand back an
// empty or a black picture).
bool usableScreenShot(const QImage& shot, QSize windowSize);

// The picture to print: the screen inside the window's rectangle, or, where
// the screen cannot be read, the window's own rendering.
QImage windowPicture(QWidget& window);

// The print command: click sound; with nothing loaded that is all. Otherwise
// the window's picture is taken before the dialog covers it, then the dialog
// runs and the picture is printed.
PrintOutcome printWindow(QWidget& window, bool loaded);

} // namespace kv
