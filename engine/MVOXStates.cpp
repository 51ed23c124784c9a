/*
 * Implements each state of the player module's lifecycle as a class the adapter calls through the
 * MVOXState base. The base answers -1 to every call, meaning the state does not offer it. Each
 * derived state either calls the shared MVOXAdap or hands the call to a sibling state it gets from
 * the adapter (stateLaunched, stateExited, stateUnloaded, statePlaying). While commands can be
 * sent, transport calls become text commands through sendCommand. Shutdown either queues the
 * unload or sends quit and waits for the exited state. Each state's Yield here sleeps 5 ms and
 * returns 0.
 */
#include "engine/CommandText.h"
#include "engine/MVOXAdap.h"
#include "engine/MVOXState.h"

#include <chrono>
#include <thread>

namespace kv {

namespace {

// Shared by every Yield below, so a polling caller gives up the thread for 5 ms per call.
void sleep5ms() {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Third argument to loadAndPlay; the text names the state and method making the call.
const char kBatchPlaying[] = "\n*** UDATBatch - MVOXstat1::SetNextNPlay\n\n";
const char kBatchHalted[] = "\n*** UDATBatch - MVOXstat3::SetNextNPlay\n\n";

} // namespace

// --- Base: nothing is offered ------------------------------------------------------

int32_t MVOXState::LoadModule(const char*) {
    // -1 marks a call the current state does not offer; derived states return 0 for success and,
    // for sent commands, 1 when the send fails.
    return -1;
}
int32_t MVOXState::Shutdown() {
    return -1;
}
int32_t MVOXState::Start(const char*, const char*) {
    return -1;
}
int32_t MVOXState::SetNextNPlay(const char*, const char*) {
    return -1;
}
int32_t MVOXState::Play() {
    return -1;
}
int32_t MVOXState::Stop() {
    return -1;
}
int32_t MVOXState::Pause() {
    return -1;
}
int32_t MVOXState::SendTabKey() {
    return -1;
}
int32_t MVOXState::Seek(float, bool) {
    return -1;
}
int32_t MVOXState::SetSpeed(float, bool) {
    return -1;
}
int32_t MVOXState::ScaleSpeed(float, bool) {
    return -1;
}
int32_t MVOXState::SetVolume(float, bool) {
    return -1;
}
int32_t MVOXState::SetVideoRect(int32_t, int32_t, int32_t, int32_t, int32_t) {
    return -1;
}
int32_t MVOXState::SetPopupVideoRect(int32_t, int32_t, int32_t, int32_t, int32_t) {
    return -1;
}
int32_t MVOXState::RefreshVideo(int32_t) {
    return -1;
}
int32_t MVOXState::StateId() {
    return -1;
}

// --- Unloaded -------------------------------------------------------------------------

int32_t MVOXstat0::LoadModule(const char* fileName) {
    return adapter_.loadModule(fileName);
}
int32_t MVOXstat0::Shutdown() {
    return adapter_.unloadModule();
}
int32_t MVOXstat0::Start(const char* frontFile, const char* rearFile) {
    // Goes through the launched state, so Start from here ends in the adapter's startThreads, just
    // as when the launched state is current.
    return adapter_.stateLaunched()->Start(frontFile, rearFile);
}
int32_t MVOXstat0::SetNextNPlay(const char* frontFile, const char* rearFile) {
    return Start(frontFile, rearFile);
}
int32_t MVOXstat0::SetVideoRect(int32_t channel, int32_t x, int32_t y, int32_t width,
                                int32_t height) {
    // false selects the main-window rectangle and true (below) the popup one; here it is only
    // stored, while the command-sending state also moves the video through moveAndStoreRect.
    return adapter_.storeRect(false, channel, x, y, width, height);
}
int32_t MVOXstat0::SetPopupVideoRect(int32_t channel, int32_t x, int32_t y, int32_t width,
                                     int32_t height) {
    return adapter_.storeRect(true, channel, x, y, width, height);
}
int32_t MVOXstat0::Yield() {
    sleep5ms();
    return 0;
}

// --- Playing --------------------------------------------------------------------------

int32_t MVOXstat1::Shutdown() {
    // Without a loaded module nothing is flagged or queued, and the call still returns 1.
    if (adapter_.moduleLoaded()) {
        if (int32_t* flag = adapter_.quitFlag()) {
            // The flag is memory the module reported, so it is written through atomic_ref to keep
            // the store atomic; a null pointer means no flag was reported.
            std::atomic_ref<int32_t>(*flag).store(1);
        }
        // Unloading is not done here but queued as a move from this state to the exited state with
        // the unload action.
        adapter_.queue_.push({this, adapter_.stateExited(), MVOXQ::kActionUnload, this});
    }
    return 1;
}
int32_t MVOXstat1::SetNextNPlay(const char* frontFile, const char* rearFile) {
    return adapter_.loadAndPlay(frontFile, rearFile, kBatchPlaying);
}
int32_t MVOXstat1::Play() {
    // A true sendCommand gives 0 and a false one 1; Pause sends the same text.
    return adapter_.sendCommand("pause") ? 0 : 1;
}
int32_t MVOXstat1::Stop() {
    return adapter_.sendCommand("pt_step 1 1") ? 0 : 1;
}
int32_t MVOXstat1::Pause() {
    return adapter_.sendCommand("pause") ? 0 : 1;
}
int32_t MVOXstat1::SendTabKey() {
    return adapter_.sendTabKey();
}
int32_t MVOXstat1::Seek(float value, bool relative) {
    // Relative moves send the value alone; absolute ones append " 2" to the command.
    const std::string command =
        relative ? valueCommand("seek", value) : valueCommand("seek", value, " 2");
    return adapter_.sendCommand(command.c_str()) ? 0 : 1;
}
int32_t MVOXstat1::SetSpeed(float value, bool relative) {
    const std::string command =
        relative ? valueCommand("speed_incr", value) : valueCommand("speed_set", value, " 2");
    return adapter_.sendCommand(command.c_str()) ? 0 : 1;
}
int32_t MVOXstat1::ScaleSpeed(float value, bool relative) {
    // Relative scaling multiplies through speed_mult.
    const std::string command =
        relative ? valueCommand("speed_mult", value) : valueCommand("speed_set", value, " 2");
    return adapter_.sendCommand(command.c_str()) ? 0 : 1;
}
int32_t MVOXstat1::SetVolume(float value, bool relative) {
    return adapter_.setVolume(value, relative);
}
int32_t MVOXstat1::SetVideoRect(int32_t channel, int32_t x, int32_t y, int32_t width,
                                int32_t height) {
    return adapter_.moveAndStoreRect(false, channel, x, y, width, height);
}
int32_t MVOXstat1::SetPopupVideoRect(int32_t channel, int32_t x, int32_t y, int32_t width,
                                     int32_t height) {
    return adapter_.moveAndStoreRect(true, channel, x, y, width, height);
}
int32_t MVOXstat1::RefreshVideo(int32_t channel) {
    return adapter_.refreshVideo(channel);
}
int32_t MVOXstat1::Yield() {
    sleep5ms();
    return 0;
}

// --- Exited ---------------------------------------------------------------------------

int32_t MVOXstat2::Shutdown() {
    return adapter_.unloadModule();
}
int32_t MVOXstat2::Yield() {
    sleep5ms();
    return 0;
}

// --- Halted ---------------------------------------------------------------------------

int32_t MVOXstat3::Shutdown() {
    // A failed send returns 1 at once, without waiting.
    if (!adapter_.sendCommand("quit")) {
        return 1;
    }
    // The exited state is entered elsewhere, so current() is polled every 1 ms until it is
    // stateExited, or 1 is returned once kModuleEndTimeout has passed.
    const auto deadline = std::chrono::steady_clock::now() + kModuleEndTimeout;
    while (adapter_.current() != adapter_.stateExited()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The exited state's Shutdown does the unloading, so the result is unloadModule's.
    return adapter_.stateExited()->Shutdown();
}
int32_t MVOXstat3::Start(const char* frontFile, const char* rearFile) {
    return SetNextNPlay(frontFile, rearFile);
}
int32_t MVOXstat3::SetNextNPlay(const char* frontFile, const char* rearFile) {
    // Copies first: the arguments may be the adapter's own pair (Play).
    const std::string front = frontFile ? frontFile : "";
    const std::string rear = rearFile ? rearFile : "";
    // A null argument stays null for loadAndPlay; only non-null arguments are replaced by the
    // copies' buffers.
    const int32_t result = adapter_.loadAndPlay(frontFile ? front.c_str() : nullptr,
                                                rearFile ? rear.c_str() : nullptr, kBatchHalted);
    // The pair is recorded only after a successful load, so a failed one leaves the previous pair
    // for Play; a null front is recorded as an empty string, while a null rear stays null.
    if (result == 0) {
        adapter_.setRecordingPair(front.c_str(), rearFile ? rear.c_str() : nullptr);
    }
    return result;
}
int32_t MVOXstat3::Play() {
    const std::optional<std::string> front = adapter_.frontFile();
    const std::optional<std::string> rear = adapter_.rearFile();
    // Without both stored files there is nothing to replay, so 1 is returned; otherwise the stored
    // pair is loaded again through SetNextNPlay.
    if (!front || !rear) {
        return 1;
    }
    return SetNextNPlay(front->c_str(), rear->c_str());
}
int32_t MVOXstat3::SetVideoRect(int32_t channel, int32_t x, int32_t y, int32_t width,
                                int32_t height) {
    // Rectangles are only stored here, through the unloaded state, not moved.
    return adapter_.stateUnloaded()->SetVideoRect(channel, x, y, width, height);
}
int32_t MVOXstat3::SetPopupVideoRect(int32_t channel, int32_t x, int32_t y, int32_t width,
                                     int32_t height) {
    return adapter_.stateUnloaded()->SetPopupVideoRect(channel, x, y, width, height);
}
int32_t MVOXstat3::RefreshVideo(int32_t channel) {
    // Refresh still goes through the command-sending state's refreshVideo.
    return adapter_.statePlaying()->RefreshVideo(channel);
}
int32_t MVOXstat3::Yield() {
    sleep5ms();
    return 0;
}

// --- Launched -------------------------------------------------------------------------

int32_t MVOXstat4::Shutdown() {
    return adapter_.unloadModule();
}
int32_t MVOXstat4::Start(const char* frontFile, const char* rearFile) {
    // Start and SetNextNPlay both start the adapter's threads with the given pair.
    return adapter_.startThreads(frontFile, rearFile);
}
int32_t MVOXstat4::SetNextNPlay(const char* frontFile, const char* rearFile) {
    return Start(frontFile, rearFile);
}
int32_t MVOXstat4::Play() {
    // Play answers 1, a failure, rather than the base's -1.
    return 1;
}
int32_t MVOXstat4::SetVideoRect(int32_t channel, int32_t x, int32_t y, int32_t width,
                                int32_t height) {
    return adapter_.stateUnloaded()->SetVideoRect(channel, x, y, width, height);
}
int32_t MVOXstat4::SetPopupVideoRect(int32_t channel, int32_t x, int32_t y, int32_t width,
                                     int32_t height) {
    return adapter_.stateUnloaded()->SetPopupVideoRect(channel, x, y, width, height);
}
int32_t MVOXstat4::Yield() {
    sleep5ms();
    return 0;
}

// --- Forwarding: the state that was current before it answers ----------------------------

namespace {
// Calls the state that was current before, or gives -1, the base's not-offered result, when there
// is none.
template <class F> int32_t forward(MVOXState* previous, F call) {
    return previous != nullptr ? call(previous) : -1;
}
} // namespace

int32_t MVOXstat9::LoadModule(const char* fileName) {
    // Each method below forwards its arguments unchanged through forward; only Yield answers
    // itself.
    return forward(previous(), [&](MVOXState* s) { return s->LoadModule(fileName); });
}
int32_t MVOXstat9::Shutdown() {
    return forward(previous(), [&](MVOXState* s) { return s->Shutdown(); });
}
int32_t MVOXstat9::Start(const char* frontFile, const char* rearFile) {
    return forward(previous(), [&](MVOXState* s) { return s->Start(frontFile, rearFile); });
}
int32_t MVOXstat9::SetNextNPlay(const char* frontFile, const char* rearFile) {
    return forward(previous(), [&](MVOXState* s) { return s->SetNextNPlay(frontFile, rearFile); });
}
int32_t MVOXstat9::Play() {
    return forward(previous(), [&](MVOXState* s) { return s->Play(); });
}
int32_t MVOXstat9::Stop() {
    return forward(previous(), [&](MVOXState* s) { return s->Stop(); });
}
int32_t MVOXstat9::Pause() {
    return forward(previous(), [&](MVOXState* s) { return s->Pause(); });
}
int32_t MVOXstat9::SendTabKey() {
    return forward(previous(), [&](MVOXState* s) { return s->SendTabKey(); });
}
int32_t MVOXstat9::Seek(float value, bool relative) {
    return forward(previous(), [&](MVOXState* s) { return s->Seek(value, relative); });
}
int32_t MVOXstat9::SetSpeed(float value, bool relative) {
    return forward(previous(), [&](MVOXState* s) { return s->SetSpeed(value, relative); });
}
int32_t MVOXstat9::SetVolume(float value, bool relative) {
    return forward(previous(), [&](MVOXState* s) { return s->SetVolume(value, relative); });
}
int32_t MVOXstat9::SetVideoRect(int32_t channel, int32_t x, int32_t y, int32_t width,
                                int32_t height) {
    return forward(previous(),
                   [&](MVOXState* s) { return s->SetVideoRect(channel, x, y, width, height); });
}
int32_t MVOXstat9::SetPopupVideoRect(int32_t channel, int32_t x, int32_t y, int32_t width,
                                     int32_t height) {
    return forward(previous(), [&](MVOXState* s) {
        return s->SetPopupVideoRect(channel, x, y, width, height);
    });
}
int32_t MVOXstat9::RefreshVideo(int32_t channel) {
    return forward(previous(), [&](MVOXState* s) { return s->RefreshVideo(channel); });
}
int32_t MVOXstat9::Yield() {
    sleep5ms();
    return 0;
}

} // namespace kv
