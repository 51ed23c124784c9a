// Numbers of the wave sounds among the program's resources (:/wave/NNN.wav).
#pragma once

namespace kv {

inline constexpr int kClickSound = 284;
inline constexpr int kStartSound = 290;
inline constexpr int kClearSound = 292;
inline constexpr int kCloseSound = 293;

} // namespace kv
