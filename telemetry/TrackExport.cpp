/*
 * Turns recordings into exportable tracks and writes them out. readTrack copies the user-data tail
 * of a file, parses it with MVOXUDAT and calls decodeSample for each sample present in all three
 * boxes. decodeSample decodes the sentence with fresh RmcDecoders, once in UTC and once in the
 * requested zone, and keeps only values whose field was present. The writers turn a list of
 * TrackRecording into GPX, CSV or KML text, with writeExport choosing among them, and share the
 * number, escaping and time helpers defined first. A failure comes back as an error kind and a
 * message that begins with the path.
 */
#include "telemetry/TrackExport.h"

#include "common/RecordingLayout.h"
#include "engine/MVOXAdap.h"
#include "engine/MVOXUDAT.h"
#include "telemetry/RmcDecoder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace kv {

namespace {

// --- Reading a recording -------------------------------------------------------------

// The user-data area copied out of the file's tail, searched the way the
// player engine searches it (same window, first tag wins).
int32_t readUserDataArea(const std::string& path, std::vector<uint8_t>& area) {
    // Opening failure is reported before any read, so a missing file never reaches the header
    // check.
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        return UserDataCannotOpen;
    }
    // The header is checked first, so a file of another kind is rejected without scanning its
    // tail.
    std::array<uint8_t, mp4::kHeaderCheckSize> header{};
    if (!file.read(reinterpret_cast<char*>(header.data()), header.size()) ||
        !mp4::headerMatches(header.data())) {
        return UserDataBadHeader;
    }
    const mp4::UserDataTail tail = mp4::readUserDataTail(file);
    switch (tail.status) {
    case mp4::TailStatus::Found:
        // The area is copied into the caller's vector, which readTrack then hands to MVOXUDAT.
        area.assign(tail.area(), tail.area() + tail.areaLength());
        return UserDataCopied;
    case mp4::TailStatus::TooShort:
        return UserDataTooShort;
    case mp4::TailStatus::NothingRead:
        return UserDataNothingRead;
    case mp4::TailStatus::NoTag:
        return UserDataNoTag;
    // Any other tail status maps to UserDataTailFailed.
    default:
        return UserDataTailFailed;
    }
}

struct ReadFailure {
    TrackReadError error;
    const char* text;
};

// Maps the codes of readUserDataArea to an error kind and a message; both too-short codes give the
// same kind and text.
ReadFailure failureOf(int32_t code) {
    switch (code) {
    case UserDataCannotOpen:
        return {TrackReadError::CannotOpen, "cannot open the file"};
    case UserDataBadHeader:
        return {TrackReadError::NotRecording,
                "not a recording of the recorder (unexpected header)"};
    case UserDataTooShort:
    case UserDataNothingRead:
        return {TrackReadError::TooShort, "file too short to hold telemetry"};
    case UserDataNoTag:
        return {TrackReadError::NoUserData,
                "no telemetry found at the end of the file (truncated or incomplete recording)"};
    default:
        return {TrackReadError::ReadFailed, "reading the end of the file failed"};
    }
}

// Any parse code other than the three tag failures is reported as a box running past the end.
const char* parseFailureText(int32_t parse) {
    switch (parse) {
    case MVOXUDAT::ParseBadTimeTag:
        return "telemetry damaged: no time records";
    case MVOXUDAT::ParseBadGpsTag:
        return "telemetry damaged: no GPS records";
    case MVOXUDAT::ParseBadSensorTag:
        return "telemetry damaged: no sensor records";
    default:
        return "telemetry damaged: a box runs past the end of the file";
    }
}

// --- Sentence fields -----------------------------------------------------------------

// Field k of the text after "$GPRMC,"; nothing when it is missing (the text
// ends before it, or it is empty).
std::optional<std::string_view> rmcField(std::string_view fields, int k) {
    // Unlike the decoder's own field lookup, a "*" ends the scan, so no field lies after the
    // checksum, and a field is not cut to 24 characters. It serves only to learn whether a field
    // was present.
    std::size_t at = 0;
    for (int i = 0; i < k; ++i) {
        const std::size_t comma = fields.find_first_of(",*", at);
        if (comma == std::string_view::npos || fields[comma] == '*') {
            return std::nullopt;
        }
        at = comma + 1;
    }
    const std::size_t stop = fields.find_first_of(",*", at);
    const std::string_view field =
        fields.substr(at, stop == std::string_view::npos ? std::string_view::npos : stop - at);
    // An empty field is missing: in "123519,A,,N" field 2 is empty.
    if (field.empty()) {
        return std::nullopt;
    }
    return field;
}

// Only the fields whose presence decodeSample checks are named.
enum RmcFieldIndex : int {
    kFieldTime = 0,
    kFieldLatitude = 2,
    kFieldLongitude = 4,
    kFieldSpeed = 6,
    kFieldCourse = 7,
    kFieldDate = 8,
};

