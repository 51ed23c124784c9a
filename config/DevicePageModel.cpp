/*
 * Holds the device settings page's state and turns pointer input into setting changes. The
 * devicepage helpers format zone and choice texts, convert between slider positions and
 * sensitivity levels, list the choice-arrow and switch rows with their click areas, and check a
 * driver name. press() tests the page areas in a fixed order and either changes a setting at once
 * or sets dragging. Later drag() calls use dragging to move the slider or the zone list's thumb
 * until release(). The zone list shows one of two pages, held in listPage, with thumbTop following
 * it.
 */
#include "config/DevicePageModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kv {

namespace devicepage {

std::string zoneText(int index) {
    // The index is clamped first, then 12 is subtracted. Index 21 gives " GMT + 09:00", index 3
    // gives " GMT - 09:00", and index 12 shows zero with a minus sign.
    const int offset = std::clamp(index, 0, kZoneCount - 1) - 12;
    char text[32];
    std::snprintf(text, sizeof text, " GMT %c %02d:00", offset > 0 ? '+' : '-', std::abs(offset));
    return text;
}

// Adding 0.5 before truncating rounds the non-negative quotient to the nearest level.
int levelFromPosition(int position) {
    return int(position / kSliderStep + 0.5);
}

int positionFromLevel(int level) {
    return int(level * kSliderStep);
}

// press() tests the entries in this order. The last field is how many values the choice cycles
// through, matching its text list in choiceText: 4 for Auto Parking and 10 for levels 0 to 9. The
// speed unit row has no label.
const std::array<ChoiceRow, 11>& choiceRows() {
    // Arrows are 25 x 19 images at the left-top corner of their click areas;
    // the right areas of the lower rows take in the space beside the arrow.
    static const std::array<ChoiceRow, 11> rows{{
        {Choice::FrontFps, "FPS ", 451, 75, 362, 75, {319, 79, 344, 98}, {419, 79, 444, 98}, 3},
        {Choice::FrontBitRate,
         "Bitrate",
         451,
         98,
         362,
         98,
         {319, 102, 344, 121},
         {419, 102, 444, 121},
         2},
        {Choice::RearFps,
         "FPS ",
         451,
         145,
         362,
         145,
         {319, 149, 344, 168},
         {419, 149, 444, 168},
         3},
        {Choice::RearBitRate,
         "Bitrate",
         451,
         168,
         362,
         168,
         {319, 172, 344, 191},
         {419, 172, 444, 191},
         2},
        {Choice::RearCamUsed,
         "Mode",
         451,
         215,
         362,
         215,
         {319, 219, 344, 238},
         {419, 219, 444, 238},
         2},
        {Choice::AutoParking,
         "Auto Parking",
         451,
         389,
         362,
         389,
         {319, 393, 344, 412},
         {419, 393, 444, 412},
         4},
        {Choice::AutoGain,
         "Auto Gain",
         153,
         452,
         58,
         452,
         {21, 456, 46, 475},
         {121, 456, 246, 475},
         5},
        {Choice::Metering,
         "Metering",
         153,
         481,
         58,
         481,
         {21, 485, 46, 499},
         {121, 485, 246, 499},
         4},
        {Choice::Brightness,
         "Brightness",
         451,
         452,
         356,
         452,
         {319, 456, 344, 475},
         {419, 456, 544, 475},
         10},
        {Choice::Contrast,
         "Contrast",
         451,
         481,
         356,
         481,
         {319, 485, 344, 504},
         {419, 485, 544, 504},
         10},
        {Choice::SpeedUnit, nullptr, 0, 0, 188, 389, {151, 393, 176, 412}, {251, 393, 376, 412}, 3},
    }};
    // Built once, on the first call.
    return rows;
}

std::string choiceText(Choice choice, int value) {
    static const char* const rates[] = {"Low", "Mid", "High"};
    static const char* const bitRates[] = {"Low", "High"};
    static const char* const modes[] = {"1CH", "2CH"};
    static const char* const parking[] = {"OFF", "5min", "10min", "15min"};
    static const char* const gains[] = {"2X", "4X", "8X", "16X", "32X"};
    static const char* const metering[] = {"FULL", "C \u00bd", "C \u00bc", "L \u00be"};
    static const char* const units[] = {"Km/h", "Mile", "Knot"};
    const auto pick = [value](const auto& list) -> std::string {
        const int n = int(std::size(list));
        // A value outside its list gives an empty string rather than reading past the array.
        return value >= 0 && value < n ? list[value] : "";
    };
    switch (choice) {
    case Choice::FrontFps:
    case Choice::RearFps:
        return pick(rates);
    case Choice::FrontBitRate:
    case Choice::RearBitRate:
        return pick(bitRates);
    case Choice::RearCamUsed:
        return pick(modes);
    case Choice::AutoParking:
        return pick(parking);
    case Choice::AutoGain:
        return pick(gains);
    case Choice::Metering:
        return pick(metering);
    case Choice::Brightness:
    case Choice::Contrast:
        // Brightness and contrast show a number, so 3 gives "3 Lv".
        return value >= 0 && value <= 9 ? std::to_string(value) + " Lv" : "";
    case Choice::SpeedUnit:
        return pick(units);
    }
    return "";
}

// Only the check box's top edge varies per row; its left edge is kSwitchX and its size kCheckSize,
// as press() builds it.
const std::array<SwitchRow, 5>& switchRows() {
    static const std::array<SwitchRow, 5> rows{{
        {Switch::WarningMent, 244, "Warning Ment Use"},
        {Switch::FrontHorizontal, 273, "Front Left/Right Mirror"},
        {Switch::FrontVertical, 302, "Front Up/Down Mirror"},
        {Switch::RearHorizontal, 331, "Rear Left/Right Mirror"},
        {Switch::RearVertical, 360, "Rear Up/Down Mirror"},
    }};
    return rows;
}

// Counts characters, not bytes, and checks the length before the characters, so an overlong name
// reports TooLong even when it also holds bad bytes. Every byte must lie between '0' and 'z', so
// spaces and every byte of a multi-byte character are refused. "Kim" is accepted and "Kim Lee" is
// BadCharacter.
NameCheck checkDriverName(std::string_view text) {
    std::size_t characters = 0;
    bool bad = false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        characters += (byte & 0xC0) != 0x80; // UTF-8 continuation bytes join their character
        bad = bad || byte < '0' || byte > 'z';
    }
    if (characters > kDriverNameMaxLength) {
        return NameCheck::TooLong;
    }
    return bad ? NameCheck::BadCharacter : NameCheck::Accepted;
}

} // namespace devicepage

