/*
 * Chooses decoder frame skipping and sound from playback speed, skipping more above normal speed
 * when the measured CPU cost exceeds the cores' decode share; PlayCost keeps a decaying total of
 * that cost.
 */
#include "module/Pace.h"

#include <algorithm>
#include <cmath>

namespace vidplay2 {

Pace paceFor(double speed, int escalation) {
    // Speeds up to kFullDecodeSpeed decode every picture, up to kReferenceDecodeSpeed skip
    // non-reference pictures, and faster speeds keep only key pictures.
    int level = speed <= kFullDecodeSpeed ? 0 : speed <= kReferenceDecodeSpeed ? 1 : 2;
    // At normal speed or slower every picture is shown, however slow the machine.
    if (speed > 1.0) {
        level = std::min(kMostEscalation, level + std::max(0, escalation));
    }
    Pace pace;
    pace.skip = level == 0 ? Skip::None : level == 1 ? Skip::NonRef : Skip::NonKey;
    pace.sound = speed <= kAudibleSpeed;
    return pace;
}

const char* skipFrameOption(Skip skip) {
    switch (skip) {
    case Skip::None:
        return "default";
    case Skip::NonRef:
        return "nonref";
    case Skip::NonKey:
        return "nonkey";
    }
    return "default";
}

void PlayCost::add(double cpuSeconds, double played) {
    // The negated comparisons also reject NaN inputs.
    if (!(played > 0) || !(cpuSeconds >= 0) || !std::isfinite(cpuSeconds + played)) {
        return;
    }
    // Halving both totals keeps their ratio but halves the weight of older samples.
    if (played_ > kCostMemory) {
        cpu_ /= 2;
        played_ /= 2;
    }
    cpu_ += cpuSeconds;
    played_ += played;
}

double PlayCost::perSecond() const {
    return played_ >= kLeastMeasuredPlay ? cpu_ / played_ : NAN;
}

int escalationFor(double speed, double costPerSecond, unsigned cores) {
    if (!(speed > 1.0) || !std::isfinite(costPerSecond)) {
        return 0;
    }
    const double available = kDecodeCoreShare * double(std::max(1u, cores));
    // Escalation is all or nothing: either no extra level or kMostEscalation.
    return speed * costPerSecond > available ? kMostEscalation : 0;
}

} // namespace vidplay2
