#include "recordings/RecordingFiles.h"

#include "recordings/Catalogue.h"
#include "recordings/RecordingNames.h"

#include <filesystem>
#include <system_error>

namespace kv {

// status follows symbolic links. Any error or non-regular file returns 0 before file_size is
// called, so a size error also ends up as 0.
std::uint64_t fileSizeOrZero(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error || !std::filesystem::is_regular_file(status)) {
        return 0;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<std::uint64_t>(size);
}

PlaybackPair companionPair(const std::string& frontPath) {
    PlaybackPair pair;
    pair.front = frontPath;
    const auto rear = rearCompanionPath(frontPath);
    // The rear counts when it is at least kMinimumRecordingSize; a missing rear reads as 0 and
    // fails.
    pair.rearPresent = rear && fileSizeOrZero(*rear) >= kMinimumRecordingSize;
    pair.rear = pair.rearPresent ? *rear : frontPath;
    return pair;
}

std::optional<PlaybackPair> pairForPlayback(const std::string& frontPath) {
    PlaybackPair pair = companionPair(frontPath);
    // The front must be strictly larger than the minimum, unlike the rear, which may equal it. The
    // pair is built first either way.
    if (fileSizeOrZero(frontPath) <= kMinimumRecordingSize) {
        return std::nullopt;
    }
    return pair;
}

} // namespace kv
