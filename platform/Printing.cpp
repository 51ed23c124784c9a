#include "platform/Printing.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>

namespace kv::platform {

namespace {
PrintDialogHook g_printHook = nullptr;
ScreenGrabHook g_grabHook = nullptr;
// The printer chosen in the last accepted dialog; the next dialog starts there.
QString g_lastPrinter;
} // namespace

void setPrintDialogHook(PrintDialogHook hook) {
    g_printHook = hook;
}
void setScreenGrabHook(ScreenGrabHook hook) {
    g_grabHook = hook;
}

QImage grabScreen(const QRect& globalRect) {
    if (g_grabHook) {
        return g_grabHook(globalRect);
    }
    QScreen* screen = QGuiApplication::screenAt(globalRect.center());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (!screen) {
        return {};
    }
    // grabWindow(0, ...) takes coordinates relative to the screen's own origin.
    const QPoint origin = screen->geometry().topLeft();
    const QPixmap shot =
        screen->grabWindow(0, globalRect.x() - origin.x(), globalRect.y() - origin.y(),
                           globalRect.width(), globalRect.height());
    return shot.toImage();
}

bool printPage(QWidget* owner, const QImage& page, const QString& documentName) {
    QPrinter printer(QPrinter::HighResolution);
    if (!g_lastPrinter.isEmpty()) {
        printer.setPrinterName(g_lastPrinter);
    }
    bool accepted = false;
    if (g_printHook) {
        accepted = g_printHook(printer);
    } else {
        QPrintDialog dialog(&printer, owner);
        dialog.setOptions(QAbstractPrintDialog::PrintToFile |
                          QAbstractPrintDialog::PrintShowPageSize |
                          QAbstractPrintDialog::PrintCollateCopies);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (!accepted) {
        return false;
    }
    if (printer.outputFormat() == QPrinter::NativeFormat) {
        g_lastPrinter = printer.printerName();
    }
    // Whatever the dialog chose, this job is landscape; the printer object
    // lives for this job only, so the next job starts from the user's own
    // settings again.
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(documentName);
    QPainter painter;
    if (!painter.begin(&printer)) {
        // A printer that cannot start a job prints nothing, as a failing
        // printer does; the dialog was still accepted.
        return true;
    }
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The painter's device rectangle is the printable area of the page.
    painter.drawImage(QRect(0, 0, printer.width(), printer.height()), page);
    painter.end();
    return true;
}

} // namespace kv::platform
