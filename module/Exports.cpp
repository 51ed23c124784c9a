// The four exports of the module library, plus one diagnostic export that reads
// a property of the running player (used by the tests and benchmarks), and the
// process-wide registry through which they reach the running player.
#include "engine/ModuleInterface.h"
#include "module/Commands.h"
#include "module/Log.h"
#include "module/Player.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

namespace vidplay2 {
namespace {

std::mutex g_hostMutex;
Host g_host;

// The running player, for cmd_direct and diagnostics. Taken by other threads
// only for a push into the channel or a property read, never while waiting.
std::mutex g_registryMutex;
Player* g_player = nullptr;
std::shared_ptr<CommandChannel> g_channel;

// A command text as shown in the log: at most this many characters.
constexpr size_t kLoggedCommandLength = 200;

std::string shownCommand(const char* text) {
    return std::string(text, strnlen(text, kLoggedCommandLength));
}

int runPlayer(Host host, int argc, char** argv) {
    std::string front, rear;
    if (argc >= 2 && argv && argv[argc - 2] && argv[argc - 1] && argc >= kv::kLaunchArgc) {
        front = argv[argc - 2];
        rear = argv[argc - 1];
    }
    auto channel = std::make_shared<CommandChannel>();
    {
        std::lock_guard lock(g_registryMutex);
        if (g_channel) {
            logLine("Ostrel called while a player runs; ignored");
            return 1;
        }
        g_channel = channel;
    }
    if (front.empty()) {
        logLine("Ostrel without a front recording; waiting for a load command");
    }
    int result = 1;
    std::exception_ptr failure;
    std::unique_ptr<Player> player;
    try {
        player = std::make_unique<Player>(host, channel);
        result = player->run(front, rear);
        player.reset();
    } catch (const std::exception& e) {
        // The player itself failed (not a recording it cannot open, which is
        // report 38): clean up, report the end, and let the failure leave
        // Ostrel, which is how the engine learns that the module is broken.
        logLine(std::string("player failed: ") + e.what());
        player.reset();
        if (host.callback) {
            host.callback(host.instance, nullptr, kv::ReportExited);
        }
        failure = std::current_exception();
    }
    {
        std::lock_guard lock(g_registryMutex);
        g_channel.reset();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    return result;
}

void directCommand(const char* text) {
    if (!text) {
        logLine("cmd_direct without a command");
        return;
    }
    Request request;
    request.command = parseCommand(text);
    if (request.command.kind == Command::Kind::Invalid) {
        logLine("command ignored (" + request.command.error + ": \"" + shownCommand(text) + "\")");
        return;
    }
    std::shared_ptr<CommandChannel> channel;
    {
        std::lock_guard lock(g_registryMutex);
        channel = g_channel;
    }
    if (!channel || !channel->push(std::move(request))) {
        logLine("command ignored (no player runs): " + shownCommand(text));
    }
}

std::string runningPlayerProperty(const char* name) {
    std::lock_guard lock(g_registryMutex);
    return g_player && name ? g_player->property(name) : std::string();
}

} // namespace

void publishPlayer(Player* player) {
    std::lock_guard lock(g_registryMutex);
    g_player = player;
}

std::unique_lock<std::mutex> lockRegistry() {
    return std::unique_lock(g_registryMutex);
}

void withdrawPlayer(Player* player) {
    std::lock_guard lock(g_registryMutex);
    if (g_player == player) {
        g_player = nullptr;
    }
}

} // namespace vidplay2

#define VIDPLAY2_EXPORT extern "C" __attribute__((visibility("default")))

VIDPLAY2_EXPORT int Ostrel(int argc, char** argv) {
    vidplay2::Host host;
    {
        std::lock_guard lock(vidplay2::g_hostMutex);
        host = vidplay2::g_host;
    }
    return vidplay2::runPlayer(host, argc, argv);
}

VIDPLAY2_EXPORT void setInst(void* instance) {
    std::lock_guard lock(vidplay2::g_hostMutex);
    vidplay2::g_host.instance = instance;
}

VIDPLAY2_EXPORT void setW(kv::ReportCallback callback) {
    std::lock_guard lock(vidplay2::g_hostMutex);
    vidplay2::g_host.callback = callback;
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
