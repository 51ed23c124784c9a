/*
 * Holds a sorted, duplicate-free list of normalised absolute mount points that always includes
 * "/". It can be built from a plain list or from mountinfo text, and answers whether a folder is a
 * mount point and which mount point holds a path. Every query is normalised the same way as the
 * stored points, so plain string comparison decides.
 */
#include "recordings/MountTable.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kv {

namespace {

// Lexically normal absolute path without a trailing "/" (except "/" itself);
// empty for a relative path.
std::string normalise(std::string_view path) {
    if (path.empty() || path.front() != '/') {
        return {};
    }
    // lexically_normal folds ".", ".." and repeated slashes but can leave a trailing "/", which
    // the loop strips.
    std::string text = std::filesystem::path(path).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// Undoes the kernel's octal escapes ("\040", "\011", "\012", "\134").
std::string unescape(std::string_view field) {
    std::string text;
    text.reserve(field.size());
    const auto octal = [](char c) { return c >= '0' && c <= '7'; };
    for (std::size_t i = 0; i < field.size(); ++i) {
        // An escape needs all three octal digits after the backslash, so a lone or short backslash
        // is copied as it is. For example, "\040" gives 4*8 = 32, a space.
        if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) &&
            octal(field[i + 2]) && octal(field[i + 3])) {
            text.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                             (field[i + 3] - '0')));
            i += 3;
            continue;
        }
        text.push_back(field[i]);
    }
    return text;
}

} // namespace

MountTable::MountTable() : MountTable(std::vector<std::string>{}) {}

MountTable::MountTable(std::vector<std::string> mountPoints) {
    points_.push_back("/");
    for (const std::string& point : mountPoints) {
        std::string normal = normalise(point);
        if (!normal.empty()) {
            points_.push_back(std::move(normal));
        }
    }
    // Sorting is needed for the binary_search in isMountPoint, and unique removes the duplicate
    // left when the list itself holds "/".
    std::sort(points_.begin(), points_.end());
    points_.erase(std::unique(points_.begin(), points_.end()), points_.end());
}

MountTable MountTable::fromMountInfo(std::string_view text) {
    std::vector<std::string> points;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string field;
        // The mount point is the fifth whitespace-separated field (index 4). A line with fewer
        // fields contributes nothing.
        for (int i = 0; i < 5 && fields >> field; ++i) {
            if (i == 4) {
                points.push_back(unescape(field));
            }
        }
    }
    return MountTable(std::move(points));
}

MountTable MountTable::fromSystem() {
    std::ifstream file("/proc/self/mountinfo");
    if (!file) {
        return MountTable();
    }
    std::ostringstream text;
    text << file.rdbuf();
    return fromMountInfo(text.str());
}

bool MountTable::isMountPoint(std::string_view folder) const {
    const std::string normal = normalise(folder);
    return !normal.empty() && std::binary_search(points_.begin(), points_.end(), normal);
}

std::string MountTable::mountPointOf(std::string_view path) const {
    const std::string normal = normalise(path);
    std::string best = "/";
    for (const std::string& point : points_) {
        // A prefix counts only when it ends at a "/" boundary, so "/mnt/card" does not hold
        // "/mnt/card2". An empty, relative result matches no point, leaving "/".
        const bool holds = normal == point || (normal.size() > point.size() &&
                                               normal.compare(0, point.size(), point) == 0 &&
                                               normal[point.size()] == '/');
        // best starts as "/", so only a longer containing point replaces it, and the longest wins.
        if (holds && point.size() > best.size()) {
            best = point;
        }
    }
    // Only "/" already ends in a slash. For example, "/mnt/card/a.mp4" under point "/mnt/card"
    // yields "/mnt/card/".
    if (best.back() != '/') {
        best.push_back('/');
    }
    return best;
}

} // namespace kv
