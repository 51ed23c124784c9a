#include "module/MpvHandles.h"

#include "module/FrameExchange.h"
#include "module/Log.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <malloc.h>
#include <string>

namespace vidplay2 {

void MpvCoreRelease::operator()(mpv_handle* handle) const {
    mpv_terminate_destroy(handle);
}

void MpvRenderRelease::operator()(mpv_render_context* context) const {
    mpv_render_context_free(context);
}

namespace {

// Every recording starts and ends its own demuxer, decoder and filter threads,
// and every seek and load frees and allocates picture buffers. glibc gives new
// threads malloc arenas of their own (up to eight per core) and, once a large
// block has been freed, serves blocks of that size from the arenas instead of
// from mappings of their own, so freed pictures stayed resident in many arenas:
// the process grew by about 80 MB over its first few hundred loads. Two arenas
// are enough for the threads that allocate at once, and pictures of a quarter
// megabyte or more (a 640 x 480 picture is 450 KiB) always get a mapping that
// goes back to the system when the picture is freed.
constexpr int kMallocArenas = 2;
constexpr int kOwnMappingFrom = 256 * 1024;

} // namespace

MpvCore createCore() {
    std::setlocale(LC_NUMERIC, "C");
    mallopt(M_ARENA_MAX, kMallocArenas);
    mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
    MpvCore core(mpv_create());
    if (!core) {
        return core;
    }
    static const char* const options[][2] = {
        {"config", "no"},
        {"terminal", "no"},
        {"vo", "libmpv"},
        {"hwdec", "no"},
        {"idle", "yes"},
        {"keep-open", "no"},
        {"input-default-bindings", "no"},
        {"osc", "no"},
        {"load-scripts", "no"},
        {"ytdl", "no"},
        {"audio-file-auto", "no"},
        {"sub-auto", "no"},
        {"audio-fallback-to-null", "yes"},
        // The sound servers and ALSA, then no sound. SDL is left out: on Linux
        // it plays through these same servers, and starting it to find no
        // device took about 0.1 s of CPU at every load on a machine without
        // sound, while the first pictures were being decoded.
        {"ao", "pipewire,pulse,alsa,jack"},
        {"keepaspect", "no"},
        {"osd-level", "0"},
        {"audio-display", "no"},
        {"cover-art-auto", "no"},
        // The stacked picture is converted to BGRX once, by libswscale's
        // unscaled YUV-to-RGB path at the end of the filter chain, so that the
        // software renderer only copies it into the render buffer (libswscale
        // copies a picture of the target format and size as it is). Leaving
        // the conversion to the renderer (zimg plus mpv's repacking, or mpv's
        // libswscale path with its accurate rounding) cost about a quarter of
        // the module's CPU time at 720p.
        {"vf", "lavfi=[format=bgr0]"},
        {"sws-allow-zimg", "no"},
        // Time to the first picture after a load or a seek. Each frame thread holds back one
        // picture before the first comes out, and front and rear are decoded one after the other:
        // two threads per channel start sooner than one per core plus one, and still give the
        // throughput the speeds up to 2x need (above that the decoders skip pictures).
        {"vd-lavc-threads", "2"},
        // Show the first picture of a load or seek as soon as it is decoded,
        // without decoding the next one first to learn its duration (the
        // recordings' frame rate is known from the container).
        {"video-latency-hacks", "yes"},
        // No on-screen text is ever drawn: no font set-up at start.
        {"osd-font-provider", "none"},
    };
    for (const auto& option : options) {
        if (mpv_set_option_string(core.get(), option[0], option[1]) < 0) {
            logLine(std::string("cannot set option ") + option[0]);
        }
    }
    mpv_request_log_messages(core.get(), "error");
    if (mpv_initialize(core.get()) < 0) {
        core.reset();
    }
    return core;
}

MpvRenderContext createSoftwareRenderContext(mpv_handle* core) {
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context* context = nullptr;
    if (mpv_render_context_create(&context, core, params) < 0) {
        return nullptr;
    }
    return MpvRenderContext(context);
}

const mpv_node* mapValue(const mpv_node& map, const char* key) {
    if (map.format != MPV_FORMAT_NODE_MAP) {
        return nullptr;
    }
    for (int i = 0; i < map.u.list->num; ++i) {
        if (std::strcmp(map.u.list->keys[i], key) == 0) {
            return &map.u.list->values[i];
        }
    }
    return nullptr;
}

std::vector<Track> trackList(mpv_handle* core) {
    std::vector<Track> tracks;
    mpv_node list{};
    if (mpv_get_property(core, "track-list", MPV_FORMAT_NODE, &list) >= 0) {
        if (list.format == MPV_FORMAT_NODE_ARRAY) {
            for (int i = 0; i < list.u.list->num; ++i) {
                const mpv_node& entry = list.u.list->values[i];
                const mpv_node* type = mapValue(entry, "type");
                const mpv_node* trackId = mapValue(entry, "id");
                const mpv_node* external = mapValue(entry, "external");
                if (!type || type->format != MPV_FORMAT_STRING || !trackId ||
                    trackId->format != MPV_FORMAT_INT64) {
                    continue;
                }
                Track track;
                track.type = std::strcmp(type->u.string, "video") == 0   ? Track::Type::Video
                             : std::strcmp(type->u.string, "audio") == 0 ? Track::Type::Audio
                                                                         : Track::Type::Other;
                track.id = long(trackId->u.int64);
                track.external =
                    external && external->format == MPV_FORMAT_FLAG && external->u.flag != 0;
                const mpv_node* width = mapValue(entry, "demux-w");
                const mpv_node* height = mapValue(entry, "demux-h");
                if (width && height && width->format == MPV_FORMAT_INT64 &&
                    height->format == MPV_FORMAT_INT64 && width->u.int64 > 0 &&
                    height->u.int64 > 0) {
                    track.pixels = long(std::min<int64_t>(width->u.int64, 1 << 16) *
                                        std::min<int64_t>(height->u.int64, 1 << 16));
                }
                tracks.push_back(track);
            }
        }
        mpv_free_node_contents(&list);
    }
    return tracks;
}

bool renderStack(mpv_render_context* render, uint8_t* target) {
    int size[2] = {kStackWidth, kStackHeight};
    size_t stride = kStackStride;
    char format[] = "bgr0";
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, size},      {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride}, {MPV_RENDER_PARAM_SW_POINTER, target},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    return mpv_render_context_render(render, params) >= 0;
}

