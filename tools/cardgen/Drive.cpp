// The drive that the card's telemetry describes: it starts standing still
// without a fix, accelerates, cruises up to about 110 km/h with slower
// stretches, follows a winding course, brakes hard once in every event
// recording and comes to a stop at the end of the card.
#include "tools/cardgen/Internal.h"

#include "common/ByteOrder.h"
#include "common/RecordingLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace kv::cardgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kGravity = 9.81;
constexpr double kMetresPerDegree = 111320.0;
constexpr double kKnotsPerMs = 3600.0 / 1852.0;
constexpr int kNoFixSamples = 3;       // the receiver needs a moment for its first fix
constexpr double kStandstill = 6.0;    // seconds before the car moves off
constexpr double kHardBrake = -8.0;    // m/s^2 during an event
constexpr double kHardBrakeTime = 2.5; // seconds

// Converts the start option to seconds since the epoch. The trailing %c fills only if something
// follows the six numbers, so a result of exactly 6 together with the length check of 15 rejects
// extra text. Day 31 is accepted for every month.
time_t parseStamp(const std::string& stamp) {
    int Y, M, D, h, m, s;
    char tail;
    if (stamp.size() != 15 ||
        std::sscanf(stamp.c_str(), "%4d%2d%2d_%2d%2d%2d%c", &Y, &M, &D, &h, &m, &s, &tail) != 6 ||
        M < 1 || M > 12 || D < 1 || D > 31 || h > 23 || m > 59 || s > 59 || Y < 2000 || Y > 2099) {
        throw CardError("start must be YYYYMMDD_HHMMSS (UTC, years 2000-2099): " + stamp);
    }
    std::tm tm{};
    tm.tm_year = Y - 1900;
    tm.tm_mon = M - 1;
    tm.tm_mday = D;
    tm.tm_hour = h;
    tm.tm_min = m;
    tm.tm_sec = s;
    // timegm reads the fields as UTC rather than local time, so the stamps on the card do not
    // depend on the machine's time zone.
    return timegm(&tm);
}

std::tm utc(time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    return tm;
}

