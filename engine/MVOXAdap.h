// The playback engine's hub. The main window creates one adapter for its
// lifetime and makes every playback request through current(). The adapter
// owns the six state objects, the binding to the player module, the player
// and watcher threads, the transition queue and the user-data parser, and it
// turns the module's reports (which arrive on the player thread) into state
// changes and window messages for the main window.
//
// Typical use by the main window (on its own thread):
//
//     kv::MVOXAdap engine(platform, mainWindow);
//     engine.current()->SetVideoRect(0, 26, 95, 474, 355);
//     engine.current()->LoadModule(modulePath);
//     ...
//     kv::setRearPresent(rearExists);
//     engine.setState(engine.stateForwarding());
//     if (engine.current()->SetNextNPlay(front, rear) != 0) { /* cannot be played */ }
//
// and on WM_TELEMETRY_SAMPLE reads userData().copyGpsRecord(index, ...) and
// copySensorRecord(index, ...). Every readout accessor may be called from any
// thread.
#pragma once

#include "engine/AutoResetEvent.h"
#include "engine/EnginePlatform.h"
#include "engine/MVOXQ.h"
#include "engine/MVOXState.h"
#include "engine/MVOXUDAT.h"
#include "engine/ModuleInterface.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace kv {

// Results of readFileToMem (and loadUserData, which adds kUserDataUnparsable).
enum UserDataResult : int32_t {
    UserDataCopied = 0,
    UserDataNoFrontFile = 1,
    UserDataCannotOpen = 2, // the front file, or the rear file when examined
    UserDataTailFailed = 3, // positioning in or reading the tail failed
    UserDataTooShort = 4,   // front file shorter than 1023 bytes
    UserDataNoMemory = 5,
    UserDataNothingRead = 6,
    UserDataNoTag = 7,       // no "udat" tag in the search window
    UserDataBadHeader = 9,   // a header cannot be read or does not match
    UserDataUnparsable = 17, // the block was read but did not parse
};

// The tail of the front file that is searched for the user-data area.
inline constexpr uint64_t kUserDataWindow = mp4::kUserDataWindow;
// The longest wait for the module to end (Halted's Shutdown, unloading, destruction).
inline constexpr std::chrono::seconds kModuleEndTimeout{5};

struct PlayerLink;

class MVOXAdap {
public:
    MVOXAdap(EnginePlatform& platform, WindowHandle mainWindow);
    // Asks a running module to quit and waits for it (at most kModuleEndTimeout),
    // ends the watcher thread, then frees the user data. The module library
    // itself stays loaded.
    virtual ~MVOXAdap();
    MVOXAdap(const MVOXAdap&) = delete;
    MVOXAdap& operator=(const MVOXAdap&) = delete;

    // --- States ------------------------------------------------------------
    MVOXState* current() const { return current_.load(); }
    MVOXState* previous() const { return previous_.load(); }
    // Makes next current (nothing when it already is) and signals the state event.
    void setState(MVOXState* next);
    MVOXState* stateUnloaded() const { return unloaded_.get(); }
    MVOXState* statePlaying() const { return playing_.get(); }
    MVOXState* stateExited() const { return exited_.get(); }
    MVOXState* stateHalted() const { return halted_.get(); }
    MVOXState* stateLaunched() const { return launched_.get(); }
    MVOXState* stateForwarding() const { return forwarding_.get(); }

    // --- Recording pair and user data -----------------------------------------
    // Stores the pair that readFileToMem examines and the player is started with
    // (a null pointer stores none).
    void setRecordingPair(const char* frontFile, const char* rearFile);
    std::optional<std::string> frontFile() const;
    std::optional<std::string> rearFile() const;
    // Checks the headers of the pair and copies the front file's user-data area.
    int32_t readFileToMem();
    // readFileToMem, then parse; 0, a readFileToMem code or UserDataUnparsable.
    int32_t loadUserData();
    const MVOXUDAT& userData() const { return udat_; }
    uint32_t userDataLength() const;

    void resetPlayerData();
    // Forgets the play time and the length in whole seconds (after a stop).
    void clearWholeSeconds() {
        playSeconds_.store(0);
        lengthSeconds_.store(0);
    }

    // --- Module -------------------------------------------------------------------
    // Sends WM_MOVE to the front video window; 1 when there is none, else 0.
    int32_t NotifyMove();
    // The function registered with the module; instance is moduleInstance().
    static void reportCallback(void* instance, void* data, uint32_t code);
    void onModuleReport(void* data, uint32_t code);
    // What the module receives through setInst.
    void* moduleInstance() const;
    bool moduleLoaded() const { return module_.load() != nullptr; }
    bool playerThreadRecorded() const { return playerRecorded_.load(); }
    bool watcherThreadRecorded() const { return watcherRecorded_.load(); }
    const MVOXQ& queue() const { return queue_; }
    MVOXQ& queue() { return queue_; }

    // --- Set by the main window -------------------------------------------------
    void setFrontPopupWindow(WindowHandle window) { frontPopupWindow_.store(window); }
    void setRearPopupWindow(WindowHandle window) { rearPopupWindow_.store(window); }
    void setFrontPopupShown(bool shown) { frontPopupShown_.store(shown ? 1 : 0); }
    void setRearPopupShown(bool shown) { rearPopupShown_.store(shown ? 1 : 0); }

