/*
 * Generates a card with the card generator, then reads its settings file back through the
 * device-settings loader and the startup reader, expecting the generator's values. Saving those
 * same values again must reproduce the file byte for byte.
 */
#include "config/DeviceSettingsFile.h"
#include "tests/config/TempFolder.h"
#include "tools/cardgen/CardGenerator.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(CardSettings, TheGeneratedCardsFileReadsAndRewritesUnchanged) {
    test::TempFolder folder;
    cardgen::CardOptions options;
    options.outDir = folder.root() / "card";
    options.normalCount = 1;
    options.seconds = 1;
    options.fps = 2;
    const cardgen::Card card = cardgen::generateCard(options);
    const auto path = card.root / "Setup" / "ruredozi_setup.ini";
    // The original bytes are kept before loading so the final comparison can check the rewrite
    // against them.
    const std::string before = test::readText(path);

    DeviceSettings s;
    ASSERT_TRUE(loadDeviceSettings(path, s));
    DeviceSettings expected;
    expected.sensitivityLevel = 2;
    expected.timeZoneIndex = 21;
    expected.vehicleNumber = "1234";
    expected.driverName = "DRIVER";
    expected.rearCamUsed = 1;
    expected.brightness = 5;
    expected.contrast = 5;
    EXPECT_EQ(s, expected);

    int32_t level = 0, index = 0;
    // Only the sensitivity level and the time-zone index come back, through the two out
    // parameters.
    readStartupSettings(path, level, index);
    EXPECT_EQ(level, 2);
    EXPECT_EQ(index, 21);

    // The recorder's own layout is what we write: saving the same values changes no byte.
    ASSERT_EQ(saveDeviceSettings(path, s), DeviceSaveResult::Saved);
    EXPECT_EQ(test::readText(path), before);
}

} // namespace
} // namespace kv
