/*
 * Locates the recorder's settings file on the card and converts between its INI values and
 * DeviceSettings, with IniFile doing the line-level reading and rewriting. Each value is read like
 * atoi or atof from the first blank- or ';'-separated piece of a key's text. The sensitivity level
 * is derived from the Z threshold and the zone index from UTC_Time hours plus 12; saving writes
 * the inverse of both. loadDeviceSettings resets the recorder's values to their defaults before
 * reading, saveDeviceSettings only edits a file that already exists and could be read, and
 * readStartupSettings reads just the level and zone and limits both.
 */
#include "config/DeviceSettingsFile.h"

#include "config/IniFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

namespace kv {

namespace {

namespace fs = std::filesystem;

// Clamps to the int32_t range before converting, because converting an out-of-range double to an
// integer is undefined; 3e9 gives 2147483647.
int32_t saturate32(double value) {
    constexpr double low = std::numeric_limits<int32_t>::min();
    constexpr double high = std::numeric_limits<int32_t>::max();
    return value <= low    ? std::numeric_limits<int32_t>::min()
           : value >= high ? std::numeric_limits<int32_t>::max()
                           : int32_t(value);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// atoi and atof skip leading white space before the sign.
std::string_view skipSpace(std::string_view text) {
    // '\t' through '\r' are tab, line feed, vertical tab, form feed and carriage return, the same
    // set isspace has in the C locale.
    while (!text.empty() &&
           (text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r'))) {
        text.remove_prefix(1);
    }
    return text;
}

// Removes and returns a leading sign: -1 for '-', 1 otherwise.
int takeSign(std::string_view& text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        const int sign = text.front() == '-' ? -1 : 1;
        text.remove_prefix(1);
        return sign;
    }
    return 1;
}

// The error_code overload keeps an unreachable path from throwing; it gives false, as do a missing
// path and a directory.
bool fileExists(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// The level that a Z threshold stands for, or none when it is too small to
// name one (a t of 4 or less).
std::optional<int32_t> levelFromZ(double z) {
    // Truncating z * 10 maps Z 0.80 to t = 8 and level 2, and Z 0.50 to level 5; Z 0.40 gives t =
    // 4 and no level, so callers keep their previous one. Z 1.10 gives -1, which callers clamp.
    const double t = std::trunc(z * 10);
    if (t > 4) {
        return saturate32(10 - t);
    }
    return std::nullopt;
}

// The zone index for a UTC_Time value: hours plus 12.
int32_t indexFromUtc(int32_t hours) {
    // Goes through double so that hours near the int32_t limits saturate instead of overflowing;
    // UTC_Time -3 gives index 9.
    return saturate32(double(hours) + 12);
}

// One key's value piece, or nothing when the key is absent or has no piece.
std::optional<std::string> piece(const IniFile& ini, std::string_view section,
                                 std::string_view key) {
    // IniFile::value gives an empty string for a missing section or key, which valuePiece turns
    // into nothing, so absent and blank values are treated alike.
    const std::string text = ini.value(section, key);
    const auto found = valuePiece(text);
    return found ? std::optional<std::string>(*found) : std::nullopt;
}

// A small number: kept when within first..last, else `otherwise`; absent gives `missing`.
template <typename T>
T ranged(const IniFile& ini, std::string_view section, std::string_view key, int32_t first,
         int32_t last, T otherwise, T missing) {
    const auto text = piece(ini, section, key);
    if (!text) {
        return missing;
    }
    // Text without digits parses as 0 and is therefore kept whenever 0 is in range. WarningMentUse
    // uses 0..0 with 1 otherwise, so only an explicit 0 stays 0.
    const int32_t value = parseIntValue(*text);
    return value >= first && value <= last ? T(value) : otherwise;
}

} // namespace

std::string deviceSettingsPath(std::string_view settingsFolder) {
    std::string path(settingsFolder);
    // An empty folder becomes "/", so the result is then the file name at the root.
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path + std::string(kDeviceSettingsFileName);
}

std::string settingsFolderOf(const MountTable& mounts, std::string_view path,
                             std::string_view currentDir) {
    fs::path full(path);
    // Normalising lexically resolves "." and ".." as text, without touching the file system,
    // before the mount lookup picks the file system holding the path.
    if (full.is_relative()) {
        full = fs::path(currentDir) / full;
    }
    return mounts.mountPointOf(full.lexically_normal().string()) + "Setup/";
}

std::string startupSettingsPath(const MountTable& mounts, std::string_view eventFolder,
                                std::string_view currentDir) {
    const std::string_view card = eventFolder.empty() ? currentDir : eventFolder;
    return deviceSettingsPath(settingsFolderOf(mounts, card, currentDir));
}

std::string startupSettingsPath(std::string_view eventFolder) {
    std::error_code error;
    // On failure the error stays in `error` and the empty path that current_path returns is used
    // as the current directory.
    const std::string currentDir = fs::current_path(error).string();
    return startupSettingsPath(MountTable::fromSystem(), eventFolder, currentDir);
}

std::string fixedValueText(double value) {
    char buffer[64];
    // Two fixed decimals with to_chars, which ignores the locale: 0.6 becomes "0.60" and then "
    // 0.60 ;".
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2).ptr;
    return textValueText(std::string_view(buffer, std::size_t(end - buffer)));
}

std::string intValueText(int64_t value) {
    return textValueText(std::to_string(value));
}

std::string textValueText(std::string_view text) {
    std::string value(" ");
    value += text;
    value += " ;";
    return value;
}

GThresholds gThresholds(int32_t level) {
    // Kept in this order of operations: the printed values depend on it.
    const double step = (10.0 - level) / 10;
    return {step * 6 * 0.125, step * 7 * 0.125, step};
}

std::optional<std::string_view> valuePiece(std::string_view text) {
    // " 0.80 ;" gives "0.80": leading blanks and semicolons are skipped and the piece ends at the
    // next one; tabs are not separators.
    const std::size_t first = text.find_first_not_of(" ;");
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    text.remove_prefix(first);
    return text.substr(0, text.find_first_of(" ;"));
}

int32_t parseIntValue(std::string_view piece) {
    piece = skipSpace(piece);
    const int sign = takeSign(piece);
    int64_t value = 0;
    for (std::size_t i = 0; i < piece.size() && isDigit(piece[i]); ++i) {
        // Capping at 2^32 keeps the int64_t from overflowing on long digit runs while still
        // exceeding every int32_t, so saturate32 yields the limit: "-99999999999" gives
        // -2147483648.
        value = std::min<int64_t>(value * 10 + (piece[i] - '0'), int64_t(1) << 32);
    }
    return saturate32(double(sign * value));
}

double parseRealValue(std::string_view piece) {
    piece = skipSpace(piece);
    const int sign = takeSign(piece);
    std::size_t length = 0;
    std::size_t digits = 0;
    // Only the span of digits, an optional '.', and more digits is handed to from_chars, so
    // "12.5e3" reads 12.5; a piece with no digit at all, such as ".", gives 0.
    for (; length < piece.size() && isDigit(piece[length]); ++length, ++digits) {
    }
    if (length < piece.size() && piece[length] == '.') {
        for (++length; length < piece.size() && isDigit(piece[length]); ++length, ++digits) {
        }
    }
    if (digits == 0) {
        return 0;
    }
    double value = 0;
    const auto result =
        std::from_chars(piece.data(), piece.data() + length, value, std::chars_format::fixed);
    // The sign was already taken off, so an out-of-range report becomes the largest double, which
    // then gets the sign.
    if (result.ec == std::errc::result_out_of_range) {
        value = std::numeric_limits<double>::max();
    }
    return sign * value;
}

bool loadDeviceSettings(const fs::path& path, DeviceSettings& settings) {
    // Only the level, zone and the two texts carry over from the incoming settings; a
    // default-constructed DeviceSettings supplies every recorder value, so those are reset even
    // when the file is missing.
    DeviceSettings loaded;
    loaded.sensitivityLevel = settings.sensitivityLevel;
    loaded.timeZoneIndex = settings.timeZoneIndex;
    loaded.vehicleNumber = std::move(settings.vehicleNumber);
    loaded.driverName = std::move(settings.driverName);
    settings = std::move(loaded);
    if (!fileExists(path)) {
        return false;
    }

    // An existing file that cannot be read gives an empty IniFile: level 2, zone 21, empty texts
    // and default values, with true returned.
    const IniFile ini = IniFile::readOrEmpty(path);
    if (const auto z = piece(ini, "G_Sensor", "Z_Value")) {
        // A Z of 1.10 or more names no level the slider can show.
        settings.sensitivityLevel =
            std::clamp(levelFromZ(parseRealValue(*z)).value_or(settings.sensitivityLevel), 0, 5);
    } else {
        // No Z_Value at all gives level 2, while a Z too small to name a level keeps the previous
        // one.
        settings.sensitivityLevel = 2;
    }
    const auto utc = piece(ini, "WorldClock", "UTC_Time");
    // A missing UTC_Time gives 21, which saving writes back as 21 - 12 = 9.
    settings.timeZoneIndex = utc ? indexFromUtc(parseIntValue(*utc)) : 21;
    settings.vehicleNumber = piece(ini, "UserData", "CarNumber").value_or("");
    settings.driverName = piece(ini, "UserData", "UserName").value_or("");

    // Each call passes the valid range, the value for out-of-range text and the value for a
    // missing key; here both fallbacks equal the struct's defaults.
    settings.frontFps = ranged<int8_t>(ini, "FPS", "1CH_FPS", 0, 2, 2, 2);
    settings.frontBitRate = ranged<int8_t>(ini, "BITRATE", "1CH_BitRate", 0, 1, 1, 1);
    settings.rearFps = ranged<int8_t>(ini, "FPS", "2CH_FPS", 0, 2, 2, 2);
    settings.rearBitRate = ranged<int8_t>(ini, "BITRATE", "2CH_BitRate", 0, 1, 1, 1);
    settings.rearCamUsed = ranged<int8_t>(ini, "Camera", "RearCamUsed", 0, 1, 0, 0);
    settings.warningMentUse = ranged<uint8_t>(ini, "Warning", "WarningMentUse", 0, 0, 1, 1);
    settings.frontHorizontal = ranged<uint8_t>(ini, "Mirror", "1CH_Horizontal", 1, 1, 0, 0);
    settings.frontVertical = ranged<uint8_t>(ini, "Mirror", "1CH_Vertical", 1, 1, 0, 0);
    settings.rearHorizontal = ranged<uint8_t>(ini, "Mirror", "2CH_Horizontal", 1, 1, 0, 0);
    settings.rearVertical = ranged<uint8_t>(ini, "Mirror", "2CH_Vertical", 1, 1, 0, 0);
    settings.autoParking = ranged<int8_t>(ini, "Setting", "Auto_Parking", 0, 3, 0, 0);
    settings.autoGain = ranged<int8_t>(ini, "Setting", "Auto_Gain", 0, 4, 0, 0);
    settings.metering = ranged<int8_t>(ini, "Setting", "Metering", 0, 3, 0, 0);
    settings.brightness = ranged<int8_t>(ini, "Setting", "Brightness", 0, 9, 0, 0);
    settings.contrast = ranged<int8_t>(ini, "Setting", "Contrast", 0, 9, 0, 0);
    return true;
}

DeviceSaveResult saveDeviceSettings(const fs::path& path, const DeviceSettings& settings) {
    // Saving never creates the file, so a folder without one stays without.
    if (!fileExists(path)) {
        return DeviceSaveResult::NoFile;
    }
    // Rewriting a file we could not read would lose its other lines.
    std::optional<IniFile> ini = IniFile::read(path);
    if (!ini) {
        return DeviceSaveResult::WriteFailed;
    }
    const GThresholds g = gThresholds(settings.sensitivityLevel);
    // The int64_t parameter takes the int8_t and uint8_t fields by promotion and the UTC offset
    // without overflow.
    const auto number = [&](std::string_view section, std::string_view key, int64_t value) {
        ini->setValue(section, key, intValueText(value));
    };
    ini->setValue("G_Sensor", "X_Value", fixedValueText(g.x));
    ini->setValue("G_Sensor", "Y_Value", fixedValueText(g.y));
    ini->setValue("G_Sensor", "Z_Value", fixedValueText(g.z));
    // The inverse of indexFromUtc: index 21 is written as " 9 ;".
    number("WorldClock", "UTC_Time", int64_t(settings.timeZoneIndex) - 12);
    number("Camera", "RearCamUsed", settings.rearCamUsed);
    number("Warning", "WarningMentUse", settings.warningMentUse);
    ini->setValue("UserData", "CarNumber", textValueText(settings.vehicleNumber));
    ini->setValue("UserData", "UserName", textValueText(settings.driverName));
    number("FPS", "1CH_FPS", settings.frontFps);
    number("FPS", "2CH_FPS", settings.rearFps);
    number("BITRATE", "1CH_BitRate", settings.frontBitRate);
    number("BITRATE", "2CH_BitRate", settings.rearBitRate);
    number("Mirror", "1CH_Horizontal", settings.frontHorizontal);
    number("Mirror", "1CH_Vertical", settings.frontVertical);
    number("Mirror", "2CH_Horizontal", settings.rearHorizontal);
    number("Mirror", "2CH_Vertical", settings.rearVertical);
    number("Setting", "Auto_Parking", settings.autoParking);
    number("Setting", "Auto_Gain", settings.autoGain);
    number("Setting", "Metering", settings.metering);
    number("Setting", "Brightness", settings.brightness);
    number("Setting", "Contrast", settings.contrast);
    // Every key is set in memory first and the whole text is written in one call, so the result
    // covers all keys together.
    return ini->write(path) ? DeviceSaveResult::Saved : DeviceSaveResult::WriteFailed;
}

void readStartupSettings(const fs::path& path, int32_t& level, int32_t& index) {
    if (fileExists(path)) {
        const IniFile ini = IniFile::readOrEmpty(path);
        const auto z = piece(ini, "G_Sensor", "Z_Value");
        // A Z too small to name a level keeps the incoming level, and a missing Z gives 2.
        level = z ? levelFromZ(parseRealValue(*z)).value_or(level) : 2;
        const auto utc = piece(ini, "WorldClock", "UTC_Time");
        index = utc ? indexFromUtc(parseIntValue(*utc)) : 21;
    }
    // The limits apply with or without a file, so out-of-range values from the caller or the file
    // are pulled in: UTC_Time 20 gives index 32, then 25.
    level = std::clamp(level, 0, 5);
    index = std::clamp(index, 0, 25);
}

} // namespace kv