// Milliseconds of "hhmmss.sss": the first three digits after the point.
int millisecondsOf(std::string_view time) {
    // A time without a point has no milliseconds.
    const std::size_t point = time.find('.');
    if (point == std::string_view::npos) {
        return 0;
    }
    int ms = 0;
    int scale = 100;
    // At most three digits count, weighted 100, 10 and 1: "123519.78" gives 700 + 80 = 780. The
    // scan stops at the first non-digit.
    for (std::size_t i = point + 1; i < time.size() && scale > 0; ++i, scale /= 10) {
        if (time[i] < '0' || time[i] > '9') {
            break;
        }
        ms += (time[i] - '0') * scale;
    }
    return ms;
}

// The index RmcDecoder takes for an offset from UTC in hours.
int zoneIndexOf(int utcOffsetHours) {
    // Inverse of timeZoneOffsetHours: offset 0 gives index 12, and -5 gives 7.
    return utcOffsetHours + 12;
}

TrackTime timeOf(const RmcValues& v, int millisecond) {
    return TrackTime{v.year, v.month, v.day, v.hour, v.minute, v.second, millisecond};
}

constexpr double kLatitudeLimit = 90.0;
constexpr double kLongitudeLimit = 180.0;
constexpr double kKmhPerMetrePerSecond = 3.6;

// --- Text ----------------------------------------------------------------------------

std::string fixed(double value, int decimals) {
    // Fixed notation with the given number of decimals; to_chars ignores the locale, so the
    // separator is always a point, and a failed conversion yields "0".
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed, decimals);
    if (error != std::errc()) {
        return "0";
    }
    return std::string(buffer.data(), end);
}

std::string shortest(float value) {
    std::array<char, 64> buffer{};
    // The shortest text that reads back as the same float, for example 1.5 for 1.5f.
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (error != std::errc()) {
        return "0";
    }
    return std::string(buffer.data(), end);
}

// Escapes the four characters that could break element text or a double-quoted attribute.
std::string escapeXml(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string csvField(std::string_view text) {
    // Quotes a field only when it holds a comma, a quote or a line break, and doubles each quote
    // inside: a"b,c becomes "a""b,c".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    return out + "\"";
}

std::string eventText(uint8_t event) {
    // Printable bytes other than space, comma and quote stand as themselves; any other byte, such
    // as 0, is written as 0x00, so this column never needs CSV quoting.
    if (event > ' ' && event < 0x7F && event != ',' && event != '"') {
        return std::string(1, char(event));
    }
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%02X", unsigned(event));
    return buffer;
}

std::string dateTimeText(const TrackTime& t) {
    char buffer[48];
    // ISO 8601 form without a zone; milliseconds are appended only when nonzero, so 50 ms gives a
    // suffix of .050.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    std::string text = buffer;
    if (t.millisecond != 0) {
        std::snprintf(buffer, sizeof buffer, ".%03d", t.millisecond);
        text += buffer;
    }
    return text;
}

} // namespace

// --- Reading -------------------------------------------------------------------------

TrackSample decodeSample(uint32_t index, const char* gps, std::size_t gpsSize,
                         const uint8_t* sensor, int utcOffsetHours) {
    TrackSample sample;
    sample.index = index;
    // Without a sensor record the G values and the event keep their defaults.
    if (sensor != nullptr) {
        const mp4::SensorReading reading = mp4::decodeSensorRecord(sensor);
        sample.gx = reading.x;
        sample.gy = reading.y;
        sample.gz = reading.z;
        sample.event = reading.event;
    }
    // With no GPS record or no RMC sentence, the sample is still kept, with hasRmc false and no
    // time or position.
    const std::optional<std::string_view> fields = gps ? rmcFieldText(gps, gpsSize) : std::nullopt;
    if (!fields) {
        return sample;
    }
    sample.hasRmc = true;
    // A fresh decoder per sample means nothing carries over from the previous sentence; the values
    // of missing fields are defaults, so the rmcField checks below decide what is used.
    RmcDecoder utc;
    utc.decode(*fields, zoneIndexOf(0), kSpeedKmh);
    const RmcValues& v = utc.values();

    const auto time = rmcField(*fields, kFieldTime);
    // Times need both fields, because a decoder without them leaves the hour and date at 0. The
    // local decode is separate so that the decoder moves the date across midnight for the offset.
    if (time && rmcField(*fields, kFieldDate)) {
        const int ms = millisecondsOf(*time);
        sample.utc = timeOf(v, ms);
        RmcDecoder local;
        local.decode(*fields, zoneIndexOf(utcOffsetHours), kSpeedKmh);
        sample.local = timeOf(local.values(), ms);
    }
    // A fix needs status 'A', both position fields, a latitude within -90 ... 90 and a longitude
    // from -180 up to but not including 180.
    sample.fix = v.status == 'A' && rmcField(*fields, kFieldLatitude) &&
                 rmcField(*fields, kFieldLongitude) && std::abs(v.latitude) <= kLatitudeLimit &&
                 v.longitude >= -kLongitudeLimit && v.longitude < kLongitudeLimit;
    if (sample.fix) {
        sample.latitude = v.latitude;
        sample.longitude = v.longitude;
    }
    // Speed and course stay unset when their field is missing, instead of taking the decoder's
    // fallback of 0.
    if (rmcField(*fields, kFieldSpeed)) {
        sample.speedKmh = v.speed;
    }
    if (rmcField(*fields, kFieldCourse)) {
        sample.course = v.course;
    }
    return sample;
}

