/*
 * Binds a dynamically loaded player module and drives it. loadModule resolves four exports and
 * registers the shared PlayerLink and reportCallback. startThreads loads the recording's user data
 * and starts a player thread that runs Ostrel, plus one watcher thread. The module's reports
 * arrive in onModuleReport, which stores values in atomics, writes answers into query slots and
 * switches between the state objects built in the constructor. Each switch sets stateEvent_ and
 * wakes the watcher. Commands reach the module as text through sendCommand.
 */
#include "engine/MVOXAdap.h"

#include "common/RecordingLayout.h"
#include "engine/CommandText.h"
#include "engine/EngineFlags.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <system_error>

namespace kv {

// What the player thread and the module's reports reach the adapter through.
// The player thread shares it, so a thread that outlives its adapter (a module
// that would not quit) finds the adapter pointer cleared instead of a
// destroyed object.
struct PlayerLink {
    // The destructor clears this before it joins or detaches the thread. reportCallback and
    // playerMain load it each time instead of keeping a copy.
    std::atomic<MVOXAdap*> adapter{nullptr};
    std::mutex mutex;
    std::condition_variable ended;
    // startThreads sets this before creating the thread. playerMain clears it under the mutex as
    // its last step and then notifies ended, which waitPlayerEnded waits on.
    bool active = false; // the player thread may still run module code
    // The launch arguments' two paths, whole whatever their length.
    std::string frontPath;
    std::string rearPath;
};

namespace {

const char kErrorBoxText[] = "ERROR - Please Check DISK and FILE.";
const char kGetTimeLength[] = "get_time_length";

// Queries pass a slot that receives the answer. A null slot is skipped, so such a query has no
// effect.
template <class T> void answer(void* slot, T value) {
    if (slot != nullptr) {
        *static_cast<T*>(slot) = value;
    }
}

// Checks the recorder's file header: "ftyp", brand "mp42", compatible "mp42"
// and "isom", then the media-data box.
bool headerMatches(std::ifstream& file) {
    uint8_t header[64] = {};
    file.read(reinterpret_cast<char*>(header), sizeof header);
    // A short read sets failbit but not badbit, so the byte count decides. Bytes beyond what was
    // read stay zero.
    if (file.bad() || file.gcount() < std::streamsize(mp4::kHeaderCheckSize)) {
        return false;
    }
    return mp4::headerMatches(header);
}

} // namespace

MVOXAdap::MVOXAdap(EnginePlatform& platform, WindowHandle mainWindow)
    : platform_(platform), mainWindow_(mainWindow), link_(std::make_shared<PlayerLink>()) {
    link_->adapter.store(this);
    resetPlayerData();
    unloaded_ = std::make_unique<MVOXstat0>(*this);
    playing_ = std::make_unique<MVOXstat1>(*this);
    exited_ = std::make_unique<MVOXstat2>(*this);
    halted_ = std::make_unique<MVOXstat3>(*this);
    launched_ = std::make_unique<MVOXstat4>(*this);
    forwarding_ = std::make_unique<MVOXstat9>(*this);
    current_.store(unloaded_.get());
}

MVOXAdap::~MVOXAdap() {
    std::printf("***** MVOXAdap\n");
    std::fflush(stdout);
    closing_.store(true);

    // A running module is asked to quit; its reports still reach the states
    // while we wait.
    bool running;
    {
        std::lock_guard<std::mutex> lock(link_->mutex);
        running = link_->active;
    }
    if (running) {
        if (int32_t* flag = quitFlag_.load()) {
            // The module's quit flag, received with ReportQuitFlag, is set as well as the quit
            // command being sent. The wait for the thread is bounded by kModuleEndTimeout.
            std::atomic_ref<int32_t>(*flag).store(1);
        }
        sendCommand("quit");
        // If the module has not ended in time, running stays true and the thread is detached
        // instead of joined. Clearing the link's adapter then keeps its later reports away from
        // this object.
        running = !waitPlayerEnded(kModuleEndTimeout);
    }
    link_->adapter.store(nullptr);
    if (playerThread_.joinable()) {
        if (running) {
            playerThread_.detach();
        } else {
            playerThread_.join();
        }
    }

    if (watcherThread_.joinable()) {
        // While the push of the stop marker fails, the oldest request is popped and discarded.
        // Setting the event then wakes the watcher so that it sees the marker.
        while (!queue_.push({nullptr, nullptr, MVOXQ::kActionStop, nullptr})) {
            queue_.pop(nullptr);
        }
        stateEvent_.set();
        watcherThread_.join();
    }
    releaseUserData();
}

// Switching to the current state does nothing and does not wake the watcher. Otherwise previous_
// and current_ change together under stateMutex_, which the watcher also takes to read them as a
// pair. The event is set after the lock is released.
void MVOXAdap::setState(MVOXState* next) {
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        MVOXState* old = current_.load();
        if (next == old) {
            return;
        }
        previous_.store(old);
        current_.store(next);
        next->setPrevious(old);
    }
    stateEvent_.set();
}

