// What a player that decoded with libavcodec itself would reach on the camera
// pair, beside the module's own figures (vidplay2_bench): the front and the rear
// each decoded on a thread of their own, the pictures before a seek's target
// dropped before any scaling, and each picture converted by one libswscale
// call straight into its half of a 1280 x 480 BGRX picture (no stacking filter).
//  - load -> picture: opening both files and decoders to both first pictures;
//  - seek -> picture: from a seek half way between key frames (and onto a key
//    frame) to both pictures of that moment, with the files open;
//  - CPU: decoding and converting every picture of N s, unpaced, against the
//    same work done by ffmpeg with one thread (the module bench's floor).
//
// Usage: vidplay2_direct_bench [seconds [decoder-threads]]   (default 6 s, 1 thread)
#include "bench/module/BenchSupport.h"
#include "engine/ModuleInterface.h"
#include "tools/cardgen/CardGenerator.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

constexpr int kFps = 30;
// Each channel's picture as the engine takes it; the two side by side.
constexpr int kOutWidth = kv::kFrameWidth;
constexpr int kOutHeight = kv::kFrameHeight;
constexpr int kStackWidth = 2 * kOutWidth;
constexpr size_t kStackStride = size_t(kStackWidth) * 4;

struct FormatClose {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One recording's video: its demuxer, decoder and converter into one half of
// the stacked picture.
class Channel {
public:
    bool open(const fs::path& path, int threads, uint8_t* half) {
        half_ = half;
        AVFormatContext* format = nullptr;
        if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
            return false;
        }
        format_.reset(format);
        stream_ = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (stream_ < 0) {
            return false;
        }
        const AVStream* stream = format->streams[stream_];
        timeBase_ = av_q2d(stream->time_base);
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        codec_.reset(avcodec_alloc_context3(codec));
        if (!codec || !codec_ ||
            avcodec_parameters_to_context(codec_.get(), stream->codecpar) < 0) {
            return false;
        }
        codec_->thread_count = threads;
        codec_->thread_type = FF_THREAD_FRAME;
        if (avcodec_open2(codec_.get(), codec, nullptr) < 0) {
            return false;
        }
        packet_.reset(av_packet_alloc());
        frame_.reset(av_frame_alloc());
        return packet_ && frame_;
    }

    // Decodes the next picture; false at the end or on an error.
    bool decode() {
        for (;;) {
            const int got = avcodec_receive_frame(codec_.get(), frame_.get());
            if (got == 0) {
                return true;
            }
            if (got != AVERROR(EAGAIN)) {
                return false;
            }
            if (av_read_frame(format_.get(), packet_.get()) < 0) {
                avcodec_send_packet(codec_.get(), nullptr);
                continue;
            }
            if (packet_->stream_index == stream_) {
                avcodec_send_packet(codec_.get(), packet_.get());
            }
            av_packet_unref(packet_.get());
        }
    }

    double pictureTime() const { return double(frame_->best_effort_timestamp) * timeBase_; }

    // Converts the decoded picture into this channel's half of the stack.
    bool convert() {
        sws_.reset(sws_getCachedContext(sws_.release(), frame_->width, frame_->height,
                                        AVPixelFormat(frame_->format), kOutWidth, kOutHeight,
                                        AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!sws_) {
            return false;
        }
        uint8_t* planes[4] = {half_, nullptr, nullptr, nullptr};
        int strides[4] = {int(kStackStride), 0, 0, 0};
        return sws_scale(sws_.get(), frame_->data, frame_->linesize, 0, frame_->height, planes,
                         strides) == kOutHeight;
    }

    // From the key frame at or before `seconds`: pictures before it are
    // decoded and dropped, the one of that moment converted.
    bool seekTo(double seconds) {
        const auto ts = int64_t(seconds / timeBase_);
        if (av_seek_frame(format_.get(), stream_, ts, AVSEEK_FLAG_BACKWARD) < 0) {
            return false;
        }
        avcodec_flush_buffers(codec_.get());
        const double halfPicture = 0.5 / kFps;
        while (decode()) {
            if (pictureTime() >= seconds - halfPicture) {
                return convert();
            }
        }
        return false;
    }

    // Every picture for `seconds` of the recording, each converted.
    bool play(double seconds) {
        const double end = pictureTime() + seconds;
        while (decode()) {
            if (!convert()) {
                return false;
            }
            if (pictureTime() >= end) {
                return true;
            }
        }
        return false;
    }

private:
    std::unique_ptr<AVFormatContext, FormatClose> format_;
    std::unique_ptr<AVCodecContext, CodecFree> codec_;
    std::unique_ptr<AVPacket, PacketFree> packet_;
    std::unique_ptr<AVFrame, FrameFree> frame_;
    std::unique_ptr<SwsContext, SwsFree> sws_;
    int stream_ = -1;
    double timeBase_ = 0;
    uint8_t* half_ = nullptr;
};

// Runs the front's and the rear's part at the same time; true when both succeeded.
template <typename Work> bool bothChannels(Channel& front, Channel& rear, Work work) {
    bool rearDone = false;
    std::thread rearThread([&] { rearDone = work(rear); });
    const bool frontDone = work(front);
    rearThread.join();
    return frontDone && rearDone;
}

struct Player {
    std::vector<uint8_t> stack = std::vector<uint8_t>(kStackStride * kOutHeight);
    Channel front, rear;

