// The program's wave sounds (resources :/wave/N.wav). An asynchronous sound
// replaces the one playing; a synchronous one returns after the sound's own
// length, waited through the Clock (without a sound device nothing is heard,
// but the program behaves the same).
#pragma once

#include <chrono>
#include <vector>

namespace kv::platform {

class Sounds {
public:
    static void playAsync(int id);
    static void playSync(int id);
    // Length of a wave resource, from its header; 0 when it is missing or unreadable.
    static std::chrono::milliseconds length(int id);
    // Every sound started since the last clearLog(), in order (for tests).
    static std::vector<int> log();
    static void clearLog();
};

} // namespace kv::platform
