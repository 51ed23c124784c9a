// The stored configuration text and the paths text, both ways.
#include "config/PathsText.h"
#include "config/ViewerConfiguration.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace kv;

TEST(ViewerConfiguration, FirstRunAndStoredTexts) {
    // An empty stored text is a first run: each record field takes its first-run value, and the
    // card and event folders are built from the root given as the second argument.
    const ViewerConfiguration first = parseConfiguration("", "/media/sd/");
    EXPECT_EQ(first.record.sensitivityLevel, 2);
    EXPECT_EQ(first.record.timeZoneIndex, 21);
    EXPECT_EQ(first.record.speedUnit, 0);
    EXPECT_EQ(first.cardFolder, "/media/sd/");
    EXPECT_EQ(first.eventFolder, "/media/sd/EventMovie/");
    EXPECT_EQ(first.volumePos, 67);
    // With nothing stored, pathsText stays unset rather than holding an empty string.
    EXPECT_FALSE(first.pathsText);

    // The fields, each closed by "?", are in this order: sensitivity, time zone, speed unit,
    // password use, password, vehicle number, card folder, event folder and volume. Everything
    // after the volume is kept as the paths text. The password "0042" keeps its leading zeros
    // because it is held as text.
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
    // The paths text keeps the configuration's closing "?", so it ends in two "?" here.
    EXPECT_EQ(*c.pathsText, "/tmp/?1?0?/tmp/?0?1?/media/sd/Setup/??");
    // Written back, the text is the same.
    EXPECT_EQ(buildConfiguration(c, "/media/sd/"),
              "3?20?1?1?0042?12?/media/sd/?/media/sd/EventMovie/?99?/tmp/?1?0?/tmp/?0?1?/media/"
              "sd/Setup/???");
}

// Short or malformed texts read as zeros and empty strings, and hasEventFolder stays false without
// an event field. The volume is the exception: it stays 67 when missing, when it is -1 or 136, and
// when its closing "?" is absent. A field that is not a number, such as "x", reads as 0.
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
        // The root is "/", so a card folder filled from the root would read "/". The expected ""
        // shows that a missing field leaves it empty.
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
    // A six-character password keeps only its first four characters, and a 40-character vehicle
    // number keeps only its first 23.
    EXPECT_STREQ(c.record.password, "1234");
    EXPECT_EQ(std::strlen(c.record.vehicleNumber), 23u);
    // A card folder written with a pattern keeps only its drive root.
    ViewerConfiguration pattern;
    // This configuration is default-constructed; only its card folder is set, and it ends in a
    // wildcard pattern.
    pattern.cardFolder = "/media/sd/*.*";
    // The search text, with a "?" on both sides, proves that the written card-folder field is
    // exactly the drive root.
    EXPECT_NE(buildConfiguration(pattern, "/media/sd/").find("?/media/sd/?"), std::string::npos);
}

TEST(PathsText, DefaultsFlagsAndRoundTrip) {
    // The first argument is the base for the capture and copy folders, and the second is the card
    // root under which the settings folder "Setup/" is placed. The text holds seven "?"-closed
    // fields: capture folder, front flag, rear flag, copy folder, front flag, rear flag and
    // settings folder.
    const PathsSettings defaults = defaultPaths("/tmp/", "/media/sd/");
    EXPECT_EQ(defaults.settingsFolder, "/media/sd/Setup/");
    EXPECT_EQ(buildPathsText(defaults), "/tmp/?1?1?/tmp/?1?1?/media/sd/Setup/?");
    // Empty folder fields take the defaults' folders. A flag of 0 reads as false and 7 reads as
    // true, so this case does not require a flag to be exactly 1.
    const PathsSettings p = parsePathsText("?0?7?/out/?0?0??", defaults);
    EXPECT_EQ(p.captureFolder, "/tmp/");
    EXPECT_FALSE(p.captureFront);
    EXPECT_TRUE(p.captureRear);
    EXPECT_EQ(p.copyFolder, "/out/");
    EXPECT_FALSE(p.copyFront);
    EXPECT_FALSE(p.copyRear);
    EXPECT_EQ(p.settingsFolder, "/media/sd/Setup/");
    // Building, parsing and building again gives the same text, so the paths text is stable after
    // one round.
    EXPECT_EQ(buildPathsText(parsePathsText(buildPathsText(p), defaults)), buildPathsText(p));
}

// A folder of up to 12 characters is shown whole. From 13 characters on, the first 13 are shown
// followed by "...". A folder of exactly 13 characters is therefore marked although nothing is
// removed. Lengths count characters, not bytes: the multi-byte case is cut after its thirteenth
// character, which lies well past byte 13.
TEST(PathsText, ShownFolderIsCutAtThirteenCharacters) {
    const struct {
        const char* folder;
        const char* shown;
    } cases[] = {
        {"/tmp/", "/tmp/"},
        {"/media/sd/ab", "/media/sd/ab"},          // 12: whole
        {"/media/sd/abc", "/media/sd/abc..."},     // 13: cut (and marked) already
        {"/media/sd/abcdef/", "/media/sd/abc..."}, // longer
        {"/m/"
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9x",
         "/m/"
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9.."
         "."}, // no character split
        {"", ""},
    };
    for (const auto& c : cases) {
        // An empty folder shows as an empty text.
        EXPECT_EQ(shownFolderText(c.folder), c.shown) << c.folder;
    }
}

