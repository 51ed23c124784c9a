// Where the engine draws the two channels (client coordinates of the main
// window and of a video popup).
#pragma once

#include <cstdint>

namespace kv {

struct VideoArea {
    int32_t x, y, width, height;
};

inline constexpr VideoArea kFrontVideoArea{26, 95, 474, 355};
inline constexpr VideoArea kRearVideoArea{520, 95, 474, 355};
// The rear channel of a recording without a rear file: one pixel in the rear area.
inline constexpr VideoArea kRearHiddenArea{520, 95, 1, 1};
// Where a closed rear popup puts the channel when there is no rear file.
inline constexpr VideoArea kRearHiddenHandBackArea{521, 96, 1, 1};
// The video inside a windowed video popup.
inline constexpr VideoArea kPopupVideoArea{5, 35, 640, 480};

// The timeline's knob positions: the track is 345 steps long, a click or drag
// reaches step 335 at most.
inline constexpr int kTimelineSteps = 345;
inline constexpr int kTimelineLastClickStep = 335;
// The speed slider's range, its normal-speed position and slider step, and
// the volume slider's range.
inline constexpr int kSpeedPosMax = 98;
inline constexpr int kNormalSpeedPos = 48;
inline constexpr int kNormalSpeedStep = 4;
inline constexpr int kVolumePosMax = 135;
inline constexpr int kDefaultVolumePos = 67;

} // namespace kv
