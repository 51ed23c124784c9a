/*
 * Keeps the two flags in atomics local to this file, so any thread may read or set them through
 * these functions without a lock.
 */
#include "engine/EngineFlags.h"

#include <atomic>

namespace kv {

namespace {
std::atomic<bool> gPlayerFailed{false};
std::atomic<bool> gRearPresent{false};
} // namespace

bool playerFailed() {
    return gPlayerFailed.load();
}
void setPlayerFailed(bool failed) {
    gPlayerFailed.store(failed);
}
bool rearPresent() {
    return gRearPresent.load();
}
void setRearPresent(bool present) {
    gRearPresent.store(present);
}

} // namespace kv
