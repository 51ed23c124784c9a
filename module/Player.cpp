#include "module/Player.h"

#include "module/FilterGraph.h"
#include "module/Log.h"
#include "module/VideoWindows.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

namespace vidplay2 {
namespace {

alignas(64) uint8_t g_frontFrame[kv::kFrameSize];
alignas(64) uint8_t g_rearFrame[kv::kFrameSize];

constexpr double kMinSpeed = 0.01;
constexpr double kMaxSpeed = 100.0;
constexpr double kMaxVolume = 130.0;
constexpr auto kWindowCreationTimeout = std::chrono::seconds(10);

} // namespace

int64_t fileSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return -1;
    }
    return int64_t(st.st_size);
}

uint8_t* frontFrameBuffer() {
    return g_frontFrame;
}
uint8_t* rearFrameBuffer() {
    return g_rearFrame;
}

Player::Player(Host host, std::shared_ptr<CommandChannel> channel)
    : host_(host), channel_(std::move(channel)), exchange_(std::make_shared<FrameExchange>()) {
    countRecord_.info = &countInfo_;
    position_.frameSize = kv::kFrameSize;
    position_.frontFrame = g_frontFrame;
    position_.rearFrame = g_rearFrame;
}

Player::~Player() {
    shutdown();
}

void Player::report(uint32_t code, void* data) {
    if (host_.callback) {
        host_.callback(host_.instance, data, code);
    }
}

template <typename T> T Player::query(uint32_t code, T initial) {
    T value = initial;
    report(code, &value);
    return value;
}

bool Player::quitRequested() const {
    return quit_ || std::atomic_ref<const int32_t>(quitFlag_).load() != 0;
}

// --- Set-up and tear-down ------------------------------------------------------

bool Player::createPlayer() {
    mpv_ = createCore();
    if (!mpv_) {
        return false;
    }
    render_ = createSoftwareRenderContext(mpv_.get());
    if (!render_) {
        return false;
    }
    mpv_render_context_set_update_callback(render_.get(), &Player::onRenderUpdate, this);
    startRenderThread();
    watchCore(mpv_.get());
    return true;
}

void Player::watchCore(mpv_handle* core) {
    mpv_observe_property(core, kTimePosId, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_hook_add(core, 0, "on_load", 50);
    mpv_hook_add(core, 0, "on_preloaded", 50);
}

void Player::destroyPlayer() {
    stopRenderThread();
    // The render context goes before the core it renders for.
    render_.reset();
    mpv_.reset();
    dropStandby();
    if (reaper_.joinable()) {
        reaper_.join();
    }
}

void Player::startRenderThread() {
    {
        std::lock_guard lock(renderMutex_);
        renderStop_ = false;
    }
    renderThread_ = std::thread([this] { renderLoop(); });
}

void Player::stopRenderThread() {
    if (!renderThread_.joinable()) {
        return;
    }
    {
        std::lock_guard lock(renderMutex_);
        renderStop_ = true;
    }
    renderWake_.notify_all();
    renderThread_.join();
}

void Player::onRenderUpdate(void* self) {
    auto* player = static_cast<Player*>(self);
    {
        std::lock_guard lock(player->renderMutex_);
        player->renderPending_ = true;
    }
    player->renderWake_.notify_one();
}

void Player::renderLoop() {
    for (;;) {
        {
            std::unique_lock lock(renderMutex_);
            renderWake_.wait(lock, [this] { return renderStop_ || renderPending_; });
            if (renderStop_) {
                return;
            }
            renderPending_ = false;
        }
        if (!(mpv_render_context_update(render_.get()) & MPV_RENDER_UPDATE_FRAME)) {
            continue;
        }
        if (renderStack(render_.get(), exchange_->drawBuffer())) {
            exchange_->publish();
        }
    }
}

void Player::createWindows(void* mainWindow) {
    auto* main = static_cast<QWidget*>(mainWindow);
    struct Handoff {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool abandoned = false;
        VideoSurface* surface = nullptr;
    };
    auto handoff = std::make_shared<Handoff>();
    auto make = [handoff, main, exchange = exchange_, channel = channel_, rects = rects_,
                 popupRects = popupRects_] {
        std::lock_guard lock(handoff->mutex);
        if (handoff->abandoned) {
            return;
        }
        handoff->surface =
            new VideoSurface(main, exchange, channel, rects, popupRects, g_frontFrame, g_rearFrame);
        handoff->finished = true;
        handoff->done.notify_all();
    };
    if (QThread::currentThread() == main->thread()) {
        make();
    } else {
        // Queued to the UI thread; the wait is bounded, so a UI thread that is
        // itself waiting for this thread cannot hold it for good.
        QMetaObject::invokeMethod(main, make, Qt::QueuedConnection);
        std::unique_lock lock(handoff->mutex);
        if (!handoff->done.wait_for(lock, kWindowCreationTimeout,
                                    [&] { return handoff->finished; })) {
            handoff->abandoned = true;
            logLine("the UI thread did not create the video windows; playing without them");
            return;
        }
    }
    surface_ = handoff->surface;
}

void Player::destroyWindows() {
    if (!surface_) {
        return;
    }
    // Deleted on the UI thread; no more frames can arrive (the render thread has
    // ended). A queued call rather than deleteLater, which would wait for the
    // UI thread's next return to a top-level event loop.
    exchange_->setListener(nullptr);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [surface = QPointer<VideoSurface>(surface_)] { delete surface.data(); },
        Qt::QueuedConnection);
    surface_ = nullptr;
}

