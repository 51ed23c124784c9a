// Hands finished pictures from the render thread to the thread that owns the
// published front and rear buffers. The render thread draws the stacked
// 1280 x 480 picture into a private buffer and swaps it in under a short lock;
// the owner copies the newest picture out, splitting it into the two halves.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace vidplay2 {

inline constexpr int kStackWidth = 1280;
inline constexpr int kStackHeight = 480;
inline constexpr size_t kStackStride = size_t(kStackWidth) * 4;

class FrameExchange {
public:
    FrameExchange();
    ~FrameExchange();
    FrameExchange(const FrameExchange&) = delete;
    FrameExchange& operator=(const FrameExchange&) = delete;

    // Render thread: the buffer to draw into, then publish it.
    uint8_t* drawBuffer() { return draw_; }
    void publish();

    // Owner: copies the newest picture into the front and rear buffers when it
    // is newer than `seen`; the rear buffer is cleared instead while the
    // current recording has no rear picture. Returns true when something was copied.
    bool copyNewest(uint64_t& seen, uint8_t* front, uint8_t* rear);

    // Player thread: whether the right half of the picture holds a rear channel.
    void setRearShown(bool shown) { rearShown_.store(shown); }

    // Called (on the render thread) after each publish; set and cleared under
    // the exchange's own lock, so a listener can detach safely at any time.
    void setListener(std::function<void()> listener);

private:
    std::mutex mutex_;
    uint8_t* draw_ = nullptr;
    uint8_t* ready_ = nullptr;
    uint64_t serial_ = 0;
    std::atomic<bool> rearShown_{false};
    std::mutex listenerMutex_;
    std::function<void()> listener_;
};

} // namespace vidplay2
