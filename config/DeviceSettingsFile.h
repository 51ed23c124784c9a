// The recorder's own settings file, "ruredozi_setup.ini" in the folder
// "Setup/" at the root of its card: where it lives, what its keys mean and how
// the viewer reads and rewrites it.
#pragma once

#include "recordings/MountTable.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// The values the settings file carries, as the device page edits them. The
// recorder's values start at the defaults that a missing file or key gives.
struct DeviceSettings {
    int32_t sensitivityLevel = 0; // 0 (least sensitive) ... 5
    int32_t timeZoneIndex = 0;    // 0 ... 25: UTC offset in hours plus 12
    std::string vehicleNumber;    // the vehicle-number field's text
    std::string driverName;       // the driver-name field's text

    uint8_t warningMentUse = 1; // 0, 1: the recorder speaks warnings
    // Mirror flags, 0 or 1: front (1CH) and rear (2CH), left-right and up-down.
    uint8_t frontHorizontal = 0;
    uint8_t frontVertical = 0;
    uint8_t rearHorizontal = 0;
    uint8_t rearVertical = 0;
    int8_t frontFps = 2;     // 0 Low, 1 Mid, 2 High
    int8_t rearFps = 2;      // 0 Low, 1 Mid, 2 High
    int8_t frontBitRate = 1; // 0 Low, 1 High
    int8_t rearBitRate = 1;  // 0 Low, 1 High
    int8_t rearCamUsed = 0;  // 0 front only ("1CH"), 1 both ("2CH")
    int8_t autoParking = 0;  // OFF, 5, 10, 15 minutes
    int8_t autoGain = 0;     // 2X, 4X, 8X, 16X, 32X
    int8_t metering = 0;     // FULL, C 1/2, C 1/4, L 3/4
    int8_t brightness = 0;   // 0 ... 9
    int8_t contrast = 0;     // 0 ... 9

    bool operator==(const DeviceSettings&) const = default;
};

inline constexpr std::string_view kDeviceSettingsFileName = "ruredozi_setup.ini";

// The settings file in a settings folder (a "/" is added when the folder lacks one).
std::string deviceSettingsPath(std::string_view settingsFolder);
// The settings folder of the card holding `path`: its drive root (the mount
// point of the file system holding it, with a trailing "/") followed by
// "Setup/". A relative `path` is taken relative to `currentDir`.
std::string settingsFolderOf(const MountTable& mounts, std::string_view path,
                             std::string_view currentDir);
// The file read at start-up: the one on the card of the remembered event
// folder, or with no event folder the one on the card of `currentDir`.
std::string startupSettingsPath(const MountTable& mounts, std::string_view eventFolder,
                                std::string_view currentDir);
// The same with the system's mount table and the process's current directory.
std::string startupSettingsPath(std::string_view eventFolder);

// The value texts as the recorder writes them: " 0.80 ;", " 9 ;", " 1234 ;".
std::string fixedValueText(double value);
std::string intValueText(int64_t value);
std::string textValueText(std::string_view text);
// The G-sensor thresholds written for a sensitivity level, X, Y and Z in g.
struct GThresholds {
    double x, y, z;
};
GThresholds gThresholds(int32_t level);

// The first piece of a value text, split at blanks and ';'; nothing when the
// text holds only those (or nothing at all).
std::optional<std::string_view> valuePiece(std::string_view text);
// Leading numbers of a piece like atoi / atof, independent of the locale: an
// optional sign and digits (for reals also a decimal point and digits); 0
// without digits. Integers saturate at the 32-bit limits.
int32_t parseIntValue(std::string_view piece);
double parseRealValue(std::string_view piece);

// Fills `settings` from the file at `path`: the recorder's values start at
// their defaults; when there is no file they stay so and the level, zone and
// the two texts keep what they had. Returns whether the file was there.
bool loadDeviceSettings(const std::filesystem::path& path, DeviceSettings& settings);

enum class DeviceSaveResult {
    Saved,       // all keys written
    NoFile,      // no settings file at the path: nothing written or created
    WriteFailed, // the file could not be replaced; it is as it was
};
// Writes all keys of `settings` into the existing file at `path` in one
// replacement, keeping every other line of the file.
DeviceSaveResult saveDeviceSettings(const std::filesystem::path& path,
                                    const DeviceSettings& settings);

// The start-up read of the G-sensor level and the zone index: with no file
// both keep their values. The level always ends within 0..5, the index
// within 0..25.
void readStartupSettings(const std::filesystem::path& path, int32_t& level, int32_t& index);

} // namespace kv
