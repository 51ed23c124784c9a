// Mouse wheel input as whole notches. A classic wheel sends 120 per notch;
// high-resolution wheels and touchpads send smaller steps, which add up here
// until they make a notch.
#pragma once

namespace kv {

class WheelNotches {
public:
    static constexpr int kNotch = 120;

    // Adds one event's angle (positive: away from the user) and returns the
    // whole notches completed by it. A turn the other way drops the part of a
    // notch gathered so far.
    int add(int delta) {
        if (delta == 0) {
            return 0;
        }
        if (rest_ != 0 && (rest_ > 0) != (delta > 0)) {
            rest_ = 0;
        }
        rest_ += delta;
        const int notches = rest_ / kNotch;
        rest_ -= notches * kNotch;
        return notches;
    }

private:
    int rest_ = 0;
};

} // namespace kv
