// The contract between the playback engine and the player module library
// ("vidplay2"): exports, report codes, window messages and the records that
// pass between them. Engine and module both include this header; it is plain
// C++ with no Qt.
//
// Records keep their fields in the original order with natural alignment on a
// 64-bit build; every slot that carries a handle or an address is
// pointer-sized.
#pragma once

#include <cstdint>

namespace kv {

// An opaque window handle. In the real program it points to the platform's
// window object (a QWidget); the engine never looks inside.
using WindowHandle = void*;

// --- Exports of the module library ---------------------------------------
using ReportCallback = void (*)(void* instance, void* data, uint32_t code);
using OstrelFn = int (*)(int argc, char** argv);
using SetInstFn = void (*)(void* instance);
using SetWFn = void (*)(ReportCallback callback);
using CmdDirectFn = void (*)(const char* command);

inline constexpr const char* kExportOstrel = "Ostrel";
inline constexpr const char* kExportSetInst = "setInst";
inline constexpr const char* kExportSetW = "setW";
inline constexpr const char* kExportCmdDirect = "cmd_direct";

// Launch arguments: "mplayer" "-vo" "directx:noaccel" "-autosync" "0" front rear
inline constexpr int kLaunchArgc = 7;

// --- Reports (module -> engine), delivered through the ReportCallback -----
// "Slot" reports pass a pointer that receives the answer: an int32_t* for
// numbers and flags, a void** for window handles and addresses.
enum ModuleReport : uint32_t {
    ReportLaunched = 0,
    ReportFrontVideoWindow = 3, // data: the window handle itself
    ReportRearVideoWindow = 4,  // data: the window handle itself
    ReportPosition = 6,         // data: PositionRecord*
    QueryMainWindow = 10,       // slot void**
    ReportLength = 14,          // data: float* seconds
    ReportExited = 16,
    QueryVideoRects = 17, // slot void** -> VideoRectTable*
    ReportPlaying = 18,
    ReportStopped = 20,
    ReportQuitFlag = 21, // data: int32_t* the module's quit flag
    ReportUnloaded = 22,
    ReportSampleCount = 23,     // data: SampleCountRecord*
    ReportSampleIndex = 24,     // data: the index itself (cast to a pointer-sized integer)
    QueryFrontPopupWindow = 25, // slot void**
    QueryDesktopWidth = 26,     // slot int32_t*
    QueryDesktopHeight = 27,    // slot int32_t*
    QueryRearPopupWindow = 28,  // slot void**
    QueryPopupVideoRects = 29,  // slot void** -> VideoRectTable*
    QueryVolume = 30,           // slot int32_t*
    QueryFrontPopupShown = 31,  // slot int32_t*
    QueryRearPopupShown = 32,   // slot int32_t*
    QueryUserDataError = 33,    // slot int32_t*
    QueryChannelCount = 34,     // slot int32_t*
    ReportReadError = 35,       // a file can no longer be read during playback
    QueryReservedB = 36,        // slot int32_t*
    QueryReservedA = 37,        // slot int32_t*
    ReportPlayerFailed = 38,    // a pair that passed the checks cannot be played at all
};

// Report 6: the current position and the frame buffers.
struct PositionRecord {
    uint8_t reserved[44];
    float time;         // play time in seconds
    uint32_t frameSize; // bytes per frame buffer (640 * 480 * 4)
    void* frontFrame;   // 640 x 480 BGRX
    void* rearFrame;    // 640 x 480 BGRX
};

// Report 23: a record whose word at (original) byte 20 points to a record
// holding the sample count at byte 80.
struct SampleCountInfo {
    uint8_t reserved[80];
    int32_t sampleCount;
};
struct SampleCountRecord {
    uint8_t reserved[20];
    SampleCountInfo* info;
};

// Video rectangles inside the main window (report 17) or inside the video
// popups (report 29): front entry, then rear entry.
struct VideoRect {
    int16_t x;
    int16_t y;
    int16_t width;
    int16_t height;
};
struct VideoRectTable {
    VideoRect front;
    VideoRect rear;
};

inline constexpr int kFrameWidth = 640;
inline constexpr int kFrameHeight = 480;
inline constexpr uint32_t kFrameSize = kFrameWidth * kFrameHeight * 4; // 1 228 800

// --- Window messages -------------------------------------------------------
enum WindowMessage : uint32_t {
    WM_MOVE_MSG = 0x0003,            // the main window or a video popup moved
    WM_MODULE_COMMAND = 0x600,       // to the front video window; wParam: const char* command
    WM_MODULE_TAB = 0x670,           // to the front video window (the Tab key)
    WM_MODULE_POPUP_CHANGED = 0x690, // to a video window, a video popup opened or closed...
    WM_MODULE_POPUP_REFRESH = 0x760, // ...then this one
    WM_VIDEO_POPUP = 0x750,          // module -> main window; wParam 1 front, 2 rear
    WM_PLAY_NEXT = 0x770,
    WM_VIDEO_POPUP_CLOSED = 0x780,
    WM_SAVE_SETTINGS_NOW = 0x790,
    WM_TELEMETRY_SAMPLE = 0x800,
    WM_PASSWORD_SET = 0x810,
    WM_ADD_TO_PLAYLIST = 0x820,
    WM_COPY_RECORDING = 0x830,
    WM_MAP_UNAVAILABLE = 0x840,
    WM_PLAYER_FAILED = 0x850,
};

// wParam of WM_PLAYER_FAILED: the player module itself failed (the player
// failed flag is set), or the module runs on but cannot open the recording
// pair it was given (the flag stays clear).
inline constexpr uintptr_t kPlayerFailedModule = 0;
inline constexpr uintptr_t kPlayerFailedRecording = 1;

} // namespace kv
