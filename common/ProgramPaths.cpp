/*
 * Turns the environment into the program's folders. Each call reads HOME and the XDG variables
 * afresh, and joins a fallback under the home folder when a variable is missing. The data folder
 * and module file are built on top of dataHome().
 */
#include "common/ProgramPaths.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace kv::paths {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDataFolderName = "korvel-viewer";
constexpr const char* kModuleFileName = "vidplay2.so";

// An absolute path from the environment, or none.
fs::path absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // Unset, empty and relative values all give an empty path, which makes baseFolder fall back.
    if (value == nullptr || value[0] != '/') {
        return {};
    }
    return fs::path(value);
}

fs::path baseFolder(const char* variable, const char* fallbackUnderHome) {
    fs::path base = absoluteFromEnvironment(variable);
    if (base.empty()) {
        base = homeFolder() / fallbackUnderHome;
    }
    return base;
}

} // namespace

fs::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return fs::path(home);
    }
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may report no limit (-1); 16384 bytes are used then.
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        return fs::path(found->pw_dir);
    }
    // Falls back to "/" so callers always get a non-empty path.
    return fs::path("/");
}

fs::path dataHome() {
    return baseFolder("XDG_DATA_HOME", ".local/share");
}

fs::path configHome() {
    return baseFolder("XDG_CONFIG_HOME", ".config");
}

fs::path dataFolder() {
    return dataHome() / kDataFolderName;
}

fs::path moduleFile() {
    return dataFolder() / kModuleFileName;
}

} // namespace kv::paths