using namespace devicepage;

// Clamps to 0..5 and moves the slider to match.
void DevicePageModel::setLevel(int level) {
    device.sensitivityLevel = std::clamp(level, 0, 5);
    sliderPosition = positionFromLevel(device.sensitivityLevel);
}

// Makes the level agree with the slider and puts the zone index back in range.
void DevicePageModel::settle() {
    device.sensitivityLevel = levelFromPosition(sliderPosition);
    device.timeZoneIndex = std::clamp(device.timeZoneIndex, 0, kZoneCount - 1);
}

// Any page other than 0 puts the thumb at its last position.
void DevicePageModel::showListPage(int page) {
    listPage = page;
    thumbTop = page == 0 ? kThumbTopFirst : kThumbTopLast;
}

void DevicePageModel::resetControls() {
    listOpen = false;
    showListPage(0);
    dragging = false;
}

// The speed unit is held on the model, not in the device settings.
int DevicePageModel::choiceValue(Choice choice) const {
    switch (choice) {
    case Choice::FrontFps:
        return device.frontFps;
    case Choice::FrontBitRate:
        return device.frontBitRate;
    case Choice::RearFps:
        return device.rearFps;
    case Choice::RearBitRate:
        return device.rearBitRate;
    case Choice::RearCamUsed:
        return device.rearCamUsed;
    case Choice::AutoParking:
        return device.autoParking;
    case Choice::AutoGain:
        return device.autoGain;
    case Choice::Metering:
        return device.metering;
    case Choice::Brightness:
        return device.brightness;
    case Choice::Contrast:
        return device.contrast;
    case Choice::SpeedUnit:
        return speedUnit;
    }
    return 0;
}

