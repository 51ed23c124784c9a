// mpv's two handles with their owners, and the few calls the player makes
// through mpv's node structures.
//
// The core is ended with mpv_terminate_destroy (which also stops its playback
// and threads); the render context is freed with mpv_render_context_free, which
// must happen before its core goes.
#pragma once

#include "module/FilterGraph.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct mpv_handle;
struct mpv_render_context;
struct mpv_node;

namespace vidplay2 {

struct MpvCoreRelease {
    void operator()(mpv_handle* handle) const;
};
struct MpvRenderRelease {
    void operator()(mpv_render_context* context) const;
};

using MpvCore = std::unique_ptr<mpv_handle, MpvCoreRelease>;
using MpvRenderContext = std::unique_ptr<mpv_render_context, MpvRenderRelease>;

// A core with the player's options, initialised; none when mpv refuses.
MpvCore createCore();
// The software render context of `core`; none when mpv refuses.
MpvRenderContext createSoftwareRenderContext(mpv_handle* core);

// Renders the current picture of `render` into `target`, a stacked picture of
// kStackWidth x kStackHeight BGRX pixels. False when mpv renders nothing.
bool renderStack(mpv_render_context* render, uint8_t* target);
// A number `core` holds, `fallback` when it has none.
double numberOf(mpv_handle* core, const char* name, double fallback);

// The value of `key` in a node map; none when the node is no map or lacks it.
const mpv_node* mapValue(const mpv_node& map, const char* key);
// The tracks of the current file (its "track-list").
std::vector<Track> trackList(mpv_handle* core);

// Replaces what `core` plays by `path`: the new playlist entry's id (-1 when
// mpv names none), nothing when mpv refuses the command.
std::optional<int64_t> loadFile(mpv_handle* core, const std::string& path);

// In the "on_load" hook: attaches `rear` as an external video track of the
// file being loaded. False when mpv refuses.
bool attachRear(mpv_handle* core, const std::string& rear);
// In the "on_preloaded" hook: puts `plan`'s graph in place for the file being
// loaded, with its audio only when `sound` (audio left out of the graph would
// otherwise play on its own).
void setGraph(mpv_handle* core, const GraphPlan& plan, bool sound);

} // namespace vidplay2