void Player::queryPopups() {
    PopupLayout layout;
    layout.frontPopup = static_cast<QWidget*>(query<void*>(kv::QueryFrontPopupWindow, nullptr));
    layout.rearPopup = static_cast<QWidget*>(query<void*>(kv::QueryRearPopupWindow, nullptr));
    layout.frontPopupShown = query<int32_t>(kv::QueryFrontPopupShown, 0) != 0;
    layout.rearPopupShown = query<int32_t>(kv::QueryRearPopupShown, 0) != 0;
    if (surface_) {
        VideoSurface* surface = surface_;
        QMetaObject::invokeMethod(
            surface, [surface, layout] { surface->setPopupLayout(layout); }, Qt::QueuedConnection);
    }
}

// --- The run ------------------------------------------------------------------

int Player::run(const std::string& front, const std::string& rear) {
    quitFlag_ = 0;
    report(kv::ReportLaunched, nullptr);
    report(kv::ReportQuitFlag, &quitFlag_);
    mainWindow_ = query<void*>(kv::QueryMainWindow, nullptr);
    rects_ = static_cast<kv::VideoRectTable*>(query<void*>(kv::QueryVideoRects, nullptr));
    popupRects_ = static_cast<kv::VideoRectTable*>(query<void*>(kv::QueryPopupVideoRects, nullptr));
    (void)query<int32_t>(kv::QueryDesktopWidth, 0);
    (void)query<int32_t>(kv::QueryDesktopHeight, 0);
    const int32_t volume = query<int32_t>(kv::QueryVolume, 100);
    (void)query<int32_t>(kv::QueryUserDataError, 0);
    (void)query<int32_t>(kv::QueryChannelCount, 2);

    if (!createPlayer()) {
        destroyPlayer();
        throw std::runtime_error("the player cannot be created");
    }
    double initialVolume = std::clamp(double(volume), 0.0, kMaxVolume);
    mpv_set_property(mpv_.get(), "volume", MPV_FORMAT_DOUBLE, &initialVolume);

    channel_->open([handle = mpv_.get()] { mpv_wakeup(handle); });
    publishPlayer(this);
    if (mainWindow_) {
        createWindows(mainWindow_);
    }
    if (surface_) {
        report(kv::ReportFrontVideoWindow, surface_->window(VideoWindow::Front));
        report(kv::ReportRearVideoWindow, surface_->window(VideoWindow::Rear));
        queryPopups();
    }

    if (!front.empty()) {
        loadPair(front, rear);
    }
    while (!quitRequested()) {
        const mpv_event* event = mpv_wait_event(mpv_.get(), 0.1);
        while (event->event_id != MPV_EVENT_NONE) {
            handleEvent(*event);
            if (quitRequested()) {
                break;
            }
            event = mpv_wait_event(mpv_.get(), 0);
        }
        for (const Request& request : channel_->take()) {
            if (quitRequested()) {
                break;
            }
            execute(request);
        }
        if (quitRequested()) {
            break;
        }
        reportPosition(false);
        watchFiles();
        watchPace();
        pollStandby();
        prepareStandby();
    }

    shutdown();
    report(kv::ReportExited, nullptr);
    return 0;
}