void DevicePageModel::setChoiceValue(Choice choice, int value) {
    // Device fields are narrowed to int8_t; press() only passes values from 0 to the row's count
    // minus 1.
    const auto small = int8_t(value);
    switch (choice) {
    case Choice::FrontFps:
        device.frontFps = small;
        break;
    case Choice::FrontBitRate:
        device.frontBitRate = small;
        break;
    case Choice::RearFps:
        device.rearFps = small;
        break;
    case Choice::RearBitRate:
        device.rearBitRate = small;
        break;
    case Choice::RearCamUsed:
        device.rearCamUsed = small;
        break;
    case Choice::AutoParking:
        device.autoParking = small;
        break;
    case Choice::AutoGain:
        device.autoGain = small;
        break;
    case Choice::Metering:
        device.metering = small;
        break;
    case Choice::Brightness:
        device.brightness = small;
        break;
    case Choice::Contrast:
        device.contrast = small;
        break;
    case Choice::SpeedUnit:
        speedUnit = value;
        break;
    }
}

namespace {
uint8_t* switchField(DeviceSettings& device, Switch which) {
    switch (which) {
    case Switch::WarningMent:
        return &device.warningMentUse;
    case Switch::FrontHorizontal:
        return &device.frontHorizontal;
    case Switch::FrontVertical:
        return &device.frontVertical;
    case Switch::RearHorizontal:
        return &device.rearHorizontal;
    case Switch::RearVertical:
        return &device.rearVertical;
    }
    // Reached only for a value outside the enum.
    return &device.warningMentUse;
}
} // namespace

bool DevicePageModel::switchOn(Switch which) const {
    // The const_cast only lets the shared lookup be reused; the flag is just read.
    return *switchField(const_cast<DeviceSettings&>(device), which) != 0;
}

void DevicePageModel::flipSwitch(Switch which) {
    uint8_t& flag = *switchField(device, which);
    // Any non-zero flag becomes 0.
    flag = flag ? 0 : 1;
}

