/*
 * Adapts the engine's EnginePlatform calls to Qt. A window handle is a QWidget pointer. Messages
 * are passed to platform::Messages, and widget work is moved onto the widget's own thread through
 * runOn, which blocks the caller. The desktop size is refreshed only on the UI thread and kept in
 * atomics for other threads. Libraries are handled through dlopen and dlsym.
 */
#include "platform/QtEnginePlatform.h"

#include "platform/Messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <cstdio>
#include <dlfcn.h>

namespace kv {
namespace {

QWidget* widgetOf(WindowHandle window) {
    return static_cast<QWidget*>(window);
}

bool onThreadOf(const QObject* object) {
    return QThread::currentThread() == object->thread();
}

// Runs `work` on the object's thread and waits for it. From the object's own
// thread it runs directly.
template <typename Work> void runOn(QObject* object, Work&& work) {
    if (onThreadOf(object)) {
        work();
    } else {
        // The caller blocks until the work has run. Calling this from the object's own thread
        // would deadlock, hence the direct branch above.
        QMetaObject::invokeMethod(object, std::forward<Work>(work), Qt::BlockingQueuedConnection);
    }
}

} // namespace

QtEnginePlatform::QtEnginePlatform() {
    int32_t width = 0, height = 0;
    // Run on the UI thread at construction, this fills the cached size, so other threads read real
    // values from the start.
    desktopSize(width, height);
}

void QtEnginePlatform::postMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                                   intptr_t lParam) {
    platform::postMessage(widgetOf(window), message, wParam, lParam);
}

intptr_t QtEnginePlatform::sendMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                                       intptr_t lParam) {
    return platform::sendMessage(widgetOf(window), message, wParam, lParam);
}

void QtEnginePlatform::sendNotifyMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                                         intptr_t lParam) {
    platform::sendNotifyMessage(widgetOf(window), message, wParam, lParam);
}

bool QtEnginePlatform::moveWindow(WindowHandle window, int x, int y, int width, int height) {
    if (!window) {
        return false;
    }
    QWidget* widget = widgetOf(window);
    // The widget is moved and shown on its own thread. True only means the handle was not null.
    runOn(widget, [widget, x, y, width, height] {
        widget->setGeometry(x, y, width, height);
        widget->show();
    });
    return true;
}

void QtEnginePlatform::desktopSize(int32_t& width, int32_t& height) {
    QCoreApplication* app = QCoreApplication::instance();
    // Only the UI thread may query screens. Other threads, or calls made without an application,
    // get the last cached values.
    if (app && onThreadOf(app)) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        // Without a primary screen, the empty QRect stores a size of 0 by 0.
        const QRect r = screen ? screen->geometry() : QRect();
        desktopWidth_.store(r.width());
        desktopHeight_.store(r.height());
    }
    width = desktopWidth_.load();
    height = desktopHeight_.load();
}

void QtEnginePlatform::showMessageBox(const char* text) {
    QCoreApplication* app = QCoreApplication::instance();
    // Without a QApplication (no widgets possible), the text goes to stderr instead. A null text
    // counts as empty.
    if (!app || !qobject_cast<QApplication*>(app)) {
        std::fprintf(stderr, "%s\n", text ? text : "");
        return;
    }
    const QString message = QString::fromUtf8(text ? text : "");
    // The box runs on the application's thread, and a caller from another thread waits until the
    // user dismisses it.
    runOn(app, [message] {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Error"), message, QMessageBox::Ok);
        box.exec();
    });
}

void* QtEnginePlatform::loadLibrary(const char* path) {
    if (!path) {
        return nullptr;
    }
    // RTLD_NOW resolves every symbol at load, so unresolved ones fail here rather than at first
    // use. RTLD_LOCAL keeps the library's symbols out of the global namespace.
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "dlopen %s: %s\n", path, dlerror());
    }
    return library;
}

void* QtEnginePlatform::findSymbol(void* library, const char* name) {
    return library && name ? dlsym(library, name) : nullptr;
}

bool QtEnginePlatform::freeLibrary(void* library) {
    // dlclose returns 0 on success; a null library gives false.
    return library && dlclose(library) == 0;
}

} // namespace kv
