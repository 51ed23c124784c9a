// The module's command texts and the number conversions behind them.
#include "engine/CommandText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

TEST(CommandText, TwoDecimals) {
    struct Case {
        float value;
        const char* text;
    };
    // 2.675f is stored as slightly less than 2.675, so it rounds down to "2.67". 1e6f is written
    // in full with no exponent.
    for (const Case& c : {Case{12.5f, "12.50"}, Case{-5.0f, "-5.00"}, Case{0.0f, "0.00"},
                          Case{1.0f / 3, "0.33"}, Case{2.675f, "2.67"}, Case{1e6f, "1000000.00"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kv::fixed2(c.value), c.text);
    }
}

TEST(CommandText, TwoDecimalsIgnoreTheNumericLocale) {
    // A desktop session may run with a decimal comma; the module needs a point.
    const char* locales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
    const char* set = nullptr;
    // The test tries locale names until setlocale accepts one, and set then holds the accepted
    // name.
    for (const char* l : locales) {
        if ((set = std::setlocale(LC_NUMERIC, l)) != nullptr) {
            break;
        }
    }
    if (set == nullptr) {
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    // valueCommand writes the name, a blank and the value with two decimals, then appends the
    // suffix as given.
    const std::string text = kv::valueCommand("seek", 12.5f, " 2");
    // The "C" locale is restored before the check, so later tests run with a decimal point
    // whatever the result.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(text, "seek 12.50 2");
}

TEST(CommandText, LoadCommand) {
    struct Case {
        const char* front;
        const char* rear;
        bool ok;
        const char* command;
    };
    // Backslashes become "/" and double quotes are escaped as \". A null rear gives an empty
    // quoted argument. A null front fails and leaves the output string untouched.
    const Case cases[] = {
        {"/card/Movie/drf0_1.mp4", "/card/Movie/drf1_1.mp4", true,
         "mvox_loadfile \"/card/Movie/drf0_1.mp4\" \"/card/Movie/drf1_1.mp4\""},
        {"D:\\DCIM\\a.mp4", "D:\\DCIM\\b.mp4", true,
         "mvox_loadfile \"D:/DCIM/a.mp4\" \"D:/DCIM/b.mp4\""},
        {"/a.mp4", nullptr, true, "mvox_loadfile \"/a.mp4\" \"\""},
        {"/we\"ird.mp4", "/b.mp4", true, "mvox_loadfile \"/we\\\"ird.mp4\" \"/b.mp4\""},
        {"/a.mp4", "D:\\\"x\"\\b.mp4", true, "mvox_loadfile \"/a.mp4\" \"D:/\\\"x\\\"/b.mp4\""},
        {nullptr, "/b.mp4", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.front ? c.front : "(none)");
        std::string command = "unchanged";
        EXPECT_EQ(kv::buildLoadCommand(c.front, c.rear, command), c.ok);
        EXPECT_EQ(command, c.ok ? std::string(c.command) : "unchanged");
    }
}

TEST(CommandText, LoadCommandCarriesPathsOfAnyLength) {
    // "mvox_loadfile " + 2 x quotes + blank = 19 characters around the two paths.
    const std::string rear = "/r";
    for (size_t total : {255u, 256u, 4096u}) {
        SCOPED_TRACE(total);
        // With total 255, the front is 255 - 19 - 2 = 234 characters, and the whole command is
        // exactly 255 characters long.
        const std::string front(total - 19 - rear.size(), 'f');
        std::string command;
        ASSERT_TRUE(kv::buildLoadCommand(front.c_str(), rear.c_str(), command));
        EXPECT_EQ(command, "mvox_loadfile \"" + front + "\" \"/r\"");
    }
}

TEST(CommandText, Truncation) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        float value;
        int32_t expected;
    };
    // truncateToInt32 cuts toward zero and clamps values beyond the int32 range to its limits. NaN
    // gives 0 and positive infinity gives the maximum.
    for (const Case& c : {Case{10.9f, 10}, Case{-10.9f, -10}, Case{0.5f, 0}, Case{-0.5f, 0},
                          Case{3e9f, kMax}, Case{-3e9f, kMin}, Case{std::nanf(""), 0},
                          Case{std::numeric_limits<float>::infinity(), kMax}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(kv::truncateToInt32(c.value), c.expected);
    }
    // saturatingAdd clamps at the int32 limits instead of wrapping.
    EXPECT_EQ(kv::saturatingAdd(100, 10), 110);
    EXPECT_EQ(kv::saturatingAdd(kMax, 1), kMax);
    EXPECT_EQ(kv::saturatingAdd(kMin, -1), kMin);
}

} // namespace
