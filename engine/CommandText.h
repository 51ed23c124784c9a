// Texts of the player module's commands and the number conversions they need.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

// value with two decimals ("12.50", "-5.00"), whatever the process's numeric locale.
std::string fixed2(float value);
// word, a blank, value with two decimals, then suffix: ("seek", 12.5f, " 2") -> "seek 12.50 2".
std::string valueCommand(const char* word, float value, const char* suffix = "");
// mvox_loadfile "front" "rear" with every backslash of the paths replaced by
// '/'. A double quote inside a path goes out as \" (the only backslashes
// left in the text), so the command carries any path of any length; the text
// for paths without a double quote is unchanged. False without a front file.
bool buildLoadCommand(const char* frontFile, const char* rearFile, std::string& command);

// value truncated toward zero; NaN gives 0 and values beyond int32 saturate.
int32_t truncateToInt32(float value);
int32_t saturatingAdd(int32_t a, int32_t b);

} // namespace kv
