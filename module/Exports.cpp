// The four exports of the module library, plus one diagnostic export that reads
// a property of the running player (used by the tests and benchmarks).
#include "engine/ModuleInterface.h"
#include "module/Player.h"

#include <cstring>
#include <mutex>

namespace {

std::mutex g_hostMutex;
vidplay2::Host g_host;

} // namespace

#define VIDPLAY2_EXPORT extern "C" __attribute__((visibility("default")))

VIDPLAY2_EXPORT int Ostrel(int argc, char** argv) {
    vidplay2::Host host;
    {
        std::lock_guard lock(g_hostMutex);
        host = g_host;
    }
    return vidplay2::runPlayer(host, argc, argv);
}

VIDPLAY2_EXPORT void setInst(void* instance) {
    std::lock_guard lock(g_hostMutex);
    g_host.instance = instance;
}

VIDPLAY2_EXPORT void setW(kv::ReportCallback callback) {
    std::lock_guard lock(g_hostMutex);
    g_host.callback = callback;
}

VIDPLAY2_EXPORT void cmd_direct(const char* command) {
    vidplay2::directCommand(command);
}

// Copies the named property of the running player as text into `out` (always
// zero-terminated when size > 0); returns false when no player runs or the
// property cannot be read.
VIDPLAY2_EXPORT bool vidplay2_property(const char* name, char* out, size_t size) {
    const std::string value = vidplay2::runningPlayerProperty(name);
    if (size > 0) {
        const size_t n = std::min(value.size(), size - 1);
        std::memcpy(out, value.data(), n);
        out[n] = '\0';
    }
    return !value.empty();
}
