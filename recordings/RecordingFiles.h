// File checks made when a recording is loaded for playback.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// Size of the regular file at `path` (symbolic links followed); 0 when it
// cannot be examined or is no regular file.
std::uint64_t fileSizeOrZero(const std::string& path);

struct PlaybackPair {
    std::string front;
    // The rear companion, or the front path again when the rear channel is
    // absent (single-channel playback).
    std::string rear;
    bool rearPresent = false;
};

// The pair for the front recording `frontPath` whatever the front file is
// like: the rear companion counts as present when it is at least 1024 bytes
// long.
PlaybackPair companionPair(const std::string& frontPath);

// The files to play for the front recording `frontPath`. The rear companion
// counts as present when it is at least 1024 bytes long. Nothing when the
// front file is 1024 bytes or smaller or cannot be examined: the load is
// refused.
std::optional<PlaybackPair> pairForPlayback(const std::string& frontPath);

} // namespace kv