    // --- Readouts -------------------------------------------------------------------
    WindowHandle mainWindow() const { return mainWindow_; }
    float playTime() const { return playTime_.load(); }
    int32_t playSeconds() const { return playSeconds_.load(); }
    float length() const { return length_.load(); }
    int32_t lengthSeconds() const { return lengthSeconds_.load(); }
    const void* frontFrame() const { return frontFrame_.load(); }
    const void* rearFrame() const { return rearFrame_.load(); }
    uint32_t frameSize() const { return frameSize_.load(); }
    uint32_t sampleIndex() const { return sampleIndex_.load(); }
    int32_t sampleCount() const { return sampleCount_.load(); }
    int32_t volume() const { return volume_.load(); }
    int32_t userDataError() const { return userDataError_.load(); }
    int32_t channelCount() const { return channelCount_.load(); }
    int32_t lastStateId() const { return lastStateId_.load(); }
    int32_t desktopWidth() const { return desktopWidth_.load(); }
    int32_t desktopHeight() const { return desktopHeight_.load(); }
    WindowHandle frontVideoWindow() const { return frontVideoWindow_.load(); }
    WindowHandle rearVideoWindow() const { return rearVideoWindow_.load(); }
    int32_t* quitFlag() const { return quitFlag_.load(); }
    VideoRectTable videoRects() const;
    VideoRectTable popupVideoRects() const;
    bool closing() const { return closing_.load(); }

private:
    friend class MVOXstat0;
    friend class MVOXstat1;
    friend class MVOXstat2;
    friend class MVOXstat3;
    friend class MVOXstat4;

    // Services for the states.
    int32_t loadModule(const char* fileName);
    int32_t unloadModule();
    int32_t startThreads(const char* frontFile, const char* rearFile);
    int32_t loadAndPlay(const char* frontFile, const char* rearFile, const char* batchLine);
    // False (nothing sent) when no module with all four exports is loaded.
    bool sendCommand(const char* command);
    int32_t storeRect(bool popup, int32_t channel, int32_t x, int32_t y, int32_t width,
                      int32_t height);
    int32_t moveAndStoreRect(bool popup, int32_t channel, int32_t x, int32_t y, int32_t width,
                             int32_t height);
    int32_t refreshVideo(int32_t channel);
    int32_t sendTabKey();
    int32_t setVolume(float value, bool relative);
    // Waits until the player thread has left the module (at most the time-out).
    bool waitPlayerEnded(std::chrono::milliseconds timeout);

    static void playerMain(std::shared_ptr<PlayerLink> link);
    void watcherMain();
    void onPosition(const PositionRecord& record);
    void releaseUserData();

    EnginePlatform& platform_;
    const WindowHandle mainWindow_;

    std::mutex stateMutex_; // makes each setState one step for the other threads
    std::atomic<MVOXState*> previous_{nullptr};
    std::atomic<MVOXState*> current_{nullptr};
    std::unique_ptr<MVOXstat0> unloaded_;
    std::unique_ptr<MVOXstat1> playing_;
    std::unique_ptr<MVOXstat2> exited_;
    std::unique_ptr<MVOXstat3> halted_;
    std::unique_ptr<MVOXstat4> launched_;
    std::unique_ptr<MVOXstat9> forwarding_;
    MVOXQ queue_;
    MVOXUDAT udat_;

    std::atomic<uint32_t> sampleIndex_{0};
    std::atomic<float> playTime_{0};
    std::atomic<int32_t> playSeconds_{0};
    std::atomic<bool> closing_{false};
    std::atomic<int32_t> volume_{100};
    std::atomic<int32_t> userDataError_{0};
    std::atomic<int32_t> channelCount_{2};
    std::atomic<int32_t> lastStateId_{0};
    std::atomic<void*> frontFrame_{nullptr};
    std::atomic<void*> rearFrame_{nullptr};
    std::atomic<uint32_t> frameSize_{0};
    std::atomic<int32_t> sampleCount_{-1};

    mutable std::mutex userDataMutex_;
    std::unique_ptr<uint8_t[]> userDataCopy_;
    uint32_t userDataLength_ = 0;

    std::atomic<int32_t> desktopWidth_{0};
    std::atomic<int32_t> desktopHeight_{0};
    std::atomic<WindowHandle> frontPopupWindow_{nullptr};
    std::atomic<WindowHandle> rearPopupWindow_{nullptr};

    std::atomic<void*> module_{nullptr};
    std::atomic<bool> moduleComplete_{false}; // all four exports found
    std::atomic<OstrelFn> ostrel_{nullptr};
    std::atomic<SetInstFn> setInst_{nullptr};
    std::atomic<SetWFn> setW_{nullptr};
    std::atomic<CmdDirectFn> cmdDirect_{nullptr};

    // Read by the module through reports 17 and 29.
    VideoRectTable videoRects_{};
    VideoRectTable popupVideoRects_{};

    mutable std::mutex filesMutex_;
    std::optional<std::string> frontFile_;
    std::optional<std::string> rearFile_;

    std::atomic<WindowHandle> rearVideoWindow_{nullptr};
    std::atomic<WindowHandle> frontVideoWindow_{nullptr};
    std::atomic<float> length_{0};
    std::atomic<int32_t> lengthSeconds_{0};

    std::shared_ptr<PlayerLink> link_;
    std::thread playerThread_;
    std::atomic<bool> playerRecorded_{false};
    std::thread watcherThread_;
    std::atomic<bool> watcherRecorded_{false};
    std::atomic<int32_t*> quitFlag_{nullptr};
    AutoResetEvent stateEvent_;
    std::atomic<int32_t> reservedA_{0};
    std::atomic<int32_t> reservedB_{0};
    std::atomic<int32_t> frontPopupShown_{0};
    std::atomic<int32_t> rearPopupShown_{0};
};

} // namespace kv