    bool open(const kv::cardgen::Recording& r, int threads) {
        return bothChannels(front, rear, [&](Channel& c) {
            const bool isFront = &c == &front;
            return c.open(isFront ? r.front : r.rear, threads,
                          stack.data() + (isFront ? 0 : kOutWidth * 4)) &&
                   c.decode() && c.convert();
        });
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? NAN : v[v.size() / 2];
}

void printTimes(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("  %-28s median %5.0f ms   lowest %5.0f   highest %5.0f   (%zu)\n", what,
                median(ms), ms.front(), ms.back(), ms.size());
}

// Prints the times and the CPU figure of one pair; false when it could not be played.
bool measurePair(const kv::cardgen::Recording& pair, const char* name, int playSeconds,
                 int threads) {
    std::printf("\n%s camera pair, %d decoder thread(s) per channel, front and rear on threads "
                "of their own\n",
                name, threads);
    std::vector<double> loads, midSeeks, keySeeks;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = steady_clock::now();
        Player player;
        if (!player.open(pair, threads)) {
            std::fprintf(stderr, "cannot open the pair\n");
            return false;
        }
        loads.push_back(duration<double, std::milli>(steady_clock::now() - t0).count());
        for (const double key : {3.0, 7.0, 11.0}) {
            for (const double offset : {0.5, 0.0}) {
                const double target = key + offset;
                const auto s0 = steady_clock::now();
                if (!bothChannels(player.front, player.rear,
                                  [&](Channel& c) { return c.seekTo(target); })) {
                    std::fprintf(stderr, "seek to %.1f s failed\n", target);
                    return false;
                }
                const double ms = duration<double, std::milli>(steady_clock::now() - s0).count();
                (offset > 0 ? midSeeks : keySeeks).push_back(ms);
                const int wanted = int(std::lround(target * kFps));
                for (const uint8_t* half :
                     {player.stack.data(), player.stack.data() + kOutWidth * 4}) {
                    const int shown = kv::cardgen::readFrameNumberBgrx(half, int(kStackStride),
                                                                       kOutWidth, kOutHeight);
                    if (shown != wanted) {
                        std::fprintf(stderr, "seek to %.1f s showed picture %d, not %d\n", target,
                                     shown, wanted);
                        return false;
                    }
                }
            }
        }
    }
    printTimes("load -> picture", loads);
    printTimes("seek mid-GOP -> picture", midSeeks);
    printTimes("seek onto a key frame", keySeeks);

    std::vector<double> cpu;
    for (int round = 0; round < 3; ++round) {
        Player player;
        if (!player.open(pair, threads) ||
            !bothChannels(player.front, player.rear, [](Channel& c) { return c.seekTo(1.0); })) {
            return false;
        }
        const double c0 = cpuSeconds();
        if (!bothChannels(player.front, player.rear,
                          [&](Channel& c) { return c.play(playSeconds); })) {
            std::fprintf(stderr, "playing failed\n");
            return false;
        }
        cpu.push_back(cpuSeconds() - c0);
    }
    std::printf("  CPU seconds to decode and convert %d s (median of 3): %.2f\n", playSeconds,
                median(cpu));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const int playSeconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 6;
    const int threads = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 8) : 1;
    char pattern[] = "/tmp/vidplay2-direct-bench-XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    struct Size {
        const char* name;
        int width, height, rearWidth, rearHeight;
    };
    bool played = true;
    for (const Size& size : {Size{"1920x1080 + 1280x720", 1920, 1080, 1280, 720},
                             Size{"640x480 + 640x480", 640, 480, 640, 480}}) {
        kv::cardgen::CardOptions options;
        options.outDir = dir / std::to_string(size.width);
        options.normalCount = 1;
        options.seconds = std::max(16, playSeconds + 4);
        options.width = size.width;
        options.height = size.height;
        options.rearWidth = size.rearWidth;
        options.rearHeight = size.rearHeight;
        options.fps = kFps;
        options.footage = kv::cardgen::Footage::Camera;
        played = played &&
                 measurePair(generateCardApart(options).at(0), size.name, playSeconds, threads);
    }
    fs::remove_all(dir);
    return played ? 0 : 1;
}
