// A player module that plays nothing: it has the four exports the engine
// requires and records every command it receives, so that a test can see
// what reached the module through the playback states.
#include "engine/ModuleInterface.h"

#include <mutex>
#include <string>

namespace {
std::mutex g_lock;
std::string g_commands;
} // namespace

extern "C" {

__attribute__((visibility("default"))) int Ostrel(int, char**) {
    return 0;
}
__attribute__((visibility("default"))) void setInst(void*) {}
__attribute__((visibility("default"))) void setW(kv::ReportCallback) {}
__attribute__((visibility("default"))) void cmd_direct(const char* command) {
    std::lock_guard lock(g_lock);
    g_commands += command;
    g_commands += '\n';
}

// Every command so far, one a line; the text is valid until the next call.
__attribute__((visibility("default"))) const char* recordedCommands() {
    static std::string copy;
    std::lock_guard lock(g_lock);
    copy = g_commands;
    return copy.c_str();
}
}
