// Numbered window messages (message, wParam, lParam) between the program's
// windows, from any thread. A message travels as a WindowMessageEvent to the
// QObject behind a window handle.
#pragma once

#include <QObject>
#include <cstdint>

namespace kv::platform {

// Delivers the message and waits until the target's thread has handled it;
// returns the handler's result. From the target's own thread it is a direct call.
intptr_t sendMessage(QObject* target, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
// Queues the message for the target's thread and returns at once.
void postMessage(QObject* target, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
// Waits only when the target belongs to the calling thread; otherwise posts.
void sendNotifyMessage(QObject* target, uint32_t message, uintptr_t wParam = 0,
                       intptr_t lParam = 0);

} // namespace kv::platform