void MVOXAdap::setRecordingPair(const char* frontFile, const char* rearFile) {
    std::lock_guard<std::mutex> lock(filesMutex_);
    // The strings are copied, so callers keep ownership of theirs. A null pointer leaves that side
    // empty.
    frontFile_ = frontFile ? std::optional<std::string>(frontFile) : std::nullopt;
    rearFile_ = rearFile ? std::optional<std::string>(rearFile) : std::nullopt;
}

std::optional<std::string> MVOXAdap::frontFile() const {
    std::lock_guard<std::mutex> lock(filesMutex_);
    return frontFile_;
}

std::optional<std::string> MVOXAdap::rearFile() const {
    std::lock_guard<std::mutex> lock(filesMutex_);
    return rearFile_;
}

void MVOXAdap::releaseUserData() {
    std::lock_guard<std::mutex> lock(userDataMutex_);
    udat_.setBlock(nullptr, 0);
    userDataCopy_.reset();
    userDataLength_ = 0;
}

uint32_t MVOXAdap::userDataLength() const {
    std::lock_guard<std::mutex> lock(userDataMutex_);
    return userDataLength_;
}

// Returns every per-module value to its start. A sample count of -1 means none has been reported,
// the channel count is two, and the desktop size is read again.
void MVOXAdap::resetPlayerData() {
    length_.store(0);
    lengthSeconds_.store(0);
    module_.store(nullptr);
    moduleComplete_.store(false);
    ostrel_.store(nullptr);
    setInst_.store(nullptr);
    setW_.store(nullptr);
    cmdDirect_.store(nullptr);
    setRecordingPair(nullptr, nullptr);
    playerRecorded_.store(false);
    sampleIndex_.store(0);
    sampleCount_.store(-1);
    frontPopupWindow_.store(nullptr);
    rearPopupWindow_.store(nullptr);
    frontVideoWindow_.store(nullptr);
    rearVideoWindow_.store(nullptr);
    int32_t width = 0, height = 0;
    platform_.desktopSize(width, height);
    desktopWidth_.store(width);
    desktopHeight_.store(height);
    channelCount_.store(2);
    releaseUserData();
    frontPopupShown_.store(0);
    rearPopupShown_.store(0);
}

