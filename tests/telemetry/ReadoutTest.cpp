/*
 * Checks the functions that turn decoded telemetry into screen values, mostly as tables of input
 * and expected output. Many cases feed values that a recording may hold but a sensor would not
 * produce, such as NaN, infinities, huge speeds and 64-bit extremes, and expect a clamped or zero
 * result. Two tests drive GHistory through repeated place and advance calls to check where its
 * points land and when it begins to scroll.
 */
#include "telemetry/Readout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace kv {
namespace {

TEST(Readout, SpeedDigits) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double speed;
        std::array<int, 3> digits;
    } cases[] = {
        {41.4848, {0, 4, 1}}, {5.9, {0, 0, 5}},    {0.0, {0, 0, 0}},    {100.0, {1, 0, 0}},
        {999.9, {9, 9, 9}},   {1000.0, {0, 0, 0}}, {1852.0, {0, 0, 0}}, {-3.0, {0, 0, 0}},
        {nan, {0, 0, 0}},     {inf, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(speedDigits(c.speed), c.digits) << c.speed;
    }
}

TEST(Readout, SpeedOfAThousandKmhShowsZeros) {
    RmcDecoder decoder;
    // 540 knots at 1.852 km/h each is 1000.08 km/h, just past three digits; zone index 12 applies
    // no shift.
    decoder.decode("120000,A,4807.038,N,01131.000,E,540.0,0,010125", 12, kSpeedKmh);
    EXPECT_GE(decoder.values().speed, 1000.0);
    EXPECT_EQ(speedDigits(decoder.values().speed), (std::array<int, 3>{0, 0, 0}));
}

TEST(Readout, GSensorTextAndGraph) {
    const struct {
        char axis;
        float value;
        const char* text;
        int y;
    } cases[] = {
        {'X', 1.5f,
         "X \xEF\xBC\x8B"
         "1.500",
         635},
        {'Y', -3.0f,
         "Y \xEF\xBC\x8D"
         "3.000",
         719},
        {'Z', 0.25f,
         "Z \xEF\xBC\x8B"
         "0.250",
         665},
        {'X', 2.0f,
         "X \xEF\xBC\x8B"
         "2.000",
         623},
        {'X', 0.3f,
         "X \xEF\xBC\x8B"
         "0.300",
         663},
        {'Y', -0.3f,
         "Y \xEF\xBC\x8D"
         "0.300",
         678},
        {'Z', 8.0f,
         "Z \xEF\xBC\x8B"
         "8.000",
         623},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gAxisText(c.axis, c.value), c.text) << c.value;
        // Rows follow 671 − 24·value with the fraction dropped and clamped to 623…719: 1.5 gives
        // 635, 0.3 gives 663.8 → 663, −0.3 gives 678.2 → 678, and −3 and 8 clamp to 719 and 623.
        EXPECT_EQ(gGraphY(c.value), c.y) << c.value;
    }
    // A sensor record may hold any bit pattern.
    EXPECT_EQ(gGraphY(std::numeric_limits<float>::quiet_NaN()), 671);
    EXPECT_EQ(gGraphY(-std::numeric_limits<float>::infinity()), 719);
}

TEST(Readout, GSampleRange) {
    // Each axis must lie within ±8 inclusive, so a single value of 8.5 or NaN rejects the whole
    // sample.
    EXPECT_TRUE(gSampleInRange(1.5f, -3.0f, 0.25f));
    EXPECT_TRUE(gSampleInRange(-8.0f, 8.0f, 0.0f));
    EXPECT_FALSE(gSampleInRange(8.5f, 0.0f, 0.0f));
    EXPECT_FALSE(gSampleInRange(0.0f, 0.0f, -8.5f));
    EXPECT_FALSE(gSampleInRange(std::nanf(""), 0.0f, 0.0f));
}

TEST(Readout, EventMarkersAndLevelBar) {
    EXPECT_EQ(eventMarkerBitmap('1'), 294);
    EXPECT_EQ(eventMarkerBitmap('2'), 295);
    EXPECT_EQ(eventMarkerBitmap('3'), 296);
    // Only '1', '2' and '3' appear with bitmaps here; '0' and the zero byte have none.
    EXPECT_EQ(eventMarkerBitmap('0'), std::nullopt);
    EXPECT_EQ(eventMarkerBitmap(0), std::nullopt);

    const struct {
        std::uint8_t event;
        int red, green, blue, from, to;
    } cases[] = {
        {'A', 38, 217, 58, 626, 716}, {'B', 53, 202, 58, 628, 714}, {'Z', 255, 0, 58, 676, 666},
        {127, 255, 0, 58, 716, 626},  {64, 38, 58, 255, 626, 716},  {128, 38, 58, 255, 626, 716},
        {'0', 38, 58, 255, 626, 716},
    };
    // from may exceed to, as for 'Z' and 127. The bytes 64, 128 and '0' share the same blue bar
    // from 626 to 716.
    for (const auto& c : cases) {
        const LevelBar bar = levelBar(c.event);
        EXPECT_EQ(bar.red, c.red) << int(c.event);
        EXPECT_EQ(bar.green, c.green) << int(c.event);
        EXPECT_EQ(bar.blue, c.blue) << int(c.event);
        EXPECT_EQ(bar.from, c.from) << int(c.event);
        EXPECT_EQ(bar.to, c.to) << int(c.event);
    }
}

