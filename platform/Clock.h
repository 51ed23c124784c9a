// Every deliberate wait of the program (a notification's display time, a
// synchronous sound, a waiting box) goes through this clock, so that tests can
// make the waits short.
#pragma once

#include <chrono>

namespace kv::platform {

class Clock {
public:
    // Blocks the calling thread for the given time, scaled.
    static void wait(std::chrono::milliseconds duration);
    // Counts a wait that the caller carries out itself (with a timer, so that
    // events keep flowing meanwhile) and returns its scaled length.
    static std::chrono::milliseconds startWait(std::chrono::milliseconds duration);
    // 1.0 in the program; tests set a smaller factor.
    static void setScale(double scale);
    static double scale();
    // Total time waited through wait(), unscaled, since the start (for tests).
    static std::chrono::milliseconds waitedTotal();
};

} // namespace kv::platform