// The front header is checked before the rear one, and the rear only when rearPresent() is set;
// each failure has its own code. The user-data tail is read from the front file only, and its area
// is copied into a buffer the adapter owns.
int32_t MVOXAdap::readFileToMem() {
    const std::optional<std::string> front = frontFile();
    const std::optional<std::string> rear = rearFile();
    std::printf("\n*** readFileToMem - %s\n", front ? front->c_str() : "");
    std::fflush(stdout);
    if (!front) {
        return UserDataNoFrontFile;
    }

    std::ifstream file(*front, std::ios::binary);
    if (!file.is_open()) {
        return UserDataCannotOpen;
    }
    if (!headerMatches(file)) {
        return UserDataBadHeader;
    }
    if (rearPresent()) {
        if (!rear) {
            return UserDataCannotOpen;
        }
        std::ifstream rearStream(*rear, std::ios::binary);
        if (!rearStream.is_open()) {
            return UserDataCannotOpen;
        }
        if (!headerMatches(rearStream)) {
            return UserDataBadHeader;
        }
    }

    const mp4::UserDataTail tail = mp4::readUserDataTail(file);
    switch (tail.status) {
    case mp4::TailStatus::Found:
        break;
    case mp4::TailStatus::TooShort:
        return UserDataTooShort;
    case mp4::TailStatus::ReadFailed:
        return UserDataTailFailed;
    case mp4::TailStatus::NothingRead:
        return UserDataNothingRead;
    case mp4::TailStatus::NoTag:
        return UserDataNoTag;
    case mp4::TailStatus::NoMemory:
        return UserDataNoMemory;
    }
    const uint32_t length = uint32_t(tail.areaLength());
    std::printf("*** Parsing udat area : sized %x - %s\n\n", unsigned(length), front->c_str());
    std::fflush(stdout);

    std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[length]);
    if (!copy) {
        return UserDataNoMemory;
    }
    std::memcpy(copy.get(), tail.area(), length);
    {
        std::lock_guard<std::mutex> lock(userDataMutex_);
        // The parser is detached from the old block, under the same lock, before the move frees
        // that block.
        udat_.setBlock(nullptr, 0);
        userDataCopy_ = std::move(copy);
        userDataLength_ = length;
    }
    std::this_thread::yield();
    return UserDataCopied;
}

// A failed read sets both the parser's error flag and userDataError_ to 1 and returns the read
// code. Otherwise the parser gets the new copy, and its result selects UserDataCopied or
// UserDataUnparsable.
int32_t MVOXAdap::loadUserData() {
    const int32_t read = readFileToMem();
    if (read != UserDataCopied) {
        udat_.setErrorFlag(1);
        userDataError_.store(1);
        return read;
    }
    int32_t parsed;
    {
        std::lock_guard<std::mutex> lock(userDataMutex_);
        udat_.setBlock(userDataCopy_.get(), userDataLength_);
        parsed = udat_.parse();
    }
    userDataError_.store(parsed == MVOXUDAT::ParseOk ? 0 : 1);
    return parsed == MVOXUDAT::ParseOk ? UserDataCopied : UserDataUnparsable;
}

int32_t MVOXAdap::NotifyMove() {
    WindowHandle front = frontVideoWindow_.load();
    if (front == nullptr) {
        return 1;
    }
    platform_.sendMessage(front, WM_MOVE_MSG, 0, 0);
    return 0;
}

// The module's instance is the PlayerLink, not the adapter, so reportCallback can notice when the
// adapter is gone.
void* MVOXAdap::moduleInstance() const {
    return link_.get();
}

void MVOXAdap::reportCallback(void* instance, void* data, uint32_t code) {
    auto* link = static_cast<PlayerLink*>(instance);
    if (link == nullptr) {
        return;
    }
    if (MVOXAdap* adapter = link->adapter.load()) {
        adapter->onModuleReport(data, code);
    }
}

