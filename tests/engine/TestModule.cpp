// The test player module (see TestModuleScript.h). Built twice: complete, and
// with KVTEST_WITHOUT_CMD_DIRECT lacking the cmd_direct export.
#include "tests/engine/TestModuleScript.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;
// Bounds each Hold, WaitCommand and WaitQuitFlag step: if the test never releases, sends the
// command or sets the flag, the step gives up after ten seconds and the script goes on to its next
// step instead of blocking the thread for good.
constexpr auto kStepTimeout = 10s;

// Serves both the test-facing control interface and the C exports from one object. mutex_ guards
// the script, the recorded vectors and the counters, and changed_ wakes every waiter on any of
// them. The instance, the callback, the running flag and the quit flag are read without the lock,
// through atomics.
class Module final : public kvtest::TestModuleControl {
public:
    // Zeroes the instance, the callback and the quit flag along with the records, so reports reach
    // the engine only after setInst and setW are called again; the frame buffers keep their
    // addresses and contents.
    void reset(std::vector<kvtest::Step> script) override {
        std::lock_guard<std::mutex> lock(mutex_);
        script_ = std::move(script);
        commands_.clear();
        arguments_.clear();
        answers_.clear();
        held_ = released_ = 0;
        runs_ = 0;
        instance_.store(nullptr);
        callback_.store(nullptr);
        std::atomic_ref<int32_t>(quitFlag_).store(0);
    }
    std::vector<std::string> commands() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return commands_;
    }
    std::vector<std::string> launchArguments() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return arguments_;
    }
    std::vector<kvtest::Answer> answers() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return answers_;
    }
    int ostrelRuns() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return runs_;
    }
    // True only from the start of an Ostrel run until it returns or unwinds, so a test can poll it
    // while the script is stopped at a step.
    bool ostrelRunning() override { return running_.load(); }
    // held_ counts Hold steps from 1 and is never lowered on release, so after the script reaches
    // its second Hold, both waitHeld(1, ...) and waitHeld(2, ...) return true at once; false means
    // the timeout passed first.
    bool waitHeld(int n, std::chrono::milliseconds timeout) override {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return held_ >= n; });
    }
    // The k-th Hold waits for released_ >= k, so releases given early are kept: two calls before a
    // run let its first two Holds pass without stopping.
    void release() override {
        std::lock_guard<std::mutex> lock(mutex_);
        ++released_;
        changed_.notify_all();
    }
    void* instance() override { return instance_.load(); }
    kv::ReportCallback callback() override { return callback_.load(); }
    int32_t quitFlag() override { return std::atomic_ref<int32_t>(quitFlag_).load(); }
    void* frontFrame() override { return frontFrame_; }
    void* rearFrame() override { return rearFrame_; }

    // Builds the report's data in locals of this call and passes the stored instance to the
    // callback. Every pointer except the quit flag and the frame buffers is valid only until
    // deliver returns. Slots are read back after the callback.
    intptr_t deliver(const kvtest::Step& step) override {
        using kvtest::DataKind;
        float number = step.number;
        kv::PositionRecord position{};
        kv::SampleCountInfo info{};
        kv::SampleCountRecord chain{};
        // Both slots start at their unanswered markers, so a callback that never writes the slot
        // shows up in the answer as that marker rather than as zero.
        int32_t slotInt = kvtest::kUnanswered;
        void* slotPointer = reinterpret_cast<void*>(kvtest::kUnansweredPointer);
        void* data = nullptr;
        switch (step.data) {
        case DataKind::None:
            break;
        case DataKind::Value:
            // Value hands over the integer itself as the data pointer, not a pointer to it.
            data = reinterpret_cast<void*>(step.value);
            break;
        case DataKind::Float:
            // Points at a local copy, so a callback writing through the pointer does not touch the
            // const step.
            data = &number;
            break;
        case DataKind::Position:
            position.time = step.number;
            position.frameSize = kv::kFrameSize;
            position.frontFrame = frontFrame_;
            position.rearFrame = rearFrame_;
            data = &position;
            break;
        case DataKind::SampleCount:
            info.sampleCount = int32_t(step.value);
            chain.info = &info;
            data = &chain;
            break;
        case DataKind::SlotInt:
            data = &slotInt;
            break;
        case DataKind::SlotPointer:
            data = &slotPointer;
            break;
        case DataKind::QuitFlag:
            data = &quitFlag_;
            break;
        }
        // With no callback set the report is dropped, but a slot report still records and returns
        // its unanswered marker.
        if (kv::ReportCallback cb = callback_.load()) {
            cb(instance_.load(), data, step.code);
        }
        intptr_t answer = 0;
        if (step.data == DataKind::SlotInt) {
            answer = slotInt;
        } else if (step.data == DataKind::SlotPointer) {
            answer = reinterpret_cast<intptr_t>(slotPointer);
        }
        // The lock is taken only after the callback has returned, so a callback that calls
        // cmd_direct, which locks the same mutex, does not deadlock.
        if (step.data == DataKind::SlotInt || step.data == DataKind::SlotPointer) {
            std::lock_guard<std::mutex> lock(mutex_);
            answers_.push_back({step.code, answer});
        }
        return answer;
    }

    // Records argv and copies the script under the lock, so a reset during a run does not change
    // the steps being played. Steps then run on the calling thread, and holds starts again from 0
    // on every run.
    int ostrel(int argc, char** argv) {
        std::vector<kvtest::Step> script;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            arguments_.assign(argv, argv + argc);
            ++runs_;
            script = script_;
        }
        running_.store(true);
        // The guard clears running_ on a normal return and also when a Throw step or a throwing
        // callback unwinds the run.
        struct Running {
            std::atomic<bool>& flag;
            ~Running() { flag.store(false); }
        } running{running_};
        int holds = 0;
        for (const kvtest::Step& step : script) {
            switch (step.kind) {
            case kvtest::StepKind::Report:
                deliver(step);
                break;
            case kvtest::StepKind::Hold: {
                std::unique_lock<std::mutex> lock(mutex_);
                // held_ is published and waitHeld woken before this step waits; wait_for gives up
                // mutex_ while waiting, so release() can take it.
                held_ = ++holds;
                changed_.notify_all();
                changed_.wait_for(lock, kStepTimeout, [&] { return released_ >= holds; });
                break;
            }
            case kvtest::StepKind::WaitCommand: {
                std::unique_lock<std::mutex> lock(mutex_);
                // commands_ is cleared only by reset, so a command received at any time since
                // then, even before this step or in an earlier run, satisfies the wait at once.
                changed_.wait_for(lock, kStepTimeout, [&] {
                    return std::find(commands_.begin(), commands_.end(), step.text) !=
                           commands_.end();
                });
                break;
            }
            case kvtest::StepKind::WaitQuitFlag: {
                // The engine writes the flag without telling anyone: look again and again.
                const auto deadline = std::chrono::steady_clock::now() + kStepTimeout;
                while (quitFlag() == 0 && std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::sleep_for(1ms);
                }
                break;
            }
            case kvtest::StepKind::Throw:
                throw std::runtime_error("test module failure");
            }
        }
        return 0;
    }

    // Keeps its own copy of the text, so the caller's buffer may change after the call. Duplicates
    // are all kept, and every waiting WaitCommand step is woken to check again.
    void command(const char* text) {
        std::lock_guard<std::mutex> lock(mutex_);
        commands_.emplace_back(text);
        changed_.notify_all();
    }
    void setInstance(void* instance) { instance_.store(instance); }
    void setCallback(kv::ReportCallback callback) { callback_.store(callback); }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<kvtest::Step> script_;
    std::vector<std::string> commands_;
    std::vector<std::string> arguments_;
    std::vector<kvtest::Answer> answers_;
    int held_ = 0, released_ = 0, runs_ = 0;
    std::atomic<bool> running_{false};
    std::atomic<void*> instance_{nullptr};
    std::atomic<kv::ReportCallback> callback_{nullptr};
    // std::atomic_ref requires this alignment, and the flag stays a plain int32_t because its
    // address is handed to the engine as raw data.
    alignas(4) int32_t quitFlag_ = 0;
    // These buffers keep fixed addresses for the module's lifetime. Position reports pass them,
    // and tests compare them through frontFrame() and rearFrame(); nothing here writes their
    // contents.
    uint8_t frontFrame_[16] = {};
    uint8_t rearFrame_[16] = {};
};

// A function-local static: one Module per loaded library, created on the first call to any export,
// so kvtest_control and the engine's calls share its state.
Module& module() {
    static Module m;
    return m;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) kvtest::TestModuleControl* kvtest_control() {
    return &module();
}

__attribute__((visibility("default"))) int Ostrel(int argc, char** argv) {
    return module().ostrel(argc, argv);
}

__attribute__((visibility("default"))) void setInst(void* instance) {
    module().setInstance(instance);
}

__attribute__((visibility("default"))) void setW(kv::ReportCallback callback) {
    module().setCallback(callback);
}

#ifndef KVTEST_WITHOUT_CMD_DIRECT
// Each command the engine sends goes to command(), which records it and can let a waiting
// WaitCommand step go on.
__attribute__((visibility("default"))) void cmd_direct(const char* command) {
    module().command(command);
}
#endif
}
