// The one way this program replaces a file: the new content goes into a
// temporary sibling of the target, is flushed to the disk and renamed over the
// target, so a reader (or the next start after a crash) sees either the old
// file whole or the new one whole, never a mixture or a cut-off file.
//
// A temporary left behind by a process that died mid-write is named after that
// process; the next write to the same target removes it once that process is
// gone.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kv {

class AtomicFile {
public:
    // Nothing is created until open().
    explicit AtomicFile(std::filesystem::path target);
    // An uncommitted temporary is removed; the target is left as it was.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary beside the target (a symbolic link is followed, so
    // the link stays and its file is replaced). Keeps the target's permission
    // bits when it exists. False when the folder refuses the new file.
    bool open();
    // Appends bytes. False on any failed or short write; after a failure every
    // later write and the commit fail too.
    bool write(const void* data, std::size_t size);
    bool write(std::string_view text) { return write(text.data(), text.size()); }
    // Flushes, closes and renames the temporary over the target. False (and the
    // temporary removed, the target untouched) when any step failed.
    bool commit();
    // Removes the temporary without touching the target.
    void discard();

    // The file as it will be named once committed (links followed).
    const std::filesystem::path& target() const { return target_; }
    // The temporary's name while open (empty otherwise).
    const std::filesystem::path& temporary() const { return temporary_; }

    // Replaces `target` with `content` in one step.
    static bool writeWhole(const std::filesystem::path& target, std::string_view content);

    // Removes temporaries of `target` that were left by processes that no
    // longer run. Called by open(); exposed for tests.
    static void removeStaleTemporaries(const std::filesystem::path& target);

private:
    std::filesystem::path requested_;
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    bool failed_ = false;
};

} // namespace kv
