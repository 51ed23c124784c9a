// What the telemetry readout draws, computed without drawing: speed digits,
// position and time texts, the G-sensor texts, the scrolling G graph with its
// event markers and level bar, and the timeline position.
#pragma once

#include "telemetry/RmcDecoder.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// --- Speed -----------------------------------------------------------------

// Bitmap of digit d (0 ... 9) is kFirstDigitBitmap + d.
inline constexpr int kFirstDigitBitmap = 243;

// The three digits shown for a speed, truncated to an integer s: hundreds,
// tens, ones for s up to 999; 0 0 0 from 1000 on. A negative or non-finite
// speed shows 0 0 0 as well.
std::array<int, 3> speedDigits(double speed);

// --- Position and time texts ------------------------------------------------

// Last shown position: a new sample redraws the position and speed only when
// its latitude or longitude differs from these. Both are -1 at the start of
// each play request and after a lost fix.
struct ShownPosition {
    double latitude = -1.0;
    double longitude = -1.0;

    // True (and remembers the position) when it differs from the shown one.
    bool update(double newLatitude, double newLongitude);
    void reset() { *this = ShownPosition{}; }
};

// "%.6f" of a coordinate, at most 15 characters.
std::string coordinateText(double degrees);
// "%11s %c": the coordinate text right-aligned in 11 columns, a space, the
// hemisphere letter.
std::string positionLine(std::string_view coordinate, char hemisphere);
// "%d-%02d-%02d  %02d:%02d:%02d" of the decoded local date and time, for the
// map view.
std::string mapDateTimeText(const RmcValues& values);

// --- G sensor ----------------------------------------------------------------

// A sample is drawn only when all three values lie within -8 ... 8.
bool gSampleInRange(float x, float y, float z);
// "X ＋1.500" / "Y －3.000": axis letter, space, full-width plus or minus
// (UTF-8), the absolute value with three decimals.
std::string gAxisText(char axis, float value);
// Graph y of a value: clamped to -2 ... 2, then 671 - v * 0.5 * 48 truncated
// toward zero (2 maps to 623, -2 to 719); NaN gives the zero line, 671.
int gGraphY(float value);

inline constexpr int kEventMarkerI = 294;
inline constexpr int kEventMarkerE = 295;
inline constexpr int kEventMarkerG = 296;
// Marker bitmap for an event byte: '1' I, '2' E, '3' G; nothing otherwise.
std::optional<int> eventMarkerBitmap(std::uint8_t eventByte);

// The level bar at x 392 (pen width 5): a vertical line from y `from` to y
// `to` in the given colour.
struct LevelBar {
    int red = 0;
    int green = 0;
    int blue = 0;
    int from = 0;
    int to = 0;
};
// For an event byte from 'A' (65) to 127, with k = byte - 65 and
// c = min(15k + 38, 255): colour (c, 255 - c, 58) from y 626 + 2k to
// 716 - 2k, both ends kept within 626 ... 716 so that high levels never draw
// outside the graph; for any other byte (38, 58, 255) from 626 to 716.
LevelBar levelBar(std::uint8_t eventByte);

enum GAxis { kAxisX = 0, kAxisY = 1, kAxisZ = 2 };

struct GPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The scrolling G graph: three series of up to 72 points and their event
// bytes. For each drawn sample the readout calls place(), draws from the
// history (lines between points 0 ... n, markers, cursor, level bar of point
// n) and then calls advance().
class GHistory {
public:
    static constexpr int kCapacity = 72;
    static constexpr int kFirstX = 101;
    static constexpr int kStepX = 4;

    // n := 0 (playback stopped, playlist cleared).
    void clear() { count_ = 0; }
    // n: the index of the point placed next (0 ... 71).
    int count() const { return count_; }

    // Point n from a sample: x = 101 + 4n, y = gGraphY of each value.
    void place(float x, float y, float z, std::uint8_t event);
    // n + 1 while below 71; at 71 the oldest point drops out and the others
    // move one place down and 4 pixels to the left.
    void advance();

    const GPoint& point(GAxis axis, int index) const { return points_[axis][index]; }
    std::uint8_t event(int index) const { return events_[index]; }
    // The marker drawn at point `index` (1 ... n - 1) when its event byte
    // differs from the previous point's; drawn at (x - 5, 601).
    std::optional<int> markerAt(int index) const;
    // x of the cursor line (y 623 ... 719): one pixel left of point n.
    int cursorX() const { return points_[kAxisX][count_].x - 1; }

private:
    std::array<std::array<GPoint, kCapacity>, 3> points_{};
    std::array<std::uint8_t, kCapacity> events_{};
    int count_ = 0;
};

// --- Timeline ------------------------------------------------------------------

inline constexpr int kTimelineEnd = 345;

// The timeline knob position from the play time and the length in whole
// seconds: 0 for a length below 1; T * 345 / L (integer division) while
// T <= L; otherwise the previous position. The result lies in 0 ... 345.
int timelinePosition(int previous, std::int64_t playSeconds, std::int64_t lengthSeconds);

} // namespace kv
