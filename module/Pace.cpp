#include "module/Pace.h"

#include <algorithm>

namespace vidplay2 {

Pace paceFor(double speed, int escalation) {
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

} // namespace vidplay2
