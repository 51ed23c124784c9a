// The rules of the device page of the settings panel, without any window:
// what a click, a drag or a wheel notch at a point of the page does to the
// recorder's settings and the viewer's own values, the slider's level scale,
// the time-zone texts, the choice rows and the driver-name check.
#pragma once

#include "config/DeviceSettingsFile.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// A click area from (left, top) up to, not including, (right, bottom).
struct PageRect {
    int left, top, right, bottom;
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

namespace devicepage {

constexpr int kWidth = 596;
constexpr int kHeight = 570;

// The sensitivity slider: positions 0 ... kSliderMax pixels, kSliderStep per level.
constexpr int kSliderMax = 212;
constexpr double kSliderStep = 42.4;
constexpr int kSliderGrabOffset = 37; // position = x - this
constexpr PageRect kSliderArea{26, 84, 271, 104};

constexpr PageRect kPasswordBox{21, 219, 46, 244};
constexpr PageRect kZoneDropButton{251, 150, 276, 175};
constexpr PageRect kZoneListUp{251, 175, 276, 200};
constexpr PageRect kZoneListDown{251, 344, 276, 369};
constexpr PageRect kZoneThumbTrack{255, 202, 273, 342};
// Clicks on the open list choose a zone; the wheel pages it.
constexpr PageRect kZoneListArea{21, 149, 251, 824};
constexpr PageRect kZoneWheelArea{21, 149, 276, 824};
constexpr int kZoneCount = 26;
constexpr int kZonesPerPage = 13;
constexpr int kZoneRowTop = 176;   // first row of the open list, for clicks
constexpr int kZoneRowHeight = 15; // rows are drawn from y = 171 every 15 pixels
constexpr int kThumbTopFirst = 202;
constexpr int kThumbTopLast = 272;
constexpr int kThumbHeight = 70;

// The zone text of an index, " GMT - 12:00" ... " GMT + 13:00"; the index is
// limited to 0 ... 25 first.
std::string zoneText(int index);

// Slider position <-> sensitivity level.
int levelFromPosition(int position);
int positionFromLevel(int level);

// The values a choice row steps through.
enum class Choice {
    FrontFps,
    FrontBitRate,
    RearFps,
    RearBitRate,
    RearCamUsed,
    AutoParking,
    AutoGain,
    Metering,
    Brightness,
    Contrast,
    SpeedUnit,
};
struct ChoiceRow {
    Choice choice;
    const char* label; // nullptr: the row has a group label instead
    int labelX, labelY;
    int valueX, valueY;
    PageRect left, right;
    int count; // number of choices
};
// In the order clicks are tested: the first row hit wins.
const std::array<ChoiceRow, 11>& choiceRows();
// The text shown for choice `value` of a row (UTF-8).
std::string choiceText(Choice choice, int value);

// The five check boxes of the recorder's switches, 25 x 25 at x = 319.
enum class Switch { WarningMent, FrontHorizontal, FrontVertical, RearHorizontal, RearVertical };
struct SwitchRow {
    Switch which;
    int y;
    const char* label;
};
const std::array<SwitchRow, 5>& switchRows();
constexpr int kSwitchX = 319;
constexpr int kSwitchLabelX = 351;
constexpr int kCheckSize = 25;

// What the driver-name field may hold.
enum class NameCheck { Accepted, TooLong, BadCharacter };
NameCheck checkDriverName(std::string_view text);
constexpr std::size_t kDriverNameMaxLength = 15;
constexpr std::size_t kVehicleNumberMaxLength = 4;

} // namespace devicepage

// The values the device page edits and the state of its controls.
struct DevicePageModel {
    DeviceSettings device; // level and zone index, both texts, the recorder's values
    int32_t speedUnit = 0;
    int32_t passwordUse = 0;
    std::string password; // four digits

    int sliderPosition = 0;
    bool listOpen = false;
    int listPage = 0;
    int thumbTop = devicepage::kThumbTopFirst;
    bool dragging = false;

    // What a press of the left button did.
    enum class Click {
        None,          // nothing hit, nothing changed
        SliderDrag,    // slider moved, dragging started
        PasswordOn,    // password use switched on: ask for the password
        PasswordOff,   // switched off
        ListToggled,   // zone list opened or closed
        ListPaged,     // list page changed by the arrows
        ThumbDrag,     // thumb dragging started
        ZoneChosen,    // a zone chosen, list closed
        SwitchFlipped, // a check box flipped
        ChoiceStepped, // a choice row stepped
        ListClosed,    // a click elsewhere closed the list
    };
    Click press(int x, int y);
    // A mouse move while the button is held; true when something moved.
    bool drag(int x, int y, int previousY);
    void release();
    // One wheel step (+1 up, -1 down) with the pointer at (x, y); true when
    // something changed.
    bool wheel(int steps, int x, int y);

    // Level from the slider, zone index limited to 0 ... 25.
    void settle();
    void setLevel(int level);

    int choiceValue(devicepage::Choice choice) const;
    void setChoiceValue(devicepage::Choice choice, int value);
    bool switchOn(devicepage::Switch which) const;
    void flipSwitch(devicepage::Switch which);

    // The password popup's answer: a confirmed number, or a failure.
    // Returns true when the user is to be told that the entries differed.
    bool passwordAnswer(uintptr_t number, intptr_t confirmed);

    void resetControls();

private:
    void showListPage(int page);
};

} // namespace kv
