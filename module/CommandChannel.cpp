/*
 * One mutex guards the queue, open flag and wake; push appends and wakes only while open, and take
 * hands over the whole queue, leaving it empty.
 */
#include "module/CommandChannel.h"

#include <utility>

namespace vidplay2 {

void CommandChannel::open(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    open_ = true;
    wake_ = std::move(wake);
    queue_.clear();
}

void CommandChannel::close() {
    std::lock_guard lock(mutex_);
    open_ = false;
    wake_ = nullptr;
    queue_.clear();
}

void CommandChannel::setWake(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    if (open_) {
        wake_ = std::move(wake);
    }
}

bool CommandChannel::push(Request request) {
    std::lock_guard lock(mutex_);
    if (!open_) {
        return false;
    }
    queue_.push_back(std::move(request));
    if (wake_) {
        // The wake runs with the mutex held, so it must not call back into this channel.
        wake_();
    }
    return true;
}

std::deque<Request> CommandChannel::take() {
    std::lock_guard lock(mutex_);
    return std::exchange(queue_, {});
}

} // namespace vidplay2
