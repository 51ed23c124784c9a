// The drive recorded on a card, taken out of the recordings' user-data areas
// and written as GPX 1.1, CSV or KML.
//
// Each front recording is read on its own: its header is checked, the tail of
// the file is searched for the user-data area, the area is parsed, and every
// sample's RMC sentence and sensor record is decoded. A recording that cannot
// be read gives an error with a message; the writers only ever see recordings
// that were read whole, so an export either has every sample or none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// A moment given by the recorder's GPS (calendar date, time of day, and the
// sentence's fraction of a second in milliseconds).
struct TrackTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
    int millisecond = 0;
};

struct TrackSample {
    std::uint32_t index = 0;
    // The GPS record held an RMC sentence.
    bool hasRmc = false;
    // Time and date of the sentence (both fields present); nothing otherwise.
    std::optional<TrackTime> utc;
    std::optional<TrackTime> local;
    // Status 'A' with both latitude and longitude present.
    bool fix = false;
    double latitude = 0, longitude = 0; // signed degrees (south and west negative)
    std::optional<double> speedKmh;     // when the sentence has a speed
    std::optional<double> course;       // degrees as received, when the sentence has one
    // Sensor record: X, Y, Z in g and the event byte.
    float gx = 0, gy = 0, gz = 0;
    std::uint8_t event = 0;
};

struct TrackRecording {
    std::string path; // the front file
    std::vector<TrackSample> samples;
};

// Why a recording could not be read.
enum class TrackReadError {
    None,
    CannotOpen,   // missing or unreadable file
    NotRecording, // the header is not the recorder's (24-byte mp42 file type box + media data)
    TooShort,     // too short to hold a user-data area
    ReadFailed,   // reading the file's tail failed
    NoUserData,   // no "udat" area in the file's tail (a truncated or cut recording)
    BadUserData,  // the area's boxes are broken
};

struct TrackReadResult {
    TrackReadError error = TrackReadError::None;
    std::string message; // what went wrong, for the user (empty on success)
    TrackRecording recording;
};

// Reads every telemetry sample of the front recording at `path`. Local times
// are UTC moved by `utcOffsetHours`.
TrackReadResult readTrack(const std::string& path, int utcOffsetHours);

// One sample from its GPS record (up to `gpsSize` bytes, zero-terminated) and
// its 16-byte sensor record.
TrackSample decodeSample(std::uint32_t index, const char* gps, std::size_t gpsSize,
                         const std::uint8_t* sensor, int utcOffsetHours);

enum class ExportFormat { Gpx, Csv, Kml };

// "gpx", "csv", "kml" (any case); nothing for any other name.
std::optional<ExportFormat> exportFormatNamed(std::string_view name);

// "2024-03-15T09:30:00Z" (milliseconds only when not 0) and the local form
// with its offset, "2024-03-15T18:30:00+09:00".
std::string utcText(const TrackTime& time);
std::string localText(const TrackTime& time, int utcOffsetHours);

// The name a recording is known by in the exports: its file name.
std::string recordingName(const std::string& path);

// GPX 1.1: one track per recording in the given order, a point for every
// sample with a fix (time in UTC; speed in m/s and course in degrees in the
// common Garmin track point extension, since GPX 1.1 itself has neither).
std::string writeGpx(const std::vector<TrackRecording>& recordings);
// CSV with a header line and one row for every sample.
std::string writeCsv(const std::vector<TrackRecording>& recordings, int utcOffsetHours);
// KML 2.2: one placemark with a line per recording that has a fix.
std::string writeKml(const std::vector<TrackRecording>& recordings);

std::string writeExport(ExportFormat format, const std::vector<TrackRecording>& recordings,
                        int utcOffsetHours);

// The CSV header line (without its line end).
inline constexpr std::string_view kCsvHeader =
    "recording,sample,utc_time,local_time,fix,latitude,longitude,speed_kmh,course,g_x,g_y,g_z,"
    "event";

} // namespace kv
