// The device page's rules: clicks, drags and the wheel at page coordinates,
// the level scale, the zone texts and the driver-name check.
#include "config/DevicePageModel.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using devicepage::Choice;
using Click = DevicePageModel::Click;

// Index 12 is GMT 00:00 and each step is one hour, so 7 gives -05:00 and 21 gives +09:00. Indexes
// above 25 or below 0 are clamped to the ends, +13:00 and -12:00.
TEST(DevicePageModel, ZoneTexts) {
    EXPECT_EQ(devicepage::zoneText(0), " GMT - 12:00");
    EXPECT_EQ(devicepage::zoneText(7), " GMT - 05:00");
    EXPECT_EQ(devicepage::zoneText(12), " GMT - 00:00");
    EXPECT_EQ(devicepage::zoneText(13), " GMT + 01:00");
    EXPECT_EQ(devicepage::zoneText(21), " GMT + 09:00");
    EXPECT_EQ(devicepage::zoneText(25), " GMT + 13:00");
    EXPECT_EQ(devicepage::zoneText(32), " GMT + 13:00");
    EXPECT_EQ(devicepage::zoneText(-4), " GMT - 12:00");
}

TEST(DevicePageModel, LevelsSitAtTheirPositions) {
    // These positions equal level * 212 / 5 with the fraction dropped (level 4 gives 169.6, so
    // 169). The boundary between levels 0 and 1 lies between 21 and 22, around half of the
    // 42.4-pixel step.
    const int positions[] = {0, 42, 84, 127, 169, 212};
    for (int level = 0; level <= 5; ++level) {
        EXPECT_EQ(devicepage::positionFromLevel(level), positions[level]);
        EXPECT_EQ(devicepage::levelFromPosition(positions[level]), level);
    }
    EXPECT_EQ(devicepage::levelFromPosition(21), 0);
    EXPECT_EQ(devicepage::levelFromPosition(22), 1);
}

// `before` is set first. `after` is the value expected once the click at (x, y) lands on one of
// the choice's arrows.
struct ArrowCase {
    const char* name;
    Choice choice;
    int before;
    int x, y; // the click
    int after;
    // Gives gtest the case name to print in failure messages.
    friend void PrintTo(const ArrowCase& c, std::ostream* out) { *out << c.name; }
};
class Arrows : public testing::TestWithParam<ArrowCase> {};

// A click must step the choice by one and wrap at either end, and the new value must still have a
// display text.
TEST_P(Arrows, StepAndWrapAround) {
    const ArrowCase& c = GetParam();
    DevicePageModel model;
    model.setChoiceValue(c.choice, c.before);
    EXPECT_EQ(model.press(c.x, c.y), Click::ChoiceStepped);
    EXPECT_EQ(model.choiceValue(c.choice), c.after);
    EXPECT_EQ(devicepage::choiceText(c.choice, model.choiceValue(c.choice)).empty(), false);
}

