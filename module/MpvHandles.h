// mpv's two handles with their owners, and the few calls the player makes
// through mpv's node structures.
//
// The core is ended with mpv_terminate_destroy (which also stops its playback
// and threads); the render context is freed with mpv_render_context_free, which
// must happen before its core goes.
#pragma once

#include "module/FilterGraph.h"

#include <memory>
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

// The value of `key` in a node map; none when the node is no map or lacks it.
const mpv_node* mapValue(const mpv_node& map, const char* key);
// The tracks of the current file (its "track-list").
std::vector<Track> trackList(mpv_handle* core);

} // namespace vidplay2
