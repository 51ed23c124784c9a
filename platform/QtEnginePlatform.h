// The engine's platform services on Qt: window messages as WindowMessageEvents
// delivered to the QWidget behind a window handle, window placement, the
// desktop size, message boxes and dynamic libraries.
#pragma once

#include "engine/EnginePlatform.h"

#include <atomic>

class QWidget;

namespace kv {

class QtEnginePlatform : public EnginePlatform {
public:
    // Construct on the UI thread (the thread of the QApplication).
    QtEnginePlatform();

    void postMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                     intptr_t lParam) override;
    intptr_t sendMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                         intptr_t lParam) override;
    void sendNotifyMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                           intptr_t lParam) override;
    bool moveWindow(WindowHandle window, int x, int y, int width, int height) override;
    void desktopSize(int32_t& width, int32_t& height) override;
    void showMessageBox(const char* text) override;

    void* loadLibrary(const char* path) override;
    void* findSymbol(void* library, const char* name) override;
    bool freeLibrary(void* library) override;

private:
    // The desktop size as last seen on the UI thread; other threads get this copy
    // rather than touching the screen list (which belongs to the UI thread).
    std::atomic<int32_t> desktopWidth_{0};
    std::atomic<int32_t> desktopHeight_{0};
};

} // namespace kv
