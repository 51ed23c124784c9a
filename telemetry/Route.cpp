/*
 * Builds the map route by feeding every sample of the user data through one RmcDecoder, so that
 * values persist across sentences as they do in the readout, and by collecting fixes and event
 * starts. routeJson then writes the result out by hand.
 */
#include "telemetry/Route.h"

#include "telemetry/NumberText.h"
#include "telemetry/RmcDecoder.h"

#include <cmath>

namespace kv {

namespace {

// Any zone and unit will do: only the position is used.
constexpr int kUtcZoneIndex = 12;

// Writes [lat,lon] with six decimals, the form shared by route points and event positions.
void appendPoint(std::string& out, const RoutePoint& p) {
    out += '[';
    out += fixedText(p.latitude, 6);
    out += ',';
    out += fixedText(p.longitude, 6);
    out += ']';
}

} // namespace

bool plausiblePosition(double latitude, double longitude) {
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0 &&
           std::fabs(longitude) <= 180.0;
}

Route assembleRoute(const MVOXUDAT& userData) {
    Route route;
    RmcDecoder decoder;
    // Events waiting for the first fix of a recording that starts without one.
    std::vector<RouteEvent> unplaced;
    // Starts at 0, so a '2' or '3' in the very first sample already counts as a change.
    uint8_t previousEvent = 0;
    const uint32_t count = userData.sampleCount();
    for (uint32_t i = 0; i < count; ++i) {
        GpsRecord gps{};
        if (userData.copyGpsRecord(i, gps)) {
            if (auto fields = rmcFieldText(gps.data(), gps.size())) {
                decoder.decode(*fields, kUtcZoneIndex, kSpeedKmh);
                const RmcValues& v = decoder.values();
                // A sample's GPS record is handled before its sensor record, so an event in the
                // same sample is placed at that sample's own fix.
                if (v.status == 'A' && plausiblePosition(v.latitude, v.longitude)) {
                    route.points.push_back({v.latitude, v.longitude});
                    // The first fix gives a position to every event that came before any fix.
                    for (RouteEvent& e : unplaced) {
                        e.at = route.points.back();
                        route.events.push_back(e);
                    }
                    unplaced.clear();
                }
            }
        }
        SensorRecord sensor{};
        // A sample without a sensor record leaves previousEvent untouched, so the next comparison
        // reaches across the gap.
        if (!userData.copySensorRecord(i, sensor)) {
            continue;
        }
        const uint8_t event = sensor[13];
        // Only a change into '2' or '3' is an event; a run of equal bytes counts once.
        if ((event == kEventRecordingStart || event == kHardBraking) && event != previousEvent) {
            RouteEvent e{{}, event, i};
            if (route.points.empty()) {
                unplaced.push_back(e);
            } else {
                e.at = route.points.back();
                route.events.push_back(e);
            }
        }
        previousEvent = event;
    }
    return route;
}

std::string routeJson(const Route& route) {
    std::string out = "{\"points\":[";
    for (size_t i = 0; i < route.points.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        appendPoint(out, route.points[i]);
    }
    out += "],\"events\":[";
    for (size_t i = 0; i < route.events.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        out += "{\"at\":";
        appendPoint(out, route.events[i].at);
        out += ",\"kind\":\"";
        // The kind byte is written as one character, which is '2' or '3' for events from
        // assembleRoute.
        out += char(route.events[i].kind);
        out += "\"}";
    }
    out += "]}";
    return out;
}

} // namespace kv
