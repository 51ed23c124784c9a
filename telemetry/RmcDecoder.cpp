/*
 * Implements RMC decoding. rmcFieldText finds the text after "$GPRMC," in a raw GPS record, and
 * RmcDecoder::decode splits that text into fields with field(), reads numbers with the NumberText
 * helpers and writes them into the persistent RmcValues. The time is decoded first because its day
 * carry, computed by floorDivide, is needed later when the date field is moved through std::chrono
 * calendar arithmetic.
 */
#include "telemetry/RmcDecoder.h"

#include "telemetry/NumberText.h"

#include <chrono>
#include <cstring>

namespace kv {

namespace {

// A longer field is cut to its first 24 characters before any number in it is read.
constexpr std::size_t kFieldLimit = 24;

// Positions of the RMC fields after "$GPRMC,", used by field() as comma counts.
enum Field {
    kTime = 0,
    kStatus,
    kLatitude,
    kNorthSouth,
    kLongitude,
    kEastWest,
    kSpeed,
    kCourse,
    kDate
};

// Field k: the text after the k-th comma, up to the next comma or "*", at
// most 24 characters; nothing when it is missing.
std::optional<std::string_view> field(std::string_view text, int k) {
    // Skips k commas: for "123519,A,4807.038,N" and k = 2 the start lands on "4807.038".
    std::size_t start = 0;
    for (int i = 0; i < k; ++i) {
        const std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            return std::nullopt;
        }
        start = comma + 1;
    }
    // An empty field (two commas in a row, or a comma followed by the checksum star) counts as
    // missing, so decode keeps the earlier value.
    if (start >= text.size() || text[start] == ',' || text[start] == '*') {
        return std::nullopt;
    }
    const std::size_t end = text.find_first_of(",*", start);
    const std::size_t length = (end == std::string_view::npos ? text.size() : end) - start;
    return text.substr(start, length < kFieldLimit ? length : kFieldLimit);
}

// Characters [first, first + count) of `text`, clipped to its end.
std::string_view part(std::string_view text, std::size_t first,
                      std::size_t count = std::string_view::npos) {
    return first >= text.size() ? std::string_view() : text.substr(first, count);
}

// Division rounding toward negative infinity, so a negative hour still gives a day carry: -5 / 24
// is 0 in C++, but here it is -1.
long long floorDivide(long long a, long long b) {
    const long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

double convertKnots(double knots, int speedUnit) {
    switch (speedUnit) {
    case kSpeedKmh:
        return knots * kKnotInKmh;
    case kSpeedMile:
        return knots * kKnotInMph;
    default:
        return knots;
    }
}

std::optional<std::string_view> rmcFieldText(const char* record, std::size_t size) {
    if (record == nullptr) {
        return std::nullopt;
    }
    // The record may hold no zero byte within size bytes; then all of it is used.
    const void* zero = std::memchr(record, 0, size);
    const std::size_t length =
        zero == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(zero) - record);
    const std::string_view text(record, length);
    if (text.substr(0, 6) != "$GPRMC") {
        return std::nullopt;
    }
    // A record that is just "$GPRMC" or "$GPRMC," gives an empty text, in which every field is
    // missing.
    return part(text, 7);
}

void RmcDecoder::decode(std::string_view fields, int timeZoneIndex, int speedUnit) {
    RmcValues& v = values_;

    long long dayShift = 0;
    if (const auto time = field(fields, kTime)) {
        // Example: UTC hour 2 at index 3 (offset -9) gives -7; floorDivide gives a day shift of
        // -1, and the stored hour becomes -7 + 24 = 17.
        const long long hour = leadingInt(part(*time, 0, 2)) + timeZoneOffsetHours(timeZoneIndex);
        dayShift = floorDivide(hour, 24);
        v.hour = static_cast<std::uint8_t>(hour - dayShift * 24);
        v.minute = static_cast<std::uint8_t>(leadingInt(part(*time, 2, 2)));
        v.second = static_cast<std::uint8_t>(leadingInt(part(*time, 4, 2)));
    }

    const auto status = field(fields, kStatus);
    // A present status field is never empty, so front() is valid; a missing one means no fix.
    v.status = status ? status->front() : 'V';

    const auto latitude = field(fields, kLatitude);
    if (latitude) {
        // ddmm.mmm has two degree digits, then minutes: "4807.038" gives 48 + 7.038 / 60 =
        // 48.1173.
        v.latitude =
            leadingDouble(part(*latitude, 0, 2)) + leadingDouble(part(*latitude, 2)) / 60.0;
    }
    if (const auto hemisphere = field(fields, kNorthSouth)) {
        v.latitudeHemisphere = hemisphere->front();
        if (latitude && v.latitudeHemisphere == 'S') {
            v.latitude = -v.latitude;
        }
    }

    const auto longitude = field(fields, kLongitude);
    if (longitude) {
        // Longitude has three degree digits: "01131.000" gives 11 + 31 / 60 = 11.5167.
        v.longitude =
            leadingDouble(part(*longitude, 0, 3)) + leadingDouble(part(*longitude, 3)) / 60.0;
    }
    if (const auto hemisphere = field(fields, kEastWest)) {
        v.longitudeHemisphere = hemisphere->front();
        if (longitude && v.longitudeHemisphere == 'W') {
            v.longitude = -v.longitude;
        }
    }

    const auto speed = field(fields, kSpeed);
    // Speed falls back to 0 rather than keeping the previous value, so a sentence without speed
    // shows 0.
    v.speed = convertKnots(speed ? leadingDouble(*speed) : 0.0, speedUnit);
    const auto course = field(fields, kCourse);
    v.course = course ? leadingDouble(*course) : 0.0;

    if (const auto date = field(fields, kDate)) {
        const int day = leadingInt(part(*date, 0, 2));
        const int month = leadingInt(part(*date, 2, 2));
        const int year = 2000 + leadingInt(part(*date, 4, 2));
        // Calendar arithmetic runs only when the hour crossed midnight and the month is 1 ... 12;
        // every other date is stored as received.
        if (dayShift != 0 && month >= 1 && month <= 12) {
            using namespace std::chrono;
            const sys_days first = year_month_day{std::chrono::year{year},
                                                  std::chrono::month{static_cast<unsigned>(month)},
                                                  std::chrono::day{1}};
            // Adding the whole shift to the first of the month lets chrono carry into the next or
            // previous month and year: 28 February 2024 with a shift of 1 is 1 February + 28 days,
            // which is 29 February.
            const year_month_day local{first + days{day - 1 + dayShift}};
            v.day = static_cast<std::uint8_t>(static_cast<unsigned>(local.day()));
            v.month = static_cast<std::uint8_t>(static_cast<unsigned>(local.month()));
            v.year = static_cast<std::uint16_t>(static_cast<int>(local.year()));
        } else {
            v.day = static_cast<std::uint8_t>(day);
            v.month = static_cast<std::uint8_t>(month);
            v.year = static_cast<std::uint16_t>(year);
        }
    }
}

} // namespace kv