TEST(PathsText, ChosenFolderEndsWithASeparatorAndCancelKeepsTheOld) {
    // chosenFolder(picked, previous) adds a missing trailing "/". It leaves an existing one,
    // including the bare root, as it is. An empty pick returns the previous folder unchanged.
    EXPECT_EQ(chosenFolder("/home/u/shots", "/tmp/"), "/home/u/shots/");
    EXPECT_EQ(chosenFolder("/home/u/shots/", "/tmp/"), "/home/u/shots/");
    EXPECT_EQ(chosenFolder("/", "/tmp/"), "/");
    EXPECT_EQ(chosenFolder("", "/tmp/"), "/tmp/");
}

// A "?" (or a "%") in any free text leaves every field where it was: the
// configuration and the paths text read back exactly as written.
TEST(ViewerConfiguration, QuestionMarksInFoldersKeepEveryField) {
    // These texts contain the "?" separator, a bare "%", and strings that already look like "%"
    // escapes. Each must come back literally, so the escaping has to keep the "%" sequences
    // already in the text apart from any it writes itself.
    const char* const texts[] = {"/media/user/Card?2024/", "/media/100%/", "?", "%3F", "a%25b?%"};
    for (const char* odd : texts) {
        SCOPED_TRACE(odd);
        PathsSettings paths;
        paths.captureFolder = std::string("/cap/") + odd;
        paths.captureFront = false;
        paths.copyFolder = std::string(odd) + "/copy/";
        paths.copyRear = false;
        paths.settingsFolder = std::string("/media/") + odd + "/Setup/";
        // The defaults use other folders than the settings under test, so a field that fell back
        // to a default would fail its comparison.
        const PathsSettings defaults = defaultPaths("/tmp/", "/");

        ViewerConfiguration c;
        c.record.sensitivityLevel = 4;
        c.record.timeZoneIndex = 3;
        c.record.speedUnit = 2;
        c.record.passwordUse = 1;
        // The password and the vehicle number also carry "?" and "%", within the four and 23
        // characters the record keeps.
        std::strcpy(c.record.password, "0?9%");
        std::strcpy(c.record.vehicleNumber, odd);
        c.cardFolder = std::string("/media/user/") + odd + "/";
        c.eventFolder = c.cardFolder + "EventMovie/";
        c.volumePos = 101;
        // The built paths text brings its own "?" separators, nested inside the configuration
        // text.
        c.pathsText = buildPathsText(paths);

        const std::string text = buildConfiguration(c, "/");
        const ViewerConfiguration back = parseConfiguration(text, "/");
        EXPECT_EQ(back.record.sensitivityLevel, 4);
        EXPECT_EQ(back.record.timeZoneIndex, 3);
        EXPECT_EQ(back.record.speedUnit, 2);
        EXPECT_EQ(back.record.passwordUse, 1);
        EXPECT_STREQ(back.record.password, "0?9%");
        EXPECT_STREQ(back.record.vehicleNumber, odd);
        EXPECT_EQ(back.cardFolder, c.cardFolder);
        EXPECT_EQ(back.eventFolder, c.eventFolder);
        EXPECT_EQ(back.volumePos, 101);
        ASSERT_TRUE(back.pathsText);
        // The closing "?" of the configuration follows the paths text.
        EXPECT_EQ(*back.pathsText, *c.pathsText + "?");
        // Parsing the paths text with the extra closing "?" still yields all seven fields, so the
        // trailing "?" after the settings folder is ignored.
        const PathsSettings pathsBack = parsePathsText(*back.pathsText, defaults);
        EXPECT_EQ(pathsBack.captureFolder, paths.captureFolder);
        EXPECT_FALSE(pathsBack.captureFront);
        EXPECT_TRUE(pathsBack.captureRear);
        EXPECT_EQ(pathsBack.copyFolder, paths.copyFolder);
        // captureRear and copyFront were left at PathsSettings' own values, which these checks
        // show are true.
        EXPECT_TRUE(pathsBack.copyFront);
        EXPECT_FALSE(pathsBack.copyRear);
        EXPECT_EQ(pathsBack.settingsFolder, paths.settingsFolder);
        // A second round, the paths text passing through its panel as at every
        // start and exit, gives the same text.
        ViewerConfiguration again = back;
        // Rebuilding the paths text drops the extra "?", and buildConfiguration writes the closing
        // "?" again, so the whole text matches the first round.
        again.pathsText = buildPathsText(pathsBack);
        EXPECT_EQ(buildConfiguration(again, "/"), text);
    }
}

// Texts stored before free texts were escaped read as they did, "%" included.
TEST(ViewerConfiguration, EarlierTextsReadTheSame) {
    // The vehicle number and the folders hold bare "%" characters, and the capture folder holds
    // "%d". Each is read back literally.
    const ViewerConfiguration c = parseConfiguration(
        "2?21?0?0??7%?/media/100%/?/media/100%/EventMovie/?67?/tmp/%d/?1?1?/tmp/?1?1?/media/"
        "100%/Setup/??",
        "/");
    EXPECT_STREQ(c.record.vehicleNumber, "7%");
    EXPECT_EQ(c.cardFolder, "/media/100%/");
    EXPECT_EQ(c.eventFolder, "/media/100%/EventMovie/");
    const PathsSettings p = parsePathsText(*c.pathsText, defaultPaths("/x/", "/"));
    EXPECT_EQ(p.captureFolder, "/tmp/%d/");
    EXPECT_EQ(p.settingsFolder, "/media/100%/Setup/");
    // A folder longer than 255 characters comes back whole.
    const std::string longFolder = "/media/" + std::string(300, 'x') + "/";
    // The card folder here is 309 characters, and it is returned intact rather than cut at 255.
    EXPECT_EQ(parseConfiguration("2?21?0?0???" + longFolder + "?/e/?67?", "/").cardFolder,
              longFolder);
}

} // namespace
