// The viewer's own settings as one record: held by the settings panel, read
// by the main window and the telemetry readout, stored with the viewer
// configuration.
#pragma once

#include <cstdint>

namespace kv {

struct ViewerSettingsRecord {
    int32_t sensitivityLevel = 0; // 0 ... 5
    int32_t timeZoneIndex = 0;    // 0 ... 25, offset from UTC: index - 12 hours
    int32_t speedUnit = 0;        // 0 km/h, 1 mile, 2 knot
    int32_t passwordUse = 0;      // 0 or 1
    char password[5] = {};        // four digits and a terminator
    char vehicleNumber[24] = {};  // zero-padded text
};

} // namespace kv