void MVOXAdap::onModuleReport(void* data, uint32_t code) {
    switch (code) {
    case ReportLaunched:
        setState(launched_.get());
        break;
    case ReportFrontVideoWindow:
        frontVideoWindow_.store(data);
        break;
    case ReportRearVideoWindow:
        rearVideoWindow_.store(data);
        break;
    case ReportPosition:
        if (data != nullptr) {
            onPosition(*static_cast<const PositionRecord*>(data));
        }
        break;
    case QueryMainWindow:
        answer<void*>(data, mainWindow_);
        break;
    case ReportLength:
        if (data != nullptr) {
            const float seconds = *static_cast<const float*>(data);
            length_.store(seconds);
            // Both the float length and its whole seconds are kept; 93.7 gives 93.
            lengthSeconds_.store(truncateToInt32(seconds));
        }
        break;
    case ReportExited:
        // The module destroys its video windows as it ends: nothing may be sent
        // to them any more.
        frontVideoWindow_.store(nullptr);
        rearVideoWindow_.store(nullptr);
        setState(exited_.get());
        break;
    case QueryVideoRects:
        answer<void*>(data, &videoRects_);
        break;
    case ReportPlaying:
        setState(playing_.get());
        // Once playing starts, the front window is asked for the length. sendNotifyMessage does
        // not wait when that window belongs to another thread.
        if (WindowHandle front = frontVideoWindow_.load()) {
            platform_.sendNotifyMessage(front, WM_MODULE_COMMAND,
                                        reinterpret_cast<uintptr_t>(kGetTimeLength), 0);
        }
        break;
    case ReportStopped:
        // The event is set even when the state does not change. Only a stop while playing becomes
        // the halted state.
        stateEvent_.set();
        if (current_.load() == playing_.get()) {
            setState(halted_.get());
        }
        break;
    case ReportQuitFlag:
        quitFlag_.store(static_cast<int32_t*>(data));
        break;
    case ReportUnloaded:
        setState(unloaded_.get());
        break;
    case ReportSampleCount: {
        const auto* record = static_cast<const SampleCountRecord*>(data);
        if (record == nullptr || record->info == nullptr) {
            break;
        }
        const int32_t count = record->info->sampleCount;
        sampleCount_.store(count);
        udat_.setSampleCount(uint32_t(count));
        break;
    }
    case ReportSampleIndex:
        // The index travels in the pointer's value itself, not behind it.
        sampleIndex_.store(uint32_t(reinterpret_cast<uintptr_t>(data)));
        break;
    case QueryFrontPopupWindow:
        answer<void*>(data, frontPopupWindow_.load());
        break;
    case QueryDesktopWidth:
        answer<int32_t>(data, desktopWidth_.load());
        break;
    case QueryDesktopHeight:
        answer<int32_t>(data, desktopHeight_.load());
        break;
    case QueryRearPopupWindow:
        answer<void*>(data, rearPopupWindow_.load());
        break;
    case QueryPopupVideoRects:
        answer<void*>(data, &popupVideoRects_);
        break;
    case QueryVolume:
        answer<int32_t>(data, volume_.load());
        break;
    case QueryFrontPopupShown:
        answer<int32_t>(data, frontPopupShown_.load());
        break;
    case QueryRearPopupShown:
        answer<int32_t>(data, rearPopupShown_.load());
        break;
    case QueryUserDataError: {
        const int32_t flag = udat_.errorFlag();
        userDataError_.store(flag);
        answer<int32_t>(data, flag);
        break;
    }
    case QueryChannelCount:
        answer<int32_t>(data, channelCount_.load());
        break;
    case ReportReadError: {
        MVOXState* state = current_.load();
        // A read error is acted on only in the state whose StateId is 1. That state is stopped,
        // and the message box then blocks this reporting thread until the user closes it.
        const int32_t id = state->StateId();
        lastStateId_.store(id);
        if (id == 1) {
            state->Stop();
            platform_.showMessageBox(kErrorBoxText);
        }
        break;
    }
    case QueryReservedB:
        answer<int32_t>(data, reservedB_.load());
        break;
    case QueryReservedA:
        answer<int32_t>(data, reservedA_.load());
        break;
    case ReportPlayerFailed: {
        // The module runs on but cannot open the pair it was given, so nothing
        // plays: the next pair is loaded by command. The module itself failing
        // is an exception out of Ostrel (playerMain).
        MVOXState* state = current_.load();
        // Only the states in which the module is working on a pair move to halted.
        if (state == launched_.get() || state == playing_.get() || state == forwarding_.get()) {
            setState(halted_.get());
        }
        platform_.postMessage(mainWindow_, WM_PLAYER_FAILED, kPlayerFailedRecording, 0);
        break;
    }
    default:
        break;
    }
}

