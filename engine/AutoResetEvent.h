// An auto-reset event: set() wakes one waiter (or the next one to wait), and
// a successful wait clears the event again.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kv {

class AutoResetEvent {
public:
    void set() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            signalled_ = true;
        }
        cv_.notify_one();
    }

    void reset() {
        std::lock_guard<std::mutex> lock(mutex_);
        signalled_ = false;
    }

    // Waits without a time-out until the event is signalled, then clears it.
    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [this] { return signalled_; });
        signalled_ = false;
    }

    // As wait(), but gives up after the time-out; true when the event was signalled.
    template <class Rep, class Period> bool waitFor(std::chrono::duration<Rep, Period> timeout) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!cv_.wait_for(lock, timeout, [this] { return signalled_; })) {
            return false;
        }
        signalled_ = false;
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool signalled_ = false;
};

} // namespace kv
