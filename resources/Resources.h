// The program's embedded resources: skin bitmaps (:/bitmap/NNN.png, the
// program icon as :/bitmap/289.png), wave sounds (:/wave/NNN.wav), Wine's
// Tahoma (:/font/tahoma.ttf) and the map page (:/html/307.htm).
#pragma once

namespace kv {

// Registers the resources of the static library kvresources. Call once,
// before the first resource is opened; further calls do no harm.
void initResources();

namespace bitmap {
// Settings panel images. Their numbers are ours (the panel's description gives
// only their sizes); the rest of the skin goes by the numbers the windows use.
constexpr int kSelectDir = 213; // 213 / 215, 120 x 27, shared with the other panels
constexpr int kSelectDirPressed = 215;
constexpr int kCapture = 222; // 86 x 29, capture page action
constexpr int kCapturePressed = 224;
constexpr int kSave = 225; // 86 x 29, copy and device page action
constexpr int kSavePressed = 227;
constexpr int kExit = 228; // 86 x 29, settings panel and save panel exit
constexpr int kExitPressed = 230;
constexpr int kSensitivityScale = 185; // 260 x 40 at (23, 78)
constexpr int kChoiceLeft = 197;       // 25 x 19
constexpr int kChoiceRight = 198;      // 25 x 19
constexpr int kCheckOff = 199;         // 25 x 25
constexpr int kCheckOn = 200;          // 25 x 25
constexpr int kZoneDropClosed = 201;   // 25 x 25 at (251, 150)
constexpr int kZoneDropOpen = 202;     // 25 x 25
constexpr int kZoneListUp = 203;       // 25 x 25 at (251, 175)
constexpr int kZoneListDown = 204;     // 25 x 25 at (251, 344)
} // namespace bitmap

} // namespace kv
