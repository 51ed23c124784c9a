/*
 * Double-buffers the stacked picture between two threads: the render thread draws into one zeroed,
 * 64-byte-aligned buffer and publish swaps it with the ready buffer under mutex_ and bumps a
 * serial, while the owner's copyNewest compares that serial with its last seen value and splits
 * the ready buffer into front and rear halves row by row.
 */
#include "module/FrameExchange.h"

#include "engine/ModuleInterface.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace vidplay2 {
namespace {

uint8_t* allocatePicture() {
    void* p = std::aligned_alloc(64, kStackStride * kStackHeight);
    if (!p) {
        throw std::bad_alloc();
    }
    std::memset(p, 0, kStackStride * kStackHeight);
    return static_cast<uint8_t*>(p);
}

} // namespace

FrameExchange::FrameExchange() : draw_(allocatePicture()), ready_(allocatePicture()) {}

FrameExchange::~FrameExchange() {
    std::free(draw_);
    std::free(ready_);
}

void FrameExchange::publish() {
    {
        std::lock_guard lock(mutex_);
        // Swapping instead of copying turns the previous ready picture into the next draw buffer.
        std::swap(draw_, ready_);
        ++serial_;
    }
    // The listener runs after mutex_ is released, so it may call copyNewest itself without
    // deadlocking.
    std::lock_guard lock(listenerMutex_);
    if (listener_) {
        listener_();
    }
}

bool FrameExchange::copyNewest(uint64_t& seen, uint8_t* front, uint8_t* rear) {
    // Read before the lock, so the rear choice may lag one picture behind setRearShown.
    const bool rearShown = rearShown_.load();
    std::lock_guard lock(mutex_);
    if (serial_ == seen) {
        return false;
    }
    seen = serial_;
    // Each stacked row holds both channels, and the right channel starts at byte offset half.
    const size_t half = size_t(kv::kFrameWidth) * 4;
    for (int y = 0; y < kStackHeight; ++y) {
        const uint8_t* row = ready_ + size_t(y) * kStackStride;
        std::memcpy(front + size_t(y) * half, row, half);
        if (rearShown) {
            std::memcpy(rear + size_t(y) * half, row + half, half);
        }
    }
    if (!rearShown) {
        std::memset(rear, 0, kv::kFrameSize);
    }
    return true;
}

void FrameExchange::setListener(std::function<void()> listener) {
    std::lock_guard lock(listenerMutex_);
    listener_ = std::move(listener);
}

} // namespace vidplay2