// Inverse of parseStamp: stampOf(parseStamp("20240315_093000") + 60) gives "20240315_093100".
std::string stampOf(time_t t) {
    const std::tm tm = utc(t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d_%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

// Small deterministic noise in [-1, 1].
double noise(uint32_t n) {
    // Integer hash of the sample-derived index, so every run produces the same noise. n % 20001
    // lies in 0..20000, and dividing by 10000 then subtracting 1 maps that onto -1.0..1.0.
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n ^= n >> 4;
    n *= 0x27d4eb2du;
    n ^= n >> 15;
    return double(n % 20001u) / 10000.0 - 1.0;
}

std::string formatAngle(double degrees, int degreeDigits) {
    const double a = std::fabs(degrees);
    int whole = int(a);
    double minutes = (a - whole) * 60.0;
    // Minutes of 59.99996 would print as "60.0000"; lround(599999.6) is 600000, so the degree is
    // carried instead.
    if (std::lround(minutes * 10000.0) >= 600000) { // rounding reached a full degree
        whole += 1;
        minutes = 0.0;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d%07.4f", degreeDigits, whole, minutes);
    return buf;
}

// The time field carries hundredths and the date is ddmmyy. Without a fix, the status is V and the
// position, speed and course fields are empty, with mode N. With a fix, the status and mode are A,
// and speed and course have one decimal.
std::string rmcSentence(time_t second, int hundredths, bool fix, double lat, double lon,
                        double speedKnots, double course) {
    const std::tm tm = utc(second);
    char time[40], date[40];
    std::snprintf(time, sizeof time, "%02d%02d%02d.%02d", tm.tm_hour, tm.tm_min, tm.tm_sec,
                  hundredths);
    std::snprintf(date, sizeof date, "%02d%02d%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year % 100);
    std::string body = "GPRMC,";
    body += time;
    if (!fix) {
        body += ",V,,,,,,,";
        body += date;
        body += ",,,N";
        return withChecksum(body);
    }
    char rest[128];
    std::snprintf(rest, sizeof rest, ",A,%s,%c,%s,%c,%.1f,%.1f,", formatAngle(lat, 2).c_str(),
                  lat < 0 ? 'S' : 'N', formatAngle(lon, 3).c_str(), lon < 0 ? 'W' : 'E', speedKnots,
                  course);
    body += rest;
    body += date;
    body += ",,,A";
    return withChecksum(body);
}

struct Slot {
    bool event;
};

// Spreads the events evenly through the recording order. With 6 normal and 2 events (total 8),
// positions 8/3=2 and 16/3=5 become events. On a clash the position walks forward and wraps; a
// free slot always exists because events never exceed total.
std::vector<Slot> slots(int normal, int events) {
    const int total = normal + events;
    std::vector<Slot> s(size_t(total), Slot{false});
    for (int j = 0; j < events; ++j) {
        int pos = int((long(j) + 1) * total / (events + 1));
        pos = std::min(pos, total - 1);
        while (s[size_t(pos)].event) {
            pos = (pos + 1) % total;
        }
        s[size_t(pos)].event = true;
    }
    return s;
}

} // namespace

// XOR of every byte of the body, as two uppercase hex digits. For example, body "A" (0x41) gives
// "$A*41".
std::string withChecksum(const std::string& body) {
    uint8_t sum = 0;
    for (char c : body) {
        sum ^= uint8_t(c);
    }
    char cs[8];
    std::snprintf(cs, sizeof cs, "*%02X", sum);
    return "$" + body + cs;
}

// A GGA sentence with the time and position of an RMC sentence.
std::string ggaSentence(const std::string& rmc, bool fix) {
    std::vector<std::string> f;
    size_t from = 1; // after '$'
    for (size_t comma; (comma = rmc.find_first_of(",*", from)) != std::string::npos;
         from = comma + 1) {
        f.push_back(rmc.substr(from, comma - from));
    }
    // f: GPRMC, time, status, lat, N/S, lon, E/W, ...
    return withChecksum("GPGGA," + f.at(1) + "," + f.at(3) + "," + f.at(4) + "," + f.at(5) + "," +
                        f.at(6) + (fix ? ",1,08,0.9,45.0,M,20.0,M,," : ",0,00,,,M,,M,,"));
}

// Simulates the whole drive as one continuous run. Speed, acceleration, course, turn rate and
// position carry from one recording into the next. Each sample is taken from the state at its
// time, and then the state is advanced by 20 small steps. A second pass rewrites time records and
// adds GGA copies for the options that ask for them.
std::vector<Recording> planCard(const CardOptions& o) {
    if (o.normalCount < 0 || o.eventCount < 0 || o.normalCount + o.eventCount > 10000) {
        throw CardError("recording counts must be between 0 and 10000 in all");
    }
    if (o.seconds < 1 || o.seconds > 3600) {
        throw CardError("seconds per recording must be between 1 and 3600");
    }
    if (o.samplesPerSecond < 1 || o.samplesPerSecond > 100) {
        throw CardError("samples per second must be between 1 and 100");
    }
    // The longitude step below divides by cos(latitude), which shrinks toward zero near the poles.
    if (std::fabs(o.startLatitude) > 80 || std::fabs(o.startLongitude) > 180) {
        throw CardError("start position out of range");
    }
    const time_t start = parseStamp(o.start);
    const std::vector<Slot> kinds = slots(o.normalCount, o.eventCount);
    const int total = int(kinds.size());
    const double length = double(total) * o.seconds;
    // The final stop starts 20 s before the end, or a quarter of the length when that is shorter.
    // 6 × 60 s gives 340 s; one recording of 60 s gives 45 s.
    const double stopFrom = length - std::min(20.0, length / 4);

    // Start of each hard brake: the middle of every event recording.
    std::vector<double> brakes;
    for (int k = 0; k < total; ++k) {
        if (kinds[size_t(k)].event) {
            // Recording 2 with 60-second recordings brakes from 150 s.
            brakes.push_back(k * double(o.seconds) + o.seconds / 2.0);
        }
    }

    const int stepsPerSample = 20;
    // At 1 sample per second, dt is 0.05 s.
    const double dt = 1.0 / (o.samplesPerSecond * stepsPerSample);
    double v = 0, a = 0, course = 45.0, omega = 0;
    double lat = o.startLatitude, lon = o.startLongitude;

    std::vector<Recording> recs(static_cast<size_t>(total));
    const int perRecording = o.seconds * o.samplesPerSecond;
    long sampleNo = 0;
    for (int k = 0; k < total; ++k) {
        Recording& r = recs[size_t(k)];
        r.event = kinds[size_t(k)].event;
        // Stamps follow each other by exactly the recording length, so recordings abut without
        // gaps.
        r.stamp = stampOf(start + time_t(k) * o.seconds);
        for (int i = 0; i < perRecording; ++i, ++sampleNo) {
            // State at the sample's time.
            const double t = double(sampleNo) / o.samplesPerSecond;
            Sample s;
            // The TIME record restarts at every recording (i = 3 at 10 per second gives 300),
            // while ms below counts from the card's start for the sentence clock.
            s.timeMs = uint32_t(int64_t(i) * 1000 / o.samplesPerSecond);
            const int64_t ms = int64_t(sampleNo) * 1000 / o.samplesPerSecond;
            const time_t second = start + time_t(ms / 1000);
            s.fix = sampleNo >= kNoFixSamples;
            s.latitude = lat;
            s.longitude = lon;
            // What the sentence says is what the checks compare with.
            const double knots = std::round(v * kKnotsPerMs * 10) / 10;
            s.speedKmh = knots * 1.852;
            s.course = std::round(course * 10) / 10;
            // A course of 359.96 rounds to 360.0, which NMEA writes as 0.0.
            if (s.course >= 360.0) {
                s.course -= 360.0;
            }
            // Sample 7 at 4 per second: ms is 1750, giving the start plus 1 second with hundredths
            // 75.
            s.rmc = rmcSentence(second, int(ms % 1000 / 10), s.fix, lat, lon, knots, s.course);

            // G-sensor: forward, sideways, vertical.
            bool jolt = false;
            for (double b : brakes) {
                // Only the sample whose period contains a brake's start gets the jolt.
                if (t >= b && t < b + 1.0 / o.samplesPerSecond) {
                    jolt = true;
                }
            }
            // Every 37th sample (starting at number 17) is a road bump, but only above 3 m/s.
            const bool bump = v > 3 && sampleNo % 37 == 17;
            s.gx = float(a / kGravity + 0.02 * noise(uint32_t(sampleNo * 3)));
            s.gy =
                float(v * omega * kPi / 180 / kGravity + 0.02 * noise(uint32_t(sampleNo * 3 + 1)));
            s.gz = float(1.0 + 0.03 * noise(uint32_t(sampleNo * 3 + 2)) + (bump ? 0.35 : 0.0));
            if (jolt) {
                s.gx = -1.6f;
            }
            const double dev = std::sqrt(double(s.gx) * s.gx + double(s.gy) * s.gy +
                                         (double(s.gz) - 1) * (s.gz - 1));
            // dev is the deviation from a resting 1 g. The byte runs from 'A' to 'U'; dev 0.1
            // gives 'C'.
            s.event = char('A' + std::min(20, int(dev * 20)));
            // Later overrides win: the jolt '3' over an event's first sample '2' over a bump '1'.
            if (bump) {
                s.event = '1';
            }
            if (r.event && i == 0) {
                s.event = '2';
            }
            if (jolt) {
                s.event = '3';
            }
            r.samples.push_back(s);

            // Drive on to the next sample.
            for (int step = 0; step < stepsPerSample; ++step) {
                const double now = t + step * dt;
                bool braking = false;
                for (double b : brakes) {
                    if (now >= b && now < b + kHardBrakeTime) {
                        braking = true;
                    }
                }
                // sin < -0.5 holds from 175 s to 275 s of every 300 s, a 60 km/h city stretch; the
                // rest aims for 110.
                const bool cityStretch = std::sin(2 * kPi * now / 300.0) < -0.5;
                const double target = (cityStretch ? 60.0 : 110.0) / 3.6;
                // Priority order: standing still first, then a hard brake, then the final stop,
                // then a proportional cruise toward the target clamped to -3..2 m/s².
                if (now < kStandstill) {
                    a = 0;
                } else if (braking) {
                    a = kHardBrake;
                } else if (now >= stopFrom) {
                    a = -3.0;
                } else {
                    a = std::clamp((target - v) * 0.5, -3.0, 2.0);
                }
                v = std::max(0.0, v + a * dt);
                // Keeps a stopped car from reporting deceleration in gx.
                if (v == 0 && a < 0) {
                    a = 0;
                }
                // Turning stops below 1 m/s; otherwise the rate swings ±6°/s with a 97-second
                // period.
                omega = v > 1 ? 6.0 * std::sin(2 * kPi * now / 97.0) : 0.0; // degrees per second
                // Adding 360 before fmod keeps the course non-negative.
                course = std::fmod(course + omega * dt + 360.0, 360.0);
                const double north = v * std::cos(course * kPi / 180) * dt;
                const double east = v * std::sin(course * kPi / 180) * dt;
                lat += north / kMetresPerDegree;
                // Uses the latitude already moved by this step.
                lon += east / (kMetresPerDegree * std::cos(lat * kPi / 180));
            }
        }
    }

    // Other recorders' time records and sentences.
    for (size_t k = 0; k < recs.size(); ++k) {
        // Time of day of the recording's start in ms; 09:30:00 gives 34,200,000.
        const int64_t dayMs = int64_t((start + time_t(k) * o.seconds) % 86400) * 1000;
        std::vector<Sample> samples;
        // The sample is taken by value, so the GGA copy keeps the converted time and the same
        // sensor values.
        for (Sample s : recs[k].samples) {
            if (o.timeRecords == TimeRecords::TimeOfDay) {
                s.timeMs = uint32_t(dayMs + s.timeMs);
            } else if (o.timeRecords == TimeRecords::Seconds) {
                // Seconds mode truncates, so 1500 ms becomes 1.
                s.timeMs /= 1000;
            }
            samples.push_back(s);
            if (o.otherSentences) {
                s.rmc = ggaSentence(s.rmc, s.fix);
                samples.push_back(s);
            }
        }
        recs[k].samples = std::move(samples);
    }
    return recs;
}

// Box sizes are an 8-byte header plus fixed-size records. Without time records, TIME is only its
// header. The header lambda advances p, so the writes must stay in the udat, TIME, GPSI, SENS
// order.
std::vector<uint8_t> buildUdat(const std::vector<Sample>& samples, bool timeRecords) {
    const size_t n = samples.size();
    const uint32_t timeSize = uint32_t(8 + (timeRecords ? kTimeRecordSize * n : 0)),
                   gpsSize = uint32_t(8 + kGpsRecordSize * n),
                   sensSize = uint32_t(8 + kSensorRecordSize * n);
    const uint32_t udatSize = 8 + timeSize + gpsSize + sensSize;
    std::vector<uint8_t> out(udatSize);
    uint8_t* p = out.data();
    auto header = [&](uint32_t size, const char* tag) {
        bytes::putBigEndian32(p, size);
        std::memcpy(p + 4, tag, 4);
        p += 8;
    };
    header(udatSize, "udat");
    header(timeSize, "TIME");
    for (size_t i = 0; timeRecords && i < n; ++i) {
        bytes::putLittleEndian32(p, samples[i].timeMs);
        p += kTimeRecordSize;
    }
    header(gpsSize, "GPSI");
    for (const Sample& s : samples) {
        // Zero-terminated within the record; the rest stays zero.
        std::copy_n(s.rmc.begin(), std::min<size_t>(s.rmc.size(), kGpsRecordSize - 1), p);
        p += kGpsRecordSize;
    }
    header(sensSize, "SENS");
    for (const Sample& s : samples) {
        const SensorRecord record = mp4::encodeSensorRecord({s.gx, s.gy, s.gz, uint8_t(s.event)});
        std::copy(record.begin(), record.end(), p);
        p += kSensorRecordSize;
    }
    return out;
}

} // namespace kv::cardgen
