// The standby core: the next recording of the card, opened while the current
// one ends.
//
// The viewer asks for the next recording when the current one reaches its last
// telemetry sample, and a load from nothing (opening both files, starting the
// decoders, decoding the first front and rear pictures one after the other)
// left the last picture of one recording standing for about 0.1 s at 1080p.
// A few seconds before the end the player therefore guesses the next pair by
// the recorder's naming rules (the next front recording of the same folder by
// name, with its rear companion when there is one) and opens it in a second
// core, paused on its first picture. A load command naming exactly that pair
// swaps the cores; any other load, a stop, or a standby that is not ready yet
// drops it, and the load goes the ordinary way. No command is added.
#include "module/Player.h"

#include "module/FilterGraph.h"
#include "module/Log.h"
#include "recordings/RecordingNames.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <cstring>
#include <filesystem>
#include <malloc.h>
#include <optional>
#include <utility>

namespace vidplay2 {
namespace {

// How long before the end of the current recording (in its own time) the
// next one is opened.
constexpr double kStandbyLead = 3.0;

struct PairPaths {
    std::string front;
    std::string rear; // empty when the front has no rear companion
};

// The front recording after `front` in its folder by name, with the same text
// up to and including the channel tag, and its rear companion.
std::optional<PairPaths> nextPairAfter(const std::string& front) {
    namespace fs = std::filesystem;
    const fs::path path(front);
    const std::string name = path.filename().string();
    const auto tag = kv::tagPosition(name);
    if (!tag) {
        return std::nullopt;
    }
    const std::string head = name.substr(0, *tag + kv::kFrontTag.size());
    std::string best;
    std::error_code error;
    for (fs::directory_iterator it(path.parent_path(), error), end; !error && it != end;
         it.increment(error)) {
        const std::string candidate = it->path().filename().string();
        if (candidate.compare(0, head.size(), head) != 0 || candidate <= name ||
            !candidate.ends_with(kv::kRecordingExtension) || (!best.empty() && candidate >= best)) {
            continue;
        }
        std::error_code kindError;
        if (it->is_regular_file(kindError)) {
            best = candidate;
        }
    }
    if (best.empty()) {
        return std::nullopt;
    }
    PairPaths next;
    next.front = (path.parent_path() / best).string();
    if (const auto rear = kv::rearCompanionPath(next.front); rear && fileSize(*rear) > 0) {
        next.rear = *rear;
    }
    return next;
}

} // namespace

void Player::prepareStandby() {
    if (standby_ || standbyTried_ || !file_.started || file_.ended || file_.length <= 0 ||
        timePos_ < file_.length - kStandbyLead) {
        return;
    }
    standbyTried_ = true;
    // Above the speeds that decode every picture, pictures are a second or more
    // apart anyway.
    if (pace_.skip != Skip::None) {
        return;
    }
    const auto next = nextPairAfter(file_.front);
    if (!next) {
        return;
    }
    auto standby = std::make_unique<Standby>();
    standby->core = createCore();
    if (!standby->core) {
        return;
    }
    standby->render = createSoftwareRenderContext(standby->core.get());
    if (!standby->render) {
        retire(std::move(standby->core), {});
        return;
    }
    mpv_handle* core = standby->core.get();
    mpv_render_context_set_update_callback(
        standby->render.get(),
        [](void* flag) { static_cast<std::atomic<bool>*>(flag)->store(true); }, &standby->update);
    watchCore(core);
    mpv_set_property_string(core, "vd-lavc-skipframe", skipFrameOption(pace_.skip));
    int yes = 1;
    mpv_set_property(core, "pause", MPV_FORMAT_FLAG, &yes);

    standby->file = fileFor(next->front, next->rear);
    standby->pace = pace_;
    standby->picture.assign(kStackStride * kStackHeight, 0);

    standby_ = std::move(standby);
    const auto entry = loadFile(core, standby_->file.front);
    if (!entry) {
        dropStandby();
        return;
    }
    standby_->file.entry = *entry;
}

void Player::pollStandby() {
    if (!standby_) {
        return;
    }
    Standby& s = *standby_;
    mpv_handle* core = s.core.get();
    for (const mpv_event* event = mpv_wait_event(core, 0); event->event_id != MPV_EVENT_NONE;
         event = mpv_wait_event(core, 0)) {
        switch (event->event_id) {
        case MPV_EVENT_LOG_MESSAGE: {
            const auto* message = static_cast<const mpv_event_log_message*>(event->data);
            std::fprintf(stderr, "vidplay2: mpv (next) %s: %s", message->prefix, message->text);
            break;
        }
        case MPV_EVENT_HOOK: {
            const auto* hook = static_cast<const mpv_event_hook*>(event->data);
            if (std::strcmp(hook->name, "on_load") == 0) {
                if (!s.file.single && !attachRear(core, s.file.rear)) {
                    s.failed = true;
                }
            } else if (std::strcmp(hook->name, "on_preloaded") == 0) {
                s.file.tracks = trackList(core);
                const GraphPlan plan = buildGraph(s.file.tracks, s.pace.sound);
                if (plan.graph.empty()) {
                    s.failed = true;
                } else {
                    setGraph(core, plan, s.pace.sound);
                    s.file.graphSet = true;
                    s.rearVideo = plan.rearVideo;
                }
            }
            mpv_hook_continue(core, hook->id);
            break;
        }
        case MPV_EVENT_START_FILE:
            s.file.startSeen = true;
            break;
        case MPV_EVENT_FILE_LOADED: {
            s.file.loaded = true;
            s.file.length = numberOf(core, "duration", s.file.length);
            break;
        }
        case MPV_EVENT_END_FILE:
            s.failed = true;
            break;
        case MPV_EVENT_PLAYBACK_RESTART:
            s.restarted = true;
            break;
        default:
            break;
        }
    }
    if (s.failed) {
        logLine("the next pair could not be opened ahead: " + s.file.front);
        dropStandby();
        return;
    }
    // Paused on its first picture once playback has (re)started: render it
    // then, and again whenever mpv announces a picture until the swap.
    const bool announced = s.update.exchange(false);
    if (s.restarted && (announced || !s.pictureReady)) {
        mpv_render_context_update(s.render.get());
        if (renderStack(s.render.get(), s.picture.data())) {
            s.pictureReady = true;
        }
    }
}

bool Player::takeStandby(const std::string& front, const std::string& rear) {
    if (!standby_) {
        return false;
    }
    Standby& s = *standby_;
    const bool single = rear.empty() || rear == front;
    const bool asked =
        s.file.front == front && s.file.single == single && (single || s.file.rear == rear);
    if (!asked || !s.pictureReady || s.failed || !(s.pace == pace_)) {
        dropStandby();
        return false;
    }
    mpv_handle* next = s.core.get();
    double speed = numberProperty("speed", 1.0);
    double volume = numberProperty("volume", 100.0);
    mpv_set_property(next, "speed", MPV_FORMAT_DOUBLE, &speed);
    mpv_set_property(next, "volume", MPV_FORMAT_DOUBLE, &volume);

    // The render thread draws for the current core's render context: it stops
    // while the cores change places.
    stopRenderThread();
    mpv_render_context_set_update_callback(render_.get(), nullptr, nullptr);
    mpv_render_context_set_update_callback(s.render.get(), &Player::onRenderUpdate, this);
    MpvCore previousCore;
    MpvRenderContext previousRender;
    {
        auto registry = lockRegistry();
        previousRender = std::exchange(render_, std::move(s.render));
        previousCore = std::exchange(mpv_, std::move(s.core));
    }
    channel_->setWake([handle = mpv_.get()] { mpv_wakeup(handle); });

    startPair(std::move(s.file));
    std::memcpy(exchange_->drawBuffer(), s.picture.data(), s.picture.size());
    exchange_->setRearShown(s.rearVideo);
    standby_.reset();
    paceWatch_ = {};
    exchange_->publish();
    startRenderThread();
    retire(std::move(previousCore), std::move(previousRender));

    // The pictures' size may differ from the last pair's, and with it the cost.
    preparePace();
    int no = 0;
    mpv_set_property(mpv_.get(), "pause", MPV_FORMAT_FLAG, &no);
    // What the load and the start of playback report for an ordinary load.
    reportSampleCount();
    reportStarted();
    reportPending_ = true;
    return true;
}

void Player::dropStandby() {
    if (!standby_) {
        return;
    }
    // The render context's announcements go to this standby's flag.
    mpv_render_context_set_update_callback(standby_->render.get(), nullptr, nullptr);
    retire(std::move(standby_->core), std::move(standby_->render));
    standby_.reset();
}

void Player::retire(MpvCore core, MpvRenderContext render) {
    if (reaper_.joinable()) {
        reaper_.join();
    }
    // Ending a core waits for its threads; the player goes on meanwhile. Its
    // decoders' pictures were freed by threads of both cores at once, and glibc
    // kept the freed heap: without the trim the process grew by about 7 MB a
    // minute while 1080p recordings advanced one into the next.
    reaper_ = std::thread([core = std::move(core), render = std::move(render)]() mutable {
        render.reset(); // before its core
        core.reset();
        malloc_trim(0);
    });
}

} // namespace vidplay2