TrackReadResult readTrack(const std::string& path, int utcOffsetHours) {
    TrackReadResult result;
    result.recording.path = path;
    std::vector<uint8_t> area;
    const int32_t read = readUserDataArea(path, area);
    if (read != UserDataCopied) {
        const ReadFailure failure = failureOf(read);
        result.error = failure.error;
        // Each message begins with the path and a colon.
        result.message = path + ": " + failure.text;
        return result;
    }
    MVOXUDAT udat;
    // The area size is clamped to what a uint32_t can hold.
    udat.setBlock(area.data(), uint32_t(std::min<std::size_t>(area.size(), UINT32_MAX)));
    const int32_t parsed = udat.parse();
    if (parsed != MVOXUDAT::ParseOk) {
        result.error = TrackReadError::BadUserData;
        result.message = path + ": " + parseFailureText(parsed);
        return result;
    }
    // Samples present in all three boxes.
    const MVOXUDAT::Layout layout = udat.layout();
    // After 8 bytes are subtracted from each box size, the count is the smallest of the three
    // record counts: 100, 98 and 100 records give 98.
    const uint32_t count = std::min({(layout.timeBoxSize - 8) / kTimeRecordSize,
                                     (layout.gpsBoxSize - 8) / kGpsRecordSize,
                                     (layout.sensorBoxSize - 8) / kSensorRecordSize});
    udat.setSampleCount(count);
    result.recording.samples.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        GpsRecord gps{};
        SensorRecord sensor{};
        // A failed copy passes nullptr, so the sample is still listed, with defaults for that
        // record.
        const bool hasGps = udat.copyGpsRecord(i, gps);
        const bool hasSensor = udat.copySensorRecord(i, sensor);
        result.recording.samples.push_back(
            decodeSample(i, hasGps ? gps.data() : nullptr, gps.size(),
                         hasSensor ? sensor.data() : nullptr, utcOffsetHours));
    }
    return result;
}

// --- Writing -------------------------------------------------------------------------

std::optional<ExportFormat> exportFormatNamed(std::string_view name) {
    // Case-insensitive: "GPX", "Gpx" and "gpx" all give Gpx; any other name gives nothing.
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (lower == "gpx") {
        return ExportFormat::Gpx;
    }
    if (lower == "csv") {
        return ExportFormat::Csv;
    }
    if (lower == "kml") {
        return ExportFormat::Kml;
    }
    return std::nullopt;
}

std::string utcText(const TrackTime& time) {
    // UTC times carry a trailing Z.
    return dateTimeText(time) + "Z";
}

std::string localText(const TrackTime& time, int utcOffsetHours) {
    char zone[16];
    // A whole-hour offset written as ±hh:00: -5 gives -05:00, and 0 gives +00:00.
    std::snprintf(zone, sizeof zone, "%c%02d:00", utcOffsetHours < 0 ? '-' : '+',
                  std::abs(utcOffsetHours));
    return dateTimeText(time) + zone;
}

