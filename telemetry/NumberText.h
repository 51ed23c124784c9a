// Locale-independent reading and writing of the numbers in telemetry texts.
#pragma once

#include <string>
#include <string_view>

namespace kv {

// The leading number of `text` the way strtod reads it (white space, sign,
// digits, fraction, exponent, "inf", "nan"); 0 when there is none.
double leadingDouble(std::string_view text);
// The leading integer of `text` the way atoi reads it; 0 when there is none
// or it does not fit.
int leadingInt(std::string_view text);
// `value` like printf's "%.<decimals>f" in the "C" locale.
std::string fixedText(double value, int decimals);

} // namespace kv
