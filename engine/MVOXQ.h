// The transition queue: a ring of five requests that the watcher thread
// completes once the adapter's state change they wait for has happened.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

namespace kv {

class MVOXState;

struct TransitionRequest {
    MVOXState* from = nullptr; // the change the request waits for: previous state...
    MVOXState* to = nullptr;   // ...and current state
    uint32_t action = 0;
    MVOXState* requester = nullptr;
};

class MVOXQ {
public:
    static constexpr int kSlots = 5;
    // Unload the module once the module has exited.
    static constexpr uint32_t kActionUnload = 16;
    // Ends the watcher thread.
    static constexpr uint32_t kActionStop = 0xFFFF;

    virtual ~MVOXQ() = default;

    // Appends a request; false (and nothing stored) when all five slots are taken.
    bool push(const TransitionRequest& request);
    // 2 when out is null, 1 when the queue is empty, else 0 with the oldest request in *out.
    int32_t peek(TransitionRequest* out) const;
    // Removes the oldest request, copying it to *out when out is given: 1 when the
    // queue is empty (nothing removed), else 0.
    int32_t pop(TransitionRequest* out);
    // True when any of the five slots, used or not, holds the stop marker.
    bool hasStopMarker() const;
    int size() const;

private:
    mutable std::mutex mutex_;
    std::array<TransitionRequest, kSlots> slots_{};
    int write_ = 0;
    int read_ = 0;
    int count_ = 0;
};

} // namespace kv
