// The print dialog, printers and screen shots.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

class QPrinter;
class QWidget;

namespace kv::platform {

// What lies on the screen inside `globalRect` (screen coordinates), windows
// covering it included. A null image when the screen cannot be read (some
// display servers hand back nothing).
QImage grabScreen(const QRect& globalRect);

// Shows the print dialog (no page ranges, no selection; printing to a PDF
// file offered) and prints `page` as one landscape page of a job named
// `documentName`, stretched over the printable area and drawn losslessly.
// The landscape page applies to this job only; the printer the user chose is
// offered again by the next dialog. False when the dialog was cancelled:
// nothing is printed then and the printer choice stays as it was.
bool printPage(QWidget* owner, const QImage& page, const QString& documentName);

// Tests replace the interactive dialog with this hook (empty: the real dialog).
// It receives the printer the dialog would configure and returns whether the
// dialog was accepted.
using PrintDialogHook = bool (*)(QPrinter& printer);
void setPrintDialogHook(PrintDialogHook hook);
// Tests replace the screen read-out with this hook (empty: the real screen).
using ScreenGrabHook = QImage (*)(const QRect& globalRect);
void setScreenGrabHook(ScreenGrabHook hook);

} // namespace kv::platform
