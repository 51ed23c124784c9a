// Plays generated recording pairs through the real engine and module (no main
// window) and reports:
//  - CPU seconds (user + sys) of the whole process for 10 s of 1x playback,
//    beside the CPU seconds of `ffmpeg -threads 1` decoding the same 10 s of
//    both channels, and their ratio;
//  - the highest speed at which the play position keeps up with the wall clock.
//
// Usage: vidplay2_bench [seconds-of-playback [cpu-only]]   (default 10)
#include "engine/EngineFlags.h"
#include "engine/MVOXAdap.h"
#include "platform/QtEnginePlatform.h"
#include "tools/cardgen/CardGenerator.h"

#include <QApplication>
#include <QThread>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

bool waitUntil(const std::function<bool()>& condition, milliseconds timeout) {
    const auto end = steady_clock::now() + timeout;
    while (!condition()) {
        if (steady_clock::now() > end) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    return true;
}

void idle(milliseconds duration) {
    waitUntil([] { return false; }, duration);
}

double playerNumber(const char* name) {
    using PropertyFn = bool (*)(const char*, char*, size_t);
    static auto property = reinterpret_cast<PropertyFn>(
        dlsym(dlopen(VIDPLAY2_MODULE, RTLD_NOW | RTLD_LOCAL), "vidplay2_property"));
    char text[256];
    return property && property(name, text, sizeof text) ? std::strtod(text, nullptr) : NAN;
}

// CPU seconds of FFmpeg decoding `seconds` of both channels with one thread.
double ffmpegDecodeSeconds(const kv::cardgen::Recording& pair, int seconds) {
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    const pid_t child = fork();
    if (child == 0) {
        const std::string t = std::to_string(seconds);
        execlp("ffmpeg", "ffmpeg", "-nostdin", "-loglevel", "error", "-threads", "1", "-i",
               pair.front.c_str(), "-threads", "1", "-i", pair.rear.c_str(), "-map", "0:v", "-map",
               "1:v", "-t", t.c_str(), "-f", "null", "-", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return NAN;
    }
    return cpuSeconds(RUSAGE_CHILDREN) - before;
}

struct Player {
    kv::QtEnginePlatform platform;
    kv::MVOXAdap engine{platform, nullptr};

    bool play(const kv::cardgen::Recording& pair) {
        if (!engine.moduleLoaded() && engine.current()->LoadModule(VIDPLAY2_MODULE) != 0) {
            return false;
        }
        kv::setRearPresent(true);
        engine.setState(engine.stateForwarding());
        if (engine.current()->SetNextNPlay(pair.front.c_str(), pair.rear.c_str()) != 0) {
            return false;
        }
        return waitUntil(
            [&] { return engine.current()->StateId() == 1 && playerNumber("time-pos") > 0.2; },
            20s);
    }
};

struct CpuResult {
    double player = NAN;
    double ffmpeg = NAN;
    double advanced = NAN;
};

CpuResult measureCpu(const kv::cardgen::Recording& pair, int seconds) {
    CpuResult result;
    Player player;
    if (!player.play(pair)) {
        std::fprintf(stderr, "cannot play %s\n", pair.front.c_str());
        return result;
    }
    const double fromPosition = playerNumber("time-pos");
    const double before = cpuSeconds(RUSAGE_SELF);
    idle(milliseconds(seconds * 1000));
    result.player = cpuSeconds(RUSAGE_SELF) - before;
    result.advanced = playerNumber("time-pos") - fromPosition;
    result.ffmpeg = ffmpegDecodeSeconds(pair, seconds);
    return result;
}

// The highest of the tried speeds at which the position advances at least 90 %
// of speed x wall time.
double highestSpeed(const kv::cardgen::Recording& pair, double length) {
    Player player;
    if (!player.play(pair)) {
        return NAN;
    }
    double best = NAN;
    for (double speed : {1.0, 1.5, 2.0, 3.0, 4.0, 5.0, 6.0}) {
        player.engine.current()->Seek(0.5f, false);
        player.engine.current()->SetSpeed(float(speed), false);
        waitUntil([&] { return std::abs(playerNumber("speed") - speed) < 1e-6; }, 5s);
        idle(700ms); // settle after the seek
        const double wall = std::min(3.0, (length - 3.0) / speed);
        const double from = playerNumber("time-pos");
        const auto start = steady_clock::now();
        idle(milliseconds(int(wall * 1000)));
        const double elapsed = duration<double>(steady_clock::now() - start).count();
        const double rate = (playerNumber("time-pos") - from) / elapsed;
        std::printf("    speed %.1f: position advances %.2f s per second\n", speed, rate);
        if (rate >= 0.9 * speed) {
            best = speed;
        } else {
            break;
        }
    }
    return best;
}

kv::cardgen::Recording makePair(const fs::path& dir, int width, int height, int seconds) {
    kv::cardgen::CardOptions options;
    options.outDir = dir;
    options.normalCount = 1;
    options.seconds = seconds;
    options.width = width;
    options.height = height;
    options.fps = 30;
    return kv::cardgen::generateCard(options).recordings.at(0);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10;
    char pattern[] = "/tmp/vidplay2-bench-XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    const int length = std::max(24, seconds + 6);

    std::printf("Player module CPU for %d s of 1x playback (recordings of %d s at 30 fps)\n",
                seconds, length);
    std::printf("%-10s %12s %12s %8s %12s\n", "pair", "module cpu s", "ffmpeg cpu s", "ratio",
                "position s");
    struct Size {
        int width, height;
    };
    kv::cardgen::Recording hd;
    for (const Size size : {Size{640, 480}, Size{1280, 720}}) {
        const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
        const auto pair = makePair(dir / name, size.width, size.height, length);
        if (size.width == 1280) {
            hd = pair;
        }
        const CpuResult r = measureCpu(pair, seconds);
        std::printf("%-10s %12.2f %12.2f %8.2f %12.2f\n", name.c_str(), r.player, r.ffmpeg,
                    r.player / r.ffmpeg, r.advanced);
        std::fflush(stdout);
    }
    if (argc > 2 && std::string(argv[2]) == "cpu-only") {
        fs::remove_all(dir);
        return 0;
    }
    std::printf("Highest speed for 1280x720 with the position keeping up:\n");
    const double best = highestSpeed(hd, length);
    std::printf("  %.1fx\n", best);
    fs::remove_all(dir);
    return 0;
}
