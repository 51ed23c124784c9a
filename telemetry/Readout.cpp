/*
 * Turns decoded telemetry into the numbers and texts the readout draws, including speed digits,
 * coordinate lines, G-sensor texts and graph heights, event markers and level-bar values, and the
 * timeline position. GHistory keeps a fixed window of G samples: place writes the sample at the
 * current slot, and advance either grows the window or, once it is full, shifts it left by one
 * step.
 */
#include "telemetry/Readout.h"

#include "telemetry/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kv {

std::array<int, 3> speedDigits(double speed) {
    // The negated comparison also rejects NaN, and any rejected speed shows as 000.
    if (!(speed >= 0.0) || speed >= 1000.0) {
        return {0, 0, 0};
    }
    const int s = static_cast<int>(speed);
    // The speed is truncated, so 87.9 shows as 0, 8, 7.
    return {s / 100, (s / 10) % 10, s % 10};
}

bool ShownPosition::update(double newLatitude, double newLongitude) {
    // NaN never compares equal, so a NaN coordinate always counts as a change.
    if (newLatitude == latitude && newLongitude == longitude) {
        return false;
    }
    latitude = newLatitude;
    longitude = newLongitude;
    return true;
}

std::string coordinateText(double degrees) {
    std::string text = fixedText(degrees, 6);
    // Fixed notation of a huge value can run long; only the first 15 characters are kept.
    if (text.size() > 15) {
        text.resize(15);
    }
    return text;
}

std::string positionLine(std::string_view coordinate, char hemisphere) {
    std::string line;
    // The coordinate is right-aligned in 11 columns; a longer one is not cut.
    if (coordinate.size() < 11) {
        line.assign(11 - coordinate.size(), ' ');
    }
    line.append(coordinate);
    line.push_back(' ');
    line.push_back(hemisphere);
    return line;
}

std::string mapDateTimeText(const RmcValues& v) {
    char text[64];
    std::snprintf(text, sizeof text, "%d-%02d-%02d  %02d:%02d:%02d", v.year, v.month, v.day, v.hour,
                  v.minute, v.second);
    return text;
}

bool gSampleInRange(float x, float y, float z) {
    // The bounds are inclusive, and NaN fails both comparisons.
    const auto inRange = [](float v) { return v >= -8.0f && v <= 8.0f; };
    return inRange(x) && inRange(y) && inRange(z);
}

std::string gAxisText(char axis, float value) {
    // U+FF0B FULLWIDTH PLUS SIGN and U+FF0D FULLWIDTH HYPHEN-MINUS.
    const char* sign = value < 0.0f ? "\xEF\xBC\x8D" : "\xEF\xBC\x8B";
    return std::string(1, axis) + " " + sign + fixedText(std::fabs(value), 3);
}

int gGraphY(float value) {
    // NaN would pass the clamp unchanged: it is drawn on the zero line.
    const double v = std::isnan(value) ? 0.0 : std::clamp(static_cast<double>(value), -2.0, 2.0);
    // The height is 671 minus v times 24. The clamp limits it to 623 for +2 and 719 for -2, and
    // trunc rounds toward zero.
    return static_cast<int>(std::trunc(671.0 - v * 0.5 * 48.0));
}

std::optional<int> eventMarkerBitmap(std::uint8_t eventByte) {
    switch (eventByte) {
    // The event bytes are the ASCII digits 1 to 3; anything else has no marker.
    case '1':
        return kEventMarkerI;
    case '2':
        return kEventMarkerE;
    case '3':
        return kEventMarkerG;
    default:
        return std::nullopt;
    }
}

LevelBar levelBar(std::uint8_t eventByte) {
    if (eventByte < 65 || eventByte > 127) {
        return {38, 58, 255, 626, 716};
    }
    const int k = eventByte - 65;
    // k runs from 0 to 62. For example, k = 10 gives 188, 67, 58, 646 and 696; from k = 15 the
    // first value stays at 255, and the last two are limited to the range 626 to 716.
    const int c = std::min(15 * k + 38, 255);
    return {c, 255 - c, 58, std::min(626 + 2 * k, 716), std::max(716 - 2 * k, 626)};
}

void GHistory::place(float x, float y, float z, std::uint8_t event) {
    const float values[3] = {x, y, z};
    for (int axis = 0; axis < 3; ++axis) {
        points_[axis][count_] = {kFirstX + kStepX * count_, gGraphY(values[axis])};
    }
    events_[count_] = event;
}

void GHistory::advance() {
    // Until the last slot is reached, advance only moves the write index forward.
    if (count_ < kCapacity - 1) {
        ++count_;
        return;
    }
    for (auto& series : points_) {
        // Once full, every series drops its oldest point and shifts left by one step, so count_
        // stays at the last slot for the next place to overwrite.
        std::move(series.begin() + 1, series.end(), series.begin());
        for (GPoint& point : series) {
            point.x -= kStepX;
        }
    }
    std::move(events_.begin() + 1, events_.end(), events_.begin());
}

std::optional<int> GHistory::markerAt(int index) const {
    // A marker appears only where the event byte differs from the previous sample; slot 0 has no
    // predecessor.
    if (index < 1 || index >= kCapacity || events_[index] == events_[index - 1]) {
        return std::nullopt;
    }
    return eventMarkerBitmap(events_[index]);
}

int timelinePosition(int previous, std::int64_t playSeconds, std::int64_t lengthSeconds) {
    std::int64_t position = previous;
    // A non-positive length or a negative time resets to 0, while a time past the length keeps the
    // previous position.
    if (lengthSeconds < 1 || playSeconds < 0) {
        position = 0;
    } else if (playSeconds <= lengthSeconds) {
        // T * 345 / L in 128 bits: the product overflows 64 bits for lengths
        // beyond 2^63 / 345.
        position = static_cast<std::int64_t>(static_cast<__int128>(playSeconds) * kTimelineEnd /
                                             lengthSeconds);
    }
    return static_cast<int>(std::clamp<__int128>(position, 0, kTimelineEnd));
}

} // namespace kv