void MVOXAdap::onPosition(const PositionRecord& record) {
    const uint32_t index = sampleIndex_.load();
    // Unsigned on purpose: a count of 0 or -1 (none reported yet) never ends the recording.
    if (index >= uint32_t(sampleCount_.load()) - 1u) {
        // At the last sample the counters return to "none reported", and the main window is asked
        // for the next recording with lParam 1. For example, with a count of 100, index 99
        // triggers this.
        sampleIndex_.store(0);
        sampleCount_.store(-1);
        setState(playing_.get());
        platform_.postMessage(mainWindow_, WM_PLAY_NEXT, 0, 1);
        return;
    }
    playTime_.store(record.time);
    playSeconds_.store(truncateToInt32(record.time));
    frontFrame_.store(record.frontFrame);
    rearFrame_.store(record.rearFrame);
    frameSize_.store(record.frameSize);
    // Position values are still stored while closing, but no message is posted then.
    if (closing_.load()) {
        return;
    }
    const int32_t flag = udat_.errorFlag();
    userDataError_.store(flag);
    if (flag == 0) {
        platform_.postMessage(mainWindow_, WM_TELEMETRY_SAMPLE, index, 0);
    }
}

VideoRectTable MVOXAdap::videoRects() const {
    return videoRects_;
}
VideoRectTable MVOXAdap::popupVideoRects() const {
    return popupVideoRects_;
}

// --- Module binding and threads ---------------------------------------------------

int32_t MVOXAdap::loadModule(const char* fileName) {
    // Return codes: 1 means already loaded, 2 no name, 4 the library could not be loaded, 3 an
    // export is missing, 0 bound.
    if (module_.load() != nullptr) {
        return 1;
    }
    if (fileName == nullptr) {
        return 2;
    }
    void* library = platform_.loadLibrary(fileName);
    if (library == nullptr) {
        return 4;
    }
    auto ostrel = reinterpret_cast<OstrelFn>(platform_.findSymbol(library, kExportOstrel));
    auto setInst = reinterpret_cast<SetInstFn>(platform_.findSymbol(library, kExportSetInst));
    auto setW = reinterpret_cast<SetWFn>(platform_.findSymbol(library, kExportSetW));
    auto cmdDirect = reinterpret_cast<CmdDirectFn>(platform_.findSymbol(library, kExportCmdDirect));
    // The library and any exports found are stored even when one is missing, so unloadModule can
    // still free the library. moduleComplete_ stays false in that case.
    module_.store(library);
    ostrel_.store(ostrel);
    setInst_.store(setInst);
    setW_.store(setW);
    cmdDirect_.store(cmdDirect);
    // A module lacking an export stays loaded but is neither started nor sent commands.
    if (!ostrel || !setInst || !setW || !cmdDirect) {
        return 3;
    }
    moduleComplete_.store(true);
    setInst(link_.get());
    setW(&MVOXAdap::reportCallback);
    return 0;
}

bool MVOXAdap::waitPlayerEnded(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(link_->mutex);
    // This is true at once when no player thread is active, and false when one is still active
    // after the time-out.
    return link_->ended.wait_for(lock, timeout, [this] { return !link_->active; });
}

int32_t MVOXAdap::unloadModule() {
    void* library = module_.load();
    if (library == nullptr) {
        return 1;
    }
    // The module's code must not be unmapped under a thread that still runs it.
    if (!waitPlayerEnded(kModuleEndTimeout)) {
        return 1;
    }
    // On failure the module stays recorded and 1 is returned. Only a freed library clears module_
    // and resets the per-module data.
    if (!platform_.freeLibrary(library)) {
        return 1;
    }
    module_.store(nullptr);
    resetPlayerData();
    return 0;
}

bool MVOXAdap::sendCommand(const char* command) {
    CmdDirectFn cmdDirect = cmdDirect_.load();
    if (cmdDirect == nullptr || !moduleComplete_.load()) {
        return false;
    }
    cmdDirect(command);
    return true;
}