double numberOf(mpv_handle* core, const char* name, double fallback) {
    double value = fallback;
    mpv_get_property(core, name, MPV_FORMAT_DOUBLE, &value);
    return value;
}

std::optional<int64_t> loadFile(mpv_handle* core, const std::string& path) {
    const char* args[] = {"loadfile", path.c_str(), "replace", nullptr};
    mpv_node result{};
    if (mpv_command_ret(core, args, &result) < 0) {
        return std::nullopt;
    }
    int64_t entry = -1;
    if (const mpv_node* id = mapValue(result, "playlist_entry_id");
        id && id->format == MPV_FORMAT_INT64) {
        entry = id->u.int64;
    }
    mpv_free_node_contents(&result);
    return entry;
}

bool attachRear(mpv_handle* core, const std::string& rear) {
    mpv_node item{};
    item.format = MPV_FORMAT_STRING;
    item.u.string = const_cast<char*>(rear.c_str());
    mpv_node_list list{};
    list.num = 1;
    list.values = &item;
    mpv_node files{};
    files.format = MPV_FORMAT_NODE_ARRAY;
    files.u.list = &list;
    return mpv_set_property(core, "file-local-options/external-files", MPV_FORMAT_NODE, &files) >=
           0;
}

void setGraph(mpv_handle* core, const GraphPlan& plan, bool sound) {
    mpv_set_property_string(core, "file-local-options/aid", sound ? "auto" : "no");
    mpv_set_property_string(core, "file-local-options/lavfi-complex", plan.graph.c_str());
}

} // namespace vidplay2
