/*
 * Checks parseCommand, which turns engine command text into a Command carrying a kind, a number,
 * front and rear paths and an error text. Accepted forms are checked for kind and value, and the
 * load command for its two quoted paths and its escapes. A round trip through kv::buildLoadCommand
 * shows that the parser reads back whatever paths the engine writes. Every malformed text must
 * come back Invalid with a non-empty error.
 */
#include "module/Commands.h"
#include "engine/CommandText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using vidplay2::Command;
using vidplay2::parseCommand;
using Kind = Command::Kind;

// One accepted text with its expected kind and number; commands without a number expect 0.
struct Good {
    const char* text;
    Kind kind;
    double value;
};

TEST(Commands, AcceptsTheEngineForms) {
    // The seek mode picks the kind: 2 absolute, 1 percent, 0 or none relative. volume with 2 sets
    // and without it adds, and speed_set works with or without its mode. Surrounding blanks are
    // ignored.
    const Good cases[] = {
        {"pause", Kind::Pause, 0},
        {"pt_step 1 1", Kind::Stop, 0},
        {"seek 12.50 2", Kind::SeekAbsolute, 12.5},
        {"seek -5.00", Kind::SeekRelative, -5},
        {"seek 30 1", Kind::SeekPercent, 30},
        {"seek 3 0", Kind::SeekRelative, 3},
        {"speed_incr -0.50", Kind::SpeedAdd, -0.5},
        {"speed_mult 2.00", Kind::SpeedMultiply, 2},
        {"speed_set 0.15 2", Kind::SpeedSet, 0.15},
        {"speed_set 6.00", Kind::SpeedSet, 6},
        {"volume 110 2", Kind::VolumeSet, 110},
        {"volume -10", Kind::VolumeAdd, -10},
        {"volume 0 2", Kind::VolumeSet, 0},
        {"quit", Kind::Quit, 0},
        {"get_time_length", Kind::GetLength, 0},
        {"  pause  ", Kind::Pause, 0},
    };
    for (const Good& c : cases) {
        const Command command = parseCommand(c.text);
        EXPECT_EQ(command.kind, c.kind) << c.text << ": " << command.error;
        EXPECT_DOUBLE_EQ(command.value, c.value) << c.text;
    }
}

TEST(Commands, LoadTakesTwoQuotedPathsWithBlanks) {
    // Quoting keeps the blanks in "My Movie" and "b c.mp4" inside each path.
    const Command c =
        parseCommand("mvox_loadfile \"/media/card/My Movie/drf0_a.mp4\" \"/media/b c.mp4\"");
    ASSERT_EQ(c.kind, Kind::LoadPair) << c.error;
    EXPECT_EQ(c.front, "/media/card/My Movie/drf0_a.mp4");
    EXPECT_EQ(c.rear, "/media/b c.mp4");
}

// The engine's load command for any pair of paths gives the module the same
// pair back (backslashes become '/', which a path here never holds).
TEST(Commands, LoadCommandRoundTripsAnyPath) {
    const std::string longFolder = "/media/card/" + std::string(200, 'd') + "/";
    // Paths with inner quotes, a quote ending a folder name, a rear that is a lone quote and a
    // 200-character folder, all of which must survive buildLoadCommand's quoting and come back
    // unchanged.
    const std::pair<std::string, std::string> pairs[] = {
        {"/card/Movie/drf0_1.mp4", "/card/Movie/drf1_1.mp4"},
        {"/card/\"quoted\" folder/drf0_1.mp4", "/card/\"quoted\" folder/drf1_1.mp4"},
        {"/card/ends with quote\"/drf0_1.mp4", "\""},
        {longFolder + "drf0_1.mp4", longFolder + "drf1_1.mp4"},
    };
    for (const auto& [front, rear] : pairs) {
        SCOPED_TRACE(front);
        std::string text;
        ASSERT_TRUE(kv::buildLoadCommand(front.c_str(), rear.c_str(), text));
        const Command c = parseCommand(text);
        ASSERT_EQ(c.kind, Kind::LoadPair) << c.error;
        EXPECT_EQ(c.front, front);
        EXPECT_EQ(c.rear, rear);
    }
}

TEST(Commands, QuotedTextEscapes) {
    // Inside quotes, backslash-quote and backslash-backslash each yield their second character, so
    // the front reads back as /a"b\.
    const Command c = parseCommand(R"(mvox_loadfile "/a\"b\\" "/c\d")");
    ASSERT_EQ(c.kind, Kind::LoadPair) << c.error;
    EXPECT_EQ(c.front, R"(/a"b\)");
    EXPECT_EQ(c.rear, R"(/c\d)"); // a backslash before anything else stays
    // An escaped backslash lets the quote end the path; an escaped quote does not.
    EXPECT_EQ(parseCommand(R"(mvox_loadfile "/a\\" "/b.mp4")").front, R"(/a\)");
    // Here the quote after /a is escaped, so the front path runs on and the text no longer splits
    // into two quoted paths.
    EXPECT_EQ(parseCommand(R"(mvox_loadfile "/a\" "/b.mp4")").kind, Kind::Invalid);
}

TEST(Commands, RefusesMalformedTexts) {
    // Names are case-sensitive and must be unquoted. Seek modes run from 0 to 2 and numbers must
    // be finite and well formed. Zero speeds and negative multipliers are refused, and extra
    // arguments are refused. The load command needs exactly two non-empty quoted paths with a
    // blank between them.
    const char* cases[] = {
        "",
        "frobnicate",
        "Pause",
        "pause 1",
        "seek",
        "seek x",
        "seek 1 3",
        "seek 1 2 3",
        "seek inf 2",
        "seek 1.5.2",
        "speed_set 0 2",
        "speed_mult -2",
        "speed_incr",
        "volume",
        "volume 1 abs",
        "pt_step",
        "pt_step 2 1",
        "quit soon",
        "mvox_loadfile",
        "mvox_loadfile \"/a.mp4\"",
        "mvox_loadfile /a.mp4 /b.mp4",
        "mvox_loadfile \"/a.mp4\" \"/b.mp4",
        "mvox_loadfile \"/a.mp4\"\"/b.mp4\"",
        "mvox_loadfile \"\" \"/b.mp4\"",
        "mvox_loadfile \"/a.mp4\" \"/b.mp4\" \"/c.mp4\"",
        "\"pause\"",
    };
    for (const char* text : cases) {
        const Command c = parseCommand(text);
        EXPECT_EQ(c.kind, Kind::Invalid) << text;
        EXPECT_FALSE(c.error.empty()) << text;
    }
}

} // namespace