// Return codes: 3 when the user data cannot be loaded, no complete module is bound or the thread
// cannot be created; 2 while a player run is recorded; 1 when the player started but no watcher
// runs; 0 otherwise. The user data is checked first, so a bad recording gives 3 even when no
// module is loaded.
int32_t MVOXAdap::startThreads(const char* frontFile, const char* rearFile) {
    setRecordingPair(frontFile, rearFile);
    if (loadUserData() != UserDataCopied) {
        return 3;
    }
    if (module_.load() == nullptr || !moduleComplete_.load()) {
        return 3;
    }
    if (playerRecorded_.load()) {
        return 2;
    }
    if (playerThread_.joinable()) {
        playerThread_.join(); // the previous run has ended: it cleared the record
    }
    {
        std::lock_guard<std::mutex> lock(link_->mutex);
        link_->active = true;
    }
    // Both records are set before the thread exists, so it cannot end before they are set. Both
    // are undone if the thread cannot be created.
    playerRecorded_.store(true);
    try {
        playerThread_ = std::thread(&MVOXAdap::playerMain, link_);
    } catch (const std::system_error&) {
        playerRecorded_.store(false);
        std::lock_guard<std::mutex> lock(link_->mutex);
        link_->active = false;
        return 3;
    }
    // Only one watcher is ever started, and it runs until the destructor queues the stop marker.
    if (!watcherRecorded_.load()) {
        try {
            watcherThread_ = std::thread(&MVOXAdap::watcherMain, this);
            watcherRecorded_.store(true);
        } catch (const std::system_error&) {
        }
    }
    return watcherRecorded_.load() ? 0 : 1;
}

// The link is taken by shared pointer, so it outlives the adapter if this thread does. The paths
// are copied into the link while the adapter exists. Without either file the run ends at once and
// clears the record.
void MVOXAdap::playerMain(std::shared_ptr<PlayerLink> link) {
    OstrelFn ostrel = nullptr;
    if (MVOXAdap* adapter = link->adapter.load()) {
        const std::optional<std::string> front = adapter->frontFile();
        const std::optional<std::string> rear = adapter->rearFile();
        if (front || rear) {
            link->frontPath = front.value_or(std::string());
            link->rearPath = rear.value_or(std::string());
            ostrel = adapter->ostrel_.load();
        } else {
            adapter->playerRecorded_.store(false);
        }
    }
    if (ostrel != nullptr) {
        char program[] = "mplayer", vo[] = "-vo", driver[] = "directx:noaccel",
             autosync[] = "-autosync", zero[] = "0";
        char* argv[] = {
            program, vo, driver, autosync, zero, link->frontPath.data(), link->rearPath.data(),
            nullptr};
        try {
            // Ostrel returns when the module ends, and the record is then cleared so that
            // startThreads may begin another run.
            ostrel(kLaunchArgc, argv);
            if (MVOXAdap* adapter = link->adapter.load()) {
                adapter->playerRecorded_.store(false);
            }
        } catch (...) {
            // The record stays set: the main window ends the program on this message.
            setPlayerFailed(true);
            if (MVOXAdap* adapter = link->adapter.load()) {
                adapter->platform_.postMessage(adapter->mainWindow_, WM_PLAYER_FAILED,
                                               kPlayerFailedModule, 0);
            }
        }
    }
    {
        // This is reached on every path, so waiters in waitPlayerEnded are woken even when nothing
        // was launched.
        std::lock_guard<std::mutex> lock(link->mutex);
        link->active = false;
    }
    link->ended.notify_all();
}