// The order of the tests decides which area wins where they overlap: slider, password box, list
// button, the open list's parts, switches, then choice arrows. A click on none of these closes an
// open list.
DevicePageModel::Click DevicePageModel::press(int x, int y) {
    if (kSliderArea.contains(x, y)) {
        dragging = true;
        // Subtracting the grab offset maps the pointer's x to a slider position within
        // 0..kSliderMax.
        sliderPosition = std::clamp(x - kSliderGrabOffset, 0, kSliderMax);
        device.sensitivityLevel = levelFromPosition(sliderPosition);
        return Click::SliderDrag;
    }
    if (kPasswordBox.contains(x, y)) {
        passwordUse = passwordUse ? 0 : 1;
        return passwordUse ? Click::PasswordOn : Click::PasswordOff;
    }
    if (kZoneDropButton.contains(x, y)) {
        listOpen = !listOpen;
        return Click::ListToggled;
    }
    if (listOpen) {
        if (kZoneListUp.contains(x, y)) {
            showListPage(0);
            return Click::ListPaged;
        }
        if (kZoneListDown.contains(x, y)) {
            showListPage(1);
            return Click::ListPaged;
        }
        if (kZoneThumbTrack.contains(x, y)) {
            dragging = true;
            // A press less than one thumb height below kThumbTopFirst shows page 0, and anything
            // lower shows page 1.
            showListPage(std::min((y - kThumbTopFirst) / kThumbHeight, 1));
            return Click::ThumbDrag;
        }
        // Below the last row the list shows nothing to choose.
        const bool onRows = y < kZoneRowTop + kZonesPerPage * kZoneRowHeight;
        if (kZoneListArea.contains(x, y) && onRows) {
            // The row within the page plus the rows of earlier pages: the fourth row on page 1 is
            // index 3 + kZonesPerPage.
            device.timeZoneIndex = (y - kZoneRowTop) / kZoneRowHeight + kZonesPerPage * listPage;
            device.timeZoneIndex = std::clamp(device.timeZoneIndex, 0, kZoneCount - 1);
            listOpen = false;
            return Click::ZoneChosen;
        }
    }
    for (const SwitchRow& row : switchRows()) {
        if (PageRect{kSwitchX, row.y, kSwitchX + kCheckSize, row.y + kCheckSize}.contains(x, y)) {
            flipSwitch(row.which);
            return Click::SwitchFlipped;
        }
    }
    for (const ChoiceRow& row : choiceRows()) {
        const bool left = row.left.contains(x, y);
        if (left || row.right.contains(x, y)) {
            const int value = choiceValue(row.choice);
            const int last = row.count - 1;
            // Steps wrap around. With 4 parking values, left from 0 gives 3 and right from 3 gives
            // 0, and a stored value out of range lands at one end.
            setChoiceValue(row.choice, left ? (value <= 0 ? last : value - 1)
                                            : (value >= last ? 0 : value + 1));
            return Click::ChoiceStepped;
        }
    }
    if (listOpen) {
        listOpen = false;
        return Click::ListClosed;
    }
    return Click::None;
}

// Does nothing unless press() started a drag, and returns whether it did.
bool DevicePageModel::drag(int x, int y, int previousY) {
    if (!dragging) {
        return false;
    }
    if (listOpen) {
        // The thumb moves by the pointer's vertical movement. Page 1 shows once the thumb is at
        // least half its height below its first position.
        thumbTop = std::clamp(thumbTop + (y - previousY), kThumbTopFirst, kThumbTopLast);
        listPage = std::min((thumbTop - kThumbTopFirst) / (kThumbHeight / 2), 1);
    } else {
        sliderPosition = std::clamp(x - kSliderGrabOffset, 0, kSliderMax);
        device.sensitivityLevel = levelFromPosition(sliderPosition);
    }
    return true;
}

void DevicePageModel::release() {
    if (dragging && listOpen) {
        // Snaps the thumb back to the top or bottom for the page it was dropped on.
        showListPage(listPage);
    }
    dragging = false;
}

bool DevicePageModel::wheel(int steps, int x, int y) {
    if (steps == 0) {
        return false;
    }
    if (listOpen && kZoneWheelArea.contains(x, y)) {
        // Positive steps show page 0 and negative steps page 1.
        showListPage(steps > 0 ? 0 : 1);
        return true;
    }
    if (kSliderArea.contains(x, y)) {
        // Moves one step whatever the count, toward higher positions when steps is positive; int()
        // truncates before clamping.
        const double moved = sliderPosition + (steps > 0 ? kSliderStep : -kSliderStep);
        sliderPosition = std::clamp(int(moved), 0, kSliderMax);
        device.sensitivityLevel = levelFromPosition(sliderPosition);
        return true;
    }
    return false;
}

// On confirmation the password becomes the number's last four decimal digits, zero-padded: 42
// gives "0042" and 12345 gives "2345". Otherwise password use is switched off and the result tells
// whether the number was non-zero.
bool DevicePageModel::passwordAnswer(uintptr_t number, intptr_t confirmed) {
    if (confirmed) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%d%d%d%d", int(number / 1000 % 10),
                      int(number / 100 % 10), int(number / 10 % 10), int(number % 10));
        password = digits;
        return false;
    }
    passwordUse = 0;
    return number != 0;
}

} // namespace kv
