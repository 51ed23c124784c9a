// One run of the player: everything that happens between the call of Ostrel
// and its return, on the thread that called it (the player thread).
//
// Threads:
//  - the player thread runs mpv's event loop, executes the queued commands and
//    sends every report;
//  - the render thread only renders the stacked picture into the frame
//    exchange (mpv's update callback only wakes it);
//  - the UI thread (the main window's) owns the video windows and, when there
//    are windows, is the only writer of the published frame buffers.
// Without a main window the player thread is the only writer of the published
// buffers, and reports 6 are sent right after it has copied the newest picture.
#pragma once

#include "engine/ModuleInterface.h"
#include "module/CommandChannel.h"
#include "module/FrameExchange.h"
#include "module/MpvHandles.h"
#include "module/Pace.h"
#include "module/UserData.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct mpv_event;
struct mpv_event_end_file;

namespace vidplay2 {

class VideoSurface;

struct Host {
    kv::ReportCallback callback = nullptr;
    void* instance = nullptr;
};

class Player {
public:
    Player(Host host, std::shared_ptr<CommandChannel> channel);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Plays the pair until "quit" or the quit flag; returns Ostrel's result.
    // Throws when the player itself cannot run (its core cannot be created).
    int run(const std::string& front, const std::string& rear);

    // A property of the running player as text (for diagnostics and tests);
    // empty when it cannot be read. Callable from any thread while run() is
    // inside its loop (the caller holds the registry lock, see Exports.cpp).
    std::string property(const char* name);

private:
    // The reply id of the observed "time-pos" property.
    static constexpr uint64_t kTimePosId = 1;

    struct File {
        int64_t entry = -1; // mpv's playlist entry id of the current pair
        std::string front;
        std::string rear;
        bool single = false;
        UserDataIndex userData;
        int64_t frontSize = -1;
        bool startSeen = false;
        bool loaded = false;
        bool started = false; // playback has begun (report 18 sent)
        bool ended = false;
        bool noVideo = false;
        bool readError = false; // report 35 sent
        double length = 0;
        std::vector<Track> tracks; // known from on_preloaded on
        bool graphSet = false;     // the stacking graph is in place
    };

    // The next recording of the card, opened in a core of its own while the
    // current one ends and paused on its first picture, so that the load
    // that asks for it only has to swap the cores (Standby.cpp).
    struct Standby {
        MpvCore core;
        MpvRenderContext render;
        File file;
        Pace pace; // what its decoders and graph were set up for
        bool rearVideo = false;
        std::atomic<bool> update{false}; // mpv announced a picture
        std::vector<uint8_t> picture;    // the stacked first picture
        bool pictureReady = false;
        bool restarted = false;
        bool failed = false;
    };

    // Where the lag check of the current pace started.
    struct PaceWatch {
        int64_t startMs = -1;
        double startTime = 0;
        double startCpu = 0; // the process's CPU seconds then
    };

    void report(uint32_t code, void* data);
    // A number the core holds, `fallback` when it has none.
    double numberProperty(const char* name, double fallback);
    template <typename T> T query(uint32_t code, T initial);

    bool createPlayer();
    // Watches `core`'s play time and its loads' hooks.
    void watchCore(mpv_handle* core);
    void destroyPlayer();
    void shutdown();
    void createWindows(void* mainWindow);
    void destroyWindows();
    void queryPopups();
    void renderLoop();
    static void onRenderUpdate(void* self);
    void startRenderThread();
    void stopRenderThread();

    // Opens the next pair in a standby core near the end of the current one.
    void prepareStandby();
    // Handles the standby core's events and renders its first picture.
    void pollStandby();
    // Plays the standby pair when it is `front` and `rear` and ready; drops it
    // otherwise. True when the standby now plays.
    bool takeStandby(const std::string& front, const std::string& rear);
    void dropStandby();
    // Ends a core that is no longer needed on a thread of its own.
    void retire(MpvCore core, MpvRenderContext render);

    void handleEvent(const mpv_event& event);
    void handleHook(const char* name, uint64_t id);
    void handleEndFile(const mpv_event_end_file& end);
    void execute(const Request& request);
    void loadPair(const std::string& front, const std::string& rear);
    // Makes `file` the current pair, with no position seen or reported yet.
    void startPair(File file);
    // The pair `front` and `rear` (none or the front itself: no rear), with its
    // telemetry index, before it is loaded.
    static File fileFor(const std::string& front, const std::string& rear);
    void stopFile();
    void reportSampleCount();
    // Playback of the current pair has begun (report 1; the length when no
    // window can ask for it).
    void reportStarted();
    void reportLength();
    void reportPosition(bool force);
    // The sample index and the play time `time` (reports 24 and 6).
    void sendPosition(int32_t index, double time);
    void reportEnd();
    void watchFiles();
    void applyPace();
    void watchPace();
    // The skip steps the measured cost of playing asks for at `speed`.
    int predictedEscalation(double speed);
    // Before the decoders of a new pair open: its pace from the speed and what
    // playing pictures of its size has cost, not from a lag seen on the pair before.
    void preparePace();
    bool quitRequested() const;

    Host host_;
    std::shared_ptr<CommandChannel> channel_;
    std::shared_ptr<FrameExchange> exchange_;
    // Declared in this order so that the render context goes first.
    MpvCore mpv_;
    MpvRenderContext render_;

    std::thread renderThread_;
    std::mutex renderMutex_;
    std::condition_variable renderWake_;
    bool renderPending_ = false;
    bool renderStop_ = false;

    VideoSurface* surface_ = nullptr; // lives on the UI thread
    void* mainWindow_ = nullptr;
    kv::VideoRectTable* rects_ = nullptr;
    kv::VideoRectTable* popupRects_ = nullptr;

    alignas(int32_t) int32_t quitFlag_ = 0;
    bool quit_ = false;
    File file_;
    double timePos_ = -1;
    int32_t lastIndex_ = -1;
    double reportedTime_ = -1; // play time of the last report 6
    bool reportPending_ = false;
    uint64_t seenSerial_ = 0;
    int64_t lastWatch_ = 0;
    kv::PositionRecord position_{};
    kv::SampleCountInfo countInfo_{};
    kv::SampleCountRecord countRecord_{};
    float lengthValue_ = 0;
    Pace pace_;          // what the decoders and the graph are set up for
    int escalation_ = 0; // extra skip steps since the last speed change or load
    PaceWatch paceWatch_;
    std::unique_ptr<Standby> standby_;
    bool standbyTried_ = false; // a standby was considered for the current pair
    std::thread reaper_;        // ends retired cores
    PlayCost cost_;             // of playing with every picture decoded, on this machine
    long costPixels_ = 0;       // the pixels of the video tracks cost_ was measured on
};

// The published frame buffers. They are static so that the engine's pointers to
// them stay valid for as long as the module is mapped (it never unmaps).
uint8_t* frontFrameBuffer();
uint8_t* rearFrameBuffer();

// The size of a file in bytes, -1 when it cannot be read.
int64_t fileSize(const std::string& path);

// The process-wide registry of the running player (Exports.cpp), through which
// cmd_direct and the property export reach it. A player is published once its
// core runs and withdrawn before the core is destroyed.
void publishPlayer(Player* player);
void withdrawPlayer(Player* player);
// Holds off property reads while the player changes its core.
std::unique_lock<std::mutex> lockRegistry();

} // namespace vidplay2
