/*
 * Writes a copy of a recording through AtomicFile: first the fixed file type box, then the source
 * from byte 24 on, read in 64 KiB chunks. copyRecording derives both destination names from the
 * front path, copies the front channel before the rear, and turns the per-file results into the
 * notice to show. copyRequestRefusal performs the same channel checks up front.
 */
#include "recordings/RecordingCopy.h"

#include "common/AtomicFile.h"
#include "recordings/RecordingNames.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kv {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCopyChunk = 1 << 16;

// Owns a read-only descriptor and closes it on every return path; copying is deleted so the
// descriptor is never closed twice.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~ReadOnlyFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    int fd() const { return fd_; }

private:
    int fd_;
};

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    // Any error, including a destination that does not exist yet, counts as "not the same file".
    return fs::equivalent(a, b, error) && !error;
}

} // namespace

ExportNotice copyWithFileTypeBox(const std::string& source, const std::string& destination) {
    ReadOnlyFile in(source);
    struct stat status {};
    // The source must be an open regular file at least as long as the box, because its first 24
    // bytes are skipped rather than copied.
    if (in.fd() < 0 || ::fstat(in.fd(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size < static_cast<off_t>(kCopyFileTypeBox.size())) {
        return ExportNotice::FileMissing;
    }
    // This check runs before AtomicFile is created, so copying a file onto itself never touches
    // it.
    if (sameFile(source, destination)) {
        return ExportNotice::CheckPath;
    }
    AtomicFile out(destination);
    if (!out.open() || !out.write(kCopyFileTypeBox.data(), kCopyFileTypeBox.size()) ||
        ::lseek(in.fd(), static_cast<off_t>(kCopyFileTypeBox.size()), SEEK_SET) < 0) {
        return ExportNotice::CheckPath;
    }
    std::vector<char> buffer(kCopyChunk);
    for (;;) {
        const ssize_t got = ::read(in.fd(), buffer.data(), buffer.size());
        // A read interrupted by a signal is retried instead of being treated as a failure.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return ExportNotice::CheckPath; // the temporary goes with `out`
        }
        if (got == 0) {
            break;
        }
        if (!out.write(buffer.data(), static_cast<std::size_t>(got))) {
            return ExportNotice::CheckPath;
        }
    }
    // Whether the copy succeeds is decided only by the commit result.
    return out.commit() ? ExportNotice::None : ExportNotice::CheckPath;
}

ExportNotice copyRecording(const std::string& frontPath, const std::string& copyFolder, bool front,
                           bool rear) {
    const auto frontName = copyFileName(frontPath, Channel::Front);
    const auto rearSource = rearCompanionPath(frontPath);
    const auto rearName = copyFileName(frontPath, Channel::Rear);
    // All three names come from the same "drf0_" tag, so a path without the tag means no recording
    // is loaded and yields no notice.
    if (!frontName || !rearSource || !rearName) {
        return ExportNotice::None;
    }
    if (!front && !rear) {
        return ExportNotice::SelectChannel;
    }
    if (copyFolder.empty()) {
        return ExportNotice::CheckPath;
    }
    const fs::path folder(copyFolder);
    if (front) {
        // The front copy runs first, and any failure returns before the rear is attempted.
        const ExportNotice result = copyWithFileTypeBox(frontPath, (folder / *frontName).string());
        if (result != ExportNotice::None) {
            return result;
        }
    }
    if (rear) {
        const ExportNotice result = copyWithFileTypeBox(*rearSource, (folder / *rearName).string());
        // A missing or short rear source is reported as unavailable. A front copy already finished
        // is kept.
        if (result == ExportNotice::FileMissing) {
            return ExportNotice::RearUnavailable;
        }
        if (result != ExportNotice::None) {
            return result;
        }
    }
    return ExportNotice::CopyComplete;
}

ExportNotice copyRequestRefusal(bool front, bool rear, int channelsAvailable) {
    if (!front && !rear) {
        return ExportNotice::SelectChannel;
    }
    // Only the count 1 blocks a rear request; any other count lets it through.
    if (channelsAvailable == 1 && rear) {
        return ExportNotice::RearUnavailable;
    }
    return ExportNotice::None;
}

} // namespace kv
