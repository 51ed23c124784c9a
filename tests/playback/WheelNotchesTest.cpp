/*
 * Checks that WheelNotches turns raw wheel deltas into whole notches, with 120 making one notch;
 * `notchesOf` feeds a sequence into one fresh object and sums what each `add` returns.
 */
#include "playback/WheelNotches.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

int notchesOf(const std::vector<int>& deltas) {
    kv::WheelNotches wheel;
    int total = 0;
    for (int d : deltas) {
        total += wheel.add(d);
    }
    return total;
}

// The two reversal cases differ only in the last step: after 90 forward, -30 and -60 make -90 and
// give no notch. With -60 and -60 they make -120, one notch back, because the forward 90 is not
// counted against them.
TEST(WheelNotches, StepsAddUpIntoWholeNotches) {
    struct Case {
        std::vector<int> deltas;
        int notches;
    } cases[] = {
        {{120, 120, -120}, 1},
        {std::vector<int>(8, 15), 1},
        {std::vector<int>(7, 15), 0},
        {std::vector<int>(16, -15), -2},
        {{240}, 2},
        {{60, 60, 60}, 1},
        {{90, -30, -60}, 0}, // the turn back drops the 90 gathered forward
        {{90, -60, -60}, -1},
        {{0, 0}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(notchesOf(c.deltas), c.notches) << c.deltas.size() << " steps";
    }
}

} // namespace
