/*
 * Three ways of delivering a WindowMessageEvent. sendMessage waits for the handler's result,
 * postMessage queues the message, and sendNotifyMessage picks between them by the caller's thread.
 * A null target is ignored by all three.
 */
#include "platform/Messages.h"

#include "platform/WindowMessageEvent.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace kv::platform {

intptr_t sendMessage(QObject* target, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!target) {
        return 0;
    }
    if (target->thread() == QThread::currentThread()) {
        WindowMessageEvent event(message, wParam, lParam);
        QCoreApplication::sendEvent(target, &event);
        return event.result;
    }
    intptr_t result = 0;
    QPointer<QObject> guard(target);
    // The caller blocks until the lambda has run on the target's thread, so capturing locals by
    // reference is valid here.
    QMetaObject::invokeMethod(
        target,
        [&] {
            // The target may be destroyed before the queued call runs; result then stays 0.
            if (!guard) {
                return;
            }
            WindowMessageEvent event(message, wParam, lParam);
            QCoreApplication::sendEvent(guard, &event);
            result = event.result;
        },
        Qt::BlockingQueuedConnection);
    return result;
}

void postMessage(QObject* target, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (target) {
        // The posted event is handed to Qt's event queue, which deletes it after delivery.
        QCoreApplication::postEvent(target, new WindowMessageEvent(message, wParam, lParam));
    }
}

void sendNotifyMessage(QObject* target, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (target && target->thread() == QThread::currentThread()) {
        sendMessage(target, message, wParam, lParam);
    } else {
        postMessage(target, message, wParam, lParam);
    }
}

} // namespace kv::platform
