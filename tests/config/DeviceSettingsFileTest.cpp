/*
 * Exercises the recorder settings file through its public functions: loadDeviceSettings fills a
 * DeviceSettings from INI text, saveDeviceSettings writes every key back into an existing file,
 * readStartupSettings takes only the level and the zone, and the path helpers find the file below
 * a mount point. The sensitivity level travels as three G-sensor thresholds and is read back from
 * Z_Value alone, while the zone travels as a UTC offset. Loads accept only values inside each
 * field's limits and fall back to defaults otherwise. Saves leave every other byte of the file as
 * it was.
 */
#include "config/DeviceSettingsFile.h"
#include "tests/config/TempFolder.h"
#include "tests/support/FileSizeLimit.h"

#include <climits>
#include <csignal>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/resource.h>

namespace kv {

// Declared in namespace kv beside DeviceSettings, so googletest finds it by argument-dependent
// lookup and a failed EXPECT_EQ prints every field by name.
void PrintTo(const DeviceSettings& s, std::ostream* out) {
    *out << "{level " << s.sensitivityLevel << ", zone " << s.timeZoneIndex << ", car \""
         << s.vehicleNumber << "\", driver \"" << s.driverName << "\", warning "
         << int(s.warningMentUse) << ", mirrors " << int(s.frontHorizontal) << int(s.frontVertical)
         << int(s.rearHorizontal) << int(s.rearVertical) << ", fps " << int(s.frontFps) << "/"
         << int(s.rearFps) << ", bitrate " << int(s.frontBitRate) << "/" << int(s.rearBitRate)
         << ", rear cam " << int(s.rearCamUsed) << ", parking " << int(s.autoParking) << ", gain "
         << int(s.autoGain) << ", metering " << int(s.metering) << ", brightness "
         << int(s.brightness) << ", contrast " << int(s.contrast) << "}";
}

namespace {

// What the panel holds before a file is read: anything but the defaults.
DeviceSettings panelValues() {
    // The fields set here differ from both the defaults and missingValues(), so a test can tell
    // whether a load kept the panel's value, reset it or read it from the file.
    DeviceSettings s;
    s.sensitivityLevel = 1;
    s.timeZoneIndex = 3;
    s.vehicleNumber = "9999";
    s.driverName = "OLD";
    s.warningMentUse = 0;
    s.rearVertical = 1;
    s.frontFps = 0;
    s.rearBitRate = 0;
    s.rearCamUsed = 1;
    s.brightness = 7;
    return s;
}

// What a file without any of the keys gives.
DeviceSettings missingValues() {
    // A file that exists but lacks every key resets all fields to their defaults, except that the
    // level becomes 2 and the zone index 21; tests start from this and change only what their file
    // supplies.
    DeviceSettings s;
    s.sensitivityLevel = 2;
    s.timeZoneIndex = 21;
    return s;
}

TEST(DeviceSettingsFile, ThresholdsOfTheSixLevels) {
    // Rows are levels 0 to 5 and columns the X, Y and Z thresholds as fixedValueText writes them:
    // a blank, two decimals, then " ;". Z falls by 0.10 per level, from 1.00 to 0.50.
    const char* expected[6][3] = {
        {" 0.75 ;", " 0.88 ;", " 1.00 ;"}, {" 0.68 ;", " 0.79 ;", " 0.90 ;"},
        {" 0.60 ;", " 0.70 ;", " 0.80 ;"}, {" 0.52 ;", " 0.61 ;", " 0.70 ;"},
        {" 0.45 ;", " 0.53 ;", " 0.60 ;"}, {" 0.38 ;", " 0.44 ;", " 0.50 ;"}};
    test::TempFolder folder;
    for (int level = 0; level < 6; ++level) {
        SCOPED_TRACE(level);
        const GThresholds g = gThresholds(level);
        EXPECT_EQ(fixedValueText(g.x), expected[level][0]);
        EXPECT_EQ(fixedValueText(g.y), expected[level][1]);
        EXPECT_EQ(fixedValueText(g.z), expected[level][2]);

        // write truncates, so each level is saved into a freshly emptied file rather than over the
        // previous level's keys.
        const auto path = folder.write("s.ini", "");
        DeviceSettings s;
        s.sensitivityLevel = level;
        ASSERT_EQ(saveDeviceSettings(path, s), DeviceSaveResult::Saved);
        // Starting from panelValues(), whose level is 1, shows that the level comes from the saved
        // Z threshold and not from what the struct already held.
        DeviceSettings back = panelValues();
        ASSERT_TRUE(loadDeviceSettings(path, back));
        EXPECT_EQ(back.sensitivityLevel, level);
        // A level of -1 that nothing replaced would be clamped to 0, so only a Z threshold that
        // was actually read gives the expected level.
        int32_t startupLevel = -1, index = 0;
        readStartupSettings(path, startupLevel, index);
        EXPECT_EQ(startupLevel, level);
    }
}

TEST(DeviceSettingsFile, OnlyTheZThresholdGivesItsLevelAndDefaultsElsewhere) {
    test::TempFolder folder;
    const auto path = folder.write("s.ini", "[G_Sensor]\r\nZ_Value= 0.70 ;\r\n");
    DeviceSettings s = panelValues();
    // Z_Value 0.70 matches level 3's Z threshold, and every other field takes the keyless-file
    // value, not the panel's.
    ASSERT_TRUE(loadDeviceSettings(path, s));
    DeviceSettings expected = missingValues();
    expected.sensitivityLevel = 3;
    EXPECT_EQ(s, expected);
}

TEST(DeviceSettingsFile, WithoutAFileOnlyTheRecorderValuesAreReset) {
    test::TempFolder folder;
    DeviceSettings s = panelValues();
    // A missing file makes the load return false and resets the recorder fields, while level,
    // zone, vehicle number and driver name keep the panel's values.
    EXPECT_FALSE(loadDeviceSettings(folder.root() / "none.ini", s));
    DeviceSettings expected;
    expected.sensitivityLevel = 1;
    expected.timeZoneIndex = 3;
    expected.vehicleNumber = "9999";
    expected.driverName = "OLD";
    EXPECT_EQ(s, expected);
}

TEST(DeviceSettingsFile, SavingIntoAnEmptyFileWritesAllKeysInOrder) {
    test::TempFolder folder;
    const auto path = folder.write("s.ini", "");
    DeviceSettings s = panelValues();
    s.sensitivityLevel = 3;
    s.timeZoneIndex = 7;
    s.vehicleNumber = "1234";
    s.driverName = "AB;CD";
    // An empty file receives every section in one fixed order, with CRLF endings and values
    // written as " v ;". Level 3 gives 0.52, 0.61 and 0.70, and zone index 7 becomes UTC offset
    // -5, consistent with index = offset + 12. The driver name is written verbatim, semicolon
    // included.
    ASSERT_EQ(saveDeviceSettings(path, s), DeviceSaveResult::Saved);
    EXPECT_EQ(test::readText(path), "[G_Sensor]\r\nX_Value= 0.52 ;\r\nY_Value= 0.61 ;\r\n"
                                    "Z_Value= 0.70 ;\r\n[WorldClock]\r\nUTC_Time= -5 ;\r\n"
                                    "[Camera]\r\nRearCamUsed= 1 ;\r\n"
                                    "[Warning]\r\nWarningMentUse= 0 ;\r\n"
                                    "[UserData]\r\nCarNumber= 1234 ;\r\nUserName= AB;CD ;\r\n"
                                    "[FPS]\r\n1CH_FPS= 0 ;\r\n2CH_FPS= 2 ;\r\n"
                                    "[BITRATE]\r\n1CH_BitRate= 1 ;\r\n2CH_BitRate= 0 ;\r\n"
                                    "[Mirror]\r\n1CH_Horizontal= 0 ;\r\n1CH_Vertical= 0 ;\r\n"
                                    "2CH_Horizontal= 0 ;\r\n2CH_Vertical= 1 ;\r\n"
                                    "[Setting]\r\nAuto_Parking= 0 ;\r\nAuto_Gain= 0 ;\r\n"
                                    "Metering= 0 ;\r\nBrightness= 7 ;\r\nContrast= 0 ;\r\n");

    // Everything comes back, except the driver name, which ends at its ';'.
    DeviceSettings back;
    ASSERT_TRUE(loadDeviceSettings(path, back));
    // Text values end at the first blank or semicolon, so "AB;CD" reads back as "AB".
    s.driverName = "AB";
    EXPECT_EQ(back, s);
}

TEST(DeviceSettingsFile, EveryValueSurvivesARoundTrip) {
    test::TempFolder folder;
    const auto path = folder.write("s.ini", "");
    DeviceSettings s;
    // Level 5 and zone index 0 are the lowest thresholds and UTC offset -12, and the other fields
    // take non-default values up to their upper limits, so any field the save drops or the load
    // misreads breaks the equality below.
    s.sensitivityLevel = 5;
    s.timeZoneIndex = 0;
    s.vehicleNumber = "0042";
    s.driverName = "Kim_Z";
    s.warningMentUse = 0;
    s.frontHorizontal = s.frontVertical = s.rearHorizontal = s.rearVertical = 1;
    s.frontFps = 1;
    s.rearFps = 0;
    s.frontBitRate = s.rearBitRate = 0;
    s.rearCamUsed = 1;
    s.autoParking = 3;
    s.autoGain = 4;
    s.metering = 2;
    s.brightness = 9;
    s.contrast = 8;
    ASSERT_EQ(saveDeviceSettings(path, s), DeviceSaveResult::Saved);
    DeviceSettings back;
    ASSERT_TRUE(loadDeviceSettings(path, back));
    EXPECT_EQ(back, s);
}

// A named file text plus the edits it makes to missingValues(). The name labels the generated
// test, and PrintTo shows only that name on failure.
struct ReadBackCase {
    const char* name;
    const char* file;
    void (*expect)(DeviceSettings&); // changes to missingValues()
    friend void PrintTo(const ReadBackCase& c, std::ostream* out) { *out << c.name; }
};

class DeviceReadBack : public testing::TestWithParam<ReadBackCase> {};

TEST_P(DeviceReadBack, GivesTheViewersValue) {
    test::TempFolder folder;
    const auto path = folder.write("s.ini", GetParam().file);
    DeviceSettings s = panelValues();
    // The file exists, so every field it does not validly supply falls back to missingValues(); an
    // empty expect therefore means the value was rejected.
    ASSERT_TRUE(loadDeviceSettings(path, s));
    // Z_Value selects the level whose Z threshold it matches. 1.10 and 3.00 clamp to level 0,
    // while 0.49 and "0,90" (parsed as 0) fall below level 5's 0.50 and leave the panel's level 1.
    // Values made only of blanks and semicolons count as absent.
    DeviceSettings expected = missingValues();
    GetParam().expect(expected);
    EXPECT_EQ(s, expected);
}

// FPS accepts 0 and 1 but not 7 or -1, and a key counts only in its own section. The rear bitrate
// rejects 2, and negative brightness fails. WarningMentUse keeps its default for any nonzero
// number but takes 0 from text without digits. RearCamUsed and the mirror flags reject 2 and -1.
// Zones load as offset + 12 without clamping, so 20 gives 32, and an offset too large for int32
// gives INT32_MAX.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceReadBack,
    testing::Values(
        ReadBackCase{"NoKeys", "; nothing\r\n", [](DeviceSettings&) {}},
        ReadBackCase{"FpsOutOfRange", "[FPS]\r\n1CH_FPS= 7 ;\r\n2CH_FPS= -1 ;\r\n",
                     [](DeviceSettings&) {}},
        ReadBackCase{"FpsInRange", "[FPS]\r\n1CH_FPS= 0 ;\r\n2CH_FPS= 1 ;\r\n",
                     [](DeviceSettings& s) { s.frontFps = 0, s.rearFps = 1; }},
        ReadBackCase{"FpsNotInBitRate", "[BITRATE]\r\n1CH_FPS= 0 ;\r\n", [](DeviceSettings&) {}},
        ReadBackCase{"BitRates", "[BITRATE]\r\n1CH_BitRate= 0 ;\r\n2CH_BitRate= 2 ;\r\n",
                     [](DeviceSettings& s) { s.frontBitRate = 0; }},
        ReadBackCase{"BrightnessNegative", "[Setting]\r\nBrightness= -1 ;\r\n",
                     [](DeviceSettings&) {}},
        ReadBackCase{"SettingLimits",
                     "[Setting]\r\nAuto_Parking= 3 ;\r\nAuto_Gain= 4 ;\r\nMetering= 3 ;\r\n"
                     "Brightness= 9 ;\r\nContrast= 9 ;\r\n",
                     [](DeviceSettings& s) {
                         // These are the largest accepted values; the next case raises each by
                         // one, and Contrast to 258, and every one of them is rejected.
                         s.autoParking = 3, s.autoGain = 4, s.metering = 3, s.brightness = 9,
                         s.contrast = 9;
                     }},
        ReadBackCase{"SettingBeyondLimits",
                     "[Setting]\r\nAuto_Parking= 4 ;\r\nAuto_Gain= 5 ;\r\nMetering= 4 ;\r\n"
                     "Brightness= 10 ;\r\nContrast= 258 ;\r\n",
                     [](DeviceSettings&) {}},
        ReadBackCase{"TrailingTextIgnored", "[Setting]\r\nContrast= 7abc ;\r\n",
                     [](DeviceSettings& s) { s.contrast = 7; }},
        ReadBackCase{"WarningAnyNumberButZero", "[Warning]\r\nWarningMentUse= 5 ;\r\n",
                     [](DeviceSettings&) {}},
        ReadBackCase{"WarningZero", "[Warning]\r\nWarningMentUse= 0 ;\r\n",
                     [](DeviceSettings& s) { s.warningMentUse = 0; }},
        ReadBackCase{"WarningWithoutDigitsIsZero", "[Warning]\r\nWarningMentUse= off ;\r\n",
                     [](DeviceSettings& s) { s.warningMentUse = 0; }},
        ReadBackCase{"RearCamera", "[Camera]\r\nRearCamUsed= 2 ;\r\n", [](DeviceSettings&) {}},
        ReadBackCase{"Mirrors",
                     "[Mirror]\r\n1CH_Horizontal= 1 ;\r\n1CH_Vertical= 2 ;\r\n"
                     "2CH_Horizontal= -1 ;\r\n2CH_Vertical= 1 ;\r\n",
                     [](DeviceSettings& s) { s.frontHorizontal = 1, s.rearVertical = 1; }},
        ReadBackCase{"ZoneWest", "[WorldClock]\r\nUTC_Time= -5 ;\r\n",
                     [](DeviceSettings& s) { s.timeZoneIndex = 7; }},
        ReadBackCase{"ZoneOutOfRangeKept", "[WorldClock]\r\nUTC_Time= 20 ;\r\n",
                     [](DeviceSettings& s) { s.timeZoneIndex = 32; }},
        ReadBackCase{"ZoneSaturates", "[WorldClock]\r\nUTC_Time= 99999999999 ;\r\n",
                     [](DeviceSettings& s) { s.timeZoneIndex = INT32_MAX; }},
        ReadBackCase{"SmallZKeepsTheLevel", "[G_Sensor]\r\nZ_Value= 0.49 ;\r\n",
                     [](DeviceSettings& s) { s.sensitivityLevel = 1; }},
        ReadBackCase{"LargeZClampedToZero", "[G_Sensor]\r\nZ_Value= 1.10 ;\r\n",
                     [](DeviceSettings& s) { s.sensitivityLevel = 0; }},
        ReadBackCase{"VeryLargeZClampedToZero", "[G_Sensor]\r\nZ_Value= 3.00 ;\r\n",
                     [](DeviceSettings& s) { s.sensitivityLevel = 0; }},
        ReadBackCase{"ZWithComma", "[G_Sensor]\r\nZ_Value= 0,90 ;\r\n",
                     [](DeviceSettings& s) { s.sensitivityLevel = 1; }},
        ReadBackCase{"OnlyDelimitersAreMissing",
                     "[G_Sensor]\r\nZ_Value= ;\r\n[WorldClock]\r\nUTC_Time= ; ;\r\n"
                     "[FPS]\r\n1CH_FPS= ;\r\n[Warning]\r\nWarningMentUse=;\r\n"
                     "[UserData]\r\nCarNumber= ;\r\nUserName=  \r\n",
                     [](DeviceSettings&) {}},
        ReadBackCase{"TextsEndAtABlank",
                     "[UserData]\r\nCarNumber=12 34 ;\r\nUserName= Hong Gil ;\r\n",
                     [](DeviceSettings& s) { s.vehicleNumber = "12", s.driverName = "Hong"; }},
        ReadBackCase{"NamesIgnoreCase", "[setting]\r\nBRIGHTNESS= 4 ;\r\n",
                     [](DeviceSettings& s) { s.brightness = 4; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceSettingsFile, ValuePieces) {
    // valuePiece skips leading blanks and semicolons and returns the text up to the next one. A
    // tab is not a delimiter, and a value with nothing else gives nullopt, which a load treats as
    // a missing key.
    EXPECT_EQ(valuePiece(" 0.70 ;"), "0.70");
    EXPECT_EQ(valuePiece(";;AB;CD ;"), "AB");
    EXPECT_EQ(valuePiece("\t5 ;"), "\t5");
    EXPECT_EQ(valuePiece(" ; ;"), std::nullopt);
    EXPECT_EQ(valuePiece(""), std::nullopt);
}

TEST(DeviceSettingsFile, NumbersParseLikeAtoiAndAtof) {
    // parseIntValue skips a leading tab, takes a sign only when it touches the digits, stops at
    // the first other character, gives 0 without digits and saturates at the int32 limits.
    const std::pair<const char*, int32_t> ints[] = {{"12", 12},
                                                    {"-1", -1},
                                                    {"+7", 7},
                                                    {"7abc", 7},
                                                    {"abc", 0},
                                                    {"", 0},
                                                    {"\t5", 5},
                                                    {"1.9", 1},
                                                    {"- 3", 0},
                                                    {"99999999999", INT32_MAX},
                                                    {"-99999999999", INT32_MIN}};
    for (const auto& [text, value] : ints) {
        EXPECT_EQ(parseIntValue(text), value) << text;
    }

    // parseRealValue reads a sign, digits and a dot, with no exponent, so "1e3" gives 1, and a
    // comma ends the number, so "0,7" gives 0.
    const std::pair<const char*, double> reals[] = {
        {"0.70", 0.7}, {"-0.5", -0.5}, {".5", 0.5}, {"5.", 5},  {"+0.25x", 0.25},
        {"1e3", 1},    {"0,7", 0},     {".", 0},    {"abc", 0}, {"\t1.5", 1.5}};
    for (const auto& [text, value] : reals) {
        EXPECT_EQ(parseRealValue(text), value) << text;
    }
}

TEST(DeviceSettingsFile, SavingWithoutTheFileCreatesNothing) {
    test::TempFolder folder;
    const DeviceSettings s;
    // Saving needs the file to exist already: a missing folder or a folder without the file yields
    // NoFile, and entries() shows that nothing beyond the test's own folder was created.
    EXPECT_EQ(saveDeviceSettings(folder.root() / "Setup" / "ruredozi_setup.ini", s),
              DeviceSaveResult::NoFile);
    std::filesystem::create_directory(folder.root() / "Empty");
    EXPECT_EQ(saveDeviceSettings(folder.root() / "Empty" / "ruredozi_setup.ini", s),
              DeviceSaveResult::NoFile);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"Empty"});
}

TEST(DeviceSettingsFile, SavingKeepsEverythingElseByteForByte) {
    const std::string before = "; written by the recorder\r\n"
                               "[g_sensor]\r\nx_value=0.6\r\nY_Value = 0.70 ;\r\n"
                               "Sense_Mode= 3 ;\r\nz_VALUE= 0.80 ;\r\n\r\n"
                               "[Vendor]\r\nModel= K2 ;\r\n"
                               "[UserData]\r\nCarNumber= 1234 ;\r\n"
                               "[worldclock]\r\nutc_time= 9 ;\r\n";
    test::TempFolder folder;
    const auto path = folder.write("Setup/ruredozi_setup.ini", before);
    DeviceSettings s;
    s.sensitivityLevel = 0;
    s.timeZoneIndex = 12;
    s.vehicleNumber = "77";
    s.driverName = "LEE";
    ASSERT_EQ(saveDeviceSettings(path, s), DeviceSaveResult::Saved);
    // Existing keys are rewritten in place whatever their case: the key text up to '=' is kept and
    // the value becomes " v ;". Unknown keys, the Vendor section, comments and blank lines stay.
    // Missing keys follow the last key of their existing section, and missing sections are
    // appended. Level 0 writes 0.75, 0.88 and 1.00, and zone index 12 writes offset 0.
    EXPECT_EQ(test::readText(path),
              "; written by the recorder\r\n"
              "[g_sensor]\r\nx_value= 0.75 ;\r\nY_Value = 0.88 ;\r\n"
              "Sense_Mode= 3 ;\r\nz_VALUE= 1.00 ;\r\n\r\n"
              "[Vendor]\r\nModel= K2 ;\r\n"
              "[UserData]\r\nCarNumber= 77 ;\r\nUserName= LEE ;\r\n"
              "[worldclock]\r\nutc_time= 0 ;\r\n"
              "[Camera]\r\nRearCamUsed= 0 ;\r\n[Warning]\r\nWarningMentUse= 1 ;\r\n"
              "[FPS]\r\n1CH_FPS= 2 ;\r\n2CH_FPS= 2 ;\r\n"
              "[BITRATE]\r\n1CH_BitRate= 1 ;\r\n2CH_BitRate= 1 ;\r\n"
              "[Mirror]\r\n1CH_Horizontal= 0 ;\r\n1CH_Vertical= 0 ;\r\n"
              "2CH_Horizontal= 0 ;\r\n2CH_Vertical= 0 ;\r\n"
              "[Setting]\r\nAuto_Parking= 0 ;\r\nAuto_Gain= 0 ;\r\n"
              "Metering= 0 ;\r\nBrightness= 0 ;\r\nContrast= 0 ;\r\n");
}

// Files as other tools write them: a byte-order mark before the first section,
// CR-only line endings, a CR inside a value. A load, a save and a second load
// give the same values, and the file keeps its shape.
TEST(DeviceSettingsFile, FilesFromOtherEditorsSurviveASave) {
    // Each case pairs a file written in another style with the level and driver name a load must
    // give.
    struct Case {
        const char* name;
        std::string file;
        int32_t level;
        const char* driver;
        const char* startOfSaved; // the saved file begins with this
        const char* ending;       // every line of the saved file ends with this
    };
    // X_Value lands right after Z_Value under the single G_Sensor section, keeping the byte-order
    // mark and the file's own ending. The levels follow Z: 0.50 gives 5, 0.70 gives 3 and 0.60
    // gives 4. A lone CR inside the name survives because only blanks and semicolons end a text
    // value.
    const Case cases[] = {
        {"ByteOrderMark",
         "\xEF\xBB\xBF[G_Sensor]\r\nZ_Value= 0.50 ;\r\n[UserData]\r\nUserName= KIM ;\r\n", 5, "KIM",
         "\xEF\xBB\xBF[G_Sensor]\r\nZ_Value= 0.50 ;\r\nX_Value= 0.38 ;\r\n", "\r\n"},
        {"CrOnly", "[G_Sensor]\rZ_Value= 0.70 ;\r[UserData]\rUserName= KIM ;\r", 3, "KIM",
         "[G_Sensor]\rZ_Value= 0.70 ;\rX_Value= 0.52 ;\r", "\r"},
        {"CrInsideTheDriverName", "[G_Sensor]\nZ_Value= 0.60 ;\n[UserData]\nUserName= A\rB ;\n", 4,
         "A\rB", "[G_Sensor]\nZ_Value= 0.60 ;\nX_Value= 0.45 ;\n", "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const auto path = folder.write("Setup/ruredozi_setup.ini", c.file);
        DeviceSettings loaded;
        ASSERT_TRUE(loadDeviceSettings(path, loaded));
        EXPECT_EQ(loaded.sensitivityLevel, c.level);
        EXPECT_EQ(loaded.driverName, c.driver);

        ASSERT_EQ(saveDeviceSettings(path, loaded), DeviceSaveResult::Saved);
        const std::string saved = test::readText(path);
        EXPECT_TRUE(saved.starts_with(c.startOfSaved)) << saved;
        // find and rfind agree only when "G_Sensor" occurs once, so the byte-order mark did not
        // make the save add a second section.
        EXPECT_EQ(saved.find("G_Sensor"), saved.rfind("G_Sensor")) << "one section";
        EXPECT_TRUE(saved.ends_with(std::string("Contrast= 0 ;") + c.ending)) << saved;

        DeviceSettings again;
        ASSERT_TRUE(loadDeviceSettings(path, again));
        EXPECT_EQ(again, loaded);
        // Saving the reloaded values must reproduce the first save byte for byte, so repeated
        // round trips do not change the file.
        ASSERT_EQ(saveDeviceSettings(path, again), DeviceSaveResult::Saved);
        EXPECT_EQ(test::readText(path), saved);
    }
}

TEST(DeviceSettingsFile, AFailedWriteLeavesTheOldFileAndIsReported) {
    const std::string before = "[G_Sensor]\r\nZ_Value= 0.70 ;\r\n";
    test::TempFolder folder;
    const auto path = folder.write("Setup/ruredozi_setup.ini", before);
    DeviceSaveResult result;
    {
        // The disk fills up while the new file is being written.
        test::FileSizeLimit limit(before.size() + 10);
        result = saveDeviceSettings(path, DeviceSettings{});
    }
    EXPECT_EQ(result, DeviceSaveResult::WriteFailed);
    // The save reports WriteFailed, the old bytes are unchanged and no other entry is left beside
    // the file.
    EXPECT_EQ(test::readText(path), before);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"Setup", "Setup/ruredozi_setup.ini"}));
}

