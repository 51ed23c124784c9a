/*
 * Helpers shared by the player module's tests. TapPlatform logs every posted message and message
 * box under a mutex, then forwards the call to QtEnginePlatform, so delivery still happens.
 * waitUntil and pump keep the Qt event loop turning while a test waits. playerProperty reaches the
 * module through dlopen. The FFmpeg helpers decode reference pictures, compare them and list key
 * frames. The scratch folder and the generated cards are made lazily, once per process, and the
 * folder is removed at exit.
 */
#include "tests/module/ModuleTestSupport.h"

#include "engine/ModuleInterface.h"
#include "platform/WindowMessageEvent.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <QCoreApplication>
#include <QThread>
#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <stdexcept>

namespace vptest {

void TapPlatform::postMessage(kv::WindowHandle window, uint32_t message, uintptr_t wParam,
                              intptr_t lParam) {
    {
        // The lock covers only the log, so the base call runs unlocked.
        std::lock_guard lock(mutex_);
        posted_.push_back({message, wParam, lParam});
    }
    QtEnginePlatform::postMessage(window, message, wParam, lParam);
}

void TapPlatform::showMessageBox(const char* text) {
    {
        std::lock_guard lock(mutex_);
        // A null text is logged as an empty string.
        boxes_.emplace_back(text ? text : "");
    }
    QtEnginePlatform::showMessageBox(text);
}

// Returns a filtered copy, so callers can walk it without holding the lock.
std::vector<Message> TapPlatform::posted(uint32_t message) const {
    std::lock_guard lock(mutex_);
    std::vector<Message> out;
    for (const Message& m : posted_) {
        if (m.message == message) {
            out.push_back(m);
        }
    }
    return out;
}

// Takes no lock itself: posted already locks, and std::mutex is not recursive, so locking here too
// would deadlock.
std::vector<uint32_t> TapPlatform::telemetry() const {
    std::vector<uint32_t> out;
    for (const Message& m : posted(kv::WM_TELEMETRY_SAMPLE)) {
        out.push_back(uint32_t(m.wParam));
    }
    return out;
}

std::vector<std::string> TapPlatform::boxes() const {
    std::lock_guard lock(mutex_);
    return boxes_;
}

void TapPlatform::clear() {
    std::lock_guard lock(mutex_);
    posted_.clear();
    boxes_.clear();
}

ProbeWindow::ProbeWindow() {
    setObjectName("probe-main-window");
    resize(1020, 780);
}

// Window messages are consumed and recorded in arrival order; every other event goes to QWidget as
// usual.
bool ProbeWindow::event(QEvent* event) {
    if (event->type() == kv::WindowMessageEvent::kType) {
        auto* m = static_cast<kv::WindowMessageEvent*>(event);
        received.push_back({m->message, m->wParam, m->lParam});
        return true;
    }
    return QWidget::event(event);
}

// The condition is tested before each deadline check, so one that already holds returns true
// without pumping. Each round processes events for up to 10 ms and then sleeps 5 ms.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

void pump(std::chrono::milliseconds duration) {
    // An always-false condition runs the loop for the whole duration.
    waitUntil([] { return false; }, duration);
}

std::string playerProperty(const char* name) {
    using PropertyFn = bool (*)(const char*, char*, size_t);
    // The lookup runs once and its result, null included, is kept. A module lacking the export
    // therefore throws on every call, and the handle stays open.
    static PropertyFn property = [] {
        void* module = dlopen(VIDPLAY2_MODULE, RTLD_NOW | RTLD_LOCAL);
        return module ? reinterpret_cast<PropertyFn>(dlsym(module, "vidplay2_property")) : nullptr;
    }();
    if (!property) {
        throw std::runtime_error("the module has no vidplay2_property export");
    }
    char text[4096];
    // A false return from the export gives an empty string, which playerNumber turns into NaN.
    return property(name, text, sizeof text) ? std::string(text) : std::string();
}

double playerNumber(const char* name) {
    const std::string text = playerProperty(name);
    // Non-numeric text makes strtod return 0, not NaN.
    return text.empty() ? NAN : std::strtod(text.c_str(), nullptr);
}

double mediaDuration(const std::filesystem::path& path) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        return NAN;
    }
    avformat_find_stream_info(format, nullptr);
    // duration is in AV_TIME_BASE units; a value of 0 or below, including the unset marker, gives
    // NaN.
    const double seconds = format->duration > 0 ? double(format->duration) / AV_TIME_BASE : NAN;
    avformat_close_input(&format);
    return seconds;
}

