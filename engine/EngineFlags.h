// Process-wide flags shared between the playback engine and the main window.
#pragma once

namespace kv {

// Set when the player module cannot play at all (it threw out of its main
// entry, or it reported failure); the main window reads it after
// WM_PLAYER_FAILED.
bool playerFailed();
void setPlayerFailed(bool failed);

// Set by the main window before each play request when a rear recording of at
// least 1024 bytes exists; the user-data reader then checks the rear file's
// header too.
bool rearPresent();
void setRearPresent(bool present);

} // namespace kv