void Player::shutdown() {
    withdrawPlayer(this);
    channel_->close();
    destroyPlayer();
    destroyWindows();
}

std::string Player::property(const char* name) {
    if (!mpv_) {
        return {};
    }
    char* value = mpv_get_property_string(mpv_.get(), name);
    std::string text = value ? value : "";
    mpv_free(value);
    return text;
}

double Player::numberProperty(const char* name, double fallback) {
    return numberOf(mpv_.get(), name, fallback);
}

// --- Events ---------------------------------------------------------------------

void Player::handleEvent(const mpv_event& event) {
    switch (event.event_id) {
    case MPV_EVENT_LOG_MESSAGE: {
        const auto* message = static_cast<const mpv_event_log_message*>(event.data);
        std::fprintf(stderr, "vidplay2: mpv %s: %s", message->prefix, message->text);
        break;
    }
    case MPV_EVENT_HOOK: {
        const auto* hook = static_cast<const mpv_event_hook*>(event.data);
        handleHook(hook->name, hook->id);
        break;
    }
    case MPV_EVENT_START_FILE: {
        const auto* start = static_cast<const mpv_event_start_file*>(event.data);
        if (start->playlist_entry_id == file_.entry) {
            file_.startSeen = true;
        }
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        if (file_.startSeen && !file_.loaded && !file_.ended) {
            file_.loaded = true;
            file_.length = numberProperty("duration", file_.length);
            reportSampleCount();
        }
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        if (file_.loaded && !file_.ended) {
            if (!file_.started) {
                reportStarted();
            }
            reportPending_ = true;
            paceWatch_ = {};
        }
        break;
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* change = static_cast<const mpv_event_property*>(event.data);
        if (event.reply_userdata == kTimePosId) {
            timePos_ =
                change->format == MPV_FORMAT_DOUBLE ? *static_cast<double*>(change->data) : -1;
        }
        break;
    }
    case MPV_EVENT_END_FILE:
        handleEndFile(*static_cast<const mpv_event_end_file*>(event.data));
        break;
    default:
        break;
    }
}

void Player::handleHook(const char* name, uint64_t id) {
    if (std::strcmp(name, "on_load") == 0) {
        // Attach the rear recording as an external video track of this file.
        if (!file_.single && !attachRear(mpv_.get(), file_.rear)) {
            logLine("cannot attach the rear file " + file_.rear);
        }
    } else if (std::strcmp(name, "on_preloaded") == 0) {
        file_.tracks = trackList(mpv_.get());
        preparePace();
        const GraphPlan plan = buildGraph(file_.tracks, pace_.sound);
        if (plan.graph.empty()) {
            file_.noVideo = true;
        } else {
            setGraph(mpv_.get(), plan, pace_.sound);
            file_.graphSet = true;
        }
        exchange_->setRearShown(plan.rearVideo);
    }
    mpv_hook_continue(mpv_.get(), id);
    if (file_.noVideo && !file_.ended) {
        logLine("the front recording has no video: " + file_.front);
        stopFile();
    }
}

void Player::handleEndFile(const mpv_event_end_file& end) {
    if (end.playlist_entry_id != file_.entry || file_.ended) {
        return; // a pair that a newer load replaced
    }
    file_.ended = true;
    if (quitRequested() || end.reason == MPV_END_FILE_REASON_QUIT ||
        end.reason == MPV_END_FILE_REASON_REDIRECT) {
        return;
    }
    const bool failed = end.reason == MPV_END_FILE_REASON_ERROR || file_.noVideo;
    if (!file_.started && (failed || end.reason == MPV_END_FILE_REASON_EOF)) {
        logLine("the pair cannot be played: " + file_.front);
        report(kv::ReportPlayerFailed, nullptr);
        return;
    }
    if (failed && file_.started && !file_.readError) {
        file_.readError = true;
        report(kv::ReportReadError, nullptr);
    }
    if (!failed && end.reason == MPV_END_FILE_REASON_EOF) {
        reportEnd();
    }
    report(kv::ReportStopped, nullptr);
}