// level and index are what the caller passes in; the expected pair is what readStartupSettings
// leaves in them.
struct StartupCase {
    const char* name;
    const char* file; // nullptr: no file
    int32_t level, index;
    int32_t expectedLevel, expectedIndex;
    friend void PrintTo(const StartupCase& c, std::ostream* out) { *out << c.name; }
};

class StartupRead : public testing::TestWithParam<StartupCase> {};

TEST_P(StartupRead, TakesLevelAndZone) {
    const StartupCase& c = GetParam();
    test::TempFolder folder;
    // Without file text the path names a file that is never written, so the read sees no file.
    const auto path = c.file ? folder.write("s.ini", c.file) : folder.root() / "none.ini";
    int32_t level = c.level, index = c.index;
    readStartupSettings(path, level, index);
    EXPECT_EQ(level, c.expectedLevel);
    EXPECT_EQ(index, c.expectedIndex);
}

// Unlike a load, a startup read clamps the level to 0..5 and the index to 0..25, even without a
// file (9 and 40 become 5 and 25). A file without the keys gives 2 and 21, offset -12 gives index
// 0, and a Z below 0.50 keeps the caller's level.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupRead,
    testing::Values(
        StartupCase{"NoFileKeepsButClamps", nullptr, 9, 40, 5, 25},
        StartupCase{"NoFileNegativeLevel", nullptr, -3, -1, 0, 0},
        StartupCase{"NoKeys", "[G_Sensor]\r\n", 4, 3, 2, 21},
        StartupCase{"Both", "[G_Sensor]\r\nZ_Value= 0.50 ;\r\n[WorldClock]\r\nUTC_Time= -12 ;\r\n",
                    0, 3, 5, 0},
        StartupCase{"SmallZKeepsTheLevel", "[G_Sensor]\r\nZ_Value= 0.40 ;\r\n", 4, 3, 4, 21},
        StartupCase{"LargeZClamped", "[G_Sensor]\r\nZ_Value= 1.20 ;\r\n", 4, 3, 0, 21},
        StartupCase{"ZoneClampedHigh", "[WorldClock]\r\nUTC_Time= 20 ;\r\n", 1, 3, 2, 25},
        StartupCase{"ZoneClampedLow", "[WorldClock]\r\nUTC_Time= -13 ;\r\n", 1, 3, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceSettingsFile, SettingsFilePaths) {
    // deviceSettingsPath joins folder and file name whether or not the folder ends in a slash.
    EXPECT_EQ(deviceSettingsPath("/media/card/Setup/"), "/media/card/Setup/ruredozi_setup.ini");
    EXPECT_EQ(deviceSettingsPath("/media/card/Setup"), "/media/card/Setup/ruredozi_setup.ini");

    // startupSettingsPath resolves a relative event folder against the current directory,
    // normalises "..", and takes the longest mount point containing it at a path boundary. So
    // "/media/card 2" wins over "/media/card", while "/media/cardx" matches neither and gives "/".
    // An empty event folder uses the current directory instead.
    const MountTable mounts({"/media/card", "/media/card 2"});
    const struct {
        const char* eventFolder;
        const char* currentDir;
        const char* expected;
    } cases[] = {
        {"/media/card/EventMovie/", "/home/u", "/media/card/Setup/ruredozi_setup.ini"},
        {"/media/card 2/EventMovie", "/media/card", "/media/card 2/Setup/ruredozi_setup.ini"},
        {"/media/cardx/EventMovie/", "/media/card", "/Setup/ruredozi_setup.ini"},
        {"", "/media/card/Movie", "/media/card/Setup/ruredozi_setup.ini"},
        {"", "/home/u", "/Setup/ruredozi_setup.ini"},
        {"EventMovie/", "/media/card", "/media/card/Setup/ruredozi_setup.ini"},
        {"../card/EventMovie/", "/media/card 2", "/media/card/Setup/ruredozi_setup.ini"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(startupSettingsPath(mounts, c.eventFolder, c.currentDir), c.expected)
            << c.eventFolder << " from " << c.currentDir;
    }

    // The one-argument overload uses the system's mount table and the process's current directory;
    // the expected path appends the file's relative path directly to mountPointOf's result.
    const std::string here = std::filesystem::current_path().string();
    EXPECT_EQ(startupSettingsPath(""),
              MountTable::fromSystem().mountPointOf(here) + "Setup/ruredozi_setup.ini");
}

} // namespace
} // namespace kv
