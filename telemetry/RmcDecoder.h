// Decoding of the GPS record of a telemetry sample: an NMEA RMC sentence.
// The decoded values persist between sentences; a field that is missing
// leaves its value as it was (except status, speed and course, which fall
// back to 'V', 0 and 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kv {

enum SpeedUnit : int { kSpeedKmh = 0, kSpeedMile = 1, kSpeedKnot = 2 };

inline constexpr double kKnotInKmh = 1.852;
inline constexpr double kKnotInMph = 1.1507794480235425;

// Knots in the given unit: km/h for 0, miles per hour for 1, knots for any
// other unit.
double convertKnots(double knots, int speedUnit);

// Offset from UTC in hours of a time-zone index (0 ... 25 for " GMT - 12:00"
// ... " GMT + 13:00"; other indices are used as they are).
inline constexpr long long timeZoneOffsetHours(int timeZoneIndex) {
    return static_cast<long long>(timeZoneIndex) - 12;
}

struct RmcValues {
    // Local time and date of the fix (time zone applied).
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint16_t year = 0;
    char status = 'V';     // 'A' valid fix, anything else no fix
    double latitude = 0.0; // signed degrees, negative in the south
    char latitudeHemisphere = 'N';
    double longitude = 0.0; // signed degrees, negative in the west
    char longitudeHemisphere = 'E';
    double speed = 0.0;  // in the unit chosen at decoding
    double course = 0.0; // degrees, as received
};

// The text to decode from a GPS record: when the record (read up to its zero
// byte, never beyond `size` bytes) begins with "$GPRMC", the text after its
// first seven characters ("$GPRMC" and the comma after it). Nothing for any
// other record.
std::optional<std::string_view> rmcFieldText(const char* record, std::size_t size);

class RmcDecoder {
public:
    // Decodes the comma-separated fields of an RMC sentence (the text after
    // "$GPRMC,"): time, status, latitude, N/S, longitude, E/W, speed in
    // knots, course, date. A field ends at the next comma, at "*" or at the
    // end of the text, and only its first 24 characters count; it is missing
    // when the text ends before it or it begins with "," or "*". Numbers are
    // read like strtod / atoi (leading part only, 0 when none) without
    // depending on the C locale.
    //
    // The UTC time is moved by the time zone's offset; when that crosses
    // midnight in either direction (by any number of days) the date moves
    // with it through the calendar, leap years included: 23:30 UTC on
    // 28 February 2024 at +9 is 08:30 on 29 February; 00:30 UTC on
    // 1 January 2025 at -5 is 19:30 on 31 December 2024. A received date
    // whose month is not 1 ... 12 is kept as received.
    //
    // The southern / western hemisphere negates only a latitude / longitude
    // decoded from the same sentence, so a sentence without position digits
    // leaves the previous position exactly as it was.
    void decode(std::string_view fields, int timeZoneIndex, int speedUnit);

    const RmcValues& values() const { return values_; }
    void reset() { values_ = RmcValues{}; }

private:
    RmcValues values_;
};

} // namespace kv
