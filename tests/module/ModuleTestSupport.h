// Shared pieces of the player module's tests: a platform that keeps a record of
// the messages the engine posts (and still delivers them), waits that keep the
// Qt event loop running, the module's diagnostic property export, and reference
// pictures decoded straight from a recording with FFmpeg.
#pragma once

#include "platform/QtEnginePlatform.h"
#include "tools/cardgen/CardGenerator.h"

#include <QWidget>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vptest {

struct Message {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

// The real Qt platform, plus a log of what the engine posts and of the message
// boxes it shows.
class TapPlatform : public kv::QtEnginePlatform {
public:
    void postMessage(kv::WindowHandle window, uint32_t message, uintptr_t wParam,
                     intptr_t lParam) override;
    void showMessageBox(const char* text) override;

    std::vector<Message> posted(uint32_t message) const;
    std::vector<uint32_t> telemetry() const; // WM_TELEMETRY_SAMPLE indices in order
    std::vector<std::string> boxes() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<Message> posted_;
    std::vector<std::string> boxes_;
};

// A main window that records the window messages sent or posted to it.
class ProbeWindow : public QWidget {
public:
    ProbeWindow();
    std::vector<Message> received;

protected:
    bool event(QEvent* event) override;
};

// Processes Qt events until `condition` holds or the time-out passes.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));
// Processes Qt events for a while.
void pump(std::chrono::milliseconds duration);

// A property of the running player, read through the module's diagnostic export.
std::string playerProperty(const char* name);
double playerNumber(const char* name); // NaN when unreadable

// Duration of a recording as FFmpeg reports it.
double mediaDuration(const std::filesystem::path& path);
// The picture with the given frame number (read from its barcode), scaled to
// 640 x 480 BGRX; empty when no frame carries that number.
std::vector<uint8_t> referencePicture(const std::filesystem::path& path, int frameNumber);
// Mean absolute difference of two 640 x 480 BGRX pictures, above the barcode band.
double pictureDifference(const uint8_t* a, const uint8_t* b);
// The numbers of the key frames of a recording's video (streams without
// B-frames, whose frames are stored in the order they are shown).
std::set<int> keyFrameNumbers(const std::filesystem::path& path);
int frameNumberOf(const void* bgrx);
bool allBlack(const void* bgrx);

// Cards made once per test run, in a temporary folder.
const kv::cardgen::Card& shortCard();     // 3 pairs of 4 s, 10 fps, 2 samples per second
const kv::cardgen::Card& longCard();      // 1 pair of 24 s, 10 fps, 2 samples per second
const kv::cardgen::Card& frontOnlyCard(); // 1 recording of 4 s without a rear file
std::filesystem::path scratchDir();

} // namespace vptest
