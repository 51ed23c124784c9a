/*
 * Holds one ViewerState per process, created on first use and shared by reference.
 */
#include "ui/ViewerState.h"

namespace kv::ui {

ViewerState& viewerState() {
    static ViewerState state;
    return state;
}

} // namespace kv::ui
