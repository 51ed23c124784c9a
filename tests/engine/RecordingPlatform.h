// An EnginePlatform that records what the engine asks of it. Libraries are
// really loaded (dlopen), so the engine runs the test module as it runs the
// real one.
#pragma once

#include "engine/EnginePlatform.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace kvtest {

// Makes a distinct opaque handle from an integer. These handles are only compared and mapped to
// names, never used as real windows.
inline kv::WindowHandle window(uintptr_t id) {
    return reinterpret_cast<kv::WindowHandle>(id);
}
// The fixed handles the tests give the engine; name() turns each one into the word used in log
// entries.
inline const kv::WindowHandle kMainWindow = window(0x100);
inline const kv::WindowHandle kFrontWindow = window(0x300);
inline const kv::WindowHandle kRearWindow = window(0x400);
inline const kv::WindowHandle kFrontPopup = window(0x500);
inline const kv::WindowHandle kRearPopup = window(0x600);
// The size desktopSize reports. The desktop width and height report cases expect exactly these
// numbers back.
inline constexpr int32_t kDesktopWidth = 1920;
inline constexpr int32_t kDesktopHeight = 1080;

class RecordingPlatform : public kv::EnginePlatform {
public:
    // Messages, moves and message boxes, in order, as text:
    //   "post main 0x800 3 0", "send front 0x670 0 0", "notify front 0x600 get_time_length 0",
    //   "move rear 520 95 474 355", "box <text>".
    std::vector<std::string> log() {
        // Returns a copy under the lock, so the caller can compare it while the engine's thread
        // keeps appending.
        std::lock_guard<std::mutex> lock(mutex_);
        return log_;
    }
    void clearLog() {
        std::lock_guard<std::mutex> lock(mutex_);
        log_.clear();
    }
    // Waits until the log holds the entry.
    bool waitFor(const std::string& entry,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock<std::mutex> lock(mutex_);
        // wait_for with a predicate rescans the whole log after each notify and returns false only
        // if the timeout passes first. Entries logged before the call count too, so clear the log
        // first when only new entries matter. Matching is exact string equality.
        return changed_.wait_for(lock, timeout, [&] {
            for (const std::string& e : log_) {
                if (e == entry) {
                    return true;
                }
            }
            return false;
        });
    }
    int loads() {
        std::lock_guard<std::mutex> lock(mutex_);
        // Counts only dlopen calls that returned a library.
        return loads_;
    }
    int frees() {
        std::lock_guard<std::mutex> lock(mutex_);
        return frees_;
    }
    // Both flags are atomic, so the test thread can flip them while the engine's thread reads
    // them. A failing move is still logged; only its result turns false.
    void failMoves(bool fail) { failMoves_ = fail; }
    void failFrees(bool fail) { failFrees_ = fail; }
    // Runs while the engine shows the message box (on the engine's thread).
    void onMessageBox(std::function<void()> action) { onBox_ = std::move(action); }

    void postMessage(kv::WindowHandle w, uint32_t message, uintptr_t wParam,
                     intptr_t lParam) override {
        // wParam is logged as an unsigned decimal and lParam as a signed decimal.
        add("post", w, message, std::to_string(wParam), lParam);
    }
    intptr_t sendMessage(kv::WindowHandle w, uint32_t message, uintptr_t wParam,
                         intptr_t lParam) override {
        // Every sent message answers 0.
        add("send", w, message, std::to_string(wParam), lParam);
        return 0;
    }
    void sendNotifyMessage(kv::WindowHandle w, uint32_t message, uintptr_t wParam,
                           intptr_t lParam) override {
        // The module command message carries its text in wParam.
        add("notify", w, message,
            message == kv::WM_MODULE_COMMAND ? std::string(reinterpret_cast<const char*>(wParam))
                                             : std::to_string(wParam),
            lParam);
    }
    bool moveWindow(kv::WindowHandle w, int x, int y, int width, int height) override {
        append("move " + name(w) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
               std::to_string(width) + " " + std::to_string(height));
        return !failMoves_;
    }
    void desktopSize(int32_t& width, int32_t& height) override {
        width = kDesktopWidth;
        height = kDesktopHeight;
    }
    void showMessageBox(const char* text) override {
        append(std::string("box ") + text);
        if (onBox_) {
            onBox_();
        }
    }
    void* loadLibrary(const char* path) override {
        // RTLD_NOW resolves all symbols at load, so a module with an unresolved symbol fails here
        // rather than at its first call. RTLD_LOCAL keeps its symbols out of later lookups.
        void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        std::lock_guard<std::mutex> lock(mutex_);
        if (library != nullptr) {
            ++loads_;
        }
        return library;
    }
    void* findSymbol(void* library, const char* name) override { return dlsym(library, name); }
    bool freeLibrary(void* library) override {
        // When freeing is set to fail, dlclose is not called at all: the library stays loaded and
        // frees_ is unchanged.
        if (failFrees_) {
            return false;
        }
        const bool freed = dlclose(library) == 0;
        std::lock_guard<std::mutex> lock(mutex_);
        // Only a dlclose that returned 0 is counted.
        frees_ += freed ? 1 : 0;
        return freed;
    }

    static std::string name(kv::WindowHandle w) {
        // nullptr maps to "none" and any other handle to "?". An unexpected window therefore shows
        // up plainly in a failed log comparison.
        static const std::map<kv::WindowHandle, std::string> names = {
            {kMainWindow, "main"},       {kFrontWindow, "front"},   {kRearWindow, "rear"},
            {kFrontPopup, "frontPopup"}, {kRearPopup, "rearPopup"}, {nullptr, "none"}};
        const auto it = names.find(w);
        return it != names.end() ? it->second : "?";
    }

private:
    void add(const char* kind, kv::WindowHandle w, uint32_t message, const std::string& wParam,
             intptr_t lParam) {
        char hex[16];
        // Lowercase hex without padding, for example 0x800. Sixteen bytes hold "0x", eight hex
        // digits and the terminator.
        std::snprintf(hex, sizeof hex, "0x%x", unsigned(message));
        append(std::string(kind) + " " + name(w) + " " + hex + " " + wParam + " " +
               std::to_string(lParam));
    }
    void append(std::string entry) {
        {
            // The lock is released before notify_all, so woken waiters can take the mutex at once.
            // Each waiter then rechecks its own entry.
            std::lock_guard<std::mutex> lock(mutex_);
            log_.push_back(std::move(entry));
        }
        changed_.notify_all();
    }

    // Guards log_, loads_ and frees_. The fail flags are atomic instead, and onBox_ is used
    // without it.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> log_;
    int loads_ = 0, frees_ = 0;
    std::atomic<bool> failMoves_{false}, failFrees_{false};
    std::function<void()> onBox_;
};

} // namespace kvtest
