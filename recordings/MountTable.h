// The mount points of the system: a card folder's "drive root" is the mount
// point of the file system that holds it. The table is a plain list so that
// tests can describe any layout without mounting anything.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kv {

class MountTable {
public:
    // Only "/" is a mount point.
    MountTable();
    // Absolute mount point paths, with or without a trailing "/"; "/" is
    // always added.
    explicit MountTable(std::vector<std::string> mountPoints);

    // Reads the text of /proc/self/mountinfo (fifth field of each line, with
    // its octal escapes such as "\040" for a space undone).
    static MountTable fromMountInfo(std::string_view text);
    // The running process's table; just "/" when it cannot be read.
    static MountTable fromSystem();

    // True when `folder` (absolute, with or without a trailing "/") is a
    // mount point. Paths are compared after lexical normalisation; symbolic
    // links are not resolved here.
    bool isMountPoint(std::string_view folder) const;
    // The mount point holding `path` (the longest mount point that is `path`
    // or one of its parent folders), with a trailing "/". "/" for relative
    // paths.
    std::string mountPointOf(std::string_view path) const;

    const std::vector<std::string>& mountPoints() const { return points_; }

private:
    std::vector<std::string> points_; // normalised, without trailing "/" except "/"
};

} // namespace kv
