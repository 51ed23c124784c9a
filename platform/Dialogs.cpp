/*
 * Message boxes and the folder chooser, each shown for real or, once a test has installed a hook,
 * replaced by a call to that hook. The hooks are plain function pointers kept in this file and
 * read at every call. The waiting box is the one dialog whose closing time goes through the Clock.
 */
#include "platform/Dialogs.h"

#include "platform/Clock.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace kv::platform {

namespace {
MessageBoxHook g_messageHook = nullptr;
FolderHook g_folderHook = nullptr;
} // namespace

void setMessageBoxHook(MessageBoxHook hook) {
    g_messageHook = hook;
}
void setFolderHook(FolderHook hook) {
    g_folderHook = hook;
}

void messageBox(QWidget* owner, const QString& caption, const QString& text, MessageIcon icon) {
    // A hook gets only the caption and text; the owner and icon are not passed to it.
    if (g_messageHook) {
        g_messageHook(caption, text);
        return;
    }
    // The Error icon maps to QMessageBox::Critical.
    const QMessageBox::Icon i = icon == MessageIcon::Information ? QMessageBox::Information
                                : icon == MessageIcon::Warning   ? QMessageBox::Warning
                                                                 : QMessageBox::Critical;
    QMessageBox box(i, caption, text, QMessageBox::Ok, owner);
    box.exec();
}

void waitingBox(QWidget* owner, const QString& caption, const QString& text,
                std::chrono::milliseconds shown) {
    // On the heap: the owner may go while the box's loop runs, taking the box with it.
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Information, caption, text, QMessageBox::Ok, owner);
    // The box is the timer's context object, so if the box is destroyed first, the pending accept
    // is dropped instead of reaching a dead object.
    QTimer::singleShot(Clock::startWait(shown), box, &QMessageBox::accept);
    box->exec();
    // If the owner took the box with it, the QPointer is null and this delete does nothing.
    delete box.data();
}

QString chooseFolder(QWidget* owner, const QString& start) {
    if (g_folderHook) {
        return g_folderHook();
    }
    return QFileDialog::getExistingDirectory(owner, QStringLiteral("Select the directory"), start);
}

} // namespace kv::platform