// Waits for the first state change. On each wake the watcher looks at the oldest request and
// consumes it only when its from and to match the present previous and current states; a request
// that does not match stays queued for a later change. An unload request shuts the current state
// down and moves to unloaded once the module is gone.
void MVOXAdap::watcherMain() {
    stateEvent_.wait();
    while (!queue_.hasStopMarker()) {
        TransitionRequest request;
        if (queue_.peek(&request) == 0) {
            MVOXState* previous;
            MVOXState* current;
            {
                std::lock_guard<std::mutex> lock(stateMutex_);
                previous = previous_.load();
                current = current_.load();
            }
            if (request.from == previous && request.to == current) {
                queue_.pop(&request);
                if (request.action == MVOXQ::kActionUnload) {
                    std::this_thread::yield();
                    if (current_.load()->Shutdown() == 0 && module_.load() == nullptr &&
                        current_.load() != unloaded_.get()) {
                        setState(unloaded_.get());
                    }
                }
            }
        }
        // No reset before waiting: a change signalled while the request above was
        // handled must not be lost.
        stateEvent_.wait();
    }
}

// --- Services for the states --------------------------------------------------------

int32_t MVOXAdap::loadAndPlay(const char* frontFile, const char* rearFile, const char* batchLine) {
    // The pair is recorded before the command is built. The call returns 1 for a missing front
    // file, unloadable user data or a command that could not be sent.
    setRecordingPair(frontFile, rearFile);
    std::string command;
    if (!buildLoadCommand(frontFile, rearFile, command)) {
        return 1;
    }
    if (loadUserData() != UserDataCopied) {
        return 1;
    }
    std::fputs(batchLine, stdout);
    std::fflush(stdout);
    return sendCommand(command.c_str()) ? 0 : 1;
}

int32_t MVOXAdap::storeRect(bool popup, int32_t channel, int32_t x, int32_t y, int32_t width,
                            int32_t height) {
    VideoRectTable& table = popup ? popupVideoRects_ : videoRects_;
    // Channel 0 selects the front rectangle, and every other value the rear one.
    VideoRect& rect = channel == 0 ? table.front : table.rear;
    rect = {int16_t(x), int16_t(y), int16_t(width), int16_t(height)};
    return 0;
}

int32_t MVOXAdap::moveAndStoreRect(bool popup, int32_t channel, int32_t x, int32_t y, int32_t width,
                                   int32_t height) {
    WindowHandle front = frontVideoWindow_.load();
    if (front == nullptr) {
        return 1;
    }
    // Here channel 1 moves the rear window and channel 0 the front. The call returns 1 without a
    // front window, and 2 when the window is missing or does not move.
    WindowHandle window = channel == 1 ? rearVideoWindow_.load() : front;
    if (window == nullptr || !platform_.moveWindow(window, uint16_t(x), uint16_t(y),
                                                   uint16_t(width), uint16_t(height))) {
        return 2;
    }
    return storeRect(popup, channel, x, y, width, height);
}

int32_t MVOXAdap::refreshVideo(int32_t channel) {
    // This numbering differs: 1 is the front window, 2 the rear, and any other value returns 1.
    WindowHandle window = channel == 1   ? frontVideoWindow_.load()
                          : channel == 2 ? rearVideoWindow_.load()
                                         : nullptr;
    if (window == nullptr) {
        return 1;
    }
    platform_.sendMessage(window, WM_MODULE_POPUP_CHANGED, 0, 0);
    platform_.sendMessage(window, WM_MODULE_POPUP_REFRESH, 0, 0);
    return 0;
}

int32_t MVOXAdap::sendTabKey() {
    WindowHandle front = frontVideoWindow_.load();
    if (front == nullptr) {
        return 1;
    }
    platform_.sendMessage(front, WM_MODULE_TAB, 0, 0);
    return 0;
}

int32_t MVOXAdap::setVolume(float value, bool relative) {
    const int32_t v = truncateToInt32(value);
    // A relative change is added to the last volume without overflow. For example, volume 60 with
    // value -5.7 gives 55, because truncation turns -5.7 into -5. The volume is stored even if the
    // command is not sent.
    const int32_t volume = relative ? saturatingAdd(volume_.load(), v) : v;
    volume_.store(volume);
    char command[32];
    std::snprintf(command, sizeof command, "volume %d 2", int(volume));
    return sendCommand(command) ? 0 : 1;
}

} // namespace kv
