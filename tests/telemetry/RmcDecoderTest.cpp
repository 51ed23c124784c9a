/*
 * Tests the RMC decoder. It takes the comma-separated fields that follow the "$GPRMC," prefix,
 * together with a time-zone index and a speed unit, and fills an RmcValues record. Several tests
 * reuse one decoder to show which fields keep their previous value when empty (position and date)
 * and which fall back to a default (status 'V', speed and course 0). Other tests cover where field
 * text ends, extracting the field text from a fixed-size record, and converting knots to each
 * unit.
 */
#include "telemetry/RmcDecoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace kv {
namespace {

constexpr const char* kSentence =
    "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";

std::string fieldsOf(const char* sentence) {
    // Drops the 7-character "$GPRMC," prefix and leaves the fields the decoder reads.
    return std::string(sentence).substr(7);
}

TEST(RmcDecoder, DecodesEveryField) {
    struct Case {
        const char* fields;
        int timeZone;
        int unit;
        int hour, minute, second, day, month, year;
        char status;
        double latitude, longitude, speed, course;
    };
    const std::string sentence = fieldsOf(kSentence);
    const double latitude = 48.1173;
    // Positions are degrees plus minutes / 60: 4807.038 gives 48 + 7.038 / 60 = 48.1173.
    const double longitude = 11.0 + 31.0 / 60.0;
    const Case cases[] = {
        {sentence.c_str(), 12, kSpeedKmh, 12, 35, 19, 23, 3, 2094, 'A', latitude, longitude,
         41.4848, 84.4},
        {sentence.c_str(), 21, kSpeedKmh, 21, 35, 19, 23, 3, 2094, 'A', latitude, longitude,
         41.4848, 84.4},
        {sentence.c_str(), 12, kSpeedMile, 12, 35, 19, 23, 3, 2094, 'A', latitude, longitude,
         22.4 * 1.1507794480235425, 84.4},
        {sentence.c_str(), 12, kSpeedKnot, 12, 35, 19, 23, 3, 2094, 'A', latitude, longitude, 22.4,
         84.4},
        {"091500,V,3352.128,S,15112.558,W,0,359.9,010125", 12, kSpeedKmh, 9, 15, 0, 1, 1, 2025, 'V',
         -(33.0 + 52.128 / 60.0), -(151.0 + 12.558 / 60.0), 0.0, 359.9},
        {"091500,,3352.128,X,15112.558,E,,,010125", 12, kSpeedKmh, 9, 15, 0, 1, 1, 2025, 'V',
         33.0 + 52.128 / 60.0, 151.0 + 12.558 / 60.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        RmcDecoder decoder;
        decoder.decode(c.fields, c.timeZone, c.unit);
        const RmcValues& v = decoder.values();
        SCOPED_TRACE(std::string(c.fields) + " zone " + std::to_string(c.timeZone));
        EXPECT_EQ(v.hour, c.hour);
        EXPECT_EQ(v.minute, c.minute);
        EXPECT_EQ(v.second, c.second);
        EXPECT_EQ(v.day, c.day);
        EXPECT_EQ(v.month, c.month);
        EXPECT_EQ(v.year, c.year);
        EXPECT_EQ(v.status, c.status);
        EXPECT_NEAR(v.latitude, c.latitude, 1e-9);
        EXPECT_NEAR(v.longitude, c.longitude, 1e-9);
        EXPECT_NEAR(v.speed, c.speed, 1e-9);
        EXPECT_NEAR(v.course, c.course, 1e-9);
    }
}

TEST(RmcDecoder, LocalDateFollowsTheTimeZone) {
    struct Case {
        const char* time;
        int timeZone;
        const char* date;
        int hour, minute, day, month, year;
    };
    const Case cases[] = {
        {"233000", 21, "280225", 8, 30, 1, 3, 2025},  // forward into March
        {"233000", 21, "280224", 8, 30, 29, 2, 2024}, // leap year
        {"233000", 21, "280200", 8, 30, 29, 2, 2000}, // divisible by 400
        {"233000", 21, "300425", 8, 30, 1, 5, 2025},
        {"120000", 25, "311225", 1, 0, 1, 1, 2026},    // GMT + 13 into a new year
        {"003000", 7, "010125", 19, 30, 31, 12, 2024}, // GMT - 5 back into the old year
        {"003000", 7, "010325", 19, 30, 28, 2, 2025},
        {"003000", 7, "010324", 19, 30, 29, 2, 2024},
        {"003000", 0, "010525", 12, 30, 30, 4, 2025},  // GMT - 12
        {"120000", 12, "310425", 12, 0, 31, 4, 2025},  // no shift: as received
        {"120000", 60, "300425", 12, 0, 2, 5, 2025},   // an index beyond the list: two days
        {"223000", 14, "311313", 0, 30, 31, 13, 2013}, // impossible month: date as received
    };
    // The zone index minus 12 is the offset in hours: 21 adds 9, so 23:30 becomes 08:30 on the
    // next day. 25 is +13, 7 is −5 and 0 is −12. A month of 13 shifts the time but keeps the date
    // as received.
    for (const Case& c : cases) {
        RmcDecoder decoder;
        // Only time, status and date are given; seven commas place the date in the ninth field.
        decoder.decode(std::string(c.time) + ",A,,,,,,," + c.date, c.timeZone, kSpeedKmh);
        const RmcValues& v = decoder.values();
        SCOPED_TRACE(std::string(c.time) + " " + c.date + " zone " + std::to_string(c.timeZone));
        EXPECT_EQ(v.hour, c.hour);
        EXPECT_EQ(v.minute, c.minute);
        EXPECT_EQ(v.day, c.day);
        EXPECT_EQ(v.month, c.month);
        EXPECT_EQ(v.year, c.year);
    }
}

TEST(RmcDecoder, MissingFieldsKeepTheirValues) {
    RmcDecoder decoder;
    decoder.decode(fieldsOf(kSentence), 12, kSpeedKmh);
    const RmcValues before = decoder.values();

    decoder.decode("123600,,,S,,W,010.0", 12, kSpeedKmh);
    const RmcValues& v = decoder.values();
    EXPECT_EQ(v.status, 'V');
    EXPECT_EQ(v.latitude, before.latitude);   // not negated by the bare 'S'
    EXPECT_EQ(v.longitude, before.longitude); // nor by the bare 'W'
    EXPECT_EQ(v.latitudeHemisphere, 'S');
    EXPECT_EQ(v.minute, 36);
    // 10 knots × 1.852 = 18.52 km/h.
    EXPECT_NEAR(v.speed, 18.52, 1e-9);
    EXPECT_EQ(v.course, 0.0);
    EXPECT_EQ(v.day, 23); // date missing
    EXPECT_EQ(v.year, 2094);

    // Text that ends early: nothing after the time.
    decoder.decode("1", 12, kSpeedKmh);
    // A one-digit time sets only the hour and the minute reads 0. The absent speed falls back to
    // 0, while latitude keeps its earlier value.
    EXPECT_EQ(decoder.values().hour, 1);
    EXPECT_EQ(decoder.values().minute, 0);
    EXPECT_EQ(decoder.values().latitude, before.latitude);
    EXPECT_EQ(decoder.values().speed, 0.0);
}

TEST(RmcDecoder, FieldsEndAtTheChecksumAndAfter24Characters) {
    RmcDecoder decoder;
    // '*' ends this field's text but not the decoding, so status reads 'A' and the latitude after
    // it is still decoded.
    decoder.decode("123519,A*00,4807.038,N", 12, kSpeedKmh);
    EXPECT_EQ(decoder.values().status, 'A');
    EXPECT_NEAR(decoder.values().latitude, 48.1173, 1e-9);
    // Only 24 characters count: the digits after them are not read.
    decoder.decode("123519,A,,,,,0,0000000000000000000000084.4", 12, kSpeedKmh);
    EXPECT_EQ(decoder.values().course, 8.0);
    decoder.decode("*23519,A,,,,,,,*", 12, kSpeedKmh);
    // A leading '*' empties the time field, so the hour stays at the 12 from the previous decode.
    EXPECT_EQ(decoder.values().hour, 12); // time missing
}

TEST(RmcDecoder, FieldTextOfARecord) {
    char record[100] = {};
    std::strcpy(record, kSentence);
    // Returns the text after "$GPRMC,". Another sentence type gives nullopt, and a bare "$GPRMC"
    // gives an empty string.
    EXPECT_EQ(rmcFieldText(record, sizeof record), fieldsOf(kSentence));

    std::strcpy(record, "$GPGGA,123519,4807.038,N");
    EXPECT_EQ(rmcFieldText(record, sizeof record), std::nullopt);

    std::strcpy(record, "$GPRMC");
    EXPECT_EQ(rmcFieldText(record, sizeof record), "");

    // A record without a zero byte is read no further than its size.
    char full[100];
    std::memset(full, '9', sizeof full);
    std::memcpy(full, "$GPRMC,", 7);
    // 100 bytes minus the 7-byte prefix leaves 93 characters, with nothing read past the buffer.
    EXPECT_EQ(rmcFieldText(full, sizeof full)->size(), 93u);
    EXPECT_EQ(rmcFieldText(nullptr, 0), std::nullopt);
}

TEST(RmcDecoder, SpeedConversion) {
    EXPECT_DOUBLE_EQ(convertKnots(10.0, kSpeedKmh), 18.52);
    EXPECT_DOUBLE_EQ(convertKnots(10.0, kSpeedMile), 11.507794480235425);
    EXPECT_DOUBLE_EQ(convertKnots(10.0, kSpeedKnot), 10.0);
    // Knots times 1.852 give km/h and times 1852 / 1609.344 give miles per hour; an unknown unit
    // number returns the knots unchanged.
    EXPECT_DOUBLE_EQ(convertKnots(10.0, 7), 10.0);
}

} // namespace
} // namespace kv
