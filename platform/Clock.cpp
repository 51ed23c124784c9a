/*
 * Waits that can be sped up or slowed down globally: each wait counts its requested length in the
 * total but sleeps that length times the scale. Example: scale 0.5 and 200 ms sleep 100 ms and add
 * 200 ms; scale 0 never sleeps.
 */
#include "platform/Clock.h"

#include <atomic>
#include <thread>

namespace kv::platform {

namespace {
std::atomic<double> g_scale{1.0};
std::atomic<long long> g_waited{0};
} // namespace

void Clock::wait(std::chrono::milliseconds duration) {
    g_waited += duration.count();
    const auto scaled =
        std::chrono::duration<double, std::milli>(double(duration.count()) * g_scale);
    if (scaled.count() > 0) {
        std::this_thread::sleep_for(scaled);
    }
}

// The caller waits for the scaled duration itself.
std::chrono::milliseconds Clock::startWait(std::chrono::milliseconds duration) {
    g_waited += duration.count();
    return std::chrono::milliseconds(static_cast<long long>(double(duration.count()) * g_scale));
}

void Clock::setScale(double scale) {
    g_scale = scale < 0 ? 0 : scale;
}
double Clock::scale() {
    return g_scale;
}
std::chrono::milliseconds Clock::waitedTotal() {
    return std::chrono::milliseconds(g_waited.load());
}

} // namespace kv::platform