std::vector<uint8_t> referencePicture(const std::filesystem::path& path, int frameNumber) {
    std::vector<uint8_t> out;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        return out;
    }
    // The guards close the input and free the decoder on every early return.
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> formatGuard(
        format, [](AVFormatContext* f) { avformat_close_input(&f); });
    avformat_find_stream_info(format, nullptr);
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) {
        return out;
    }
    const AVCodecParameters* parameters = format->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> decoderGuard(
        decoder, [](AVCodecContext* c) { avcodec_free_context(&c); });
    avcodec_parameters_to_context(decoder, parameters);
    decoder->thread_count = 1;
    if (avcodec_open2(decoder, codec, nullptr) < 0) {
        return out;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool draining = false;
    // Reads packets until the wanted frame is found. At end of input a null packet starts
    // draining. After each send every ready frame is received, and its barcode number is compared
    // with frameNumber.
    while (out.empty()) {
        if (!draining) {
            if (av_read_frame(format, packet) < 0) {
                draining = true;
                avcodec_send_packet(decoder, nullptr);
            } else {
                if (packet->stream_index == stream) {
                    avcodec_send_packet(decoder, packet);
                }
                av_packet_unref(packet);
            }
        }
        int got = 0;
        while ((got = avcodec_receive_frame(decoder, frame)) == 0) {
            if (kv::cardgen::readFrameNumber(frame->data[0], frame->linesize[0], frame->width,
                                             frame->height) == frameNumber) {
                out.resize(kv::kFrameSize);
                // The match is scaled into a single 640 x 480 BGR0 plane with a stride of 640 * 4
                // bytes. Filling out ends the outer loop.
                SwsContext* sws = sws_getContext(
                    frame->width, frame->height, AVPixelFormat(frame->format), kv::kFrameWidth,
                    kv::kFrameHeight, AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr);
                uint8_t* planes[1] = {out.data()};
                int strides[1] = {kv::kFrameWidth * 4};
                sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
                sws_freeContext(sws);
                break;
            }
        }
        // Only a drained decoder reporting end of stream stops the search, leaving out empty.
        if (draining && got == AVERROR_EOF) {
            break;
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    return out;
}

double pictureDifference(const uint8_t* a, const uint8_t* b) {
    // The bottom sixteenth (30 of 480 rows) holds the barcode and is skipped. Every fourth byte,
    // the unused X, is left out too. E.g. all channels differing by 2 give 2.0.
    const int rows = kv::kFrameHeight - kv::kFrameHeight / 16;
    double sum = 0;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < kv::kFrameWidth * 4; ++x) {
            if (x % 4 != 3) {
                const size_t i = size_t(y) * kv::kFrameWidth * 4 + x;
                sum += std::abs(int(a[i]) - int(b[i]));
            }
        }
    }
    return sum / (double(rows) * kv::kFrameWidth * 3);
}

std::set<int> keyFrameNumbers(const std::filesystem::path& path) {
    std::set<int> keys;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        return keys;
    }
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> formatGuard(
        format, [](AVFormatContext* f) { avformat_close_input(&f); });
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVPacket* packet = av_packet_alloc();
    int number = 0;
    // Numbers video packets in stored order without decoding and marks those flagged as key. With
    // no video stream the loop never runs and the set stays empty.
    while (stream >= 0 && av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream) {
            if (packet->flags & AV_PKT_FLAG_KEY) {
                keys.insert(number);
            }
            ++number;
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return keys;
}

int frameNumberOf(const void* bgrx) {
    return kv::cardgen::readFrameNumberBgrx(static_cast<const uint8_t*>(bgrx), kv::kFrameWidth * 4,
                                            kv::kFrameWidth, kv::kFrameHeight);
}

// Only the colour bytes count; the X byte of each pixel may hold anything.
bool allBlack(const void* bgrx) {
    const auto* p = static_cast<const uint8_t*>(bgrx);
    for (size_t i = 0; i < kv::kFrameSize; ++i) {
        if (i % 4 != 3 && p[i] != 0) {
            return false;
        }
    }
    return true;
}

std::filesystem::path scratchDir() {
    // Never destroyed, so the clean-up at exit can still read it.
    static const std::filesystem::path* dir = [] {
        char pattern[] = "/tmp/vidplay2-tests-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) {
            throw std::runtime_error("cannot make a scratch folder");
        }
        auto* path = new std::filesystem::path(made);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchDir(), ignored);
        });
        return path;
    }();
    return *dir;
}

namespace {

// Every card has 10 fps and 2 samples per second, in its own subfolder. frontOnly is passed
// through unchanged, and frontOnlyCard passes {0}.
kv::cardgen::Card makeCard(const char* name, int count, int seconds, std::vector<int> frontOnly) {
    kv::cardgen::CardOptions options;
    options.outDir = scratchDir() / name;
    options.normalCount = count;
    options.seconds = seconds;
    options.fps = 10;
    options.samplesPerSecond = 2;
    options.frontOnly = std::move(frontOnly);
    return kv::cardgen::generateCard(options);
}

} // namespace

const kv::cardgen::Card& shortCard() {
    // A function-local static generates each card once, at first use.
    static const kv::cardgen::Card card = makeCard("short", 3, 4, {});
    return card;
}

const kv::cardgen::Card& longCard() {
    static const kv::cardgen::Card card = makeCard("long", 1, 24, {});
    return card;
}

const kv::cardgen::Card& frontOnlyCard() {
    static const kv::cardgen::Card card = makeCard("front-only", 1, 4, {0});
    return card;
}

} // namespace vptest