std::string recordingName(const std::string& path) {
    // The text after the last '/', or the whole path when it has none.
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string writeGpx(const std::vector<TrackRecording>& recordings) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<gpx version=\"1.1\" creator=\"Korvel viewer kv-export\"\n"
                      "     xmlns=\"http://www.topografix.com/GPX/1/1\"\n"
                      "     xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
                      "     xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/"
                      "TrackPointExtension/v2\"\n"
                      "     xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
                      "http://www.topografix.com/GPX/1/1/gpx.xsd\">\n";
    // One track per recording, even one without fixes, which then has an empty segment.
    for (const TrackRecording& recording : recordings) {
        out += "  <trk>\n    <name>" + escapeXml(recordingName(recording.path)) +
               "</name>\n    <trkseg>\n";
        for (const TrackSample& s : recording.samples) {
            if (!s.fix) {
                continue;
            }
            out += "      <trkpt lat=\"" + fixed(s.latitude, 7) + "\" lon=\"" +
                   fixed(s.longitude, 7) + "\">\n";
            if (s.utc) {
                out += "        <time>" + utcText(*s.utc) + "</time>\n";
            }
            // The extension block opens only when a speed or a course was present.
            if (s.speedKmh || s.course) {
                out += "        <extensions>\n          <gpxtpx:TrackPointExtension>\n";
                if (s.speedKmh) {
                    // GPX speed is in metres per second: 36 km/h becomes 10.000.
                    out += "            <gpxtpx:speed>" +
                           fixed(*s.speedKmh / kKmhPerMetrePerSecond, 3) + "</gpxtpx:speed>\n";
                }
                // Only a course from 0 up to but not including 360 is written.
                if (s.course && *s.course >= 0 && *s.course < 360) {
                    out +=
                        "            <gpxtpx:course>" + fixed(*s.course, 2) + "</gpxtpx:course>\n";
                }
                out += "          </gpxtpx:TrackPointExtension>\n        </extensions>\n";
            }
            out += "      </trkpt>\n";
        }
        out += "    </trkseg>\n  </trk>\n";
    }
    out += "</gpx>\n";
    return out;
}

std::string writeCsv(const std::vector<TrackRecording>& recordings, int utcOffsetHours) {
    // CRLF line ends throughout, header included.
    std::string out = std::string(kCsvHeader) + "\r\n";
    for (const TrackRecording& recording : recordings) {
        const std::string name = csvField(recordingName(recording.path));
        // Every sample gets a row, with or without a fix; a missing value leaves its column empty.
        for (const TrackSample& s : recording.samples) {
            out += name;
            out += ',' + std::to_string(s.index);
            out += ',' + (s.utc ? utcText(*s.utc) : std::string());
            out += ',' + (s.local ? localText(*s.local, utcOffsetHours) : std::string());
            // 1 for a fix, 0 otherwise.
            out += s.fix ? ",1" : ",0";
            out += ',' + (s.fix ? fixed(s.latitude, 7) : std::string());
            out += ',' + (s.fix ? fixed(s.longitude, 7) : std::string());
            out += ',' + (s.speedKmh ? fixed(*s.speedKmh, 3) : std::string());
            out += ',' + (s.course ? fixed(*s.course, 2) : std::string());
            out += ',' + shortest(s.gx);
            out += ',' + shortest(s.gy);
            out += ',' + shortest(s.gz);
            out += ',' + eventText(s.event);
            out += "\r\n";
        }
    }
    return out;
}

std::string writeKml(const std::vector<TrackRecording>& recordings) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
                      "  <Document>\n    <name>Korvel drive</name>\n";
    for (const TrackRecording& recording : recordings) {
        // Only fixes enter the KML; a recording without any gets no placemark.
        std::vector<const TrackSample*> fixes;
        for (const TrackSample& s : recording.samples) {
            if (s.fix) {
                fixes.push_back(&s);
            }
        }
        if (fixes.empty()) {
            continue;
        }
        out += "    <Placemark>\n      <name>" + escapeXml(recordingName(recording.path)) +
               "</name>\n";
        const TrackSample& first = *fixes.front();
        const TrackSample& last = *fixes.back();
        // The time span runs from the first fix to the last and needs both to have a UTC time.
        if (first.utc && last.utc) {
            out += "      <TimeSpan><begin>" + utcText(*first.utc) + "</begin><end>" +
                   utcText(*last.utc) + "</end></TimeSpan>\n";
        }
        std::string coordinates;
        for (const TrackSample* s : fixes) {
            if (!coordinates.empty()) {
                coordinates += ' ';
            }
            // KML orders coordinates as longitude, latitude, altitude, with the altitude set to 0.
            coordinates += fixed(s->longitude, 7) + ',' + fixed(s->latitude, 7) + ",0";
        }
        // A single fix cannot form a line, so it becomes a point.
        if (fixes.size() == 1) {
            out += "      <Point><coordinates>" + coordinates + "</coordinates></Point>\n";
        } else {
            out += "      <LineString>\n        <tessellate>1</tessellate>\n        "
                   "<coordinates>" +
                   coordinates + "</coordinates>\n      </LineString>\n";
        }
        out += "    </Placemark>\n";
    }
    out += "  </Document>\n</kml>\n";
    return out;
}

std::string writeExport(ExportFormat format, const std::vector<TrackRecording>& recordings,
                        int utcOffsetHours) {
    // Gpx, and any value outside the three named ones, fall through to writeGpx.
    switch (format) {
    case ExportFormat::Csv:
        return writeCsv(recordings, utcOffsetHours);
    case ExportFormat::Kml:
        return writeKml(recordings);
    case ExportFormat::Gpx:
        break;
    }
    return writeGpx(recordings);
}

} // namespace kv