TEST(Readout, GHistoryPlacesAndMarks) {
    GHistory history;
    const char events[] = {'0', '1', '1', '2', 'A'};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(history.count(), i);
        history.place(1.5f, -3.0f, 0.25f, static_cast<std::uint8_t>(events[i]));
        // Point i sits at x = 101 + 4i, and the cursor is one pixel left of it until advance moves
        // on.
        EXPECT_EQ(history.point(kAxisX, i).x, 101 + 4 * i);
        EXPECT_EQ(history.cursorX(), 100 + 4 * i);
        history.advance();
    }
    EXPECT_EQ(history.point(kAxisX, 2).y, 635);
    EXPECT_EQ(history.point(kAxisY, 2).y, 719);
    EXPECT_EQ(history.point(kAxisZ, 2).y, 665);
    // A marker appears where the event byte differs from the previous point's and has a marker
    // bitmap. Here that happens at point 1 ('0' to '1') and at point 3 ('1' to '2').
    EXPECT_EQ(history.markerAt(0), std::nullopt);
    EXPECT_EQ(history.markerAt(1), kEventMarkerI);
    EXPECT_EQ(history.markerAt(2), std::nullopt); // same byte as before
    EXPECT_EQ(history.markerAt(3), kEventMarkerE);
    EXPECT_EQ(history.markerAt(4), std::nullopt); // changed, but no marker for 'A'
    history.clear();
    EXPECT_EQ(history.count(), 0);
}

TEST(Readout, GHistoryScrollsAfter72Points) {
    GHistory history;
    // Sample i carries value (i % 5) / 2 on X and event byte i.
    const auto value = [](int i) { return static_cast<float>(i % 5) / 2.0f; };
    for (int i = 0; i < 80; ++i) {
        history.place(value(i), 0.0f, 0.0f, static_cast<std::uint8_t>(i));
        // From i = 71 on, count stays at 71, while the point just placed sits at index 71, x =
        // 385, one past the counted points.
        if (i >= 71) {
            EXPECT_EQ(history.count(), 71);
            EXPECT_EQ(history.point(kAxisX, 71).x, 101 + 4 * 71);
        }
        history.advance();
    }
    // 80 samples: the graph holds samples 9 ... 79 at points 0 ... 70.
    EXPECT_EQ(history.count(), 71);
    for (int p = 0; p < 71; ++p) {
        EXPECT_EQ(history.event(p), 9 + p);
        EXPECT_EQ(history.point(kAxisX, p).x, 101 + 4 * p);
        // Sample 9 has X value (9 % 5) / 2 = 2.0, so point 0 lies on row 623.
        EXPECT_EQ(history.point(kAxisX, p).y, gGraphY(value(9 + p)));
        // Y is 0 in every sample, which is the zero row 671.
        EXPECT_EQ(history.point(kAxisY, p).y, 671);
    }
}

TEST(Readout, TimelinePosition) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const struct {
        int previous;
        std::int64_t play, length;
        int position;
    } cases[] = {
        {10, 0, 0, 0},
        {10, 5, 0, 0},
        {10, 30, 60, 172},
        {10, 60, 60, 345},
        {100, 61, 60, 100},
        {10, -5, 60, 0},
        {400, 70, 60, 345},
        {-4, 70, 60, 0},
        {0, 1, 3600, 0},
        {0, 3599, 3600, 344},
        // Any 64-bit input, without overflow.
        {0, kMax - 1, kMax, 344},
        {0, kMax, kMax, 345},
        {0, kMax / 2, kMax, 172},
        {9, kMin, 60, 0},
        {9, kMin, kMax, 0},
        {9, 5, kMin, 0},
        {7, INT64_MIN, 1, 0},
    };
    // Within range the position is 345·play/length with the fraction dropped, so 30/60 gives 172
    // and 3599/3600 gives 344. Play beyond length keeps previous, clamped to 0…345. Negative play,
    // zero length or negative length gives 0.
    for (const auto& c : cases) {
        EXPECT_EQ(timelinePosition(c.previous, c.play, c.length), c.position)
            << c.play << " / " << c.length;
    }
}

TEST(Readout, PositionTexts) {
    EXPECT_EQ(coordinateText(48.1173), "48.117300");
    EXPECT_EQ(coordinateText(-122.4194156), "-122.419416");
    // Six decimals, rounded, so −122.4194156 becomes −122.419416; even 1e300 yields 15 characters.
    EXPECT_EQ(coordinateText(1e300).size(), 15u);
    // The coordinate is padded on the left to 11 characters before the hemisphere letter, and
    // longer text is kept whole.
    EXPECT_EQ(positionLine("48.117300", 'N'), "  48.117300 N");
    EXPECT_EQ(positionLine("-122.419416", 'W'), "-122.419416 W");
    EXPECT_EQ(positionLine("-1000.1234567", 'W'), "-1000.1234567 W");
}

TEST(Readout, MapDateTimeText) {
    RmcDecoder decoder;
    decoder.decode("123519,A,4807.038,N,01131.000,E,022.4,084.4,230394", 12, kSpeedKmh);
    // Two year digits are added to 2000 here, so 94 gives 2094. Zone index 7 moves 00:30:05 back
    // five hours, across midnight into the previous year.
    EXPECT_EQ(mapDateTimeText(decoder.values()), "2094-03-23  12:35:19");
    decoder.decode("003005,A,,,,,,,010125", 7, kSpeedKmh);
    EXPECT_EQ(mapDateTimeText(decoder.values()), "2024-12-31  19:30:05");
}

TEST(Readout, ShownPositionRedrawsOnlyOnChange) {
    ShownPosition shown;
    // update returns true when either coordinate differs from the stored pair and false for a
    // repeat. After reset, latitude is −1, so the next update redraws.
    EXPECT_TRUE(shown.update(48.1173, 11.5));
    EXPECT_FALSE(shown.update(48.1173, 11.5));
    EXPECT_TRUE(shown.update(48.1173, 11.6));
    shown.reset();
    EXPECT_EQ(shown.latitude, -1.0);
    EXPECT_TRUE(shown.update(48.1173, 11.6));
}

} // namespace
} // namespace kv
