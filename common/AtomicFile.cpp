/*
 * Replaces a file through a uniquely named sibling. open() resolves the target, sweeps temporaries
 * whose writing process has died, creates the temporary exclusively and copies the target's
 * permission bits. write() appends to it, and commit() syncs, closes and renames it over the
 * target, then syncs the folder. A failed step sets failed_, which makes later writes and the
 * commit fail. discard() closes the descriptor and unlinks any temporary not yet renamed; open()
 * and the destructor both call it. Calls go open, then writes, then commit or discard.
 */
#include "common/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTemporarySuffix = ".tmp";

// ".<name>.<pid>." : every temporary of the target begins with this; the
// process's serial and ".tmp" follow.
std::string temporaryPrefix(const fs::path& target) {
    // Built by appending: GCC 12 warns falsely (-Wrestrict) about "." + string.
    std::string prefix(1, '.');
    // For a target /x/settings.ini this yields ".settings.ini."; open() appends the pid, a dot,
    // the serial and the suffix.
    prefix += target.filename().string();
    prefix += '.';
    return prefix;
}

// Signal 0 probes whether the process exists without sending anything. EPERM means it exists under
// another user, so it counts as running. Zero and negative values would address process groups, so
// they are rejected first.
bool processRuns(long pid) {
    if (pid <= 0) {
        return false;
    }
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The writer's pid in a temporary's name, or -1 when the name is not one of ours.
long ownerOf(const std::string& name, const std::string& prefix) {
    // The 4 is the length of the suffix; the name must also hold something between prefix and
    // suffix.
    if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - 4, 4, kTemporarySuffix) != 0) {
        return -1;
    }
    // With prefix ".a.cfg.", the name ".a.cfg.1234.7.tmp" leaves "1234.7": dot is 4 and pid 1234.
    const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    const std::size_t dot = middle.find('.');
    if (dot == 0 || dot == std::string::npos) {
        return -1;
    }
    long pid = 0;
    for (std::size_t i = 0; i < dot; ++i) {
        // The bound stops the value from growing without limit on a long run of digits.
        if (middle[i] < '0' || middle[i] > '9' || pid > 4'000'000'000L) {
            return -1;
        }
        pid = pid * 10 + (middle[i] - '0');
    }
    for (std::size_t i = dot + 1; i < middle.size(); ++i) {
        if (middle[i] < '0' || middle[i] > '9') {
            return -1;
        }
    }
    return dot + 1 < middle.size() ? pid : -1;
}

// Only a link is resolved. On error the requested path is used, and the rename then replaces the
// link itself.
fs::path resolvedTarget(const fs::path& requested) {
    std::error_code error;
    if (fs::is_symlink(requested, error)) {
        const fs::path resolved = fs::weakly_canonical(requested, error);
        if (!error) {
            return resolved;
        }
    }
    return requested;
}

// A bare file name lives in ".", so the temporary shares the target's folder.
fs::path folderOf(const fs::path& target) {
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

} // namespace

AtomicFile::AtomicFile(fs::path target) : requested_(std::move(target)) {}

AtomicFile::~AtomicFile() {
    discard();
}

void AtomicFile::removeStaleTemporaries(const fs::path& target) {
    const std::string prefix = temporaryPrefix(target);
    std::error_code error;
    fs::directory_iterator it(folderOf(target), error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        const long owner = ownerOf(name, prefix);
        // A temporary carrying this process's own pid is skipped, since a writer still open here
        // may own it. Listing and removal errors are ignored.
        if (owner > 0 && owner != ::getpid() && !processRuns(owner)) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

bool AtomicFile::open() {
    // Reopening drops any earlier temporary and clears the sticky failure.
    discard();
    failed_ = false;
    target_ = resolvedTarget(requested_);
    if (target_.filename().empty()) {
        failed_ = true;
        return false;
    }
    removeStaleTemporaries(target_);

    // Shared by every AtomicFile in the process, so two writers of one target never pick the same
    // name.
    static std::atomic<unsigned> serial{0};
    const fs::path folder = folderOf(target_);
    for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
        temporary_ = folder / (temporaryPrefix(target_) + std::to_string(::getpid()) + "." +
                               std::to_string(serial++) + kTemporarySuffix);
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name clash moves on to the next serial, up to 100 times; any other error ends the
        // attempts.
        if (fd_ < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd_ < 0) {
        temporary_.clear();
        failed_ = true;
        return false;
    }
    struct stat old {};
    // 07777 keeps the setuid, setgid and sticky bits as well as the permissions.
    if (::stat(target_.c_str(), &old) == 0) {
        ::fchmod(fd_, old.st_mode & 07777); // may be refused (FAT cards); not a failure
    }
    return true;
}

bool AtomicFile::write(const void* data, std::size_t size) {
    if (fd_ < 0 || failed_) {
        failed_ = true;
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t done = ::write(fd_, bytes, size);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        // A zero-byte write counts as a failure so the loop cannot spin.
        if (done <= 0) {
            failed_ = true;
            return false;
        }
        bytes += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

bool AtomicFile::commit() {
    if (fd_ < 0) {
        return false;
    }
    bool done = !failed_ && ::fsync(fd_) == 0;
    // close runs even after a failed fsync so the descriptor is not leaked.
    done = ::close(fd_) == 0 && done;
    fd_ = -1;
    // Rename is the only step that touches the target, so any earlier failure leaves the target as
    // it was.
    done = done && ::rename(temporary_.c_str(), target_.c_str()) == 0;
    if (!done) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
        failed_ = true;
        return false;
    }
    temporary_.clear();
    // Make the rename itself durable; the new file is complete either way.
    const int dir = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void AtomicFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

bool AtomicFile::writeWhole(const fs::path& target, std::string_view content) {
    AtomicFile file(target);
    return file.open() && file.write(content) && file.commit();
}

} // namespace kv
