/*
 * Implements the transition queue as a fixed ring of five slots guarded by one mutex: push writes
 * at write_, while peek and pop read at read_. Both indices wrap modulo kSlots, and count_ tells a
 * full ring from an empty one, since write_ equals read_ in both cases.
 */
#include "engine/MVOXQ.h"

namespace kv {

bool MVOXQ::push(const TransitionRequest& request) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ == kSlots) {
        return false;
    }
    slots_[write_] = request;
    // Wraps to the first slot, e.g. write_ 4 becomes (4 + 1) % 5 = 0.
    write_ = (write_ + 1) % kSlots;
    ++count_;
    return true;
}

int32_t MVOXQ::peek(TransitionRequest* out) const {
    if (out == nullptr) {
        return 2;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ == 0) {
        return 1;
    }
    *out = slots_[read_];
    return 0;
}

int32_t MVOXQ::pop(TransitionRequest* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ == 0) {
        return 1;
    }
    if (out != nullptr) {
        *out = slots_[read_];
    }
    // The popped slot keeps its contents until a later push overwrites it.
    read_ = (read_ + 1) % kSlots;
    --count_;
    return 0;
}

bool MVOXQ::hasStopMarker() const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const TransitionRequest& slot : slots_) {
        if (slot.action == kActionStop) {
            return true;
        }
    }
    return false;
}

int MVOXQ::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
}

} // namespace kv
