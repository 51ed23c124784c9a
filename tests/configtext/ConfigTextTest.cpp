// The stored configuration text and the paths text, both ways.
#include "config/PathsText.h"
#include "config/ViewerConfiguration.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace kv;

TEST(ViewerConfiguration, FirstRunAndStoredTexts) {
    const ViewerConfiguration first = parseConfiguration("", "/media/sd/");
    EXPECT_EQ(first.record.sensitivityLevel, 2);
    EXPECT_EQ(first.record.timeZoneIndex, 21);
    EXPECT_EQ(first.record.speedUnit, 0);
    EXPECT_EQ(first.cardFolder, "/media/sd/");
    EXPECT_EQ(first.eventFolder, "/media/sd/EventMovie/");
    EXPECT_EQ(first.volumePos, 67);
    EXPECT_FALSE(first.pathsText);

    const ViewerConfiguration c = parseConfiguration(
        "3?20?1?1?0042?12?/media/sd/?/media/sd/EventMovie/?99?/tmp/?1?0?/tmp/?0?1?/media/sd/"
        "Setup/??",
        "/");
    EXPECT_EQ(c.record.sensitivityLevel, 3);
    EXPECT_EQ(c.record.timeZoneIndex, 20);
    EXPECT_EQ(c.record.speedUnit, 1);
    EXPECT_EQ(c.record.passwordUse, 1);
    EXPECT_STREQ(c.record.password, "0042");
    EXPECT_STREQ(c.record.vehicleNumber, "12");
    EXPECT_EQ(c.cardFolder, "/media/sd/");
    EXPECT_TRUE(c.hasEventFolder);
    EXPECT_EQ(c.volumePos, 99);
    EXPECT_EQ(*c.pathsText, "/tmp/?1?0?/tmp/?0?1?/media/sd/Setup/??");
    // Written back, the text is the same.
    EXPECT_EQ(buildConfiguration(c, "/media/sd/"),
              "3?20?1?1?0042?12?/media/sd/?/media/sd/EventMovie/?99?/tmp/?1?0?/tmp/?0?1?/media/"
              "sd/Setup/???");
}

TEST(ViewerConfiguration, ShortAndOddTexts) {
    struct Case {
        const char* text;
        int level, zone, volume;
        const char* card;
        bool event;
    } cases[] = {
        {"4?", 4, 0, 67, "", false},  // fewer fields: zeros and empties, not defaults
        {"?5?", 0, 0, 67, "", false}, // field 0 ends at a "?" after the first character
        {"1?2?0?0??"
         "?/c/?",
         1, 2, 67, "/c/", false},
        {"1?2?0?0??"
         "?/c/?/c/E/?-1?",
         1, 2, 67, "/c/", true},
        {"x?y?0?0??"
         "?/c/?/c/E/?136?",
         0, 0, 67, "/c/", true},
        {"1?2?0?0??"
         "?/c/?/c/E/?135",
         1, 2, 67, "/c/", true}, // volume without its "?"
    };
    for (const Case& t : cases) {
        const ViewerConfiguration c = parseConfiguration(t.text, "/");
        EXPECT_EQ(c.record.sensitivityLevel, t.level) << t.text;
        EXPECT_EQ(c.record.timeZoneIndex, t.zone) << t.text;
        EXPECT_EQ(c.volumePos, t.volume) << t.text;
        EXPECT_EQ(c.cardFolder, t.card) << t.text;
        EXPECT_EQ(c.hasEventFolder, t.event) << t.text;
    }
    // Texts longer than the record's fields are cut to them.
    const ViewerConfiguration c =
        parseConfiguration("0?0?0?1?123456?" + std::string(40, '7') + "?", "/");
    EXPECT_STREQ(c.record.password, "1234");
    EXPECT_EQ(std::strlen(c.record.vehicleNumber), 23u);
    // A card folder written with a pattern keeps only its drive root.
    ViewerConfiguration pattern;
    pattern.cardFolder = "/media/sd/*.*";
    EXPECT_NE(buildConfiguration(pattern, "/media/sd/").find("?/media/sd/?"), std::string::npos);
}

TEST(PathsText, DefaultsFlagsAndRoundTrip) {
    const PathsSettings defaults = defaultPaths("/tmp/", "/media/sd/");
    EXPECT_EQ(defaults.settingsFolder, "/media/sd/Setup/");
    EXPECT_EQ(buildPathsText(defaults), "/tmp/?1?1?/tmp/?1?1?/media/sd/Setup/?");
    const PathsSettings p = parsePathsText("?0?7?/out/?0?0??", defaults);
    EXPECT_EQ(p.captureFolder, "/tmp/");
    EXPECT_FALSE(p.captureFront);
    EXPECT_TRUE(p.captureRear);
    EXPECT_EQ(p.copyFolder, "/out/");
    EXPECT_FALSE(p.copyFront);
    EXPECT_FALSE(p.copyRear);
    EXPECT_EQ(p.settingsFolder, "/media/sd/Setup/");
    EXPECT_EQ(buildPathsText(parsePathsText(buildPathsText(p), defaults)), buildPathsText(p));
}

} // namespace