// The wrap cases give each range: brightness and contrast 0 to 9, auto gain 0 to 4, metering 0 to
// 3, front fps and speed unit 0 to 2, rear bit rate 0 to 1. Clicks such as (543, 474) test the
// edge of an arrow's area.
INSTANTIATE_TEST_SUITE_P(
    Table, Arrows,
    testing::Values(ArrowCase{"BrightnessLeftWraps", Choice::Brightness, 0, 320, 460, 9},
                    ArrowCase{"BrightnessRightFarEdge", Choice::Brightness, 3, 543, 474, 4},
                    ArrowCase{"AutoGainRightWraps", Choice::AutoGain, 4, 121, 456, 0},
                    ArrowCase{"AutoGainLeft", Choice::AutoGain, 2, 45, 474, 1},
                    ArrowCase{"FrontFpsLeftWraps", Choice::FrontFps, 0, 330, 85, 2},
                    ArrowCase{"RearBitRateRightWraps", Choice::RearBitRate, 1, 430, 180, 0},
                    ArrowCase{"ModeRight", Choice::RearCamUsed, 0, 430, 225, 1},
                    ArrowCase{"MeteringLeftWraps", Choice::Metering, 0, 30, 490, 3},
                    ArrowCase{"ContrastRightWraps", Choice::Contrast, 9, 500, 490, 0},
                    ArrowCase{"SpeedUnitRight", Choice::SpeedUnit, 2, 260, 400, 0},
                    // The speed unit's right area runs under the auto parking
                    // left arrow; the arrow wins.
                    ArrowCase{"OverlapGoesToAutoParking", Choice::AutoParking, 0, 330, 400, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// At (330, 400) only the auto parking arrow steps. From 375 on, the click belongs to the speed
// unit, and one left step has left auto parking at 3.
TEST(DevicePageModel, OverlapLeavesTheSpeedUnit) {
    DevicePageModel model;
    model.speedUnit = 1;
    model.press(330, 400);
    EXPECT_EQ(model.speedUnit, 1);
    model.press(375, 400); // right of the parking arrow: the speed unit's own
    EXPECT_EQ(model.speedUnit, 2);
    EXPECT_EQ(model.device.autoParking, 3);
}

// Over the slider at y 90, each step up adds 42 and stops at 212 without snapping to the level
// marks (126, not 127). The single step down from 212 ends at 169, level 4's mark.
TEST(DevicePageModel, WheelStepsTheSliderAndPagesTheList) {
    DevicePageModel model;
    std::vector<int> up;
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(model.wheel(1, 100, 90));
        up.push_back(model.sliderPosition);
    }
    EXPECT_EQ(up, (std::vector<int>{42, 84, 126, 168, 210, 212, 212}));
    EXPECT_EQ(model.device.sensitivityLevel, 5);
    model.wheel(-1, 100, 90);
    EXPECT_EQ(model.sliderPosition, 169);
    EXPECT_FALSE(model.wheel(1, 100, 120)); // outside the slider
    EXPECT_EQ(model.sliderPosition, 169);

    EXPECT_FALSE(model.wheel(-1, 100, 300)); // list closed
    model.press(260, 160);
    ASSERT_TRUE(model.listOpen);
    // The list takes the wheel only while open. A step down pages forward and moves the thumb from
    // 202 to 272, and a step up goes back.
    EXPECT_TRUE(model.wheel(-1, 100, 700));
    EXPECT_EQ(model.listPage, 1);
    EXPECT_EQ(model.thumbTop, 272);
    EXPECT_TRUE(model.wheel(1, 270, 300));
    EXPECT_EQ(model.listPage, 0);
    EXPECT_EQ(model.thumbTop, 202);
}

TEST(DevicePageModel, SliderDrag) {
    DevicePageModel model;
    // Pressing on the slider starts a drag at the current position, 0, without moving it.
    EXPECT_EQ(model.press(30, 90), Click::SliderDrag);
    EXPECT_EQ(model.sliderPosition, 0);
    EXPECT_TRUE(model.drag(600, 300, 90)); // far beyond the right end
    EXPECT_EQ(model.sliderPosition, 212);
    EXPECT_EQ(model.device.sensitivityLevel, 5);
    // The position follows the pointer's x minus 37, the slider's left end. 164 - 37 = 127 is
    // level 3's mark.
    model.drag(37 + 127, 90, 300);
    EXPECT_EQ(model.device.sensitivityLevel, 3);
    model.release();
    // After release, drag returns false and changes nothing.
    EXPECT_FALSE(model.drag(37, 90, 90));
    EXPECT_EQ(model.device.sensitivityLevel, 3);
}

// Rows are 15 pixels tall from y 176. On page 0, y 176 + 75 + 3 is row 5, so index 5. On page 1,
// row 12 gives index 25, so page 1 starts at index 13.
TEST(DevicePageModel, ZoneList) {
    DevicePageModel model;
    model.device.timeZoneIndex = 21;
    EXPECT_EQ(model.press(100, 200), Click::None); // closed list: nothing
    EXPECT_EQ(model.press(260, 160), Click::ListToggled);
    EXPECT_EQ(model.press(100, 176 + 15 * 5 + 3), Click::ZoneChosen);
    EXPECT_EQ(model.device.timeZoneIndex, 5);
    EXPECT_FALSE(model.listOpen);

    model.press(260, 160);
    // A press in the bar's column below the thumb pages forward.
    EXPECT_EQ(model.press(260, 350), Click::ListPaged);
    EXPECT_EQ(model.listPage, 1);
    EXPECT_EQ(model.press(100, 176 + 15 * 12), Click::ZoneChosen);
    EXPECT_EQ(model.device.timeZoneIndex, 25);

    // Below the rows nothing is chosen; the click closes the list.
    model.press(260, 160);
    EXPECT_EQ(model.press(100, 420), Click::ListClosed);
    EXPECT_EQ(model.device.timeZoneIndex, 25);
    EXPECT_FALSE(model.listOpen);
    // An arrow below the open list still acts.
    model.press(260, 160);
    EXPECT_EQ(model.press(30, 460), Click::ChoiceStepped);
    EXPECT_EQ(model.device.timeZoneIndex, 25);
}

// The thumb moves by the pointer's travel and is held within 202 to 272. The page flips between
// 232 and 242, and release snaps the thumb to its page's position, 202 for page 0.
TEST(DevicePageModel, ThumbDragPagesTheList) {
    DevicePageModel model;
    model.press(260, 160);
    EXPECT_EQ(model.press(264, 210), Click::ThumbDrag);
    EXPECT_EQ(model.listPage, 0);
    model.drag(264, 250, 210);
    EXPECT_EQ(model.thumbTop, 242);
    EXPECT_EQ(model.listPage, 1);
    model.drag(264, 900, 250);
    EXPECT_EQ(model.thumbTop, 272);
    model.drag(264, 230, 270); // back up by 40: 232, still page 0
    EXPECT_EQ(model.thumbTop, 232);
    EXPECT_EQ(model.listPage, 0);
    model.release();
    EXPECT_EQ(model.thumbTop, 202);
    EXPECT_FALSE(model.dragging);
}

TEST(DevicePageModel, SwitchesAndPasswordBox) {
    DevicePageModel model;
    EXPECT_EQ(model.press(320, 245), Click::SwitchFlipped);
    EXPECT_EQ(model.device.warningMentUse, 0);
    EXPECT_EQ(model.press(343, 384), Click::SwitchFlipped);
    EXPECT_EQ(model.device.rearVertical, 1);
    // (343, 384) is still on the switch and one pixel further is not, so x 343 is the box's last
    // column.
    EXPECT_EQ(model.press(344, 384), Click::None); // just outside the box

    EXPECT_EQ(model.press(22, 220), Click::PasswordOn);
    // With a second argument of 1, the number is stored as four digits (12 becomes "0012") and use
    // stays on. With 0 use turns off, and true comes back only for a wrong confirmation, not for a
    // cancel.
    EXPECT_FALSE(model.passwordAnswer(12, 1));
    EXPECT_EQ(model.password, "0012");
    EXPECT_EQ(model.passwordUse, 1);
    EXPECT_FALSE(model.passwordAnswer(9876, 1));
    EXPECT_EQ(model.password, "9876");
    EXPECT_TRUE(model.passwordAnswer(1, 0)); // mistyped confirmation: tell the user
    EXPECT_EQ(model.passwordUse, 0);
    model.press(22, 220);
    EXPECT_FALSE(model.passwordAnswer(0, 0)); // cancelled: silently off
    EXPECT_EQ(model.passwordUse, 0);
    model.press(22, 220);
    // The first press turns the password on again, and the second turns it off.
    EXPECT_EQ(model.press(22, 220), Click::PasswordOff);
}

TEST(DevicePageModel, DriverNameCheck) {
    using devicepage::NameCheck;
    // Up to 15 letters, digits or underscores are accepted, including none, and 16 are too long.
    // Hyphen, space, '{' and non-ASCII bytes are bad characters.
    const std::pair<const char*, NameCheck> cases[] = {
        {"", NameCheck::Accepted},
        {"AB_12", NameCheck::Accepted},
        {"0z", NameCheck::Accepted},
        {"123456789012345", NameCheck::Accepted},
        {"1234567890123456", NameCheck::TooLong},
        {"AB-12", NameCheck::BadCharacter},
        {"A B", NameCheck::BadCharacter},
        {"x{", NameCheck::BadCharacter},
        {"\xc3\xa9", NameCheck::BadCharacter},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(devicepage::checkDriverName(text), expected) << text;
    }
}

} // namespace
} // namespace kv
