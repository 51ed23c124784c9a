// The whole drive of one recording for the map: every valid GPS fix of its
// user data in sample order, and the places where an event began (event byte
// '2', the start of an event recording, and '3', a hard-braking spike).
#pragma once

#include "engine/MVOXUDAT.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

inline constexpr uint8_t kEventRecordingStart = '2';
inline constexpr uint8_t kHardBraking = '3';

struct RoutePoint {
    double latitude = 0;
    double longitude = 0;
    friend bool operator==(const RoutePoint&, const RoutePoint&) = default;
};

struct RouteEvent {
    RoutePoint at;
    uint8_t kind = 0; // kEventRecordingStart or kHardBraking
    uint32_t sample = 0;
    friend bool operator==(const RouteEvent&, const RouteEvent&) = default;
};

struct Route {
    std::vector<RoutePoint> points;
    std::vector<RouteEvent> events;
};

// True for a position a map can show: finite, latitude within -90 ... 90 and
// longitude within -180 ... 180.
bool plausiblePosition(double latitude, double longitude);

// Reads samples 0 ... sampleCount() - 1 of parsed user data. A sample adds a
// point when its GPS record is an RMC sentence with status 'A' and a plausible
// position; sentences are decoded in order, so a valid fix without position
// digits repeats the position before it, as the readout shows it. An event
// is a sample whose event byte is '2' or '3' and differs from the sample
// before; it is placed at the last fix at or before it, or at the first fix
// after it when none came before, and left out when the recording has no fix.
Route assembleRoute(const MVOXUDAT& userData);

// The route as JSON for the map page:
// {"points":[[lat,lon],...],"events":[{"at":[lat,lon],"kind":"2"},...]}
// with coordinates to six decimals.
std::string routeJson(const Route& route);

} // namespace kv
