// What the playback engine needs from the platform. The viewer's platform
// layer implements it on Qt; tests give the engine an implementation that
// records what it is asked to do.
#pragma once

#include "engine/ModuleInterface.h"

#include <cstdint>

namespace kv {

class EnginePlatform {
public:
    virtual ~EnginePlatform() = default;

    // Queues a message for the window's thread and returns at once.
    virtual void postMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                             intptr_t lParam) = 0;
    // Delivers a message and waits until the window's thread has handled it.
    virtual intptr_t sendMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                                 intptr_t lParam) = 0;
    // Delivers a message, waiting only when the window belongs to the calling thread.
    virtual void sendNotifyMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                                   intptr_t lParam) = 0;
    // Moves and sizes a window and shows it, leaving the z-order alone. False on failure.
    virtual bool moveWindow(WindowHandle window, int x, int y, int width, int height) = 0;
    // Size of the desktop (the primary screen).
    virtual void desktopSize(int32_t& width, int32_t& height) = 0;
    // A modal message box; blocks the calling thread until the user closes it.
    virtual void showMessageBox(const char* text) = 0;

    // Dynamic libraries.
    virtual void* loadLibrary(const char* path) = 0;
    virtual void* findSymbol(void* library, const char* name) = 0;
    virtual bool freeLibrary(void* library) = 0;
};

} // namespace kv
