// The queue between the threads that ask the player for something (cmd_direct
// callers, the video windows on the UI thread) and the player thread that does
// it. Pushing never blocks on the player; it only takes a short lock and wakes
// the player's event loop.
#pragma once

#include "module/Commands.h"

#include <deque>
#include <functional>
#include <mutex>

namespace vidplay2 {

struct Request {
    enum class Type {
        Command,       // a parsed command text
        RefreshLayout, // a video popup opened or closed: query the popups again
    };
    Type type = Type::Command;
    Command command;
};

class CommandChannel {
public:
    // Opens the channel; `wake` interrupts the player's wait (called under the lock).
    void open(std::function<void()> wake);
    // Closes it: later pushes are dropped.
    void close();
    // Replaces the wake of an open channel, keeping what is queued. Once it
    // returns, the former wake is no longer called.
    void setWake(std::function<void()> wake);
    bool push(Request request);
    std::deque<Request> take();

private:
    std::mutex mutex_;
    bool open_ = false;
    std::function<void()> wake_;
    std::deque<Request> queue_;
};

} // namespace vidplay2