// --- Commands -------------------------------------------------------------------

void Player::execute(const Request& request) {
    if (request.type == Request::Type::RefreshLayout) {
        queryPopups();
        return;
    }
    const Command& c = request.command;
    const bool active = file_.loaded && !file_.ended;
    paceWatch_ = {};
    auto setSpeed = [this](double speed) {
        speed = std::clamp(speed, kMinSpeed, kMaxSpeed);
        mpv_set_property(mpv_.get(), "speed", MPV_FORMAT_DOUBLE, &speed);
        escalation_ = predictedEscalation(speed);
        applyPace();
    };
    switch (c.kind) {
    case Command::Kind::Invalid:
        break;
    case Command::Kind::LoadPair:
        loadPair(c.front, c.rear);
        break;
    case Command::Kind::Pause: {
        const char* args[] = {"cycle", "pause", nullptr};
        mpv_command(mpv_.get(), args);
        break;
    }
    case Command::Kind::Stop:
        dropStandby();
        if (!file_.ended && file_.entry >= 0) {
            stopFile();
        }
        break;
    case Command::Kind::SeekRelative:
    case Command::Kind::SeekPercent:
    case Command::Kind::SeekAbsolute: {
        if (!active) {
            logLine("seek ignored: nothing is playing");
            break;
        }
        double value = c.value;
        const char* mode = "relative";
        if (c.kind == Command::Kind::SeekAbsolute) {
            value = std::max(0.0, value);
            mode = "absolute";
        } else if (c.kind == Command::Kind::SeekPercent) {
            value = std::clamp(value, 0.0, 100.0);
            mode = "absolute-percent";
        }
        char text[64];
        std::snprintf(text, sizeof text, "%.3f", value);
        const char* args[] = {"seek", text, mode, nullptr};
        // The position goes out with the playback restart that ends the seek.
        mpv_command(mpv_.get(), args);
        break;
    }
    case Command::Kind::SpeedAdd:
        setSpeed(numberProperty("speed", 1.0) + c.value);
        break;
    case Command::Kind::SpeedMultiply:
        setSpeed(numberProperty("speed", 1.0) * c.value);
        break;
    case Command::Kind::SpeedSet:
        setSpeed(c.value);
        break;
    case Command::Kind::VolumeAdd:
    case Command::Kind::VolumeSet: {
        double volume = c.kind == Command::Kind::VolumeSet
                            ? c.value
                            : numberProperty("volume", 100.0) + c.value;
        volume = std::clamp(volume, 0.0, kMaxVolume);
        mpv_set_property(mpv_.get(), "volume", MPV_FORMAT_DOUBLE, &volume);
        break;
    }
    case Command::Kind::GetLength:
        reportLength();
        break;
    case Command::Kind::Quit:
        quit_ = true;
        break;
    }
}

void Player::loadPair(const std::string& front, const std::string& rear) {
    if (takeStandby(front, rear)) {
        return;
    }
    startPair(fileFor(front, rear));
    reportPending_ = false;
    exchange_->setRearShown(false);

    int no = 0;
    mpv_set_property(mpv_.get(), "pause", MPV_FORMAT_FLAG, &no);
    const auto entry = loadFile(mpv_.get(), front);
    if (!entry) {
        logLine("cannot load " + front);
        file_.ended = true;
        report(kv::ReportPlayerFailed, nullptr);
        return;
    }
    file_.entry = *entry;
}

void Player::startPair(File file) {
    file_ = std::move(file);
    standbyTried_ = false;
    lastIndex_ = -1;
    timePos_ = -1;
    reportedTime_ = -1;
}

Player::File Player::fileFor(const std::string& front, const std::string& rear) {
    File file;
    file.front = front;
    file.rear = rear;
    file.single = rear.empty() || rear == front;
    file.userData = readUserDataIndex(front);
    file.frontSize = fileSize(front);
    return file;
}

void Player::stopFile() {
    const char* args[] = {"stop", nullptr};
    mpv_command(mpv_.get(), args);
}

} // namespace vidplay2
