/*
 * Table tests of the text-to-number helpers. The leading readers skip blanks, read as far as a
 * number continues, and give 0 when no number starts the text or an integer does not fit.
 * fixedText rounds to the given count of decimals.
 */
#include "telemetry/NumberText.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(NumberText, LeadingDouble) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"12.5x", 12.5}, {" \t-3", -3.0}, {"+4.25", 4.25}, {"1e2", 100.0}, {"07.038", 7.038},
        {"abc", 0.0},    {"", 0.0},       {"-", 0.0},      {"+-1", 0.0},   {".5", 0.5},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(leadingDouble(c.text), c.value) << c.text;
    }
}

TEST(NumberText, LeadingInt) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"08", 8}, {"-1", -1}, {" 7z", 7}, {"x1", 0}, {"", 0}, {"99999999999", 0}, {"3.9", 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(leadingInt(c.text), c.value) << c.text;
    }
}

TEST(NumberText, FixedText) {
    EXPECT_EQ(fixedText(48.1173, 6), "48.117300");
    EXPECT_EQ(fixedText(-0.25, 3), "-0.250");
    // 0.0005 rounds up to 0.001 at three decimals.
    EXPECT_EQ(fixedText(0.0005, 3), "0.001");
    EXPECT_EQ(fixedText(12.0, 0), "12");
}

} // namespace
} // namespace kv
